#pragma once
// The reader's part of the window, below the quiz view. Where the window with the reader open
// is taller than the screen's free area, the window is made to fit it and this part scrolls
// (a bar at its right edge, the wheel, and the focus brings each control into sight). The
// reader's controls lie on a page whose coordinates are the window's own, so each control's
// place is still the layout's.

#include "app/layout_table.h"

#include <QWidget>

class QScrollBar;

class ReaderScroll final : public QWidget {
    Q_OBJECT
public:
    static constexpr int top_twips = 4080;    // where the quiz view ends
    static constexpr int bottom_twips = 8385; // the full view's height
    static constexpr int lowest_twips = 4080; // the window is never made smaller than this

    explicit ReaderScroll(QWidget* window);

    // The page the reader's controls are children of.
    QWidget* page() const { return m_page; }
    // Whether the layout row belongs on the page: below the quiz view, but for setup, which
    // stays with the window (Space presses it from the quiz view).
    static bool holds(const ControlSpec& row);

    int offset() const;
    void scroll_to(int offset);
    // Scrolls the least that shows the control wholly (or its top, when it is taller).
    void bring_into_view(const QWidget* control);
    bool scrolls() const; // the page is taller than what the window shows of it

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fit_window();
    void lay_out();

    QWidget* m_window;
    QWidget* m_page;
    QScrollBar* m_bar;
    bool m_fitting = false;
};
