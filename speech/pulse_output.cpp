// The one file that includes libpulse. A threaded main loop runs the connection and every
// stream's callbacks; all other threads reach them only under the loop's lock, and only with
// calls that do not wait for the server. Callbacks are unset under that lock before a stream
// is freed, and a drain's answer finds its stream by number, so no answer can reach a freed one.

#include "speech/pulse_output.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace speech {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int retry_first_ms = 500; // the pause before the first new try, doubled each time
constexpr int retry_last_ms = 5000;
constexpr int answer_limit_ms = 3000; // a connection not made by then is given up and tried again
// A stream waits this long at most for a connection being made (not for one that is late).
constexpr auto connect_wait = std::chrono::milliseconds(1000);
constexpr auto open_wait = std::chrono::milliseconds(1000); // for the server to take a new stream
constexpr int play_out_limit_ms = 3000;
// The stream's clock is brought up to date when it is read and its last answer is older than
// timing_refresh; a server that has not answered for answer_age_limit has stopped. The library's
// own updates would ask again and again from 10 ms on after every request of the server: dozens
// of wakeups for one word.
constexpr pa_usec_t timing_refresh = 300 * PA_USEC_PER_MSEC;
constexpr pa_usec_t answer_age_limit = 2500 * PA_USEC_PER_MSEC;
// What the server holds ahead of what is heard, how little it asks for at a time, and how much
// it waits for before it starts. The server gives about (buffer - 2 * request) / 2 to the sound
// card (25 ms): a word is heard soon after it is spoken, and audio is asked for ten times a
// second, not fifty.
constexpr int buffer_ms = 500;
constexpr int request_ms = 200;
constexpr int start_ms = 20;

// The main loop's timers are set on the time of day.
timeval* after_ms(timeval* tv, int ms) {
    pa_gettimeofday(tv);
    return pa_timeval_add(tv, pa_usec_t(ms) * PA_USEC_PER_MSEC);
}

} // namespace

struct ServerStream::Impl {
    pa_stream* stream = nullptr;
    quint64 id = 0;
    int rate = 0;
    int align = 1;
    QByteArray queue;
    qsizetype taken = 0; // bytes of queue the server has
    qint64 written = 0;  // bytes
    bool drain_wanted = false;
    bool drained = false; // the server played all it was given
    pa_operation* drain_op = nullptr;
    bool failed = false;
    bool ready = false;
    bool parting = false;
    pa_time_event* parting_timer = nullptr;
    qsizetype request_bytes = 0; // what the server asks for at a time
    timeval opened{};            // when the server took the stream
    timeval timing_asked{};      // when the clock was last asked for
};

class PulseConnection;
namespace {
PulseConnection* the_connection = nullptr; // for the callbacks, which run only while it lives
} // namespace

// The process's one connection to the server.
class PulseConnection {
public:
    static const std::shared_ptr<PulseConnection>& get() {
        static const std::shared_ptr<PulseConnection> instance =
            std::make_shared<PulseConnection>();
        return instance;
    }

