#pragma once
// The window-system platform a session gets. On a Wayland desktop a Wayland client can neither
// keep itself above other windows nor choose its place, and has no colour key; the same window
// under XWayland keeps all three. So where X is reachable too and the user chose no platform,
// the program runs on xcb. QT_QPA_PLATFORM (or -platform) chooses otherwise.

#include <QByteArray>

// The platform to set, or empty to leave Qt's own choice: "xcb" when `wayland_display` and
// `display` are set and `chosen_platform` (QT_QPA_PLATFORM) is not.
QByteArray session_platform(const QByteArray& wayland_display, const QByteArray& display,
                            const QByteArray& chosen_platform);

// Applies session_platform to this process's environment, before the application starts.
void choose_session_platform();
