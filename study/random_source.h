#pragma once
// Uniform draws for the study loop. Every browse step and every question reseeds first, then
// draws r in [0, 1); a word number is floor(word_total * r) taken in double precision.

#include <QtGlobal>

#include <random>

namespace study {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseed() = 0;
    // A uniform number r with 0 <= r < 1.
    virtual float next() = 0;
};

// floor(total * r) in double precision: 0..total-1 for total >= 1 and r in [0, 1).
inline qint16 draw_index(qint16 total, float r) {
    return static_cast<qint16>(static_cast<double>(total) * static_cast<double>(r));
}

// The real source: a Mersenne twister reseeded from the clock.
class ClockRandomSource final : public RandomSource {
public:
    ClockRandomSource();
    void reseed() override;
    float next() override;

private:
    std::mt19937 m_engine;
};

} // namespace study
