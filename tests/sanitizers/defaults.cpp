// Runtime options of the sanitizers, built into every program of a sanitized build, so that a
// test, the program itself and a build-time tool behave alike however they are started. The
// environment (ASAN_OPTIONS, TSAN_OPTIONS, ...) still overrides each of them.

#define VT_SUPPRESSIONS(name) "suppressions=" VT_SANITIZER_DIR "/" name

extern "C" {

// The hooks the sanitizer runtimes look up when they start.
const char* __asan_default_options();
const char* __lsan_default_options();
const char* __ubsan_default_options();
const char* __tsan_default_options();

const char* __asan_default_options() {
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1";
}

const char* __lsan_default_options() {
    return VT_SUPPRESSIONS("lsan.supp") ":print_suppressions=0";
}

const char* __ubsan_default_options() {
    return VT_SUPPRESSIONS("ubsan.supp") ":print_stacktrace=1:halt_on_error=1";
}

const char* __tsan_default_options() {
    // Qt is not built with the race detector, so the locks inside it are invisible: races the
    // detector sees between two calls from inside Qt are Qt's own hand-offs, not checked here.
    // Every access our code makes is checked. A report makes the program fail (exit status 66)
    // once it ends.
    return VT_SUPPRESSIONS("tsan.supp") ":ignore_noninstrumented_modules=1:"
                                        "second_deadlock_stack=1:exitcode=66";
}
}

#include <cstdio>
#include <cstdlib>

namespace {

// The leak check runs from the exit handler the runtime set first, so last, and a failing
// check ends the process without flushing its output: flush it in an exit handler of our own,
// which runs before.
const int flush_at_exit = std::atexit([] { std::fflush(nullptr); });

} // namespace
