#pragma once
// Ctrl-C (SIGINT) and SIGTERM while a command runs: noted, so the command can stop its speech
// and close its file before it exits.

namespace cli {

// Installs the handlers; later signals only set the flag.
void catch_interrupts();
// Ignores them (worker processes: their parent decides).
void ignore_interrupts();
// The signal that arrived since catch_interrupts(), or 0.
int interrupt_signal();

} // namespace cli
