#pragma once
// The word-book text format: one word per line, "headword[transcription]rest", and its intake
// into the three word lists of the word book. Lines end with CR LF; a text without any CR LF
// ends them with LF or CR.

#include "state/word_book.h"

#include <QString>

#include <vector>

namespace wordbook {

// Lines longer than this (in UTF-16 units) are malformed: no word is that long.
inline constexpr qsizetype max_line_length = 64 * 1024;

// A line an intake left out, numbered from 1 as a text editor counts the lines.
struct LeftOutLine {
    enum Reason { Malformed, TooLong, OverCapacity, Undecodable };
    int line = 0;
    Reason reason = Malformed;
};

// What an intake left out, for the one message box that tells the learner.
struct IntakeReport {
    int words = 0;             // words now in the lists (word_total)
    int skipped_lines = 0;     // lines without "[", with their first "]" before the first "[", or
                               // with nothing but blanks before it (no headword)
    int long_lines = 0;        // lines longer than max_line_length
    int undecodable_lines = 0; // lines with bytes the file's encoding could not read (U+FFFD)
    int over_capacity = 0;     // well-formed lines past the capacity of the lists
    std::vector<LeftOutLine> left_out; // every line counted above, in text order
    bool capacity_reached() const { return over_capacity > 0; }
    bool clean() const { return lines_left_out() == 0; }
    int lines_left_out() const {
        return skipped_lines + long_lines + undecodable_lines + over_capacity;
    }
};

// The book intake every book load runs: split `text` into lines (see above), keep only the
// well-formed word lines in book_lines, then the text after the last line end (emptied when it is
// longer than max_line_length), set word_total to the number of words kept (at most
// word_list_capacity), and fill the lists with Spara_YEC. Blank lines are dropped without being
// reported. The caller shows leading_sign(word_total) in Label17.
IntakeReport book_intake(WordBook& book, const QString& text);

// book_intake for a text that holds at least one word; a text without any leaves `book` as it
// was, and the report (words 0) says what was left out.
IntakeReport book_intake_unless_empty(WordBook& book, const QString& text);

// Fills indices 0 to word_total - 1 of en_list, yb_list and cn_list from book_lines; the rest of
// the lists keeps what an earlier book left there. A line without brackets in order becomes a
// headword with no transcription or meaning.
void Spara_YEC(WordBook& book);

// The message for the box after an intake that left lines out or found no words; empty for a
// clean intake of at least one word.
QString intake_message(const IntakeReport& report);

} // namespace wordbook
