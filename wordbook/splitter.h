#pragma once
// The word-book text format: one word per CR LF-terminated line, "headword[transcription]rest",
// and its intake into the three word lists of the word book.

#include "state/word_book.h"

#include <QString>

#include <vector>

namespace wordbook {

// A line an intake left out, numbered from 1 as a text editor counts CR LF lines.
struct LeftOutLine {
    int line = 0;
    bool over_capacity = false; // well-formed, but past the lists' capacity
};

// What an intake left out, for the one message box that tells the learner.
struct IntakeReport {
    int words = 0;         // words now in the lists (word_total)
    int skipped_lines = 0; // lines without "[" or with their first "]" before the first "["
    int over_capacity = 0; // well-formed lines past the capacity of the lists
    std::vector<LeftOutLine> left_out; // every line counted above, in text order
    bool capacity_reached() const { return over_capacity > 0; }
    bool clean() const { return skipped_lines == 0 && over_capacity == 0; }
    int lines_left_out() const { return skipped_lines + over_capacity; }
};

// The book intake every book load runs: split `text` at CR LF into book_lines (keeping only the
// well-formed word lines, then the text after the last CR LF), set word_total to the number of
// words kept (at most word_list_capacity), and fill the lists with Spara_YEC. Blank lines are
// dropped without being reported. The caller shows leading_sign(word_total) in Label17.
IntakeReport book_intake(WordBook& book, const QString& text);

// Fills indices 0 to word_total - 1 of en_list, yb_list and cn_list from book_lines; the rest of
// the lists keeps what an earlier book left there. A line without brackets in order becomes a
// headword with no transcription or meaning.
void Spara_YEC(WordBook& book);

// The message for the box after an intake that left lines out; empty for a clean intake.
QString intake_message(const IntakeReport& report);

} // namespace wordbook
