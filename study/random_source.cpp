#include "study/random_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>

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

ScriptedRandomSource::ScriptedRandomSource(std::vector<float> values)
    : m_values(std::move(values)) {}

void ScriptedRandomSource::reseed() {
    ++m_reseeds;
}

float ScriptedRandomSource::next() {
    const std::size_t i = m_pos++;
    if (i < m_values.size())
        return m_values[i];
    // Golden-ratio steps cover [0, 1) evenly and never repeat.
    const double x = static_cast<double>(i - m_values.size() + 1) * 0.6180339887498949;
    return std::min(static_cast<float>(x - std::floor(x)), 0x1.fffffep-1f);
}

} // namespace study
