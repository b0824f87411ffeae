#pragma once
// The check-book command: a word book through the program's own reader and intake.

#include <QString>

namespace cli {

// Prints the words, the encoding, the lines left out and whether the capacity was reached.
// 0: a clean book, 1: lines were left out, 2: the file cannot be read.
// With `json` the same as one JSON object; with `quiet` only the exit status tells.
int check_book(const QString& path, bool json = false, bool quiet = false);

// Prints the built-in books and the external books of the wordlib folder the window offers.
int list_books(bool json = false);

} // namespace cli
