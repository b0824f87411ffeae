#include "study/answer_judge.h"

#include "app/state/number_format.h"

#include <algorithm>

namespace study {

int score_percent(qint16 right, qint16 wrong) {
    const long long answers = static_cast<long long>(right) + wrong;
    if (answers <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(right) * 100.0 / static_cast<double>(answers));
}

int progress_value(qint16 right, qint16 wrong, qint16 word_total) {
    if (word_total <= 0)
        return 0;
    const long long answers = static_cast<long long>(right) + wrong;
    const double value = static_cast<double>(answers) * 100.0 / static_cast<double>(word_total);
    return static_cast<int>(std::clamp(value, 0.0, 100.0));
}

Judgement judge_answer(FormState& state, quint8 code) {
    Judgement j;
    j.right = state.answer_slot == code;
    qint16& count = j.right ? state.right_count : state.wrong_count;
    if (count < count_limit)
        ++count;
    j.interval_ms = j.right ? right_pause_ms : wrong_pause_ms;

    const int w = state.cur_word;
    if (state.show_yb)
        j.reveal_yb = entry(state.yb_list, w);
    j.reveal_en = entry(state.en_list, w);
    j.reveal_cn = entry(state.cn_list, w);

    j.score = score_text(score_percent(state.right_count, state.wrong_count));
    j.progress = progress_value(state.right_count, state.wrong_count, state.word_total);
    return j;
}

} // namespace study
