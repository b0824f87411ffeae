#pragma once
// Hand-offs through Qt's event queue, told to the thread sanitizer. The system's Qt is not
// built with the sanitizer, so it cannot see that posting an event orders what the poster did
// before what the receiver does. Compiles to nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#define SPEECH_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SPEECH_TSAN 1
#endif
#endif

#ifdef SPEECH_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace speech {

// Before posting: everything this thread did so far happens before the matching acquire.
inline void tsan_release([[maybe_unused]] const void* token) {
#ifdef SPEECH_TSAN
    __tsan_release(const_cast<void*>(token));
#endif
}

// First thing in the posted task.
inline void tsan_acquire([[maybe_unused]] const void* token) {
#ifdef SPEECH_TSAN
    __tsan_acquire(const_cast<void*>(token));
#endif
}

} // namespace speech
