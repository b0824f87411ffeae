#pragma once
// The guess between two readings of bytes that are valid UTF-8 and valid in the Chinese code
// page, private to text/: which looks more like text, with a statistical detector (uchardet)
// settling a tie.

#include <QByteArray>
#include <QString>

namespace text {

// True when the code-page reading of bytes looks more like text than utf8, their UTF-8 reading.
bool chinese_reading_wins(const QByteArray& bytes, const QString& utf8);

} // namespace text
