#pragma once
// Where the study loop stands: browse or quiz, the word asked, the words on the answer buttons
// and the counts. Written only by the study loop (through the pure study functions).
// Fields keep their declared widths: the counters stay 16-bit.

#include <QtGlobal>

#include <array>
#include <cstddef>

// The answer buttons of a question: the right word and three others.
inline constexpr std::size_t answer_count = 4;

struct QuizState {
    bool auto_mode = false; // browse mode; false: the quiz
    qint16 cur_word = 0;
    std::array<qint16, answer_count> slot_order{}; // slots 1..4 at indices 0..3: answer1..answer4
    quint8 answer_slot = 0;
    qint16 right_count = 0;
    qint16 wrong_count = 0;
};
