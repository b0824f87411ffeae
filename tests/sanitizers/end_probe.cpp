// A program that ends as the real one does, by returning from main while the sound output's
// thread runs, still gets the sanitizers' verdict: a leak fails it under the address sanitizer,
// a race under the race detector. What it printed before is written out either way.

#include "speech/device_stream.h"

#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int* volatile kept;
volatile int shared_value = 0;

struct Quiet final : speech::StreamEvents {
    void start(qint64) override {}
    void word(qint64, int, int) override {}
    void end(qint64) override {}
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const char* mode = argv[1];
    if (std::strcmp(mode, "leak") == 0) {
        kept = new int[100];
        kept = nullptr;
    } else if (std::strcmp(mode, "race") == 0) {
        // The second write waits for the first through a relaxed flag, which orders nothing
        // for the detector: the race is there however busy the machine is.
        std::atomic<bool> written{false};
        std::thread other([&] {
            shared_value = 1;
            written.store(true, std::memory_order_relaxed);
        });
        while (!written.load(std::memory_order_relaxed))
            std::this_thread::yield();
        shared_value = 2; // not ordered with the other thread's write
        other.join();
    } else if (std::strcmp(mode, "clean") != 0) {
        return 2;
    }
    // A short stream on the device (or the clock, without a sound server) leaves the output's
    // threads running into the exit.
    static speech::DeviceStream device;
    Quiet quiet;
    std::atomic<bool> cancelled{false};
    speech::AudioFormat actual;
    if (device.begin(device.Format(), quiet, cancelled, actual)) {
        const QByteArray silence(actual.block_align() * actual.sample_rate() / 100, '\0');
        (void)device.write(silence.constData(), silence.size());
        device.end(true);
    }
    std::printf("ended\n"); // buffered: stdout is a pipe under the test
    return 0;
}
