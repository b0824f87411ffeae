#pragma once
// Where a long text is cut into pieces for the worker processes.

#include <QList>
#include <QString>

namespace cli {

// No piece is cut shorter than this, so each worker's start-up is paid back.
inline constexpr int min_piece_characters = 2000;
// Pieces per worker: enough that joining overlaps rendering and no worker idles long.
inline constexpr int pieces_per_worker = 3;
// Nor longer than this: pieces that wait for the ones before them are held in memory.
inline constexpr int max_piece_characters = 8000;

// Where the pieces after the first start: just after a sentence end (". ", "! ", "? ", or the
// full-width 。！？) and the white space that follows it, near the equal shares of the text.
// At most pieces - 1 cuts, increasing; fewer when the text has fewer sentence ends.
QList<qsizetype> sentence_cuts(const QString& text, int pieces);

// How many pieces a text of this length is cut into for this many workers: a few per worker,
// within the bounds on a piece's length.
int piece_count(qsizetype characters, int jobs);

} // namespace cli
