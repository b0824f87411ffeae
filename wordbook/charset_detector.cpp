/*
 * Hands all the bytes to a fresh uchardet detector and returns its guess in upper case, the form
 * the code-page test compares exactly.
 */
#include "wordbook/charset_detector.h"

#include <uchardet/uchardet.h>

#include <memory>

namespace wordbook {

QByteArray detect_charset(QByteArrayView bytes) {
    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                         &uchardet_delete);
    if (!detector)
        return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size())) != 0)
        return {};
    // The detector settles its guess here, so this must precede asking for the name.
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name ? QByteArray(name).toUpper() : QByteArray();
}

bool is_chinese_charset(QByteArrayView charset) {
    return charset == "GB18030" || charset == "GBK" || charset == "GB2312" ||
           charset == "HZ-GB-2312";
}

} // namespace wordbook