    PulseConnection() {
        the_connection = this;
        const QString app = QCoreApplication::applicationName();
        m_app_name = app.isEmpty() ? QByteArrayLiteral("vocab-trainer") : app.toUtf8();
        m_loop = pa_threaded_mainloop_new();
        if (m_loop == nullptr)
            return;
        pa_threaded_mainloop_set_name(m_loop, "speech-sound");
        m_api = pa_threaded_mainloop_get_api(m_loop);
        pa_threaded_mainloop_lock(m_loop);
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_unlock(m_loop);
            pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
            return;
        }
        connect();
        pa_threaded_mainloop_unlock(m_loop);
    }

    ~PulseConnection() {
        if (m_loop == nullptr)
            return;
        pa_threaded_mainloop_lock(m_loop);
        // What was played to its end is heard to its end before the program goes: a stream that
        // plays out closes once the server says it played all of it, or at its time limit. The
        // clock may call a stream heard while the server still holds it back (a sink that
        // wakes late), and a short word is then not heard at all.
        const auto deadline = Clock::now() + std::chrono::milliseconds(play_out_limit_ms + 500);
        while (playing_out() > 0 && Clock::now() < deadline)
            wait_a_little();
        std::vector<ServerStream::Impl*> left;
        {
            std::lock_guard lock(registry_mutex());
            for (const auto& [id, impl] : registry())
                left.push_back(impl);
        }
        for (ServerStream::Impl* impl : left)
            close(impl);
        if (m_retry)
            m_api->time_free(m_retry);
        if (m_answer_timer)
            m_api->time_free(m_answer_timer);
        drop_context();
        if (m_broken)
            pa_context_unref(m_broken);
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        the_connection = nullptr;
    }

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    bool usable() const { return m_loop != nullptr; }
    void lock() { pa_threaded_mainloop_lock(m_loop); }
    void unlock() { pa_threaded_mainloop_unlock(m_loop); }

    // Under the lock, released while waiting a few milliseconds for the next change.
    void wait_a_little() {
        unlock();
        {
            std::unique_lock lock(m_wait_mutex);
            const quint64 seen = m_changes;
            m_wait_cv.wait_for(lock, std::chrono::milliseconds(5),
                               [&] { return m_changes != seen; });
        }
        lock();
    }

    // Under the lock: waits for a connection being made, bounded. Whether it is ready.
    bool wait_ready(const std::atomic<bool>& cancelled) {
        while (!m_ready && m_connecting && Clock::now() - m_attempt_started < connect_wait &&
               !cancelled.load())
            wait_a_little();
        return m_ready;
    }

    pa_context* context() const { return m_context; }

    static std::mutex& registry_mutex() {
        static std::mutex m;
        return m;
    }
    // The open streams by number, for the drain's answer.
    static std::unordered_map<quint64, ServerStream::Impl*>& registry() {
        static auto* const streams = new std::unordered_map<quint64, ServerStream::Impl*>;
        return *streams;
    }
    // Under the lock: the streams that play out.
    static int playing_out() {
        std::lock_guard lock(registry_mutex());
        return int(std::count_if(registry().begin(), registry().end(),
                                 [](const auto& entry) { return entry.second->parting; }));
    }
    static ServerStream::Impl* find(quint64 id) {
        std::lock_guard lock(registry_mutex());
        const auto it = registry().find(id);
        return it == registry().end() ? nullptr : it->second;
    }

    // Under the lock.
    ServerStream::Impl* add_stream(pa_stream* stream, int rate, int align) {
        auto* impl = new ServerStream::Impl;
        impl->stream = stream;
        impl->id = ++m_next_id;
        impl->rate = rate;
        impl->align = align;
        std::lock_guard lock(registry_mutex());
        registry()[impl->id] = impl;
        return impl;
    }

    // Under the lock: silences and closes the stream at once, cancelling its drain.
    void close(ServerStream::Impl* impl) {
        {
            std::lock_guard lock(registry_mutex());
            registry().erase(impl->id);
        }
        if (impl->parting_timer)
            m_api->time_free(impl->parting_timer);
        if (impl->drain_op) {
            pa_operation_cancel(impl->drain_op);
            pa_operation_unref(impl->drain_op);
        }
        if (pa_stream* s = impl->stream) {
            pa_stream_set_write_callback(s, nullptr, nullptr);
            pa_stream_set_started_callback(s, nullptr, nullptr);
            pa_stream_set_state_callback(s, nullptr, nullptr);
            if (pa_stream_get_state(s) == PA_STREAM_CREATING) {
                // Not yet taken by the server, and not to be closed before: closed as soon
                // as it is.
                ++m_orphans;
                pa_stream_set_state_callback(s, &on_orphan_state, this);
                delete impl;
                return;
            }
            if (pa_stream_get_state(s) == PA_STREAM_READY) {
                unref(pa_stream_cork(s, 1, nullptr, nullptr));
                unref(pa_stream_flush(s, nullptr, nullptr));
            }
            if (PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
                pa_stream_disconnect(s);
            pa_stream_unref(s);
        }
        delete impl;
    }

    // Under the lock: hands the server what it has room for, and asks for the drain once all
    // is handed.
    static void push(ServerStream::Impl* impl) {
        pa_stream* s = impl->stream;
        if (!impl->ready || impl->failed || pa_stream_get_state(s) != PA_STREAM_READY)
            return;
        const size_t room = pa_stream_writable_size(s);
        if (room != size_t(-1)) {
            const qsizetype left = impl->queue.size() - impl->taken;
            const qsizetype n =
                std::min<qsizetype>(qsizetype(room), left) / impl->align * impl->align;
            if (n > 0 && pa_stream_write(s, impl->queue.constData() + impl->taken, size_t(n),
                                         nullptr, 0, PA_SEEK_RELATIVE) == 0)
                impl->taken += n;
            if (impl->taken > 65536 || impl->taken == impl->queue.size()) {
                impl->queue.remove(0, impl->taken);
                impl->taken = 0;
            }
        }
        if (impl->drain_wanted && impl->drain_op == nullptr && impl->queue.isEmpty())
            impl->drain_op = pa_stream_drain(s, &on_drained, reinterpret_cast<void*>(impl->id));
    }

    // Under the lock.
    void play_out(ServerStream::Impl* impl) {
        impl->parting = true;
        impl->drain_wanted = true;
        push(impl);
        if (impl->failed || !impl->ready) {
            close(impl);
            return;
        }
        timeval tv;
        impl->parting_timer = m_api->time_new(m_api, after_ms(&tv, play_out_limit_ms),
                                              &on_parting_limit, reinterpret_cast<void*>(impl->id));
    }

    static void changed() {
        PulseConnection& c = *the_connection;
        {
            std::lock_guard lock(c.m_wait_mutex);
            ++c.m_changes;
        }
        c.m_wait_cv.notify_all();
    }

    static void on_stream_state(pa_stream* s, void* userdata) {
        auto* impl = static_cast<ServerStream::Impl*>(userdata);
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_READY)
            impl->ready = true;
        if (!PA_STREAM_IS_GOOD(state))
            impl->failed = true;
        changed();
    }

    static void on_orphan_state(pa_stream* s, void* userdata) {
        auto* self = static_cast<PulseConnection*>(userdata);
        const pa_stream_state_t state = pa_stream_get_state(s);
        if (state == PA_STREAM_READY) {
            pa_stream_disconnect(s); // on to terminated
        } else if (!PA_STREAM_IS_GOOD(state)) {
            pa_stream_set_state_callback(s, nullptr, nullptr);
            pa_stream_unref(s);
            --self->m_orphans;
        }
    }

    // Under the lock: asks the server for the stream's clock.
    static void ask_timing(ServerStream::Impl* impl) {
        if (pa_operation* op = pa_stream_update_timing_info(impl->stream, nullptr, nullptr))
            pa_operation_unref(op);
        pa_gettimeofday(&impl->timing_asked);
    }

    // Playing began (the server had what it waits for): the clock runs from now.
    static void on_started(pa_stream*, void* userdata) {
        ask_timing(static_cast<ServerStream::Impl*>(userdata));
    }

    static void on_writable(pa_stream*, size_t, void* userdata) {
        push(static_cast<ServerStream::Impl*>(userdata));
    }

    // Found by number: the answer for a stream closed meanwhile finds nothing.
    static void on_drained(pa_stream*, int, void* userdata) {
        ServerStream::Impl* impl = find(reinterpret_cast<quint64>(userdata));
        if (impl == nullptr)
            return;
        pa_operation_unref(impl->drain_op);
        impl->drain_op = nullptr;
        impl->drained = true;
        if (impl->parting)
            the_connection->close(impl);
        changed();
    }

    static void on_parting_limit(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
        ServerStream::Impl* impl = find(reinterpret_cast<quint64>(userdata));
        if (impl == nullptr)
            return;
        the_connection->close(impl);
        changed();
    }

    QByteArray m_app_name;

