/*
 * Time is the system clock plus a fixed offset, so a clock started elsewhere still follows the
 * system's pace. An environment variable can supply the start, and text that is no instant leaves
 * the offset at zero.
 */
#include "study/clock.h"

#include <QDateTime>

namespace study {

SystemClock::SystemClock(qint64 start_ms)
    : m_offset_ms(start_ms - QDateTime::currentMSecsSinceEpoch()) {}

qint64 SystemClock::now_ms() const {
    return QDateTime::currentMSecsSinceEpoch() + m_offset_ms;
}

std::optional<qint64> parse_instant(const QString& text) {
    bool number = false;
    // An empty text fails here and as a date, giving no instant.
    const qint64 ms = text.toLongLong(&number);
    if (number)
        return ms;
    const QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toMSecsSinceEpoch();
}

std::shared_ptr<Clock> program_clock() {
    if (const std::optional<qint64> start = parse_instant(qEnvironmentVariable(clock_variable)))
        return std::make_shared<SystemClock>(*start);
    return std::make_shared<SystemClock>();
}

} // namespace study
