#pragma once
// Turning the bytes of a word book or a reader's text file into text.

#include "state/status.h"

#include <QByteArray>
#include <QString>

#include <utility>

namespace wordbook {

// How decode_text read the bytes.
enum class TextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Chinese };

// Text read from a file or a resource, or the reason it could not be read (the message names
// the file and the reason).
struct [[nodiscard]] TextResult : Status {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8; // how the file's bytes were read

    static TextResult success(QString text, TextEncoding encoding = TextEncoding::Utf8) {
        return {Status::success(), std::move(text), encoding};
    }
    static TextResult failure(QString why) {
        return {Status::failure(std::move(why)), {}, TextEncoding::Utf8};
    }
};

// Files larger than this are refused rather than read into memory.
inline constexpr qint64 max_text_file_bytes = 256LL * 1024 * 1024;

// A UTF-8 or UTF-16 (LE/BE) byte-order mark decides and is dropped; otherwise valid UTF-8 is
// UTF-8, unless the same bytes are also valid in the Windows Chinese code page and read more like
// Chinese text that way (a short book often is both); otherwise that code page (GBK, 0x80 is the
// euro sign), with GB18030 for the four-byte sequences GBK rejects. Bytes that fit none of these,
// and UTF-16 surrogates that are not half of a pair, become U+FFFD: the result is valid UTF-16.
// *encoding (optional) receives the encoding taken.
QString decode_text(const QByteArray& bytes, TextEncoding* encoding = nullptr);

// The encoding decode_text takes for the bytes, and its name for people ("UTF-8 with BOM",
// "UTF-16LE", "UTF-16BE", "UTF-8", "GBK/GB18030").
TextEncoding detect_encoding(const QByteArray& bytes);
QString encoding_name(TextEncoding encoding);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(const QByteArray& bytes);

// Reads the whole file and decodes it. The file is opened for reading only, without waiting, and
// closed at once; only a regular file is read, in pieces, and never more than
// max_text_file_bytes of it.
TextResult read_text_file(const QString& path);

} // namespace wordbook
