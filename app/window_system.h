#pragma once
// The window-system layer: topmost or not, the extended style bit that makes a window layered,
// and the layered attributes (colour key, alpha, flags), kept with the meaning the handlers
// rely on and carried out through Qt: topmost is the stays-on-top flag of the native window
// (changed in place, never by recreating it), alpha is the window's opacity, and the colour key
// leaves out every pixel of that colour, for drawing and for mouse presses, through a mask
// built from what the window draws.

#include <QtGlobal>

class QWidget;

namespace wsys {

inline constexpr int HWND_TOPMOST = -1;
inline constexpr int HWND_NOTOPMOST = -2;
inline constexpr unsigned SWP_NOSIZE = 0x1;
inline constexpr unsigned SWP_NOMOVE = 0x2;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr qint32 WS_EX_LAYERED = 0x80000;
inline constexpr quint32 LWA_COLORKEY = 1;
inline constexpr quint32 LWA_ALPHA = 2;

struct LayeredAttributes {
    quint32 colour_key = 0;
    quint8 alpha = 255;
    quint32 flags = 0;
};

// Places the window in the topmost band (HWND_TOPMOST) or out of it (HWND_NOTOPMOST). With
// SWP_NOMOVE | SWP_NOSIZE the position and size stay.
void set_window_pos(QWidget* window, int insert_after, int x, int y, int cx, int cy,
                    unsigned flags);
bool is_topmost(const QWidget* window);

qint32 get_window_long(const QWidget* window, int index);
void set_window_long(QWidget* window, int index, qint32 value);

// Takes effect only on a layered window, as the system does.
void set_layered_window_attributes(QWidget* window, quint32 colour_key, quint8 alpha,
                                   quint32 flags);
LayeredAttributes layered_window_attributes(const QWidget* window);

// Rebuilds the colour-key mask from what the window draws now; call after anything the window
// shows has changed. Does nothing unless the colour key is in force.
void refresh_colour_key(QWidget* window);

// Keeps the toolkit's idea of where the window stands in step with where it really is. Some
// window managers place a window as it is mapped without telling it, so that the first resize
// or drag would jump it to where the toolkit believes it is; every press in the window shows
// the true place (the pointer on the screen less the pointer in the window).
void follow_true_position(QWidget* window);

// Registers the common control classes. The toolkit needs no registration, so this checks the
// request record and reports success.
struct InitCommonControlsRecord {
    quint32 size = 8;
    quint32 classes = 0x200; // ICC_USEREX_CLASSES
};
bool init_common_controls_ex(const InitCommonControlsRecord& record);

} // namespace wsys
