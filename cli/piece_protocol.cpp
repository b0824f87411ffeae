/*
 * Turns the messages between the joining process and its workers into lines of text and back.
 * Decoding is strict: a wrong field count, a negative or oversized number or a damaged file name
 * gives nothing instead of a partly filled result. Free text and file names are altered or encoded
 * so that they cannot break the line framing.
 */
#include "cli/piece_protocol.h"

#include <QFile>
#include <QList>

#include <limits>

namespace cli {
namespace {

std::optional<qint64> count(const QByteArray& field) {
    bool number = false;
    const qint64 n = field.toLongLong(&number);
    if (!number || n < 0)
        return std::nullopt;
    return n;
}

std::optional<int> small_count(const QByteArray& field) {
    const std::optional<qint64> n = count(field);
    // Checked before narrowing: 2147483648 is refused, where a cast would turn it negative.
    if (!n || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*n);
}

// Messages are one line: a line break in one would end the line early.
QByteArray one_line(const QString& message) {
    QByteArray utf8 = message.toUtf8();
    // Replacing after the conversion is sound, as UTF-8 never uses these byte values inside a
    // longer character.
    utf8.replace('\n', ' ');
    utf8.replace('\r', ' ');
    return utf8;
}

} // namespace

QByteArray encode(const PieceLine& line) {
    using Kind = PieceLine::Kind;
    switch (line.kind) {
    case Kind::audio:
        return "a " + QByteArray::number(line.audio_bytes) + '\n';
    case Kind::word:
        return "w " + QByteArray::number(line.word.frame) + ' ' +
               QByteArray::number(line.word.character) + ' ' +
               QByteArray::number(line.word.length) + '\n';
    case Kind::done:
        return "d\n";
    case Kind::speech_failed:
        return "e " + one_line(line.message) + '\n';
    case Kind::hand_on_failed:
        return "x " + one_line(line.message) + '\n';
    }
    return {};
}

std::optional<PieceLine> decode(const QByteArray& line) {
    using Kind = PieceLine::Kind;
    // Splitting gives at least one field, even for an empty line, so f[0] exists.
    const QList<QByteArray> f = line.split(' ');
    PieceLine out;
    if (f[0] == "a" && f.size() == 2) {
        const std::optional<qint64> bytes = count(f[1]);
        if (!bytes)
            return std::nullopt;
        out.kind = Kind::audio;
        out.audio_bytes = *bytes;
        return out;
    }
    if (f[0] == "w" && f.size() == 4) {
        const std::optional<qint64> frame = count(f[1]);
        const std::optional<int> character = small_count(f[2]);
        const std::optional<int> length = small_count(f[3]);
        if (!frame || !character || !length)
            return std::nullopt;
        out.kind = Kind::word;
        out.word = {*frame, *character, *length};
        return out;
    }
    // A new PieceLine already has the kind done, so it is returned as it stands.
    if (line == "d")
        return out;
    // The message may hold spaces, so it is taken from the whole line after its two-byte prefix,
    // not from the split fields.
    if (line.startsWith("e ") || line.startsWith("x ")) {
        out.kind = f[0] == "e" ? Kind::speech_failed : Kind::hand_on_failed;
        out.message = QString::fromUtf8(line.mid(2));
        return out;
    }
    return std::nullopt;
}

QByteArray encode_piece_header(qint64 bytes, const QString& file) {
    QByteArray line = "piece " + QByteArray::number(bytes);
    // A file named "a b" for 12 bytes of text gives "piece 12 612062"; the spaces that separate
    // fields stay unambiguous.
    if (!file.isEmpty())
        line += ' ' + QFile::encodeName(file).toHex();
    return line + '\n';
}

std::optional<PieceHeader> decode_piece_header(const QByteArray& line) {
    const QByteArray trimmed = line.endsWith('\n') ? line.chopped(1) : line;
    if (!trimmed.startsWith("piece "))
        return std::nullopt;
    const QList<QByteArray> f = trimmed.mid(6).split(' ');
    if (f.size() > 2)
        return std::nullopt;
    const std::optional<qint64> bytes = count(f[0]);
    // Bounds the length before the worker reads that much text; exactly max_piece_bytes still
    // passes.
    if (!bytes || *bytes > max_piece_bytes)
        return std::nullopt;
    PieceHeader header{*bytes, {}};
    if (f.size() == 2) {
        const QByteArray name = QByteArray::fromHex(f[1]);
        // fromHex skips characters that are not hexadecimal digits, so the name is encoded again
        // and compared: "61zz" decodes to "a", which gives "61" and is refused. Lowering the case
        // lets upper-case digits pass.
        if (name.isEmpty() || name.toHex() != f[1].toLower())
            return std::nullopt;
        header.file = QFile::decodeName(name);
    }
    return header;
}

} // namespace cli
