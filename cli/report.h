#pragma once
// What the commands print: results on standard output, each error as one plain line on
// standard error.

#include <QJsonDocument>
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

inline void print_error(const QString& text) {
    std::fflush(stdout);
    QString line = text.simplified(); // one line, whatever the message held
    std::fputs(QStringLiteral("vocab-trainer: %1\n").arg(line).toLocal8Bit().constData(), stderr);
}

} // namespace cli
