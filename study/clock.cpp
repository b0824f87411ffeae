/*
 * Supplies time as the system clock plus a fixed offset, which program_clock derives from an
 * environment variable through parse_instant or leaves at zero.
 */
#include "study/clock.h"

#include <QDateTime>

namespace study {

// Only the difference is kept: started at 5000 when the system reads 2000, the offset is 3000, so
// a system reading of 2100 gives 5100.
SystemClock::SystemClock(qint64 start_ms)
    : m_offset_ms(start_ms - QDateTime::currentMSecsSinceEpoch()) {}

qint64 SystemClock::now_ms() const {
    return QDateTime::currentMSecsSinceEpoch() + m_offset_ms;
}

std::optional<qint64> parse_instant(const QString& text) {
    bool number = false;
    // Tried before the date form, so bare digits count as milliseconds: 20260302 is under six
    // hours after the epoch, not a day in March.
    const qint64 ms = text.toLongLong(&number);
    if (number)
        return ms;
    const QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toMSecsSinceEpoch();
}

std::shared_ptr<Clock> program_clock(QString* problem) {
    const QString value = qEnvironmentVariable(clock_variable);
    if (const std::optional<qint64> start = parse_instant(value))
        return std::make_shared<SystemClock>(*start);
    // Set but unreadable: a scripted run would otherwise go on at today's date unnoticed.
    if (problem && qEnvironmentVariableIsSet(clock_variable))
        *problem = QStringLiteral("%1=\"%2\" is not a time (an ISO 8601 date and time such as "
                                  "2026-03-02T09:00:00Z, or milliseconds since 1970); the "
                                  "clock starts now.")
                       .arg(QLatin1String(clock_variable), value);
    // An unset variable also ends here, with *problem untouched.
    return std::make_shared<SystemClock>();
}

} // namespace study
