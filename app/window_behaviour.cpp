/*
 * Turns menu clicks, mouse events and two keyboard shortcuts into window moves, stacking, opacity
 * and a popup menu. bind makes the connections, and start_up puts the window into its first state.
 * Stacking changes go through keep_on_top and transparency changes through set_transparency, both
 * carried out by the wsys layer. A drag spans several events: the press stores its point in
 * m_drag_x and m_drag_y, and later moves compare against it or hand the drag to the window system.
 */
#include "app/window_behaviour.h"

#include "app/window_system.h"

#include <QGuiApplication>
#include <QShortcut>
#include <QWindow>

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int left_button = 1;
constexpr int right_button = 2;
constexpr quint32 black = 0x000000;

bool platform_places_windows() {
    // Wayland gives a program no means to position its own top-level window. The prefix test also
    // covers longer plugin names such as wayland-egl.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

// The clamp comes before the cast because converting an out-of-range float to an integer is
// undefined, as it is for NaN. So 40000 gives 32767, 2.5 stays at 2, 3.5 becomes 4, and -2.5 has
// floor -3, which is odd, and becomes -2.
qint16 round_half_even_16(float value) {
    if (std::isnan(value))
        return 0;
    const float lo = std::numeric_limits<qint16>::min();
    const float hi = std::numeric_limits<qint16>::max();
    const float clamped = value < lo ? lo : (value > hi ? hi : value);
    const float below = std::floor(clamped);
    const float rest = clamped - below;
    float n = below;
    if (rest > 0.5f || (rest == 0.5f && std::fmod(below, 2.0f) != 0.0f))
        n = below + 1.0f;
    return qint16(n);
}

// The platform is asked once, here, so the application object must already exist. toggles is held
// by reference and must outlive this object.
WindowBehaviour::WindowBehaviour(DisplayToggles& toggles, WindowControls c, QObject* parent)
    : QObject(parent), m_toggles(toggles), m_c(c), m_places_windows(platform_places_windows()),
      m_system_move([](QWindow* w) { return w && w->startSystemMove(); }) {}

// Call once: a second call would double the connections, and one click on ontop would then flip
// the state twice.
void WindowBehaviour::bind() {
    // Its filter sees a press before the line's own handler does, so a drag starts from the
    // corrected position.
    wsys::follow_true_position(m_c.window.form1);
    connect(m_c.items.ontop, &QAction::triggered, this, &WindowBehaviour::ontop_Click);
    connect(m_c.items.win_NTM, &QAction::triggered, this, &WindowBehaviour::win_NTM_Click);
    connect(m_c.items.win_TM1, &QAction::triggered, this, &WindowBehaviour::win_TM1_Click);
    connect(m_c.items.win_TM2, &QAction::triggered, this, &WindowBehaviour::win_TM2_Click);
    connect(m_c.items.win_TM3, &QAction::triggered, this, &WindowBehaviour::win_TM3_Click);
    connect(m_c.items.win_TM4, &QAction::triggered, this, &WindowBehaviour::win_TM4_Click);
    connect(m_c.items.win_exit, &QAction::triggered, this, &WindowBehaviour::win_exit_Click);
    for (Label* line : m_c.display.lines()) {
        connect(line, &Label::MouseDown, this, &WindowBehaviour::disp_MouseDown);
        connect(line, &Label::MouseMove, this, &WindowBehaviour::disp_MouseMove);
    }
    connect(m_c.ProgressBar1, &ProgressBar::MouseDown, this,
            &WindowBehaviour::ProgressBar1_MouseDown);
    // The keyboard's way to the menu, in every view and transparency mode (where modes 3 and 4
    // let right presses between the letters through to the desktop).
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, m_c.window.form1);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &WindowBehaviour::menu_key);
    }
}

// The menu opens at the control that has the focus, or at the window's corner.
void WindowBehaviour::menu_key() {
    QWidget* window = m_c.window.form1;
    QWidget* focus = window->focusWidget();
    // A focused control lying wholly outside the window's rectangle is passed over, so the menu
    // does not open away from the window.
    const QRect at =
        focus && focus != window &&
                window->rect().intersects(QRect(focus->mapTo(window, QPoint()), focus->size()))
            ? QRect(focus->mapTo(window, QPoint()), focus->size())
            : QRect(0, 0, 0, 0);
    // QRect's bottom is top + height - 1, hence the + 1: a control at y 40 with height 20 gives
    // 60, and the empty rectangle gives -1 + 1 = 0, the corner.
    m_c.menu1->popup(window->mapToGlobal(QPoint(at.left(), at.bottom() + 1)));
}

