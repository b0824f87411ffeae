#pragma once
// The quiz questions. Each of the four choosing modes draws the word to ask (cur_word), fills
// slot_order with the right word in slot 1 and three other choices, rotates the slots k + 1
// times and returns k, the code of the answer button that now holds the right word (answer1
// 3 .. answer4 0). Dictation draws a word that can be typed and has no answer buttons.
//
// Mode 1 (DC_Test1): headword shown, Chinese answers, three random other words.
// Mode 2 (DC_Test2): meaning shown, English answers, the three words that follow.
// Mode 3 (DC_Test3): nothing shown, always spoken, English answers, the three that follow.
// Mode 4 (DC_Test4): nothing shown, always spoken, Chinese answers, three random other words.
// Mode 5 (DC_Test5): meaning shown, always spoken, the headword typed; only typeable words.
// Modes 1 and 2 speak only while pronounce_on.

#include "state/quiz_state.h"
#include "study/display_lines.h"
#include "study/random_source.h"
#include "study/records.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace study {

// Shown on the Chinese line when the book has too few words for the mode.
inline const QString too_few_words_notice = QStringLiteral("单词太少，无法测试");

struct Question {
    // False when the book has too few words (modes 1 and 4 need 2, modes 2 and 3 need 4,
    // dictation 1) or, for dictation, no word that can be typed: nothing was drawn or written,
    // the display shows the notice, the buttons stay empty.
    bool asked = false;
    bool nothing_typeable = false; // dictation found words, but none that can be typed
    bool typed = false;            // answered by typing the headword, not by a button
    qint16 cur_word = 0;
    std::array<qint16, answer_count>
        slot_order{}; // after the rotation: the words on answer1..answer4
    DisplayLines display;
    std::array<QString, answer_count> answers; // captions of answer1..answer4
    QString log_line;                          // appended to MainTxtBox: headword, ";", CR LF
    std::optional<QString> spoken;             // speak_word then alternate_voice with this text
    quint8 k = 0;                              // code of the right button, for answer_slot
};

inline constexpr qint16 min_words_random_choices = 2;
inline constexpr qint16 min_words_block_choices = 4;

Question DC_Test1(const Records& r, RandomSource& random);
Question DC_Test2(const Records& r, RandomSource& random);
Question DC_Test3(const Records& r, RandomSource& random);
Question DC_Test4(const Records& r, RandomSource& random);
Question DC_Test5(const Records& r, RandomSource& random);

// One rotation pass as the form does it: k + 1 steps, slot 1 moving to the end each step.
void rotate_slots(std::array<qint16, answer_count>& slot_order, quint8 k);

} // namespace study
