#pragma once
// A wrong typed answer laid over its headword: the typed letters on the upper row, those that
// differ in red (a missing letter as a red gap mark), the headword below, its letters the
// learner missed or changed in green. Drawn in a fixed-width face so that the columns line up,
// shrunk where a long word would not fit.

#include "study/dictation.h"

#include <QWidget>

#include <vector>

class SpellingMarks final : public QWidget {
    Q_OBJECT
public:
    // 0x00BBGGRR, on the answer area's light face
    static constexpr quint32 wrong_colour = 0x0000FF;  // red
    static constexpr quint32 same_colour = 0x606060;   // grey
    static constexpr quint32 answer_colour = 0x000000; // black
    static constexpr quint32 missed_colour = 0x008000; // green: the letters that were due
    static constexpr QChar gap_mark = u'_';

    explicit SpellingMarks(QWidget* parent = nullptr);
    void setCells(std::vector<study::SpellingCell> cells);
    const std::vector<study::SpellingCell>& cells() const { return m_cells; }
    // The two rows as drawn, a gap where a side has nothing.
    QString typedRow() const;
    QString answerRow() const;
    // The colours (0x00BBGGRR) of column i's typed and headword letters.
    quint32 typedColour(std::size_t i) const;
    quint32 answerColour(std::size_t i) const;
    // The face the rows are drawn in now.
    QFont drawnFont() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<study::SpellingCell> m_cells;
};
