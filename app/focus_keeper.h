#pragma once
// Keeps the keyboard focus where the learner had it while buttons are disabled. A disabled
// button that holds the focus would pass it to the next control in the keyboard order (the
// voice A list, whose arrow and Home keys then change the voice); instead the focus goes back
// to where it was before the button was pressed, or waits and comes back to the button itself
// when the button was where it was.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class FocusKeeper final : public QObject {
public:
    FocusKeeper(std::vector<QWidget*> buttons, QObject* parent = nullptr);

    // Call before disabling the buttons.
    void before_disable();
    // Call after enabling them again.
    void after_enable();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool is_button(const QWidget* w) const;
    void focus_changed(QWidget* old, QWidget* now);

    std::vector<QWidget*> m_buttons;
    QPointer<QWidget> m_arrived_from; // where the focus was before it moved to a button
    bool m_fresh = false;             // ... and it moved there since the last press
    QPointer<QWidget> m_pressed;      // the button last pressed
    QPointer<QWidget> m_press_back;   // where the focus was before that press
    QPointer<QWidget> m_parked;       // the button that gets the focus back once enabled
};
