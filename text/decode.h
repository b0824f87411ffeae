#pragma once
// Turning the bytes of a text (a word book, a reader's file, standard input) into text.

#include <QByteArray>
#include <QString>

namespace text {

// How decode_text read the bytes.
enum class TextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Chinese };

// A UTF-8 or UTF-16 (LE/BE) byte-order mark decides and is dropped; otherwise a zero in every
// other byte is UTF-16 without a mark (LE or BE by where the zeros stand); otherwise valid UTF-8
// is UTF-8, unless the same bytes are also valid in the Windows Chinese code page and read more
// like Chinese text that way (a short book often is both); UTF-8 with a few broken sequences is
// UTF-8 still; otherwise that code page (GBK, 0x80 is the euro sign), with GB18030 for the
// four-byte sequences GBK rejects. Bytes that fit none of these, and UTF-16 surrogates that are
// not half of a pair, become U+FFFD: the result is valid UTF-16.
// *encoding (optional) receives the encoding taken.
QString decode_text(const QByteArray& bytes, TextEncoding* encoding = nullptr);

// The encoding decode_text takes for the bytes, and its name for people ("UTF-8 with BOM",
// "UTF-16LE", "UTF-16BE", "UTF-8", "GBK/GB18030").
TextEncoding detect_encoding(const QByteArray& bytes);
QString encoding_name(TextEncoding encoding);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool is_valid_utf8(const QByteArray& bytes);

// False for decoded bytes that are no text at all (a program, an image, random bytes): more than
// one character in twenty is a control character or one that the encoding could not read.
bool looks_like_text(const QString& text);

} // namespace text
