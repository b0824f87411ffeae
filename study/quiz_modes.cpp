#include "study/quiz_modes.h"

namespace study {

const std::array<QuizMode, 4>& quiz_modes() {
    // Chinese answers take the FangSong face, English headwords the Korean serif.
    static const std::array<QuizMode, 4> modes{{
        {1, QStringLiteral("英选中"), &DC_Test1, {QStringLiteral("仿宋体"), 10, false}},
        {2, QStringLiteral("中选英"), &DC_Test2, {QStringLiteral("Batang"), 12, false}},
        {3, QStringLiteral("听选英"), &DC_Test3, {QStringLiteral("Batang"), 12, false}},
        {4, QStringLiteral("听选中"), &DC_Test4, {QStringLiteral("仿宋体"), 10, false}},
    }};
    return modes;
}

const QuizMode& selected_quiz_mode(const std::array<bool, 4>& selected) {
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
            return quiz_modes()[i];
    return quiz_modes()[0];
}

} // namespace study
