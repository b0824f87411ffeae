#include "app/focus_keeper.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

FocusKeeper::FocusKeeper(std::vector<QWidget*> buttons, QObject* parent)
    : QObject(parent), m_buttons(std::move(buttons)) {
    for (QWidget* b : m_buttons)
        b->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focus_changed);
}

bool FocusKeeper::is_button(const QWidget* w) const {
    return std::find(m_buttons.begin(), m_buttons.end(), w) != m_buttons.end();
}

// A click gives the button the focus before the press reaches it, so the press learns from
// here where the focus was.
void FocusKeeper::focus_changed(QWidget* old, QWidget* now) {
    if (is_button(now) && old != now) {
        m_arrived_from = old;
        m_fresh = true;
    }
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* e) {
    auto* button = qobject_cast<QWidget*>(watched);
    if (e->type() == QEvent::MouseButtonPress) {
        m_pressed = button;
        m_press_back = m_fresh ? m_arrived_from.data() : button;
        m_fresh = false;
    } else if (e->type() == QEvent::KeyPress) {
        m_pressed = button; // the key went to the button: the focus was on it already
        m_press_back = button;
        m_fresh = false;
    }
    return false;
}

void FocusKeeper::before_disable() {
    if (m_buttons.empty())
        return;
    QWidget* focus = m_buttons.front()->window()->focusWidget();
    if (!is_button(focus))
        return;
    QWidget* back = focus == m_pressed ? m_press_back.data() : focus;
    m_pressed = nullptr;
    if (back && !is_button(back) && back->isEnabled() && back->isVisible() &&
        back->window() == focus->window()) {
        back->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nowhere while disabled, so that no other control takes it.
    m_parked = focus;
    focus->clearFocus();
}

void FocusKeeper::after_enable() {
    QWidget* parked = m_parked;
    m_parked = nullptr;
    if (parked && parked->isEnabled() && !parked->window()->focusWidget())
        parked->setFocus(Qt::OtherFocusReason);
}
