#pragma once
// Where a long text is cut into pieces for the worker processes.

#include <QList>
#include <QString>

namespace cli {

// About this long a piece: workers stay alive from piece to piece, so a piece costs little,
// and pieces this small keep every worker busy to the end and the joins close behind them.
inline constexpr int piece_characters = 1500;

// Where the pieces after the first start: just after a sentence end (". ", "! ", "? ", or the
// full-width 。！？) and the white space that follows it, near the equal shares of the text.
// At most pieces - 1 cuts, increasing; fewer when the text has fewer sentence ends.
QList<qsizetype> sentence_cuts(const QString& text, int pieces);

// How many pieces a text of this length is cut into: one per piece_characters, at least one.
int piece_count(qsizetype characters);

} // namespace cli