private:
    static void unref(pa_operation* op) {
        if (op)
            pa_operation_unref(op);
    }

    // Under the lock (or on the loop's thread).
    void connect() {
        drop_context();
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, m_app_name.constData());
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "vocab-trainer");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "vocab-trainer");
        m_context = pa_context_new_with_proplist(m_api, m_app_name.constData(), props);
        pa_proplist_free(props);
        m_attempt_started = Clock::now();
        m_connecting = true;
        if (m_context == nullptr) {
            retry_later();
            return;
        }
        pa_context_set_state_callback(m_context, &on_context_state, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            retry_later();
            return;
        }
        timeval tv;
        if (m_answer_timer == nullptr)
            m_answer_timer =
                m_api->time_new(m_api, after_ms(&tv, answer_limit_ms), &on_answer_limit, this);
        else
            m_api->time_restart(m_answer_timer, after_ms(&tv, answer_limit_ms));
    }

    void drop_context() {
        m_ready = false;
        if (m_context == nullptr)
            return;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    // The connection failed or broke: dropped now, tried again after the pause.
    void retry_later() {
        drop_context();
        m_connecting = false;
        if (m_answer_timer)
            m_api->time_restart(m_answer_timer, nullptr);
        timeval tv;
        after_ms(&tv, m_retry_ms);
        if (m_retry == nullptr)
            m_retry = m_api->time_new(m_api, &tv, &on_retry, this);
        else
            m_api->time_restart(m_retry, &tv);
        m_retry_ms = std::min(m_retry_ms * 2, retry_last_ms);
        changed();
    }

    static void on_context_state(pa_context* c, void* userdata) {
        auto* self = static_cast<PulseConnection*>(userdata);
        if (c != self->m_context)
            return;
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_READY) {
            self->m_ready = true;
            self->m_connecting = false;
            self->m_retry_ms = retry_first_ms;
            if (self->m_answer_timer)
                self->m_api->time_restart(self->m_answer_timer, nullptr);
            changed();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            // Unreferenced from the pause's timer, not inside its own callback.
            pa_context_set_state_callback(c, nullptr, nullptr);
            self->m_ready = false;
            self->m_connecting = false;
            self->m_broken = c;
            self->m_context = nullptr;
            self->retry_later();
        }
    }

    static void on_retry(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
        auto* self = static_cast<PulseConnection*>(userdata);
        self->m_api->time_restart(self->m_retry, nullptr);
        if (self->m_broken) {
            pa_context_disconnect(self->m_broken);
            pa_context_unref(self->m_broken);
            self->m_broken = nullptr;
        }
        self->connect();
    }

    // A server that accepted the connection but does not answer (it was stopped).
    static void on_answer_limit(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
        auto* self = static_cast<PulseConnection*>(userdata);
        self->m_api->time_restart(self->m_answer_timer, nullptr);
        if (!self->m_ready && self->m_connecting)
            self->retry_later();
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_mainloop_api* m_api = nullptr;
    pa_context* m_context = nullptr;
    pa_context* m_broken = nullptr; // failed, unreferenced at the next try
    pa_time_event* m_retry = nullptr;
    pa_time_event* m_answer_timer = nullptr;
    int m_retry_ms = retry_first_ms;
    bool m_ready = false;
    bool m_connecting = false;
    Clock::time_point m_attempt_started;
    quint64 m_next_id = 0;

public:
    std::atomic<int> m_orphans{0}; // streams closed before the server took them
    std::mutex m_wait_mutex;
    std::condition_variable m_wait_cv;
    quint64 m_changes = 0;
};

