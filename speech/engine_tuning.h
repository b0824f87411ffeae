#pragma once
// How the engines are tuned, private to speech/ and its tests: each engine's file defines its
// own, so the engine interface (synthesizer.h) does not grow with every engine.

#include <QString>
#include <QtGlobal>

namespace speech {

// How each engine renders a rate of -10..10 (clamped).
struct EspeakSpeed {
    int words_per_minute = 175; // within the engine's 80..450
    int word_gap = 0;           // extra pause between words, in 10 ms units
};
EspeakSpeed espeak_speed(int rate);
double flite_duration_stretch(int rate); // 3.0 at -10, 1 at 0, 1/3 at 10

// espeak-ng is given a long text in pieces of at most `most` UTF-16 units, so that its copy
// of the text stays small: where the piece that starts at `from` ends. A piece ends after a
// blank line, else after a sentence end and its white space, else after white space, in its
// second half; else at `most`, never inside a surrogate pair. The text's size when the rest fits.
qsizetype espeak_piece_end(const QString& text, qsizetype from, qsizetype most);

} // namespace speech
