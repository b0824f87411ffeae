#include "study/browse_step.h"

namespace study {

BrowseStep DC_Test_auto(FormState& state, RandomSource& random) {
    BrowseStep step;
    random.reseed();
    if (state.word_total <= 0)
        return step; // nothing to show; cur_word keeps its value

    state.cur_word = draw_index(state.word_total, random.next());
    const int w = state.cur_word;
    step.has_word = true;
    step.word = state.cur_word;
    step.display.yb = state.show_yb ? entry(state.yb_list, w) : QString();
    step.display.en = entry(state.en_list, w);
    step.display.cn = entry(state.cn_list, w);

    step.colour_index = static_cast<int>(7.0 * static_cast<double>(random.next()));
    step.colours = browse_colours[static_cast<std::size_t>(step.colour_index)];

    // Browse mode speaks every word, whatever pronounce_on says.
    step.spoken = step.display.en;
    return step;
}

} // namespace study
