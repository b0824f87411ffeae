// The one file that uses Qt Multimedia. The paced streams share one audio thread with an event
// loop: it feeds the sinks, reads the playback clocks and fires the events that are due, so
// playback never waits for the user-interface thread (which may block in WaitUntilDone). The
// thread lasts as long as the application: Qt Multimedia's link to the sound server lives on
// the thread that first used it, and that thread's event loop is what connects it again after
// the server went away and came back.
//
// How the threads meet:
// - The shared state below (under m) is plain data. Nobody calls Qt Multimedia while holding
//   m, so a call into Qt that spins a nested event loop can never meet a slot waiting for m.
// - Only the audio thread touches the sinks, and all its work is one step() at a time: a nested
//   event loop inside a Qt Multimedia call (a sink runs one when it is torn down) finds a step
//   in progress, of any stream, and leaves at once. A sink is taken out of its member before it is
//   deleted, so nothing reaches a sink that is being torn down.
// - The speech stream moves through idle, starting, playing, draining and closing; every step
//   and every call of the rendering side checks the state and the generation of the stream it
//   belongs to, so a late step of a purged stream does nothing.
// - The user-interface thread only takes m for moments, and stops the audio thread with a
//   bounded wait.
// - A stream ends when the device's clock says its audio was played, or at the latest a little
//   after the real-time clock says so: a server may hold a new stream back and its clock stand
//   still. The sink of a stream that ended keeps playing what it holds (the parting sink) until
//   the next stream's sink is open; a purge silences it at once.

#include "speech/device_stream.h"

#include "speech/posted_task.h"
#include "speech/sample_converter.h"
#include "speech/tsan_annotations.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

// GCC tells of the address sanitizer by a macro, clang only by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define SPEECH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPEECH_ASAN 1
#endif
#endif
#ifdef SPEECH_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace speech {
namespace {

constexpr int tick_ms = 5;
constexpr double lead_seconds = 0.3; // audio written ahead of what is heard
// A sound server may hold a new stream back until this much is buffered; with 100 ms a word's
// stream stood still on its first 70 ms until the next word purged it.
constexpr int sink_buffer_ms = 400;
constexpr qint64 stall_limit_ns = 1'000'000'000; // a device clock that stands still this long
// Events follow the device's clock, but never fall further behind the real-time clock (from the
// device's first taking data) than this: a device clock that stands still cannot hold them.
constexpr qint64 clock_slack_ns = 500'000'000;
// A sink whose stream ended plays out what it holds, then silence until the next stream's sink
// is open or this long has passed. A sink that opens while none of ours plays is held back by
// the server for a second or more; one that opens beside a playing one starts at once.
constexpr qint64 parting_limit_ns = 3'000'000'000;
constexpr auto open_wait = std::chrono::seconds(3); // a sink that takes longer is given up
constexpr unsigned long stop_wait_ms = 3000;        // then the audio thread is left to itself

QAudioFormat qt_format(const AudioFormat& f) {
    QAudioFormat q;
    q.setSampleRate(f.sample_rate());
    q.setChannelCount(f.channels());
    q.setSampleFormat(f.bits() == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return q;
}

bool step_running = false; // on the audio thread

// Qt 6.4's PulseAudio sink answers an underrun by asking the server to drain its stream, with
// itself as the callback's data, and closing the sink does not cancel that request: the answer
// may come after the sink was deleted, and calls into freed memory. So a sink that played is kept,
// stopped, until a later sink has opened: the server answers requests in order, so by then the
// drain's answer has come or can no longer come. Those kept when the program ends stay.
std::vector<std::unique_ptr<QAudioSink>>& retired_sinks() { // audio thread
    static auto* const sinks = new std::vector<std::unique_ptr<QAudioSink>>;
    return *sinks;
}

// Out of line: inlined into step(), GCC 12 warns falsely of an uninitialized variable there.
Q_NEVER_INLINE void retire_sink(std::unique_ptr<QAudioSink> sink) {
    retired_sinks().push_back(std::move(sink));
}

// Deletes the first count retired sinks (their destructors run nested event loops).
void delete_retired_sinks(std::size_t count) {
    auto& sinks = retired_sinks();
    std::vector<std::unique_ptr<QAudioSink>> done;
    const auto end = sinks.begin() + std::ptrdiff_t(count);
    std::move(sinks.begin(), end, std::back_inserter(done));
    sinks.erase(sinks.begin(), end);
}

// Made on first use, ended when the application ends.
QThread* audio_thread() {
    static QThread* const thread = [] {
        auto* t = new QThread;
        t->setObjectName(QStringLiteral("speech-audio"));
        // Its event loop's wake-up is made on the thread itself; posting uses it.
        static std::mutex ready_mutex;
        static std::condition_variable ready_cv;
        static bool ready = false;
        QObject::connect(
            t, &QThread::started, t,
            [] {
                std::lock_guard lock(ready_mutex);
                ready = true;
                ready_cv.notify_all();
            },
            Qt::DirectConnection);
        t->start();
        {
            std::unique_lock lock(ready_mutex);
            ready_cv.wait_for(lock, std::chrono::seconds(3), [] { return ready; });
        }
        qAddPostRoutine([] {
            audio_thread()->quit();
            // A thread stuck in the sound system is left to the end of the process.
            audio_thread()->wait(stop_wait_ms);
        });
        return t;
    }();
    return thread;
}

} // namespace

struct PacedStream::Player {
    enum class State { idle, starting, playing, draining, closing };

