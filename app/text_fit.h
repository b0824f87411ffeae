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

struct FittedText {
    QString text; // the lines, or the run they were joined into
    QFont font;
    bool joined = false;
};

// A text of several lines (the senses of a meaning) may instead be drawn as one wrapped run,
// its lines joined by `joiner`, where the lines would have to shrink far (below 60 % of the size
// asked for) and the run can be drawn larger. An empty joiner keeps the lines. Line ends are LF
// or CR LF.
FittedText fit_text(const QFont& font, const QString& text, const QSizeF& box, int flags,
                    const QString& joiner = {});

// Remembers the last fit, since a control repaints the same text many times.
class FitCache final {
public:
    const FittedText& fit(const QFont& font, const QString& text, const QSizeF& box, int flags,
                          const QString& joiner = {});

private:
    QFont m_asked;
    QString m_text;
    QString m_joiner;
    QSizeF m_box;
    int m_flags = -1;
    FittedText m_fitted;
};
