#pragma once
// The step policy over the memory model (memory_model.h): what phase a word is in and when it
// is asked again. The trainer judges an answer right or wrong only: wrong is "again", right is
// "good". A word answered for the first time takes its initial state; "good" then schedules it
// in whole days from its stability (the review phase), "again" asks it again after a short step
// (1 minute while learning, 10 minutes when relearning after a lapse). The whole days since
// the last answer choose the model's formula: none (the same day) takes the same-day one.

#include "state/memory_card.h"
#include "study/memory_model.h"

#include <QtGlobal>

namespace study {
namespace fsrs {

inline constexpr qint64 day_ms = 86'400'000;
inline constexpr qint64 learning_step_ms = 60'000;
inline constexpr qint64 relearning_step_ms = 600'000;

} // namespace fsrs

// The card after an answer rated g at `now_ms`.
MemoryCard review(const MemoryCard& card, Rating g, qint64 now_ms);

} // namespace study
