/*
 * Decides from three environment values passed in, while a separate step reads and writes the
 * process environment.
 */
#include "app/session_platform.h"

QByteArray session_platform(const QByteArray& wayland_display, const QByteArray& display,
                            const QByteArray& chosen_platform) {
    // A variable set to nothing counts as unset, since qgetenv returns an empty array for both.
    if (wayland_display.isEmpty() || display.isEmpty() || !chosen_platform.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void choose_session_platform() {
    const QByteArray platform = session_platform(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"),
                                                 qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
