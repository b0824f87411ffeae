/*
 * Draws one line of text, sized and centred to its box. The caption goes through shown(), which
 * maps it when the asked-for font is missing, then fit() picks the size and baseline and
 * paintEvent() draws with them. Nothing is cached: drawnFont() and baseline_origin() run the same
 * fit(), so they agree with what is painted.
 */
#include "app/phonetic_label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// Antialiasing may reach one pixel past the hinted ink.
constexpr double ink_margin = 1.0;
constexpr double min_points = 4.0;

QFont at_points(QFont font, double points) {
    font.setPointSizeF(points);
    return font;
}

} // namespace

PhoneticLabel::PhoneticLabel(QWidget* parent) : Label(parent) {}

bool PhoneticLabel::phonetic_font_installed() const {
    // QFontInfo gives the family the system matched, so a substituted font shows up as a different
    // name.
    return QFontInfo(font()).family() == font().family();
}

QFont PhoneticLabel::display_font() const {
    if (phonetic_font_installed())
        return font();
    QFont f = font();
    // The CJK fonts lack several IPA symbols, so an IPA-complete family comes first.
    f.setFamilies({QStringLiteral("Charis SIL"), QStringLiteral("Doulos SIL"),
                   QStringLiteral("DejaVu Sans")});
    return f;
}

QString PhoneticLabel::shown(const QString& font_text) const {
    if (phonetic_font_installed() || !m_map)
        return font_text;
    return m_map(font_text);
}

QString PhoneticLabel::display_text() const {
    return shown(text());
}

PhoneticLabel::Fit PhoneticLabel::fit() const {
    const QString line = display_text();
    // The height is measured over the caption and the repertoire together, the width over the
    // caption alone. A caption too wide for the box can therefore still get a smaller size than
    // its neighbours.
    const QString reference = line + shown(m_repertoire);
    const QRectF box = textBox();
    const double room = box.height() - 2 * ink_margin;
    QFont f = display_font();
    auto ink = [&](const QFont& font) { return QFontMetricsF(font).tightBoundingRect(reference); };
    auto width = [&](const QFont& font) { return QFontMetricsF(font).horizontalAdvance(line); };
    // First guess in proportion, then down in quarter points until the run fits both ways.
    double points = f.pointSizeF();
    const QRectF asked = ink(f);
    // Ink 40 high at 24 points in a room of 30 gives a guess of 18 points.
    if (asked.height() > room && asked.height() > 0)
        points *= room / asked.height();
    if (width(f) > box.width() && width(f) > 0)
        points = std::min(points, f.pointSizeF() * box.width() / width(f));
    // Rounds down to a quarter point, so 13.9 becomes 13.75, but not below min_points.
    points = std::max(min_points, std::floor(points * 4) / 4);
    f = at_points(f, points);
    // Hinted glyphs do not scale exactly in proportion, so the guess is measured again. At
    // min_points the loop ends even if the run is still too large.
    while (points > min_points && (ink(f).height() > room || width(f) > box.width())) {
        points -= 0.25;
        f = at_points(f, points);
    }
    const QRectF r = ink(f);
    // r.top() is negative for ink above the baseline, so subtracting it moves the baseline down.
    // With box top 0, room 30 and ink 20 high from -15, the baseline is 1 + 5 + 15 = 21, and 5
    // units stay free above and below the ink.
    const double baseline = box.top() + ink_margin + (room - r.height()) / 2 - r.top();
    const double left = box.left() + (box.width() - width(f)) / 2;
    return {f, QPointF(left, baseline)};
}

QFont PhoneticLabel::drawnFont() const {
    return fit().font;
}

QPointF PhoneticLabel::baseline_origin() const {
    return fit().origin;
}

void PhoneticLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_background(p);
    const QString line = display_text();
    if (line.isEmpty())
        return;
    const Fit f = fit();
    p.setFont(f.font);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(f.origin, line);
}
