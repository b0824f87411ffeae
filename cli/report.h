#pragma once
// What the commands print: results on standard output, each error as one plain line on
// standard error.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QString>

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

inline void print_error(const QString& text) {
    std::fflush(stdout);
    // One line, whatever the message held; what is left of control characters is escaped.
    QString line = escape_controls(text.simplified());
    std::fputs(QStringLiteral("vocab-trainer: %1\n").arg(line).toLocal8Bit().constData(), stderr);
}

// A command's help as the parser writes it, under the program's name rather than the path it
// was started by ("Usage: /usr/bin/vocab-trainer [options]").
inline QString command_help(const QCommandLineParser& parser, const QString& command) {
    QString text = parser.helpText();
    const QString started_as = QCoreApplication::arguments().value(0);
    const qsizetype line_end = text.indexOf(QLatin1Char('\n'));
    const qsizetype at = started_as.isEmpty() ? -1 : text.indexOf(started_as);
    if (at >= 0 && (line_end < 0 || at < line_end))
        text.replace(at, started_as.size(), QStringLiteral("vocab-trainer ") + command);
    return text;
}

// The parser's complaint, quoted as the program's own messages are ("--x", not 'x').
inline QString parser_error(const QCommandLineParser& parser) {
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return QCoreApplication::translate("cli", "Unknown option \"%1%2\".")
            .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    }
    QString text = parser.errorText();
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    return text.replace(quoted, QStringLiteral("\"\\1\""));
}

} // namespace cli
