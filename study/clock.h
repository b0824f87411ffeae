#pragma once
// The time the study parts read: the wall clock in a run, a clock a test sets and moves.
// Milliseconds since the Unix epoch (UTC).

#include <QtGlobal>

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

} // namespace study
