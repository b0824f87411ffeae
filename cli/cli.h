#pragma once
// The program without its window: speech and word-book commands for scripts and terminals.

#include "state/status.h"

#include <functional>

class QCoreApplication;

namespace cli {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failed = 1;        // the speech failed, or a book lost lines
inline constexpr int exit_usage = 2;         // bad usage, unreadable input, unwritable output
inline constexpr int exit_interrupted = 130; // Ctrl-C

// The exit status of an outcome, by the kind of its failure: the one table of it.
int exit_status(const Status& status);
// Prints the failure (one line on stderr) and returns its exit status.
int report_failure(const Status& failure);

// True when the arguments ask for a command rather than the window.
bool wants_command_line(int argc, char** argv);

// Runs the command of the arguments in a QCoreApplication and returns the exit status.
// `prepare` gets the application first: the program installs its translation there, so that
// the messages are in the language the window's are.
int run(int argc, char** argv, const std::function<void(QCoreApplication&)>& prepare = {});

} // namespace cli
