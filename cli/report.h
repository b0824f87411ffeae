#pragma once
// What the commands print: results on standard output, each error as one plain line on
// standard error.

#include <QString>

#include <cstdio>

namespace cli {

inline void print_line(const QString& text) {
    std::fputs(text.toLocal8Bit().append('\n').constData(), stdout);
}

inline void print_error(const QString& text) {
    std::fflush(stdout);
    QString line = text.simplified(); // one line, whatever the message held
    std::fputs(QStringLiteral("vocab-trainer: %1\n").arg(line).toLocal8Bit().constData(), stderr);
}

} // namespace cli
