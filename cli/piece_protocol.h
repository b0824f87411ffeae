#pragma once
// The lines between the joining process and its workers, encoded and decoded here only.
//
// To a worker, on its stdin: "piece BYTES FILE\n" and that many bytes of UTF-8 text, per
// piece; FILE (the name's bytes in hexadecimal, so that any name fits the line) is an empty file
// the parent made beside the output, which the worker fills with the piece's audio in the piece's
// format. From a worker, on its stdout, in order: "a BYTES\n" when that many more bytes of audio
// are in the file, "w FRAME CHARACTER LENGTH\n" for a word, and at the end of the piece "d\n", or
// "e MESSAGE\n" when the speech failed, "x MESSAGE\n" when the audio could not be written.

#include <QByteArray>
#include <QString>

#include <optional>

namespace cli {

struct WordLine {
    qint64 frame = 0; // from the piece's start
    int character = 0;
    int length = 0;
    friend bool operator==(const WordLine&, const WordLine&) = default;
};

struct PieceLine {
    enum class Kind { audio, word, done, speech_failed, hand_on_failed };
    Kind kind = Kind::done;
    qint64 audio_bytes = 0; // audio: the bytes that follow the line
    WordLine word;          // word
    QString message;        // speech_failed, hand_on_failed
    friend bool operator==(const PieceLine&, const PieceLine&) = default;
};

// A line from a worker, with its '\n'.
QByteArray encode(const PieceLine& line);
// A line without its '\n'; nothing when it is not one the worker writes.
std::optional<PieceLine> decode(const QByteArray& line);

// No piece is longer: more than any text the program reads gives as UTF-8.
inline constexpr qint64 max_piece_bytes = qint64(1) << 30;

struct PieceHeader {
    qint64 bytes = 0; // of UTF-8 text after the header
    QString file;     // where its audio goes
};

// The header of a piece of text of this many UTF-8 bytes, with its '\n'.
QByteArray encode_piece_header(qint64 bytes, const QString& file = {});
// A piece header (with or without its '\n'); nothing when it is not one, or its length is past
// max_piece_bytes.
std::optional<PieceHeader> decode_piece_header(const QByteArray& line);

} // namespace cli
