#pragma once
// The figures of the statistics view and of "vocab-trainer stats", as the store computes them.

#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace progress {

// Words held: their stability is beyond this many days.
inline constexpr double held_stability_days = 21.0;
inline constexpr int due_days_shown = 8; // today (with all overdue words), tomorrow, +2 .. +7
inline constexpr int answer_days_shown = 30;
// A word missed this many times is a hard word (难词).
inline constexpr int hard_word_misses = 8;

struct BookFigures {
    QString book; // the book's key: a built-in book's entry name or a file path
    int seen = 0;
    int in_review = 0;
    int held = 0;
};

struct HardWord {
    QString book; // the book's key
    QString headword;
    int misses = 0;
};

struct DayFigures {
    QDate day;
    int answers = 0;
    int right = 0;
};

struct Statistics {
    std::vector<BookFigures> books;               // by key
    std::array<int, due_days_shown> due_by_day{}; // [0]: due by the end of today, overdue too
    std::vector<DayFigures> answer_days;          // the last 30 days, oldest first, today last
    int streak = 0;        // days studied in a row up to today (or up to yesterday)
    long long answers = 0; // all answers ever logged
    int due_now = 0;
    std::vector<HardWord> hard_words; // the most missed first
};

} // namespace progress