    struct Due {
        qint64 frame; // device frame
        qint64 position;
        int character;
        int length;
    };

    explicit Player(bool device) : use_device(device) {
        home = new TaskTarget;
        home->moveToThread(audio_thread());
    }

    // Closes the sink and lets go of the audio thread. False when that did not happen in time
    // (the audio thread is stuck in the sound system): the player must then be left alive.
    bool stop() {
        {
            std::lock_guard lock(m);
            quit = true;
            cv.notify_all();
        }
        post_task(home, [this] { teardown(); });
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::milliseconds(stop_wait_ms),
                           [this] { return torn_down; });
    }

    bool live_locked(quint64 g) const {
        return g == generation &&
               (state == State::starting || state == State::playing || state == State::draining);
    }

    // Runs a step on the audio thread soon. Not under m.
    void kick() {
        {
            std::lock_guard lock(m);
            if (kick_posted || quit)
                return;
            kick_posted = true;
        }
        post_task(home, [this] { tick(); });
    }

    // --- audio thread ---
    void teardown() {
        if (step_running) {
            // Posted during a step's call into Qt Multimedia: not inside it, a little later.
            QTimer::singleShot(1, home, [this] { teardown(); });
            return;
        }
        step_running = true; // nested loops in the teardown of the sink run no step
        close_sink();
        close_parting();
        delete timer;
        timer = nullptr;
        step_running = false;
        home->deleteLater();
        std::lock_guard lock(m);
        torn_down = true;
        cv.notify_all();
    }

    void tick() {
        if (!timer) {
            timer = new QTimer;
            timer->setTimerType(Qt::PreciseTimer);
            timer->setInterval(tick_ms);
            QObject::connect(timer, &QTimer::timeout, timer, [this] { tick(); });
        }
        if (step_running) {
            // A nested event loop inside a call of a step: this step comes with the timer
            // instead, and later kicks are posted again.
            {
                std::lock_guard lock(m);
                kick_posted = false;
            }
            if (!timer->isActive())
                timer->start();
            return;
        }
        step_running = true;
        step();
        step_running = false;
    }

