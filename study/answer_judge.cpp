/*
 * A button code and a typed text each become a right-or-wrong verdict, and both then take one
 * path. That path raises a count in the shared QuizState first, so the score and progress it
 * returns already include this answer. The word number must still be that of the question asked,
 * since the headword and revealed texts are looked up by it.
 */
#include "study/answer_judge.h"

#include "state/number_format.h"

#include <algorithm>

namespace study {

int score_percent(qint16 right, qint16 wrong) {
    const long long answers = static_cast<long long>(right) + wrong;
    if (answers <= 0)
        return 0;
    // The cast drops the fraction: 2 right and 1 wrong give 66.67, shown as 66.
    return static_cast<int>(static_cast<double>(right) * 100.0 / static_cast<double>(answers));
}

int progress_value(qint16 right, qint16 wrong, qint16 word_total) {
    if (word_total <= 0)
        return 0;
    const long long answers = static_cast<long long>(right) + wrong;
    // Repeated questions count again, so 30 answers in a book of 20 words give 150, held to 100
    // below.
    const double value = static_cast<double>(answers) * 100.0 / static_cast<double>(word_total);
    return static_cast<int>(std::clamp(value, 0.0, 100.0));
}

namespace {

// Both kinds of answer count and reveal alike.
Judgement judge(const Records& r, bool right) {
    const WordBook& book = r.book;
    QuizState& quiz = r.quiz;
    Judgement j;
    j.right = right;
    qint16& count = j.right ? quiz.right_count : quiz.wrong_count;
    if (count < count_limit)
        ++count;
    j.interval_ms = j.right ? right_pause_ms : wrong_pause_ms;

    const int w = quiz.cur_word;
    if (r.toggles.show_yb)
        j.reveal_yb = entry(book.yb_list, w);
    j.reveal_en = entry(book.en_list, w);
    j.reveal_cn = entry(book.cn_list, w);

    j.score = score_text(score_percent(quiz.right_count, quiz.wrong_count));
    j.progress = progress_value(quiz.right_count, quiz.wrong_count, book.word_total);
    return j;
}

} // namespace

Judgement judge_answer(const Records& r, quint8 code) {
    return judge(r, r.quiz.answer_slot == code);
}

Judgement judge_typed(const Records& r, const QString& typed) {
    const QString headword = entry(r.book.en_list, r.quiz.cur_word);
    Judgement j = judge(r, spelled_right(typed, headword));
    if (!j.right)
        j.marks = spelling_marks(typed, headword);
    return j;
}

} // namespace study
