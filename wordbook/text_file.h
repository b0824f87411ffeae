#pragma once
// Turning the bytes of a word book or a reader's text file into text.

#include <QByteArray>
#include <QString>

namespace wordbook {

// How decode_text read the bytes.
enum class TextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Chinese };

// Text read from a file or a resource, or the reason it could not be read.
struct TextResult {
    bool ok = false;
    QString text;
    QString error; // plain words naming the file and the reason; empty when ok
    TextEncoding encoding = TextEncoding::Utf8;
};

// Files larger than this are refused rather than read into memory.
inline constexpr qint64 max_text_file_bytes = 256LL * 1024 * 1024;

// A UTF-8 or UTF-16 (LE/BE) byte-order mark decides and is dropped; otherwise valid UTF-8 is
// UTF-8; otherwise the Windows Chinese code page (GBK, 0x80 is the euro sign), with GB18030 for
// the four-byte sequences GBK rejects. Bytes that fit none of these become U+FFFD.
QString decode_text(const QByteArray& bytes);

// The encoding decode_text takes for the bytes, and its name for people ("UTF-8 with BOM",
// "UTF-16LE", "UTF-16BE", "UTF-8", "GBK/GB18030").
TextEncoding detect_encoding(const QByteArray& bytes);
QString encoding_name(TextEncoding encoding);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(const QByteArray& bytes);

// Reads the whole file (opened for reading only, closed at once) and decodes it.
TextResult read_text_file(const QString& path);

} // namespace wordbook
