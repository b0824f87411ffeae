// Any bytes decode to well-formed UTF-16, and the UTF-8 check agrees with Qt's own decoder on
// which bytes are UTF-8.

#include "tests/fuzz/fuzz_check.h"
#include "text/decode.h"

#include <QByteArray>
#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = text::decode_text(bytes);
    FUZZ_CHECK(fuzz::valid_utf16(text));
    (void)text::looks_like_text(text);
    // UTF-8 is exactly what Qt's decoder reads back to the same bytes (anything else becomes
    // U+FFFD, which encodes differently).
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    const QString as_utf8 = utf8.decode(bytes);
    FUZZ_CHECK(text::is_valid_utf8(bytes) == (as_utf8.toUtf8() == bytes));
    return 0;
}