void WindowBehaviour::start_up() {
    keep_on_top(true);
    set_transparency(255, 0);
}

void WindowBehaviour::ontop_Click() {
    keep_on_top(!m_toggles.on_top);
}

void WindowBehaviour::keep_on_top(bool on) {
    m_toggles.on_top = on;
    // The zeros are ignored because of the two flags; without them the window would jump to 0, 0
    // and shrink.
    wsys::set_window_pos(m_c.window.form1, on ? wsys::HWND_TOPMOST : wsys::HWND_NOTOPMOST, 0, 0, 0,
                         0, wsys::SWP_NOMOVE | wsys::SWP_NOSIZE);
}

void WindowBehaviour::set_transparency(quint8 alpha, quint32 flags) {
    const qint32 style = wsys::get_window_long(m_c.window.form1, wsys::GWL_EXSTYLE);
    // The layered bit must be set first, since attributes are dropped on an unlayered window. The
    // OR keeps the other style bits.
    wsys::set_window_long(m_c.window.form1, wsys::GWL_EXSTYLE, style | wsys::WS_EX_LAYERED);
    wsys::set_layered_window_attributes(m_c.window.form1, black, alpha, flags);
}

void WindowBehaviour::win_NTM_Click() {
    choose_transparency(0);
}
void WindowBehaviour::win_TM1_Click() {
    choose_transparency(1);
}
void WindowBehaviour::win_TM2_Click() {
    choose_transparency(2);
}
void WindowBehaviour::win_TM3_Click() {
    choose_transparency(3);
}
void WindowBehaviour::win_TM4_Click() {
    choose_transparency(4);
}

void WindowBehaviour::choose_transparency(int mode) {
    struct Attributes {
        quint8 alpha;
        quint32 flags;
    };
    // Indexed by mode. Alpha is out of 255, so 128 is about half opaque, 30 about 12 % and 100
    // about 39 %.
    static constexpr std::array<Attributes, transparency_modes + 1> modes{{
        {255, wsys::LWA_ALPHA},
        {128, wsys::LWA_ALPHA},
        {30, wsys::LWA_ALPHA},
        {255, wsys::LWA_COLORKEY | wsys::LWA_ALPHA},
        {100, wsys::LWA_COLORKEY | wsys::LWA_ALPHA},
    }};
    // An unknown mode leaves both the window and the recorded mode as they were.
    if (mode < 0 || mode > transparency_modes)
        return;
    m_transparency_mode = mode;
    set_transparency(modes[std::size_t(mode)].alpha, modes[std::size_t(mode)].flags);
}

void WindowBehaviour::disp_MouseDown(int button, int, float x, float y) {
    m_drag_x = round_half_even_16(x);
    m_drag_y = round_half_even_16(y);
    m_system_move_started = false;
    if (button == right_button)
        popup_menu(m_c.menu1);
}

// x and y are measured from the line, which moves with the window: each move puts the pressed
// point back under the pointer.
void WindowBehaviour::disp_MouseMove(int button, int, float x, float y) {
    if (button != left_button)
        return;
    // Where the program cannot place its window, the window system drags it from the first
    // move of the held button on; asked at the press, it would swallow a double-click.
    if (!m_places_windows) {
        // A refused request leaves the flag false, so the next move asks again; once accepted, the
        // rest of this press asks nothing and emits nothing.
        if (!m_system_move_started) {
            m_system_move_started = m_system_move(m_c.window.form1->windowHandle());
            if (m_system_move_started)
                emit dragged();
        }
        return;
    }
    // With Left 1000, a press at 300 and the pointer now at 345, the new left is 1000 - (300 -
    // 345) = 1045.
    const float left = float(m_c.window.Left()) - (float(m_drag_x) - x);
    m_c.window.setLeft(left);
    const float top = float(m_c.window.Top()) - (float(m_drag_y) - y);
    m_c.window.setTop(top);
    emit dragged();
}

void WindowBehaviour::Form_MouseDown(int button) {
    if (button == right_button)
        popup_menu(m_c.menu1);
}

void WindowBehaviour::ProgressBar1_MouseDown(int button) {
    if (button == right_button)
        popup_menu(m_c.menu1);
}

// Unloading the window releases the voice, which ends any speech; nothing asks first.
void WindowBehaviour::win_exit_Click() {
    m_c.window.form1->close();
}
