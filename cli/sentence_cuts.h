#pragma once
// Where a long text is cut into pieces for the worker processes.

#include <QList>
#include <QString>

namespace cli {

// About this long a piece: workers stay alive from piece to piece, so a piece costs little,
// and pieces this small keep every worker busy to the end and the joins close behind them.
inline constexpr int piece_characters = 1500;

// Where the pieces after the first start: at the start of the sentence after the first
// sentence end from each of the equal shares of the text, as the reader's sentences
// (speech::split_sentences) find them. A stretch longer than two pieces with no sentence end
// ("3.5 p.m." ends nothing; one long line) is cut into pieces of about piece_characters at the
// starts of words, or where it has no white space, at that many characters. Increasing.
QList<qsizetype> sentence_cuts(const QString& text, int pieces);

// How many pieces a text of this length is cut into: one per piece_characters, at least one.
int piece_count(qsizetype characters);

} // namespace cli
