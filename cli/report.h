#pragma once
// What the commands print: results on standard output, each error as one plain line on
// standard error.

#include <QJsonDocument>
#include <QString>
#include <QStringView>

#include <algorithm>

#include <cstdio>

namespace cli {

// -q/--quiet: no progress and no notes on standard error; errors are still told.
inline bool& quiet_flag() {
    static bool quiet = false;
    return quiet;
}
inline void set_quiet(bool quiet) {
    quiet_flag() = quiet;
}
inline bool quiet() {
    return quiet_flag();
}

// A --json result: UTF-8 whatever the locale, as JSON is.
inline void print_json(const QJsonDocument& document) {
    std::fputs(document.toJson(QJsonDocument::Indented).constData(), stdout);
}

inline void print_line(const QString& text) {
    std::fputs(text.toLocal8Bit().append('\n').constData(), stdout);
}

// Control characters a message took from the command line (a voice name, a file name) would
// reach the terminal as commands: they are shown escaped, as \xNN (\u{NNNN} past Latin-1).
inline QString escape_controls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QChar(u'0'));
        else if (u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E) ||
                 (u >= 0x2066 && u <= 0x2069))
            out += QStringLiteral("\\u{%1}").arg(int(u), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// A file name's bytes as a terminal may show them: the text where they read as text in the
// system's encoding (UTF-8), each byte that does not as \xNN, control characters escaped.
inline QString shown_file_name(const QByteArray& raw) {
    const QString decoded = QString::fromUtf8(raw);
    if (decoded.toUtf8() == raw)
        return escape_controls(decoded);
    QString out;
    for (qsizetype i = 0; i < raw.size();) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        const qsizetype length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const QByteArray piece = raw.mid(i, length);
        const QString text = QString::fromUtf8(piece);
        if (text.toUtf8() == piece && !text.contains(QChar::ReplacementCharacter)) {
            out += escape_controls(text);
            i += piece.size();
        } else {
            out += QStringLiteral("\\x%1").arg(int(lead), 2, 16, QChar(u'0'));
            ++i;
        }
    }
    return out;
}

// The columns a terminal gives the text: two for a wide character (Chinese, Japanese, Korean,
// the full-width forms), none for a combining mark, one for any other.
inline int display_width(QStringView text) {
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || c == 0x200B)
            continue;
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                          (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                          (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                          (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

// The text followed by the spaces that make it `columns` wide on a terminal, for a table.
inline QString padded(const QString& text, int columns) {
    return text + QString(std::max(0, columns - display_width(text)), QLatin1Char(' '));
}

inline void print_error(const QString& text) {
    std::fflush(stdout);
    // One line, whatever the message held; what is left of control characters is escaped.
    QString line = escape_controls(text.simplified());
    std::fputs(QStringLiteral("vocab-trainer: %1\n").arg(line).toLocal8Bit().constData(), stderr);
}

} // namespace cli
