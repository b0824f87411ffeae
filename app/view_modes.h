#pragma once
// The four views of the window, chosen by its size alone: the browse strip, the quiz view, the
// full view with the speech panel, and the small key. Switching between the browse strip and
// the quiz view also switches the study between browse mode and the quiz.

#include "app/controls.h"
#include "state/display_toggles.h"
#include "state/quiz_state.h"

#include <QObject>
#include <QString>

#include <functional>

class ViewModes final : public QObject {
    Q_OBJECT
public:
    // Window sizes in twips.
    static constexpr int browse_height = 1680;
    static constexpr int quiz_height = 4080;
    static constexpr int full_height = 8085;
    static constexpr int key_size = 500;
    static constexpr int returned_width = 4395; // from the first return from the key on
    static constexpr int restart_interval_ms = 100;

    // reset_quiz(font name, size, bold) of the study loop, run by the switch to the quiz.
    using ResetQuiz = std::function<void(const QString&, quint8, bool)>;

    ViewModes(DisplayToggles& toggles, QuizState& quiz, Controls& c, ResetQuiz reset_quiz,
              QObject* parent = nullptr);

    // Connects the handlers to win_min, win_mini, minikey, setup and the display lines'
    // double-clicks.
    void bind();

    void win_min_Click();
    void minikey_Click();
    // Also the DblClick of disp_yb, disp_en and disp_cn.
    void win_mini_Click();
    void setup_Click();

private:
    DisplayToggles& m_toggles;
    QuizState& m_quiz;
    Controls& m_c;
    ResetQuiz m_reset_quiz;
};
