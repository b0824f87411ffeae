#pragma once
// The progress bar of a long command on a terminal: characters done of the total, time left.

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace cli {

// One line of the bar, e.g. "[#####.....]  1200/2400 characters  0:07 left". The time left
// is the time so far spread over what remains; "--:--" until something is done.
QString progress_line(qint64 done, qint64 total, qint64 elapsed_ms, int bar_width = 30);

// Redraws the line in place on a terminal, at most a few times a second; silent when the
// stream is not a terminal, so logs and pipes get no control characters.
class ProgressBar final {
public:
    ProgressBar(qint64 total, FILE* out);
    void update(qint64 done);
    // Draws the last state and ends the line.
    void finish();
    bool shown() const { return m_enabled; }

private:
    void draw();

    qint64 m_total;
    qint64 m_done = 0;
    FILE* m_out;
    bool m_enabled;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    qint64 m_last_draw_ms = -1;
};

} // namespace cli
