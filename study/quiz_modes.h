#pragma once
// The quiz modes: which builder each option button selects and the answer buttons' font.

#include "study/question_builders.h"
#include "study/random_source.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace study {

using QuestionBuilder = Question (*)(const Records&, RandomSource&);

struct AnswerFont {
    QString name;
    quint8 size = 0;
    bool bold = false;
};

// Chinese meanings take the FangSong face, English headwords the Korean serif; never bold.
const AnswerFont& chinese_answer_font();
const AnswerFont& english_answer_font();

struct QuizMode {
    int option;            // 1..quiz_mode_count: Option1..
    QString caption;       // Label8..Label12
    QuestionBuilder build; // DC_Test1..DC_Test5
    AnswerFont font;
    bool typed = false; // answered by typing the headword: no answer buttons
};

inline constexpr std::size_t quiz_mode_count = 5;

// Option n (1..quiz_mode_count) is row n - 1.
const std::array<QuizMode, quiz_mode_count>& quiz_modes();

// The mode of the first selected option (Option1 first); Option1's when none is selected.
const QuizMode& selected_quiz_mode(const std::array<bool, quiz_mode_count>& selected);

} // namespace study