    void step() {
        std::unique_lock lock(m);
        kick_posted = false;
        const State s = state;
        const quint64 g = generation;
        if (quit)
            return;
        const bool silence = cut;
        cut = false;
        lock.unlock();
        if (silence)
            close_parting();
        tend_parting();
        lock.lock();
        if (s == State::idle || s == State::closing) {
            const bool played_out = ended_whole;
            ended_whole = false;
            lock.unlock();
            if (played_out)
                part_sink();
            else
                close_sink();
            lock.lock();
            if (state == State::closing && generation == g)
                state = State::idle;
            if (state == State::idle && !parting)
                timer->stop();
            cv.notify_all();
            return;
        }
        if (!timer->isActive())
            timer->start();
        if (s == State::starting) {
            const AudioFormat requested = stream_format;
            const bool played_out = ended_whole; // the former stream's sink may still play
            ended_whole = false;
            lock.unlock();
            if (played_out)
                part_sink();
            else
                close_sink();
            const std::optional<AudioFormat> opened =
                use_device ? open_sink(requested) : std::nullopt;
            close_parting(); // the new text is heard, not the end of the former one
            lock.lock();
            if (!live_locked(g) || state != State::starting)
                return; // purged while opening: the next step closes the sink
            device_format = opened.value_or(requested);
            on_device = opened.has_value();
            feed.clear();
            handed = 0;
            took_ns = -1;
            padded = false;
            wall.start();
            last_tick_ns = 0;
            clock_frames = 0;
            last_usecs = -1;
            stall_ns = 0;
            state = State::playing;
            cv.notify_all();
            return;
        }

        // playing or draining
        const qint64 now = wall.nsecsElapsed();
        const qint64 dt = now - last_tick_ns;
        last_tick_ns = now;
        const int align = device_format.block_align();
        const int rate = device_format.sample_rate();
        std::optional<qint64> heard;
        if (sink) {
            feed.append(pending);
            pending.clear();
            if (s == State::draining && !padded) {
                // A sound server starts a stream once its buffer is full: a word shorter than
                // the buffer would wait in it unheard. Silence after the last audio fills it.
                padded = true;
                feed.append(QByteArray(qsizetype(sink_buffer_ms) * rate / 1000 * align,
                                       device_format.bits() == 8 ? char(0x80) : char(0)));
            }
            const qint64 played_before = played;
            lock.unlock();
            const qint64 room = std::min<qint64>(sink->bytesFree(), feed.size()) / align * align;
            if (room > 0) {
                const qint64 w = io->write(feed.constData(), room);
                if (w > 0) {
                    feed.remove(0, w);
                    handed += w / align;
                    if (took_ns < 0)
                        took_ns = now;
                }
            }
            const qint64 usecs = sink->processedUSecs();
            // Rounded up: usecs was rounded down from frames, and a frame short would never
            // reach what was written.
            const qint64 frames = (usecs * rate + 999'999) / 1'000'000;
            stall_ns = (usecs == last_usecs && handed > frames) ? stall_ns + dt : 0;
            last_usecs = usecs;
            heard = std::min(handed, frames);
            if (took_ns >= 0 && now - took_ns > clock_slack_ns)
                heard = std::max(*heard, (now - took_ns - clock_slack_ns) * rate / 1'000'000'000);
            if (stall_ns > stall_limit_ns || sink->error() != QAudio::NoError) {
                // The device stopped playing (or its server went away): keep speaking pace on
                // the real-time clock.
                close_sink();
                clock_frames = double(std::max(played_before, std::min(handed, frames)));
                heard.reset();
                feed.clear();
                fell_back = true;
            }
            lock.lock();
            if (!live_locked(g))
                return;
            if (fell_back) {
                fell_back = false;
                on_device = false;
            }
        }
        if (heard) {
            played = std::max(played, std::min(written, *heard));
        } else {
            clock_frames = std::min(double(written), clock_frames + double(dt) * rate / 1e9);
            played = std::max(played, qint64(clock_frames));
            pending.clear();
        }
        while (!due.empty() && due.front().frame <= played) {
            events->word(due.front().position, due.front().character, due.front().length);
            due.pop_front();
        }
        if (state == State::draining && played >= written) {
            finish_locked();
            ended_whole = true;
        }
        cv.notify_all();
    }

    std::optional<AudioFormat> open_sink(const AudioFormat& stream_format_) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return std::nullopt;
        std::optional<AudioFormat> chosen;
        for (const AudioFormat& f : {stream_format_, AudioFormat(39), AudioFormat(35)}) {
            if (device.isFormatSupported(qt_format(f))) {
                chosen = f;
                break;
            }
        }
        if (!chosen)
            return std::nullopt;
        const std::size_t retired = retired_sinks().size();
        sink = std::make_unique<QAudioSink>(device, qt_format(*chosen));
        sink->setBufferSize(chosen->sample_rate() * chosen->block_align() * sink_buffer_ms / 1000);
        io = sink->start();
        // Without a sound server start() fails at once with OpenError.
        if (io == nullptr || sink->error() != QAudio::NoError) {
            close_sink();
            return std::nullopt;
        }
        delete_retired_sinks(retired); // retired before this opening was answered
        return chosen;
    }

    // Takes the sink out of its member first: whatever runs during its teardown finds none.
    void close_sink() {
        std::unique_ptr<QAudioSink> old = std::move(sink);
        const bool started = io != nullptr;
        io = nullptr;
        if (!old)
            return;
        old->reset();
        old->stop();
        if (started)
            retire_sink(std::move(old)); // see retired_sinks()
    }

    // The sink of a stream that ended keeps what the server has not played yet, and plays it out.
    void part_sink() {
        if (!sink)
            return;
        close_parting();
        parting = std::move(sink);
        parting_io = io;
        io = nullptr;
        parting_feed = std::move(feed);
        feed.clear();
        parting_align = device_format.block_align();
        parting_silence = device_format.bits() == 8 ? char(0x80) : char(0);
        parting_since.start();
    }

    void close_parting() {
        std::unique_ptr<QAudioSink> old = std::move(parting);
        parting_io = nullptr;
        parting_feed.clear();
        if (!old)
            return;
        old->reset();
        old->stop();
        retire_sink(std::move(old)); // it played: see retired_sinks()
    }

    // Feeds the parting sink what is left of its stream, then silence; closes it after a while.
    void tend_parting() {
        if (!parting)
            return;
        if (parting->error() == QAudio::FatalError || parting->error() == QAudio::IOError ||
            parting_since.nsecsElapsed() > parting_limit_ns) {
            close_parting();
            return;
        }
        const qint64 room = parting->bytesFree() / parting_align * parting_align;
        if (room <= 0)
            return;
        if (parting_feed.size() < room)
            parting_feed.append(QByteArray(room - parting_feed.size(), parting_silence));
        const qint64 w = parting_io->write(parting_feed.constData(), room);
        if (w > 0)
            parting_feed.remove(0, w);
    }

    // --- under m ---
    // Raises end for the live speech stream; the audio thread then closes its sink.
    void finish_locked() {
        due.clear();
        pending.clear();
        const qint64 bytes = stream_frames * stream_format.block_align();
        events->end(base_bytes + bytes);
        base_bytes += bytes;
        events = nullptr;
        state = State::closing;
        ended_whole = false;
        cv.notify_all();
    }

    const bool use_device;

    // Shared, under m.
    std::mutex m;
    std::condition_variable cv;
    State state = State::idle;
    quint64 generation = 0; // of the latest speech stream
    bool quit = false;
    bool torn_down = false;
    bool kick_posted = false;
    StreamEvents* events = nullptr; // only while the stream is live
    const std::atomic<bool>* cancelled = nullptr;
    AudioFormat stream_format;
    AudioFormat device_format;
    QByteArray pending; // device bytes not yet taken by the audio thread
    qint64 written = 0; // device frames of this speech stream
    qint64 played = 0;
    qint64 stream_frames = 0;
    qint64 base_bytes = 0; // stream position where this speech stream began
    std::deque<Due> due;
    bool on_device = false;
    bool ended_whole = false; // the closing stream was played to its end: its sink plays out
    bool cut = false;         // a purge: what a former stream's sink still holds is not heard

    // The rendering (output) thread's own.
    std::unique_ptr<SampleConverter> to_device;
    AudioFormat out_stream_format;
    AudioFormat out_device_format;
    std::vector<float> scratch;

    // The audio thread's own.
    TaskTarget* home = nullptr; // lives on the audio thread; posted steps go to it
    QTimer* timer = nullptr;
    std::unique_ptr<QAudioSink> sink;
    QIODevice* io = nullptr;
    QByteArray feed; // taken from pending, not yet accepted by the sink
    qint64 handed = 0;
    qint64 took_ns = -1; // when the sink first took data, on wall
    bool padded = false; // the closing silence is in the feed
    bool fell_back = false;
    QElapsedTimer wall;
    qint64 last_tick_ns = 0;
    qint64 last_usecs = -1;
    qint64 stall_ns = 0;
    double clock_frames = 0;
    std::unique_ptr<QAudioSink> parting; // of a stream that ended, playing out
    QIODevice* parting_io = nullptr;
    QByteArray parting_feed;
    int parting_align = 1;
    char parting_silence = 0;
    QElapsedTimer parting_since;
};

PacedStream::PacedStream(bool use_device) : m_player(std::make_unique<Player>(use_device)) {}

PacedStream::~PacedStream() {
    if (!m_player->stop()) {
        // The audio thread is stuck inside the sound system and may still use the player:
        // leave it to the end of the process.
        qWarning("speech: the audio thread did not let go of a stream; it is left as it is");
        (void)m_player.release();
    }
}

bool PacedStream::played_on_device() const {
    std::lock_guard lock(m_player->m);
    return m_player->on_device;
}

Status PacedStream::begin(const AudioFormat& requested, StreamEvents& events,
                          const std::atomic<bool>& cancelled, AudioFormat& actual) {
    Player& p = *m_player;
    quint64 g = 0;
    {
        std::lock_guard lock(p.m);
        g = ++p.generation;
        p.state = Player::State::starting;
        p.events = &events;
        p.cancelled = &cancelled;
        p.stream_format = requested;
        p.pending.clear();
        p.due.clear();
        p.written = p.played = p.stream_frames = 0;
    }
    p.kick();
    std::unique_lock lock(p.m);
    p.cv.wait_for(lock, open_wait, [&] {
        return p.state != Player::State::starting || p.generation != g || p.quit ||
               cancelled.load();
    });
    actual = requested;
    events.start(p.base_bytes);
    if (p.state == Player::State::starting)
        return Status::failure(QStringLiteral("The audio device did not open."));
    p.out_stream_format = requested;
    p.out_device_format = p.device_format;
    lock.unlock();
    p.to_device.reset();
    if (p.out_device_format != requested)
        p.to_device =
            std::make_unique<SampleConverter>(requested.sample_rate(), p.out_device_format);
    return Status::success();
}

Status PacedStream::write(const char* data, qint64 bytes) {
    Player& p = *m_player;
    const qint64 frames = bytes / p.out_stream_format.block_align();
    QByteArray device_bytes;
    if (p.to_device) {
        p.scratch.clear();
        decode_to_mono(data, frames, p.out_stream_format, p.scratch);
        p.to_device->process(p.scratch, device_bytes);
    } else {
        device_bytes = QByteArray(data, bytes);
    }
    std::unique_lock lock(p.m);
    const quint64 g = p.generation;
    if (!p.live_locked(g))
        return Status::success();
    p.stream_frames += frames;
    p.pending.append(device_bytes);
    p.written += device_bytes.size() / p.out_device_format.block_align();
    const qint64 lead = qint64(lead_seconds * p.out_device_format.sample_rate());
    p.cv.wait(lock, [&] {
        return p.written - p.played <= lead || p.cancelled->load() || p.quit || !p.live_locked(g);
    });
    return Status::success();
}

void PacedStream::word(qint64 frame, int character_position, int length) {
    Player& p = *m_player;
    std::lock_guard lock(p.m);
    if (!p.live_locked(p.generation))
        return;
    const qint64 device_frame =
        frame * p.out_device_format.sample_rate() / p.out_stream_format.sample_rate();
    p.due.push_back({device_frame, p.base_bytes + frame * p.out_stream_format.block_align(),
                     character_position, length});
}

void PacedStream::end(bool purged) {
    Player& p = *m_player;
    QByteArray tail;
    if (!purged && p.to_device)
        p.to_device->flush(tail);
    p.to_device.reset();
    {
        std::unique_lock lock(p.m);
        const quint64 g = p.generation;
        if (!p.live_locked(g))
            return;
        if (!purged && p.state != Player::State::starting) {
            p.pending.append(tail);
            p.written += tail.size() / p.out_device_format.block_align();
            p.state = Player::State::draining;
            p.cv.wait(lock, [&] { return !p.live_locked(g) || p.cancelled->load() || p.quit; });
        }
        if (p.live_locked(g)) {
            p.finish_locked(); // purged, or cancelled while waiting
            p.cut = true;
        }
    }
    p.kick(); // closes the sink now, not at the next tick
}

void PacedStream::wake() {
    std::lock_guard lock(m_player->m);
    m_player->cv.notify_all();
}

void end_process(int status) {
    std::fflush(nullptr);
#ifdef SPEECH_TSAN
    std::exit(status); // the race detector's verdict comes from its exit handler
#else
#ifdef SPEECH_ASAN
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
#endif
}

} // namespace speech
