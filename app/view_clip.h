#pragma once
// The window's views are chosen by its size alone, so the controls of the larger views stay
// "shown" below or beside a smaller one. These keep the keyboard and assistive technology to
// what the current view shows.

#include <QObject>
#include <QPointer>

class QWidget;

// Whether the control is shown, wholly or in part, by what the window shows now.
bool lies_in_view(const QWidget* window, const QWidget* control);

// Tab and Shift+Tab: the focus moves to the next (previous) control of the window's keyboard
// order that the view shows, passing over the rest. False when there is none.
bool focus_next_in_view(QWidget* window, bool next);

// The toolkit gives an activated window without a focus of its own to the first control of its
// keyboard order, wherever that lies: this moves it on to one the view shows, or to the window
// itself.
class ViewFocus final : public QObject {
public:
    explicit ViewFocus(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QPointer<QWidget> m_chosen; // the window's own focus as it is activated
};