std::unique_ptr<ServerStream> ServerStream::open(const AudioFormat& format, const QString& name,
                                                 Role role, const std::atomic<bool>& cancelled) {
    const std::shared_ptr<PulseConnection>& connection = PulseConnection::get();
    PulseConnection& c = *connection;
    if (!c.usable())
        return nullptr;
    pa_sample_spec samples;
    samples.format = format.bits() == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    samples.rate = uint32_t(format.sample_rate());
    samples.channels = uint8_t(format.channels());
    if (!pa_sample_spec_valid(&samples))
        return nullptr;
    c.lock();
    if (!c.wait_ready(cancelled)) {
        c.unlock();
        return nullptr;
    }
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name.toUtf8().constData());
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, role == Role::event ? "event" : "accessibility");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "vocab-trainer");
    pa_stream* s = pa_stream_new_with_proplist(c.context(), name.toUtf8().constData(), &samples,
                                               nullptr, props);
    pa_proplist_free(props);
    if (s == nullptr) {
        c.unlock();
        return nullptr;
    }
    const int align = format.block_align();
    ServerStream::Impl* impl = c.add_stream(s, format.sample_rate(), align);
    impl->request_bytes = qsizetype(qint64(format.sample_rate()) * request_ms / 1000 * align);
    pa_stream_set_state_callback(s, &PulseConnection::on_stream_state, impl);
    pa_stream_set_write_callback(s, &PulseConnection::on_writable, impl);
    pa_stream_set_started_callback(s, &PulseConnection::on_started, impl);
    const auto bytes_for = [&](int ms) {
        return uint32_t(qint64(format.sample_rate()) * ms / 1000 * align);
    };
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = bytes_for(buffer_ms);
    attr.prebuf = bytes_for(start_ms);
    attr.minreq = bytes_for(request_ms);
    attr.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY |
                                         PA_STREAM_NOT_MONOTONIC);
    if (pa_stream_connect_playback(s, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        c.close(impl);
        c.unlock();
        return nullptr;
    }
    const auto deadline = Clock::now() + open_wait;
    while (!impl->ready && !impl->failed && Clock::now() < deadline && !cancelled.load())
        c.wait_a_little();
    if (!impl->ready || impl->failed) {
        c.close(impl);
        c.unlock();
        return nullptr;
    }
    pa_gettimeofday(&impl->opened);
    PulseConnection::ask_timing(impl);
    c.unlock();
    auto stream = std::unique_ptr<ServerStream>(new ServerStream(impl));
    stream->m_connection = connection;
    return stream;
}

