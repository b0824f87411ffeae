#pragma once
// Judging one answer, a click on an answer button against the stored answer_slot or a typed
// spelling against the headword: the counts, the pause before the next question, the revealed
// word, the score and the progress through the book.

#include "study/dictation.h"
#include "study/display_lines.h"
#include "study/records.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace study {

inline constexpr int right_pause_ms = 300;
inline constexpr int wrong_pause_ms = 1000;
inline constexpr qint16 count_limit = 32767;
// disp_en's background after a wrong answer (0x00BBGGRR).
inline constexpr quint32 wrong_mark_colour = 0x0000FF;

struct Judgement {
    bool right = false;
    int interval_ms = 0;
    std::optional<QString> reveal_yb; // unset: disp_yb keeps what the question left
    QString reveal_en;
    QString reveal_cn;
    QString score;    // Label15
    int progress = 0; // ProgressBar1, 0..100
    // A wrong typed answer: what was typed, laid over the headword.
    std::vector<SpellingCell> marks;
};

// floor(right * 100 / (right + wrong)) in double precision; 0 before any answer.
int score_percent(qint16 right, qint16 wrong);
// floor((right + wrong) * 100 / word_total), held within 0..100; 0 for a book without words.
int progress_value(qint16 right, qint16 wrong, qint16 word_total);

// Counts the answer in quiz (each count stops at count_limit) and returns what to show.
Judgement judge_answer(const Records& r, quint8 code);
// The same for a typed answer to a dictation question (cur_word's headword).
Judgement judge_typed(const Records& r, const QString& typed);

} // namespace study
