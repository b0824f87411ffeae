/*
 * Tries three steps in turn, the ASCII range, a punctuation table, then Unicode decomposition, and
 * the first that applies gives the byte.
 */
#include "speech/english_bytes.h"

#include <QChar>
#include <QString>

namespace speech {

char english_byte(char16_t u, bool keep_line_breaks) {
    if (u < 0x80) {
        const bool kept = keep_line_breaks && (u == u'\t' || u == u'\n' || u == u'\r');
        // DEL (0x7F) becomes a space even when line breaks are kept.
        return (u < 0x20 && !kept) || u == 0x7f ? ' ' : char(u);
    }
    switch (u) {
    case 0x2018: // quotation marks
    case 0x2019:
    case 0x201B:
    case 0x2032:
        return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x00AB:
    case 0x00BB:
        return '"';
    case 0x2010: // hyphens
    case 0x2011:
        return '-';
    case 0x2026: // ellipsis
    case 0x3002: // ideographic full stop
        return '.';
    case 0xFF0C: // fullwidth punctuation
    case 0x3001:
        return ',';
    case 0xFF01:
        return '!';
    case 0xFF1F:
        return '?';
    default:
        break;
    }
    // Accented Latin letters read as their base letter.
    const QString parts = QChar::decomposition(u);
    // U+00E9 decomposes to 'e' plus an accent and gives 'e'; U+00BD starts with the digit '1', so
    // it fails the letter test.
    if (!parts.isEmpty() && parts.at(0).unicode() < 0x80 && parts.at(0).isLetter())
        return char(parts.at(0).unicode());
    // Surrogate halves end here one by one, so a pair becomes two spaces.
    return ' ';
}

} // namespace speech
