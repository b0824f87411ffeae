#include "app/text_fit.h"

#include <QFontMetricsF>

namespace {

bool fits(const QFont& font, const QString& text, const QSizeF& box, int flags) {
    const QRectF needed = QFontMetricsF(font).boundingRect(QRectF(QPointF(), box), flags, text);
    return needed.width() <= box.width() && needed.height() <= box.height();
}

QFont at_points(QFont font, double points) {
    font.setPointSizeF(points);
    return font;
}

} // namespace

QFont fitted_font(const QFont& font, const QString& text, const QSizeF& box, int flags,
                  double min_points) {
    if (text.isEmpty() || font.pointSizeF() <= 0 || fits(font, text, box, flags))
        return font;
    // Quarter-point steps between the floor and the size asked for; the largest that fits.
    int lo = int(min_points * 4);
    int hi = int(font.pointSizeF() * 4) - 1;
    if (hi < lo)
        return font;
    if (!fits(at_points(font, lo / 4.0), text, box, flags))
        return at_points(font, lo / 4.0);
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(at_points(font, mid / 4.0), text, box, flags))
            lo = mid;
        else
            hi = mid - 1;
    }
    return at_points(font, lo / 4.0);
}

const QFont& FitCache::font(const QFont& font, const QString& text, const QSizeF& box, int flags) {
    if (flags != m_flags || box != m_box || text != m_text || font != m_asked) {
        m_asked = font;
        m_text = text;
        m_box = box;
        m_flags = flags;
        m_fitted = fitted_font(font, text, box, flags);
    }
    return m_fitted;
}
