// Built into the device tests, which export their symbols: the sound output's calls of
// pa_stream_drain come here first, and go on to the sound library's own function.
#include "late_drain.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

extern "C" {
struct pa_stream;
struct pa_operation;
using pa_stream_success_cb_t = void (*)(pa_stream*, int, void*);
pa_operation* pa_stream_drain(pa_stream* s, pa_stream_success_cb_t cb, void* userdata);
}

namespace late_drain {
namespace {

struct Held {
    pa_stream_success_cb_t cb = nullptr;
    void* userdata = nullptr;
    pa_stream* stream = nullptr;
    int success = 0;
    bool answered = false;
};

std::mutex m;
bool armed = false;
std::unique_ptr<Held> held_answer; // under m

// The sound library's thread, with its lock held.
void hold(pa_stream* stream, int success, void* data) {
    std::lock_guard lock(m);
    auto* h = static_cast<Held*>(data);
    if (held_answer.get() != h)
        return; // disarmed meanwhile
    h->stream = stream;
    h->success = success;
    h->answered = true;
}

} // namespace

void arm() {
    std::lock_guard lock(m);
    armed = true;
    held_answer.reset();
}

void disarm() {
    std::lock_guard lock(m);
    armed = false;
    held_answer.reset();
}

bool held() {
    std::lock_guard lock(m);
    return held_answer && held_answer->answered;
}

void deliver() {
    std::unique_lock lock(m);
    if (!held_answer || !held_answer->answered)
        return;
    const std::unique_ptr<Held> h = std::move(held_answer);
    armed = false;
    lock.unlock();
    h->cb(h->stream, h->success, h->userdata);
}

} // namespace late_drain

extern "C" pa_operation* pa_stream_drain(pa_stream* s, pa_stream_success_cb_t cb, void* userdata) {
    using namespace late_drain;
    static const auto real =
        reinterpret_cast<decltype(&pa_stream_drain)>(dlsym(RTLD_NEXT, "pa_stream_drain"));
    std::unique_lock lock(m);
    if (!armed || held_answer || cb == nullptr)
        return real(s, cb, userdata);
    held_answer = std::make_unique<Held>();
    held_answer->cb = cb;
    held_answer->userdata = userdata;
    Held* h = held_answer.get();
    lock.unlock();
    return real(s, &hold, h);
}
