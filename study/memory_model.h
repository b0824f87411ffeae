#pragma once
// The memory model: FSRS-5 with its published default weights and a desired retention of 0.9.
// Given a word's memory state (stability S, difficulty D), the whole days since its last
// answer and the rating, the state after the answer; nothing of phases or due times (that is
// the step policy, memory_schedule.h). The formulas are those of "The Algorithm" page of the
// open-spaced-repetition fsrs4anki wiki (FSRS-5 section); S is held in [0.01, 36500] and D in
// [1, 10] as the reference implementation holds them, checked against rows ts-fsrs made
// (tests/study/fsrs_reference).

#include <QtGlobal>

#include <array>
#include <optional>

namespace study {

enum class Rating : int { again = 1, hard = 2, good = 3, easy = 4 };

inline Rating rating_for(bool right) {
    return right ? Rating::good : Rating::again;
}

namespace fsrs {

inline constexpr std::array<double, 19> default_weights{
    0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604, 0.0046,  1.54575, 0.1192,
    1.01925, 1.9395,  0.11,  0.29605,  2.2698, 0.2315, 2.9898, 0.51655, 0.6621};
inline constexpr double desired_retention = 0.9;
inline constexpr double decay = -0.5;
inline constexpr double factor = 19.0 / 81.0; // 0.9^(1/decay) - 1
inline constexpr int maximum_interval_days = 36500;
// The bounds the reference keeps the state in: a run of misses cannot drive S to nothing, nor
// a run of right answers past the longest interval.
inline constexpr double min_stability = 0.01;
inline constexpr double max_stability = 36500.0;
inline constexpr double min_difficulty = 1.0;
inline constexpr double max_difficulty = 10.0;

struct Memory {
    double stability = 0;
    double difficulty = 0;
};

// S0(G) = w[G-1], at least 0.1
double initial_stability(Rating g);
// D0(G) = w4 - e^(w5 (G-1)) + 1, held within 1..10
double initial_difficulty(Rating g);
// D' = D - w6 (G-3) (10-D)/9; D'' = w7 D0(4) + (1-w7) D', held within 1..10
double next_difficulty(double d, Rating g);
// R(t, S) = (1 + factor t/S)^decay
double retrievability(double elapsed_days, double s);
// S'r = S (e^w8 (11-D) S^-w9 (e^(w10 (1-R)) - 1) h b + 1); h = w15 for hard, b = w16 for easy
double recall_stability(double d, double s, double r, Rating g);
// S'f = min(w11 D^-w12 ((S+1)^w13 - 1) e^(w14 (1-R)), S / e^(w17 w18))
double forget_stability(double d, double s, double r);
// S' = S e^(w17 (G - 3 + w18)), for a review on the day of the last one
double short_term_stability(double s, Rating g);
// I = S/factor (retention^(1/decay) - 1), rounded, within 1..maximum_interval_days
int next_interval_days(double s);

// The state after an answer rated g, `elapsed_days` whole days after the last one (none for
// a word never answered). short_term: FSRS-5's same-day formula for an answer on the day of
// the last one (ts-fsrs's enable_short_term); off, every answer takes the long-term formulas.
Memory next_memory(const std::optional<Memory>& before, int elapsed_days, Rating g,
                   bool short_term = true);

} // namespace fsrs
} // namespace study
