#pragma once
// What the trainer knows of one word a learner has answered: its memory state under the
// schedule and when it is due. Written by the schedule (study/), kept by the store (progress/).
// Times are milliseconds since the Unix epoch (UTC).

#include <QtGlobal>

enum class CardPhase : int { fresh = 0, learning = 1, review = 2, relearning = 3 };

struct MemoryCard {
    double stability = 0;   // days until recall falls to 90 %
    double difficulty = 0;  // 1 (easy) .. 10 (hard)
    qint64 due = 0;         // next review
    qint64 last_review = 0; // 0: never answered
    int reps = 0;           // answers judged
    int lapses = 0;         // misses after the word had reached review
    CardPhase phase = CardPhase::fresh;
    bool operator==(const MemoryCard&) const = default;
};
