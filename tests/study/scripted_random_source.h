#pragma once
// A random source for tests: replays given r values in order. Past the end of the script it goes
// on with an evenly spread sequence (so a redraw loop still ends) and counts those draws as
// overruns, which a test checks to see that it scripted every draw.

#include "study/random_source.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace study {

class ScriptedRandomSource final : public RandomSource {
public:
    explicit ScriptedRandomSource(std::vector<float> values = {}) : m_values(std::move(values)) {}

    void reseed() override { ++m_reseeds; }

    float next() override {
        const std::size_t i = m_pos++;
        if (i < m_values.size())
            return m_values[i];
        // Golden-ratio steps cover [0, 1) evenly and never repeat.
        const double x = static_cast<double>(i - m_values.size() + 1) * 0.6180339887498949;
        return std::min(static_cast<float>(x - std::floor(x)), 0x1.fffffep-1f);
    }

    int reseeds() const { return m_reseeds; }
    std::size_t drawn() const { return m_pos; }
    std::size_t overruns() const { return m_pos > m_values.size() ? m_pos - m_values.size() : 0; }

private:
    std::vector<float> m_values;
    std::size_t m_pos = 0;
    int m_reseeds = 0;
};

} // namespace study
