#include "app/view_clip.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

#include <QVariant>

// What of the control its parents show, up to the window.
bool lies_in_view(const QWidget* window, const QWidget* control) {
    if (!control->isVisibleTo(window))
        return false;
    QRect shown(control->mapTo(window, QPoint()), control->size());
    for (const QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
        shown &= QRect(p->mapTo(window, QPoint()), p->size());
    return window->rect().intersects(shown);
}

namespace {

// A control on a page that scrolls is reached by scrolling it into sight: the page's view
// stands for it.
const QWidget* stand_in(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->property("scrolls_into_view").toBool())
            return p->parentWidget() ? p->parentWidget() : w;
    }
    return w;
}

// Qt's own test of a Tab stop, and the view's.
bool tab_stop(const QWidget* window, const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
           w->isEnabled() && w->window() == window && w->isVisibleTo(window) &&
           lies_in_view(window, stand_in(w));
}

} // namespace

bool focus_next_in_view(QWidget* window, bool next) {
    QWidget* from = window->focusWidget() ? window->focusWidget() : window;
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain();
         w && w != from; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (tab_stop(window, w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

ViewFocus::ViewFocus(QWidget* window) : QObject(window), m_window(window) {
    qApp->installEventFilter(this);
}

bool ViewFocus::eventFilter(QObject* watched, QEvent* event) {
    // The activation sends this before it gives the focus: a control the program chose (setup,
    // which Space presses from the quiz view) gets it back wherever it lies.
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        m_chosen = m_window->focusWidget();
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType() ||
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w == m_window || w == m_chosen || w->window() != m_window || lies_in_view(m_window, w))
        return false;
    // After the toolkit's activation has finished with the focus.
    QMetaObject::invokeMethod(
        this,
        [this, w = QPointer<QWidget>(w)] {
            if (!w || !w->hasFocus())
                return;
            if (!focus_next_in_view(m_window, true))
                m_window->setFocus(Qt::ActiveWindowFocusReason);
        },
        Qt::QueuedConnection);
    return false;
}
