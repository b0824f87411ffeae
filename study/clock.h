#pragma once
// The time the study parts read: the wall clock in a run, a clock a test sets and moves.
// Milliseconds since the Unix epoch (UTC).

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace study {

class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 now_ms() const = 0;
};

// The system's wall clock; with a start time, a clock that starts there and then runs at the
// real pace (a scripted run of the program).
class SystemClock final : public Clock {
public:
    SystemClock() = default;
    explicit SystemClock(qint64 start_ms);
    qint64 now_ms() const override;

private:
    qint64 m_offset_ms = 0;
};

// A clock that moves only when told.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 now_ms) : m_now(now_ms) {}
    qint64 now_ms() const override { return m_now; }
    void set(qint64 now_ms) { m_now = now_ms; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now;
};

// An instant given as milliseconds since the epoch or as an ISO 8601 date and time (a time
// without an offset is local); none when it is neither.
std::optional<qint64> parse_instant(const QString& text);

// The variable that starts the program's clock at a given instant (a scripted run, a test).
inline constexpr char clock_variable[] = "VOCAB_TRAINER_NOW";
// The program's clock: the wall clock, or one started at the instant VOCAB_TRAINER_NOW names.
// A value that names no instant is not taken; *problem (optional) then says so, for stderr.
std::shared_ptr<Clock> program_clock(QString* problem = nullptr);

} // namespace study
