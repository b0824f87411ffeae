/*
 * Turns one graded answer into a card's next memory state and due time. The first answer sets
 * starting values, a same-day answer scales the stability, and a later one first estimates recall
 * and feeds it to the recall or forget formula. A miss then comes back after a fixed short step,
 * while other grades are scheduled from the new stability. Old values are read from the card
 * passed in, and changes go to a copy.
 */
#include "study/memory_schedule.h"

#include <algorithm>
#include <cmath>

namespace study {
namespace fsrs {
namespace {

constexpr const auto& w = default_weights;

double grade(Rating g) {
    return static_cast<double>(static_cast<int>(g));
}

double clamp_difficulty(double d) {
    return std::clamp(d, 1.0, 10.0);
}

} // namespace

double initial_stability(Rating g) {
    return w[std::size_t(static_cast<int>(g) - 1)];
}

double initial_difficulty(Rating g) {
    return clamp_difficulty(w[4] - std::exp(w[5] * (grade(g) - 1.0)) + 1.0);
}

double next_difficulty(double d, Rating g) {
    // Good leaves this at zero; again raises difficulty, and easy lowers it.
    const double delta = -w[6] * (grade(g) - 3.0);
    // The rise shrinks as d nears 10: again at 5 adds 2.92 * 5 / 9, giving about 6.62.
    const double damped = d + delta * (10.0 - d) / 9.0;
    return clamp_difficulty(w[7] * initial_difficulty(Rating::easy) + (1.0 - w[7]) * damped);
}

double retrievability(double elapsed_days, double s) {
    return std::pow(1.0 + factor * elapsed_days / s, decay);
}

double recall_stability(double d, double s, double r, Rating g) {
    const double hard_penalty = g == Rating::hard ? w[15] : 1.0;
    const double easy_bonus = g == Rating::easy ? w[16] : 1.0;
    return s * (std::exp(w[8]) * (11.0 - d) * std::pow(s, -w[9]) *
                    (std::exp(w[10] * (1.0 - r)) - 1.0) * hard_penalty * easy_bonus +
                1.0);
}

double forget_stability(double d, double s, double r) {
    const double long_term = w[11] * std::pow(d, -w[12]) * (std::pow(s + 1.0, w[13]) - 1.0) *
                             std::exp(w[14] * (1.0 - r));
    // The cap keeps a miss from raising stability: the divisor is about 1.41.
    return std::min(long_term, s / std::exp(w[17] * w[18]));
}

double short_term_stability(double s, Rating g) {
    return s * std::exp(w[17] * (grade(g) - 3.0 + w[18]));
}

int next_interval_days(double s) {
    // At a retention of 0.9 the other terms cancel, so the interval is about s itself: 3.173
    // becomes 3 days.
    const double days = s / factor * (std::pow(desired_retention, 1.0 / decay) - 1.0);
    return static_cast<int>(std::clamp(std::round(days), 1.0, double(maximum_interval_days)));
}

} // namespace fsrs

MemoryCard review(const MemoryCard& card, Rating g, qint64 now_ms) {
    using namespace fsrs;
    MemoryCard next = card;
    if (card.phase == CardPhase::fresh || card.reps == 0) {
        next.stability = initial_stability(g);
        next.difficulty = initial_difficulty(g);
    } else {
        // Whole days since the last answer, as the schedule counts them.
        const qint64 elapsed_ms = std::max<qint64>(0, now_ms - card.last_review);
        const double days = std::floor(double(elapsed_ms) / double(day_ms));
        if (days < 1.0) {
            next.stability = short_term_stability(card.stability, g);
        } else {
            const double r = retrievability(days, card.stability);
            next.stability = g == Rating::again
                                 ? forget_stability(card.difficulty, card.stability, r)
                                 : recall_stability(card.difficulty, card.stability, r, g);
        }
        next.difficulty = next_difficulty(card.difficulty, g);
    }
    ++next.reps;
    next.last_review = now_ms;
    if (g == Rating::again) {
        // Tested on the old phase: a miss while relearning keeps the longer step but adds no
        // further lapse.
        const bool lapse = card.phase == CardPhase::review || card.phase == CardPhase::relearning;
        if (card.phase == CardPhase::review)
            ++next.lapses;
        next.phase = lapse ? CardPhase::relearning : CardPhase::learning;
        next.due = now_ms + (lapse ? relearning_step_ms : learning_step_ms);
    } else {
        next.phase = CardPhase::review;
        next.due = now_ms + qint64(next_interval_days(next.stability)) * day_ms;
    }
    return next;
}

} // namespace study
