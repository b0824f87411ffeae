/*
 * Turns a rating and the days since the last answer into a new stability and difficulty, and a
 * stability into an interval. next_memory runs a whole step: a word with no state takes the
 * initial values, a same-day answer normally the short-term formula, any other the recall or
 * forget curve by its rating. It clamps the old figures first, so the powers and divisions that
 * follow get a positive stability.
 */
#include "study/memory_model.h"

#include <algorithm>
#include <cmath>

namespace study::fsrs {
namespace {

constexpr const auto& w = default_weights;

double grade(Rating g) {
    return static_cast<double>(static_cast<int>(g));
}

double clamp_difficulty(double d) {
    return std::clamp(d, min_difficulty, max_difficulty);
}

double clamp_stability(double s) {
    return std::clamp(s, min_stability, max_stability);
}

} // namespace

double initial_stability(Rating g) {
    return std::max(w[std::size_t(static_cast<int>(g) - 1)], 0.1);
}

double initial_difficulty(Rating g) {
    return clamp_difficulty(w[4] - std::exp(w[5] * (grade(g) - 1.0)) + 1.0);
}

double next_difficulty(double d, Rating g) {
    const double delta = -w[6] * (grade(g) - 3.0);
    // The (10 - d) / 9 factor damps the change as d nears 10: a miss adds 2.92 at d = 1 but
    // nothing at 10. The slight pull towards the easy start (about 3.22) then takes a word at 10
    // to about 9.97, whatever the rating.
    const double damped = d + delta * (10.0 - d) / 9.0;
    return clamp_difficulty(w[7] * initial_difficulty(Rating::easy) + (1.0 - w[7]) * damped);
}

double retrievability(double elapsed_days, double s) {
    return std::pow(1.0 + factor * elapsed_days / s, decay);
}

double recall_stability(double d, double s, double r, Rating g) {
    const double hard_penalty = g == Rating::hard ? w[15] : 1.0;
    const double easy_bonus = g == Rating::easy ? w[16] : 1.0;
    // At r = 1 the inner exponential less one is 0 and S stays as it was; the lower r is, the more
    // a right answer adds.
    return clamp_stability(s *
                           (std::exp(w[8]) * (11.0 - d) * std::pow(s, -w[9]) *
                                (std::exp(w[10] * (1.0 - r)) - 1.0) * hard_penalty * easy_bonus +
                            1.0));
}

double forget_stability(double d, double s, double r) {
    const double long_term =
        clamp_stability(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1.0, w[13]) - 1.0) *
                        std::exp(w[14] * (1.0 - r)));
    return std::min(long_term, clamp_stability(s / std::exp(w[17] * w[18])));
}

double short_term_stability(double s, Rating g) {
    return clamp_stability(s * std::exp(w[17] * (grade(g) - 3.0 + w[18])));
}

int next_interval_days(double s) {
    // At a retention of 0.9 the multiplier of s comes to 1, so 3.173 gives 3 days; 0.4 rounds to 0
    // and is lifted to 1.
    const double days = s / factor * (std::pow(desired_retention, 1.0 / decay) - 1.0);
    return static_cast<int>(std::clamp(std::round(days), 1.0, double(maximum_interval_days)));
}

Memory next_memory(const std::optional<Memory>& before, int elapsed_days, Rating g,
                   bool short_term) {
    // An all-zero state counts as never answered; clamped instead, it would pass for a stability
    // of 0.01 and a difficulty of 1.
    if (!before || (before->stability == 0 && before->difficulty == 0))
        return {initial_stability(g), initial_difficulty(g)};
    // A state from before the bounds were kept comes back within them.
    const double s = clamp_stability(before->stability);
    const double d = clamp_difficulty(before->difficulty);
    const int t = std::max(elapsed_days, 0);
    // The stability below is worked out from the old d, not from next.difficulty.
    Memory next{0, next_difficulty(d, g)};
    if (t == 0 && short_term) {
        next.stability = short_term_stability(s, g);
    } else {
        const double r = retrievability(double(t), s);
        if (g == Rating::again) {
            // Without the same-day formula a miss never raises S above what it was.
            const double cap = short_term ? s / std::exp(w[17] * w[18]) : s;
            const double long_term =
                clamp_stability(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1.0, w[13]) - 1.0) *
                                std::exp(w[14] * (1.0 - r)));
            next.stability = std::min(clamp_stability(cap), long_term);
        } else {
            next.stability = recall_stability(d, s, r, g);
        }
    }
    return next;
}

} // namespace study::fsrs
