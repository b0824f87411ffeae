#pragma once
// Long texts shrink to fit their control. The font a control is given is the largest size; a
// text that does not fit at it is drawn at the largest smaller size that does, never smaller
// than needed.

#include <QFont>
#include <QRectF>
#include <QString>

// `font`, or a copy of it at the largest point size (in quarter points) at which `text` laid out
// with the alignment and wrap `flags` fits inside `box`. Below min_points it stops shrinking.
QFont fitted_font(const QFont& font, const QString& text, const QSizeF& box, int flags,
                  double min_points = 4.0);

// Remembers the last fit, since a control repaints the same text many times.
class FitCache final {
public:
    const QFont& font(const QFont& font, const QString& text, const QSizeF& box, int flags);

private:
    QFont m_asked;
    QString m_text;
    QSizeF m_box;
    int m_flags = -1;
    QFont m_fitted;
};
