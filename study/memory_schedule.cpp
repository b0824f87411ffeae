/*
 * Applies one answer to a copy of a word's card: elapsed time becomes whole days, the memory model
 * gives the new stability and difficulty, and the rating with the old phase decides the next phase
 * and due time.
 */
#include "study/memory_schedule.h"

#include <algorithm>
#include <cmath>

namespace study {

MemoryCard review(const MemoryCard& card, Rating g, qint64 now_ms) {
    using namespace fsrs;
    MemoryCard next = card;
    std::optional<Memory> before;
    int days = 0;
    if (card.phase != CardPhase::fresh && card.reps > 0) {
        before = Memory{card.stability, card.difficulty};
        // Whole days since the last answer, as the schedule counts them.
        const qint64 elapsed_ms = std::max<qint64>(0, now_ms - card.last_review);
        // Integer division drops part days, so 23 hours count as 0 and take the same-day formula.
        days = int(std::min<qint64>(elapsed_ms / day_ms, 100 * maximum_interval_days));
    }
    const Memory memory = next_memory(before, days, g);
    next.stability = memory.stability;
    next.difficulty = memory.difficulty;
    ++next.reps;
    next.last_review = now_ms;
    if (g == Rating::again) {
        const bool lapse = card.phase == CardPhase::review || card.phase == CardPhase::relearning;
        // A miss while already relearning belongs to the same lapse and is not counted again.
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
