// A program that ends through speech::end_process, which skips the exit handlers, still gets
// the sanitizers' verdict: a leak fails it under the address sanitizer, a race under the race
// detector. What it printed before is written out either way.

#include "speech/device_stream.h"

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int* volatile kept;
volatile int shared_value = 0;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const char* mode = argv[1];
    if (std::strcmp(mode, "leak") == 0) {
        kept = new int[100];
        kept = nullptr;
    } else if (std::strcmp(mode, "race") == 0) {
        std::thread other([] { shared_value = 1; });
        shared_value = 2; // not ordered with the other thread's write
        other.join();
    } else if (std::strcmp(mode, "clean") != 0) {
        return 2;
    }
    std::printf("ended\n"); // buffered: stdout is a pipe under the test
    speech::end_process(0);
}
