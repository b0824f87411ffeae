#include "app/window_system.h"

#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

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
// takes presses, which then reach whatever lies behind. The window is drawn once at one image
// pixel per window pixel, ignoring the mask in force, and each row's runs of other colours
// become the mask's bits.
QRegion colour_key_region(QWidget* window, quint32 key) {
    // Drawn as the screen shows it, at the window's scale, so that a scaled letter's edge is
    // not cut by a mask of the letter at scale 1: a pixel of the window stays where any of the
    // screen pixels it covers is not the key.
    const qreal ratio = window->devicePixelRatioF();
    const QSize size = window->size();
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    window->render(&image, QPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    const QRgb keyed = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF) & 0xFFFFFF;
    QImage mask(size, QImage::Format_MonoLSB);
    mask.setColorCount(2);
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    mask.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int my = qMin(size.height() - 1, int(y / ratio));
        uchar* bits = mask.scanLine(my);
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) != keyed) {
                const int mx = qMin(size.width() - 1, int(x / ratio));
                bits[mx >> 3] |= uchar(1u << (mx & 7));
            }
    }
    const QRegion region(QBitmap::fromImage(mask));
    // An empty mask would mean no mask at all; a window drawn all in the key colour keeps one
    // pixel outside itself instead, so that none of it shows.
    return region.isEmpty() ? QRegion(-1, -1, 1, 1) : region;
}

// Watches what the window draws while the colour key is in force. Every repaint of the window
// or of a control on it reaches the window as one update request; those of one burst are
// gathered into one rebuild of the mask.
class ColourKeyWatcher final : public QObject {
public:
    explicit ColourKeyWatcher(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QString::fromLatin1(watcher_name));
        m_timer.setSingleShot(true);
        m_timer.setInterval(refresh_delay_ms);
        connect(&m_timer, &QTimer::timeout, this, [this] { refresh_colour_key(m_window); });
        window->installEventFilter(this);
    }

    static constexpr const char* watcher_name = "wsys_colour_key_watcher";
    static constexpr int refresh_delay_ms = 15;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_window) {
            switch (e->type()) {
            case QEvent::UpdateRequest:
            case QEvent::Resize:
            case QEvent::Show:
                if (!m_timer.isActive())
                    m_timer.start();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    QWidget* m_window;
    QTimer m_timer;
};

void watch_colour_key(QWidget* window, bool on) {
    QObject* watcher = window->findChild<QObject*>(
        QString::fromLatin1(ColourKeyWatcher::watcher_name), Qt::FindDirectChildrenOnly);
    if (on && !watcher)
        new ColourKeyWatcher(window);
    else if (!on)
        delete watcher;
}

// Where the X server has the window, whatever the toolkit was told; none off X11.
std::optional<QPoint> x11_position(const QWidget* window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->windowHandle())
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    auto free_reply = [](void* reply) { std::free(reply); };
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(free_reply)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), free_reply);
    if (!geometry)
        return std::nullopt;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(free_reply)> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0),
                                        nullptr),
        free_reply);
    if (!origin)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    return QPoint(qRound(origin->dst_x / ratio), qRound(origin->dst_y / ratio));
}

class PositionFollower final : public QObject {
public:
    explicit PositionFollower(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QString::fromLatin1(follower_name));
        window->installEventFilter(this);
        hook();
    }

    static constexpr const char* follower_name = "wsys_position_follower";

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_window) {
            if (e->type() == QEvent::Show || e->type() == QEvent::WinIdChange)
                hook();
        } else if (e->type() == QEvent::Expose) {
            // Mapped, perhaps placed: ask the X server before a key makes the first resize.
            if (const std::optional<QPoint> origin = x11_position(m_window);
                origin && *origin != m_window->pos())
                m_window->move(*origin); // where it already is: only the record changes
        } else if (e->type() == QEvent::MouseButtonPress) {
            const auto* me = static_cast<QMouseEvent*>(e);
            const QPoint origin = (me->globalPosition() - me->scenePosition()).toPoint();
            if (origin != m_window->pos())
                m_window->move(origin); // where it already is: only the record changes
        }
        return false;
    }

private:
    void hook() {
        QWindow* native = m_window->windowHandle();
        if (native && native != m_native) {
            native->installEventFilter(this);
            m_native = native;
        }
    }

    QWidget* m_window;
    QWindow* m_native = nullptr;
};

} // namespace

void follow_true_position(QWidget* window) {
    if (!window->findChild<QObject*>(QString::fromLatin1(PositionFollower::follower_name),
                                     Qt::FindDirectChildrenOnly))
        new PositionFollower(window);
}

void set_window_pos(QWidget* window, int insert_after, int x, int y, int cx, int cy,
                    unsigned flags) {
    if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        const bool top = insert_after == HWND_TOPMOST;
        if (QWindow* native = window->windowHandle()) {
            native->setFlag(Qt::WindowStaysOnTopHint, top); // keeps the native window
            // The widget's own record follows without recreating anything, so that a later
            // show or reparent does not bring back the old band.
            window->overrideWindowFlags(
                window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, top));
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
    watch_colour_key(window, flags & LWA_COLORKEY);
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
    const QRegion region = colour_key_region(window, a.colour_key);
    if (region == window->mask())
        return;
    window->setMask(region);
    // The window system keeps no drawing for pixels outside the old shape (and, behind a
    // compositor, may drop it inside too), so a changed shape would show them black: the whole
    // new shape is drawn again.
    window->update(region);
}

bool init_common_controls_ex(const InitCommonControlsRecord& record) {
    return record.size == sizeof(InitCommonControlsRecord);
}

} // namespace wsys
