/*
 * Notes SIGINT and SIGTERM in one flag, read through interrupt_signal(). The handler does nothing
 * more, as little is permitted inside one; catch_interrupts() clears the flag before installing
 * it.
 */
#include "cli/interrupt.h"

#include <csignal>

namespace cli {
namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void on_signal(int signal) {
    caught = signal;
}

void set_handler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

void catch_interrupts() {
    caught = 0;
    set_handler(on_signal);
}

void ignore_interrupts() {
    set_handler(SIG_IGN);
}

int interrupt_signal() {
    return caught;
}

} // namespace cli
