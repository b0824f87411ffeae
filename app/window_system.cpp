#include "app/window_system.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace wsys {
namespace {

constexpr const char* ex_style_key = "wsys_ex_style";
constexpr const char* key_key = "wsys_colour_key";
constexpr const char* alpha_key = "wsys_alpha";
constexpr const char* flags_key = "wsys_flags";

bool is_layered(const QWidget* window) {
    return window->property(ex_style_key).toInt() & WS_EX_LAYERED;
}

void apply_opacity(QWidget* window, const LayeredAttributes& a) {
    const bool layered = is_layered(window);
    const double opacity = layered && (a.flags & LWA_ALPHA) ? a.alpha / 255.0 : 1.0;
    window->setWindowOpacity(opacity);
}

// Every pixel of the key colour is left out of the window's shape: it is neither drawn nor
// takes presses, which then reach whatever lies behind.
QRegion colour_key_region(QWidget* window, quint32 key) {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb keyed = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
    QImage mask(image.size(), QImage::Format_MonoLSB);
    mask.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) != (keyed & 0xFFFFFF))
                mask.setPixel(x, y, 1);
    }
    QBitmap bitmap = QBitmap::fromImage(mask);
    bitmap.setDevicePixelRatio(image.devicePixelRatio());
    return QRegion(bitmap);
}

} // namespace

void set_window_pos(QWidget* window, int insert_after, int x, int y, int cx, int cy,
                    unsigned flags) {
    if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        const bool top = insert_after == HWND_TOPMOST;
        if (QWindow* native = window->windowHandle()) {
            native->setFlag(Qt::WindowStaysOnTopHint, top); // keeps the native window
            if (top && native->isVisible())
                native->raise();
        } else {
            window->setWindowFlag(Qt::WindowStaysOnTopHint, top); // not created yet
        }
    }
    if (!(flags & SWP_NOMOVE))
        window->move(x, y);
    if (!(flags & SWP_NOSIZE))
        window->resize(cx, cy);
}

bool is_topmost(const QWidget* window) {
    if (const QWindow* native = window->windowHandle())
        return native->flags() & Qt::WindowStaysOnTopHint;
    return window->windowFlags() & Qt::WindowStaysOnTopHint;
}

qint32 get_window_long(const QWidget* window, int index) {
    return index == GWL_EXSTYLE ? window->property(ex_style_key).toInt() : 0;
}

void set_window_long(QWidget* window, int index, qint32 value) {
    if (index != GWL_EXSTYLE)
        return;
    window->setProperty(ex_style_key, value);
    apply_opacity(window, layered_window_attributes(window));
    refresh_colour_key(window);
}

void set_layered_window_attributes(QWidget* window, quint32 colour_key, quint8 alpha,
                                   quint32 flags) {
    if (!is_layered(window))
        return;
    window->setProperty(key_key, colour_key);
    window->setProperty(alpha_key, alpha);
    window->setProperty(flags_key, flags);
    apply_opacity(window, {colour_key, alpha, flags});
    if (flags & LWA_COLORKEY)
        refresh_colour_key(window);
    else
        window->clearMask();
}

LayeredAttributes layered_window_attributes(const QWidget* window) {
    LayeredAttributes a;
    a.colour_key = window->property(key_key).toUInt();
    a.alpha =
        quint8(window->property(alpha_key).isValid() ? window->property(alpha_key).toUInt() : 255u);
    a.flags = window->property(flags_key).toUInt();
    return a;
}

void refresh_colour_key(QWidget* window) {
    const LayeredAttributes a = layered_window_attributes(window);
    if (!is_layered(window) || !(a.flags & LWA_COLORKEY))
        return;
    window->clearMask(); // grab what the window draws, not what the old mask lets through
    window->setMask(colour_key_region(window, a.colour_key));
}

bool init_common_controls_ex(const InitCommonControlsRecord& record) {
    return record.size == sizeof(InitCommonControlsRecord);
}

} // namespace wsys
