#include "app/view_modes.h"

#include "app/form_controls.h"
#include "study/quiz_modes.h"

namespace {
constexpr quint32 green = 0x00FF00;
constexpr quint32 yellow = 0x00FFFF;
constexpr quint32 orange = 0x0080FF;
} // namespace

ViewModes::ViewModes(DisplayToggles& toggles, QuizState& quiz, Controls& c, ResetQuiz reset_quiz,
                     QObject* parent)
    : QObject(parent), m_toggles(toggles), m_quiz(quiz), m_c(c),
      m_reset_quiz(std::move(reset_quiz)) {}

void ViewModes::bind() {
    connect(m_c.win_min, &QAction::triggered, this, &ViewModes::win_min_Click);
    connect(m_c.win_mini, &QAction::triggered, this, &ViewModes::win_mini_Click);
    connect(m_c.minikey, &CommandButton::Click, this, &ViewModes::minikey_Click);
    connect(m_c.setup, &CommandButton::Click, this, &ViewModes::setup_Click);
    for (QLabel* line : m_c.display())
        connect(static_cast<Label*>(line), &Label::DblClick, this, &ViewModes::win_mini_Click);
}

// The timer, the study mode and the pronunciation go on while the window is the key.
void ViewModes::win_min_Click() {
    if (m_toggles.minimised)
        return;
    m_toggles.minimised = true;
    m_c.setWidth(key_size);
    m_c.setHeight(key_size);
    m_c.minikey->setVisible(true);
}

void ViewModes::minikey_Click() {
    m_toggles.minimised = false;
    m_c.setWidth(returned_width);
    m_c.setHeight(browse_height);
    m_c.minikey->setVisible(false);
}

void ViewModes::win_mini_Click() {
    m_c.Timer1->setEnabled(false);
    m_toggles.view_expanded = false;
    m_c.clear_display();
    m_c.clear_answers();
    m_quiz.auto_mode = !m_quiz.auto_mode;
    if (m_quiz.auto_mode) {
        m_c.setHeight(browse_height);
        // The next click of setup first opens the quiz-view height.
        m_toggles.view_expanded = true;
    } else {
        set_fore_color(m_c.disp_yb, green);
        set_fore_color(m_c.disp_en, yellow);
        set_fore_color(m_c.disp_cn, orange);
        m_c.setHeight(quiz_height);
        // Modes 1 and 4 show Chinese meanings on the answer buttons.
        const study::AnswerFont& font = m_c.Option1->Value() || m_c.Option4->Value()
                                            ? study::chinese_answer_font()
                                            : study::english_answer_font();
        if (m_reset_quiz)
            m_reset_quiz(font.name, font.size, font.bold);
    }
    // setup lies below the visible views; the keyboard still reaches it.
    m_c.setup->setFocus();
    m_c.Timer1->setInterval(restart_interval_ms);
    m_c.Timer1->setEnabled(true);
}

void ViewModes::setup_Click() {
    m_toggles.view_expanded = !m_toggles.view_expanded;
    m_c.setHeight(m_toggles.view_expanded ? full_height : quiz_height);
    m_c.setup->setFocus();
}
