#pragma once
// The window's own handling, since it has no border or title bar: keeping it on top, the five
// transparency modes, dragging it by the three display lines, the popup menu on right presses
// of the window background, the display lines and the progress bar, and the exit item.
// The answer buttons' right press is the study loop's.

#include "app/controls.h"
#include "state/display_toggles.h"

#include <QObject>

#include <functional>

class QWindow;

// The controls of the window's own handling.
struct WindowControls {
    FormGeometry window;
    DisplayStrip display; // dragged by
    ProgressBar* ProgressBar1 = nullptr;
    QMenu* menu1 = nullptr;
    WindowMenu items;
};

class WindowBehaviour final : public QObject {
    Q_OBJECT
public:
    WindowBehaviour(DisplayToggles& toggles, WindowControls c, QObject* parent = nullptr);

    // Connects the handlers to the menu items, the display lines, the window and ProgressBar1.
    void bind();

    // Start-up: above other windows, layered but fully opaque (neither alpha nor colour key in
    // force).
    void start_up();

    void ontop_Click();
    // win_NTM, win_TM1..win_TM4: alpha and flags of the mode, colour key black.
    void set_transparency(quint8 alpha, quint32 flags);
    void win_NTM_Click();
    void win_TM1_Click();
    void win_TM2_Click();
    void win_TM3_Click();
    void win_TM4_Click();
    // The transparency modes by number: 0 opaque (win_NTM), 1..4 win_TM1..win_TM4.
    static constexpr int transparency_modes = 4;
    int transparency_mode() const { return m_transparency_mode; }
    void choose_transparency(int mode);

    // MouseDown and MouseMove of disp_yb, disp_en and disp_cn.
    void disp_MouseDown(int button, int shift, float x, float y);
    void disp_MouseMove(int button, int shift, float x, float y);
    // MouseDown of the window (where no control lies) and of ProgressBar1.
    void Form_MouseDown(int button);
    void ProgressBar1_MouseDown(int button);

    void win_exit_Click();
    // The Menu key or Shift+F10: the popup menu at the window.
    void menu_key();

    // Where the last press on a display line was, in twips from the line's corner.
    qint16 drag_x() const { return m_drag_x; }
    qint16 drag_y() const { return m_drag_y; }

    // Whether the platform lets a program place its own window; where it does not (Wayland),
    // a left press on a display line hands the drag to the window system instead. Tests
    // replace both.
    void set_places_windows(bool places) { m_places_windows = places; }
    void set_system_move(std::function<bool(QWindow*)> start) { m_system_move = std::move(start); }

signals:
    // A drag on a display line moved the window (or handed its move to the window system,
    // whose moves follow).
    void dragged();

private:
    void keep_on_top(bool on);

    DisplayToggles& m_toggles;
    WindowControls m_c;
    bool m_places_windows;
    std::function<bool(QWindow*)> m_system_move;
    bool m_system_move_started = false; // by this press
    int m_transparency_mode = 0;
    qint16 m_drag_x = 0;
    qint16 m_drag_y = 0;
};

// The nearest integer, a half going to the even neighbour, limited to the 16-bit range.
qint16 round_half_even_16(float value);
