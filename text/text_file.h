#pragma once
// Reading a text file whole and decoding it (decode.h).

#include "state/status.h"
#include "text/decode.h"

#include <QByteArray>
#include <QString>

#include <utility>

namespace text {

// Text read from a file or a resource, or the reason it could not be read (the message names
// the file and the reason).
struct [[nodiscard]] TextResult : Status {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8; // how the file's bytes were read

    static TextResult success(QString text, TextEncoding encoding = TextEncoding::Utf8) {
        return {Status::success(), std::move(text), encoding};
    }
    static TextResult failure(QString why) {
        return {Status::failure(std::move(why), Status::Kind::io), {}, TextEncoding::Utf8};
    }
};

// Files larger than this are refused rather than read into memory.
inline constexpr qint64 max_text_file_bytes = 256LL * 1024 * 1024;

// Reads the whole file and decodes it. The file is opened for reading only, without waiting, and
// closed at once; only a regular file is read, in pieces, and never more than
// max_text_file_bytes of it. Bytes that are no text (looks_like_text) are refused.
TextResult read_text_file(const QString& path);

} // namespace text