ServerStream::~ServerStream() {
    if (m_impl == nullptr)
        return;
    m_connection->lock();
    m_connection->close(m_impl);
    m_connection->unlock();
}

void ServerStream::write(const char* data, qint64 bytes) {
    m_connection->lock();
    const bool first = m_impl->written == 0;
    m_impl->queue.append(data, qsizetype(bytes));
    m_impl->written += bytes;
    // Handed on in pieces of a request's size (each costs the server's thread and this one a
    // wakeup), but the first at once, so that playing starts.
    const size_t room = m_impl->stream ? pa_stream_writable_size(m_impl->stream) : 0;
    const qsizetype left = m_impl->queue.size() - m_impl->taken;
    if (first ||
        (room != size_t(-1) && left >= std::min<qsizetype>(qsizetype(room), m_impl->request_bytes)))
        PulseConnection::push(m_impl);
    m_connection->unlock();
}

void ServerStream::drain() {
    m_connection->lock();
    m_impl->drain_wanted = true;
    PulseConnection::push(m_impl);
    m_connection->unlock();
}

std::optional<qint64> ServerStream::heard_frames() const {
    m_connection->lock();
    std::optional<qint64> frames;
    pa_usec_t usec = 0;
    if (!m_impl->failed && pa_stream_get_state(m_impl->stream) == PA_STREAM_READY) {
        const pa_timing_info* timing = pa_stream_get_timing_info(m_impl->stream);
        const pa_usec_t age = pa_timeval_age(timing ? &timing->timestamp : &m_impl->opened);
        if (age > timing_refresh && pa_timeval_age(&m_impl->timing_asked) > timing_refresh)
            PulseConnection::ask_timing(m_impl);
        const int r = pa_stream_get_time(m_impl->stream, &usec);
        if (m_impl->drained)
            frames = m_impl->written / m_impl->align; // the server says all was played
        else if (age > answer_age_limit)
            ; // the server stopped answering
        else if (r == 0)
            frames =
                qint64((usec * pa_usec_t(m_impl->rate) + PA_USEC_PER_SEC / 2) / PA_USEC_PER_SEC);
        else if (r == -PA_ERR_NODATA)
            frames = 0;
    }
    m_connection->unlock();
    return frames;
}

qint64 ServerStream::queued_frames() const {
    m_connection->lock();
    const qint64 frames = (m_impl->queue.size() - m_impl->taken) / m_impl->align;
    m_connection->unlock();
    return frames;
}

void ServerStream::play_out(std::unique_ptr<ServerStream> stream) {
    if (!stream || stream->m_impl == nullptr)
        return;
    const std::shared_ptr<PulseConnection> connection = stream->m_connection;
    connection->lock();
    connection->play_out(stream->m_impl);
    stream->m_impl = nullptr;
    connection->unlock();
}

int ServerStream::open_count() {
    std::lock_guard lock(PulseConnection::registry_mutex());
    return int(PulseConnection::registry().size()) +
           (the_connection ? the_connection->m_orphans.load() : 0);
}

} // namespace speech
