#pragma once
// Names the calling thread as top -H, perf and /proc show it (15 characters at most), so that
// what wakes the machine can be told apart.

#include <pthread.h>

namespace speech {

inline void name_this_thread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

} // namespace speech
