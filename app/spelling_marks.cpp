/*
 * Lays a typed answer and its headword over each other in two rows, one column per cell, and
 * colours each letter by whether the two sides of its cell agree. setCells replaces the cells and
 * asks for a repaint; painting then takes the row texts, the colours and the fitted font from
 * those same cells, so they agree by index. With no cells nothing is drawn.
 */
#include "app/spelling_marks.h"

#include "app/units.h"

#include <QFontMetricsF>
#include <QPainter>

SpellingMarks::SpellingMarks(QWidget* parent) : QWidget(parent) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(14);
    f.setBold(true);
    setFont(f);
}

void SpellingMarks::setCells(std::vector<study::SpellingCell> cells) {
    m_cells = std::move(cells);
    update();
}

// Adds exactly one character per cell, a gap mark where nothing was typed; paintEvent relies on
// this when it takes character i of the row for column i.
QString SpellingMarks::typedRow() const {
    QString row;
    for (const study::SpellingCell& c : m_cells)
        row += c.typed.isNull() ? gap_mark : c.typed;
    return row;
}

QString SpellingMarks::answerRow() const {
    QString row;
    for (const study::SpellingCell& c : m_cells)
        row += c.expected.isNull() ? u' ' : c.expected;
    return row;
}

quint32 SpellingMarks::typedColour(std::size_t i) const {
    return i < m_cells.size() && m_cells[i].same ? same_colour : wrong_colour;
}

quint32 SpellingMarks::answerColour(std::size_t i) const {
    return i < m_cells.size() && m_cells[i].same ? answer_colour : missed_colour;
}

QFont SpellingMarks::drawnFont() const {
    QFont f = font();
    if (m_cells.empty())
        return f;
    // Two rows of as many columns as the cells, inside the control.
    for (qreal points = f.pointSizeF(); points > 4; points -= 0.5) {
        f.setPointSizeF(points);
        const QFontMetricsF m(f);
        if (m.horizontalAdvance(QString(qsizetype(m_cells.size()), u'M')) <= width() &&
            2 * m.height() <= height())
            break;
    }
    return f;
}

void SpellingMarks::paintEvent(QPaintEvent*) {
    if (m_cells.empty())
        return;
    QPainter p(this);
    const QFont f = drawnFont();
    p.setFont(f);
    const QFontMetricsF m(f);
    const qreal column = m.horizontalAdvance(u'M');
    const qreal left = (width() - column * qreal(m_cells.size())) / 2;
    const qreal top = (height() - 2 * m.height()) / 2;
    const QString typed_row = typedRow();
    const QString answer_row = answerRow();
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const qreal x = left + column * qreal(i);
        const auto at = qsizetype(i);
        p.setPen(bgr_color(typedColour(i)));
        p.drawText(QRectF(x, top, column, m.height()), Qt::AlignCenter, typed_row.mid(at, 1));
        p.setPen(bgr_color(answerColour(i)));
        p.drawText(QRectF(x, top + m.height(), column, m.height()), Qt::AlignCenter,
                   answer_row.mid(at, 1));
    }
}
