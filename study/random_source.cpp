#include "study/random_source.h"

#include <chrono>

namespace study {

ClockRandomSource::ClockRandomSource() {
    reseed();
}

void ClockRandomSource::reseed() {
    // Nanoseconds, so two reseeds within one millisecond still differ.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    std::seed_seq seq{static_cast<unsigned>(ns), static_cast<unsigned>(ns >> 32)};
    m_engine.seed(seq);
}

float ClockRandomSource::next() {
    // 24 random bits scaled by 2^-24 are exact in a float and stay below 1, which the
    // standard float distributions do not promise.
    return static_cast<float>(m_engine() >> 8) * (1.0f / 16777216.0f);
}

} // namespace study
