#pragma once
// A statistical guess at the byte encoding of a text, for bytes that more than one encoding
// reads without error.

#include <QByteArray>
#include <QByteArrayView>

namespace wordbook {

// The detector's name for the encoding of `bytes` ("UTF-8", "GB18030", ...), upper case; empty
// when it has no guess.
QByteArray detect_charset(QByteArrayView bytes);

// True when `charset` (as detect_charset names it) is one of the Chinese code pages.
bool is_chinese_charset(QByteArrayView charset);

} // namespace wordbook
