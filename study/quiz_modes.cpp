/*
 * Ties each option number to its caption, question builder and answer font in one fixed table, and
 * picks a row by the first selected flag. The fonts and the table are function-local statics,
 * built on first use, so the returned references stay valid between calls.
 */
#include "study/quiz_modes.h"

namespace study {

const AnswerFont& chinese_answer_font() {
    static const AnswerFont font{QStringLiteral("仿宋体"), 10, false};
    return font;
}

const AnswerFont& english_answer_font() {
    static const AnswerFont font{QStringLiteral("Batang"), 12, false};
    return font;
}

const std::array<QuizMode, quiz_mode_count>& quiz_modes() {
    static const std::array<QuizMode, quiz_mode_count> modes{{
        {1, QStringLiteral("英选中"), &DC_Test1, chinese_answer_font()},
        {2, QStringLiteral("中选英"), &DC_Test2, english_answer_font()},
        {3, QStringLiteral("听选英"), &DC_Test3, english_answer_font()},
        {4, QStringLiteral("听选中"), &DC_Test4, chinese_answer_font()},
        {5, QStringLiteral("听写"), &DC_Test5, english_answer_font(), true},
    }};
    return modes;
}

const QuizMode& selected_quiz_mode(const std::array<bool, quiz_mode_count>& selected) {
    // With flags 1 and 3 both set, the loop stops at 1 and gives mode 2.
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
            return quiz_modes()[i];
    return quiz_modes()[0];
}

} // namespace study
