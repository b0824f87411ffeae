/*
 * Finds the largest font size at which a text fits a box, by measuring it at trial sizes. fit_text
 * tries the separate lines first, then one wrapped run if they shrink too far. FitCache measures
 * again only when an input changes.
 */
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
    // A font sized in pixels reports a point size of -1 and comes back unchanged.
    if (text.isEmpty() || font.pointSizeF() <= 0 || fits(font, text, box, flags))
        return font;
    // Quarter-point steps between the floor and the size asked for; the largest that fits.
    int lo = int(min_points * 4);
    // The full size has just failed, so the search starts below it: 12 pt gives 47, or 11.75 pt.
    int hi = int(font.pointSizeF() * 4) - 1;
    if (hi < lo)
        return font;
    if (!fits(at_points(font, lo / 4.0), text, box, flags))
        return at_points(font, lo / 4.0);
    // Size lo is known to fit throughout. Rounding mid up makes lo = mid advance even when hi is
    // lo + 1; rounding down would loop forever.
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(at_points(font, mid / 4.0), text, box, flags))
            lo = mid;
        else
            hi = mid - 1;
    }
    return at_points(font, lo / 4.0);
}

FittedText fit_text(const QFont& font, const QString& text, const QSizeF& box, int flags,
                    const QString& joiner) {
    QString lines = text;
    lines.remove(QLatin1Char('\r'));
    FittedText as_lines{lines, fitted_font(font, lines, box, flags), false};
    // The lines stay lines unless they would shrink below this share of the size asked for.
    constexpr double keep_lines = 0.6;
    // Asked for at 20 pt, lines that fit at 12 pt or more stay lines.
    if (joiner.isEmpty() || !lines.contains(QLatin1Char('\n')) ||
        as_lines.font.pointSizeF() >= font.pointSizeF() * keep_lines)
        return as_lines;
    QString run = lines;
    run.replace(QLatin1Char('\n'), joiner);
    FittedText as_run{run, fitted_font(font, run, box, flags | Qt::TextWordWrap), true};
    // On a tie the lines win.
    return as_run.font.pointSizeF() > as_lines.font.pointSizeF() ? as_run : as_lines;
}

// The returned reference is to m_fitted, so the next call with different inputs overwrites what it
// shows.
const FittedText& FitCache::fit(const QFont& font, const QString& text, const QSizeF& box,
                                int flags, const QString& joiner) {
    if (flags != m_flags || box != m_box || text != m_text || joiner != m_joiner ||
        font != m_asked) {
        m_asked = font;
        m_text = text;
        m_joiner = joiner;
        m_box = box;
        m_flags = flags;
        m_fitted = fit_text(font, text, box, flags, joiner);
    }
    return m_fitted;
}
