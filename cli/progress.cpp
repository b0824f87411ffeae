/*
 * Draws a one-line terminal bar from a count of characters done. The constructor starts the clock,
 * update() takes counts as work goes on and finish() ends the line; both print through draw(),
 * which hands the shared count, total and clock to progress_line(). Nothing is written when the
 * stream is null or no terminal, or when quiet is set.
 */
#include "cli/progress.h"

#include "cli/report.h"

#include <algorithm>

#include <unistd.h>

namespace cli {
namespace {

QString clock_text(qint64 seconds) {
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString progress_line(qint64 done, qint64 total, qint64 elapsed_ms, int bar_width) {
    total = std::max<qint64>(total, 0);
    done = std::clamp<qint64>(done, 0, total);
    const int filled = total == 0 ? bar_width : int(done * bar_width / total);
    QString left = QStringLiteral("--:--");
    // Adding 999 rounds up to whole seconds: 400 of 1000 done after 1000 ms leaves 1000 * 600 /
    // 400 = 1500 ms, shown as 0:02. With nothing done there is no division.
    if (done >= total)
        left = clock_text(0);
    else if (done > 0)
        left = clock_text((elapsed_ms * (total - done) / done + 999) / 1000);
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
           QString(bar_width - filled, QLatin1Char('.')) +
           QStringLiteral("]  %1/%2 characters  %3 left").arg(done).arg(total).arg(left);
}

ProgressBar::ProgressBar(qint64 total, FILE* out)
    : m_total(total), m_out(out), m_enabled(out && isatty(fileno(out)) && !quiet()) {
    m_clock.start();
}

void ProgressBar::update(qint64 done) {
    m_done = std::max(m_done, done);
    if (!m_enabled)
        return;
    const qint64 now = m_clock.elapsed();
    // The initial -1 lets the first call draw at once.
    if (m_last_draw_ms >= 0 && now - m_last_draw_ms < 200)
        return;
    m_last_draw_ms = now;
    draw();
}

void ProgressBar::finish() {
    if (!m_enabled)
        return;
    draw();
    std::fputc('\n', m_out);
    std::fflush(m_out);
    m_enabled = false;
}

void ProgressBar::draw() {
    const QByteArray line = progress_line(m_done, m_total, m_clock.elapsed()).toLocal8Bit();
    // Carriage return and erase-line keep it one line on the terminal.
    std::fprintf(m_out, "\r\033[K%s", line.constData());
    std::fflush(m_out);
    m_drawn = true;
}

} // namespace cli
