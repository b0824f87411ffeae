#include "app/unix_signals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signal_fds[2] = {-1, -1};

void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(signal_fds[1], &byte, 1); // async-signal-safe
}
} // namespace

void close_on_termination_signals(QWidget* window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_fds) != 0)
        return;
    auto* notifier = new QSocketNotifier(signal_fds[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        [[maybe_unused]] auto n = ::read(signal_fds[0], &byte, 1);
        // A box waiting for an answer would keep the run alive (an unattended logout hangs
        // on it): the boxes go first, then the window.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (modal == window || !modal->close())
                break;
        }
        window->close();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
