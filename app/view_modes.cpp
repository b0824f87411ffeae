#include "app/view_modes.h"

#include "app/form_controls.h"
#include "study/display_lines.h"
#include "study/quiz_modes.h"

ViewModes::ViewModes(DisplayToggles& toggles, StudyIntents& study, ViewControls c, QObject* parent)
    : QObject(parent), m_toggles(toggles), m_study(study), m_c(c) {}

void ViewModes::bind() {
    connect(m_c.win_min, &QAction::triggered, this, &ViewModes::win_min_Click);
    connect(m_c.win_mini, &QAction::triggered, this, &ViewModes::win_mini_Click);
    connect(m_c.minikey, &CommandButton::Click, this, &ViewModes::minikey_Click);
    connect(m_c.setup, &CommandButton::Click, this, &ViewModes::setup_Click);
    for (Label* line : m_c.display.lines())
        connect(line, &Label::DblClick, this, &ViewModes::win_mini_Click);
}

void ViewModes::start_up() {
    m_c.window.setHeight(browse_height);
    m_toggles.view_expanded = false;
}

void ViewModes::leave_full_view() {
    if (!m_toggles.view_expanded)
        return;
    m_c.window.setHeight(quiz_height);
    set_full_view(false);
    m_toggles.view_expanded = false;
}

void ViewModes::set_full_view(bool open) {
    QWidget* window = m_c.window.form1;
    if (open) {
        m_place_before_full = window->pos();
        return;
    }
    if (m_place_before_full && window->pos() != *m_place_before_full)
        window->move(*m_place_before_full);
    // Forgotten even when no move was needed, so that a later close cannot return the window to an
    // old place.
    m_place_before_full.reset();
}

void ViewModes::place_chosen() {
    m_place_before_full.reset();
}

// The timer, the study mode and the pronunciation go on while the window is the key.
void ViewModes::win_min_Click() {
    // A second pass would record the key's own height, 500, as the one to return to; leaving the
    // quiz view must keep 4080.
    if (m_toggles.minimised)
        return;
    m_toggles.minimised = true;
    m_height_before_key = m_c.window.Height();
    m_c.window.setWidth(key_size);
    m_c.window.setHeight(key_size);
    m_c.minikey->setVisible(true);
}

// Back to the view that was left: a quiz question waits in the quiz view with its answers.
void ViewModes::minikey_Click() {
    m_toggles.minimised = false;
    m_c.window.setWidth(returned_width);
    m_c.window.setHeight(m_height_before_key);
    m_c.minikey->setVisible(false);
}

void ViewModes::win_mini_Click() {
    const bool was_full = m_c.window.Height() > quiz_height; // full, or fitted to a lower screen
    m_study.pause();
    m_toggles.view_expanded = false;
    m_c.display.clear();
    m_c.quiz.clear_answers();
    m_study.set_browsing(!m_study.browsing());
    if (m_study.browsing()) {
        m_c.window.setHeight(browse_height);
        // The next click of setup first opens the quiz-view height.
        m_toggles.view_expanded = true;
    } else {
        m_c.display.set_colours(study::quiz_colours);
        m_c.window.setHeight(quiz_height);
        m_study.reset_quiz(study::selected_quiz_mode(m_c.quiz.selected()).font);
    }
    if (was_full)
        set_full_view(false);
    // setup lies below the visible views; the keyboard still reaches it.
    m_c.setup->setFocus();
    m_study.restart(StudyIntents::restart_interval_ms);
}

void ViewModes::setup_Click() {
    m_toggles.view_expanded = !m_toggles.view_expanded;
    const bool was_full = m_c.window.Height() > quiz_height; // full, or fitted to a lower screen
    if (m_toggles.view_expanded)
        set_full_view(true);
    m_c.window.setHeight(m_toggles.view_expanded ? full_height : quiz_height);
    if (was_full && !m_toggles.view_expanded)
        set_full_view(false);
    m_c.setup->setFocus();
}
