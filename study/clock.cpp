#include "study/clock.h"

#include <QDateTime>

namespace study {

SystemClock::SystemClock(qint64 start_ms)
    : m_offset_ms(start_ms - QDateTime::currentMSecsSinceEpoch()) {}

qint64 SystemClock::now_ms() const {
    return QDateTime::currentMSecsSinceEpoch() + m_offset_ms;
}

} // namespace study
