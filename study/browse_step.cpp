#include "study/browse_step.h"

namespace study {

BrowseStep DC_Test_auto(const Records& r, RandomSource& random) {
    const WordBook& book = r.book;
    QuizState& quiz = r.quiz;
    BrowseStep step;
    random.reseed();
    if (book.word_total <= 0)
        return step; // nothing to show; cur_word keeps its value

    quiz.cur_word = draw_index(book.word_total, random.next());
    const int w = quiz.cur_word;
    step.has_word = true;
    step.word = quiz.cur_word;
    step.display.yb = r.toggles.show_yb ? entry(book.yb_list, w) : QString();
    step.display.en = entry(book.en_list, w);
    step.display.cn = entry(book.cn_list, w);

    step.colour_index = static_cast<int>(7.0 * static_cast<double>(random.next()));
    step.colours = browse_colours[static_cast<std::size_t>(step.colour_index)];

    // Browse mode speaks every word, whatever pronounce_on says.
    step.spoken = step.display.en;
    return step;
}

} // namespace study
