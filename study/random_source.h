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

// Asks a given word through a mode's own builder: the first draw after each reseed lands on
// `word` of `total` (the middle of its interval), every other draw comes from `inner`. The
// review queue asks its words in order this way, with the mode's own choices.
class PlacedFirstDraw final : public RandomSource {
public:
    PlacedFirstDraw(RandomSource& inner, qint16 word, qint16 total)
        : m_inner(inner), m_first(total > 0 ? float((word + 0.5) / total) : 0.0f) {}
    void reseed() override {
        m_inner.reseed();
        m_placed = false;
    }
    float next() override {
        if (m_placed)
            return m_inner.next();
        m_placed = true;
        return m_first;
    }

private:
    RandomSource& m_inner;
    float m_first;
    bool m_placed = false;
};

} // namespace study
