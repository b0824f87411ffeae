/*
 * Keeps input methods off a line edit for as long as it holds the focus. An event filter owned by
 * the box switches the widget's input method attribute, and the query override answers from that
 * attribute.
 */
#include "app/latin_input.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>

namespace {

class InputMethodOff final : public QObject {
public:
    explicit InputMethodOff(QLineEdit* box) : QObject(box), m_box(box) { apply(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::ReadOnlyChange:
        case QEvent::EnabledChange:
            apply();
            break;
        default:
            break;
        }
        // False passes the event on, so the box still handles it as usual.
        return false;
    }

private:
    // Off while the box holds the focus; otherwise as the toolkit has it for a line edit.
    void apply() {
        const bool on = !m_box->hasFocus() && !m_box->isReadOnly();
        if (m_box->testAttribute(Qt::WA_InputMethodEnabled) == on)
            return;
        m_box->setAttribute(Qt::WA_InputMethodEnabled, on);
        // An input method may hold the earlier answer, so it is told to ask again, which matters
        // only for the widget with the focus.
        if (m_box->hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }

    QLineEdit* m_box;
};

} // namespace

LatinLineEdit::LatinLineEdit(QWidget* parent) : QLineEdit(parent) {
    installEventFilter(new InputMethodOff(this));
}

QVariant LatinLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    return QLineEdit::inputMethodQuery(query);
}
