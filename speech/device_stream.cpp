// The paced streams. Each has a thread of its own that keeps the time of the speech stream in
// hand: it reads what the sound server says was heard (or the real-time clock where there is no
// server), fires the word events that are due and ends the stream once all of it was heard.
// The server's stream itself is in pulse_output.cpp; it takes the audio as the server asks.
//
// The pacing thread sleeps until the next thing is due by the clock (a word's first frame, the
// end), and the rendering thread writes ahead in large steps and sleeps by the clock until there
// is room again, so that a word spoken every few seconds costs a few wakeups, not one every few
// milliseconds.
//
// How the threads meet: all shared state is under m. The rendering thread and the pacing thread
// may call into the server stream while holding m; the server's own thread never takes m, so
// the order is always m, then the server's lock.

#include "speech/device_stream.h"

#include "speech/pulse_output.h"
#include "speech/thread_name.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace speech {
namespace {

using std::chrono::nanoseconds;

// Audio written ahead of what is heard: at most lead_seconds; a writer that got there waits
// until no more than refill_seconds are left, then writes up to the lead again.
constexpr double lead_seconds = 0.5;
constexpr double refill_seconds = 0.15;
// The pacing thread wakes this long after a frame is due by the clock, so that one wake finds
// it heard; never sooner than min_sleep after the last (a clock that does not move cannot make
// it spin), and at least every max_sleep while it waits for a frame (a server that went away is
// noticed).
constexpr nanoseconds wake_margin = std::chrono::milliseconds(3);
constexpr nanoseconds min_sleep = std::chrono::milliseconds(5);
constexpr nanoseconds max_sleep = std::chrono::milliseconds(500);
// Events follow the server's clock, but never fall further behind the real-time clock (from
// the first audio handed to the server) than this: a clock that stands still (a stream the
// server holds back) cannot hold them. More than a sound server's own latency.
constexpr qint64 clock_slack_ns = 1'500'000'000;
constexpr int name_limit = 48;
constexpr qint64 no_frame = std::numeric_limits<qint64>::max();

} // namespace

struct PacedStream::Player {
    enum class State { idle, playing, draining };

    struct Due {
        qint64 frame;
        qint64 position;
        int character;
        int length;
    };

    explicit Player(bool device) : use_device(device) {
        pacer = std::thread([this] { run(); });
    }

    ~Player() {
        {
            std::lock_guard lock(m);
            quit = true;
        }
        cv.notify_all();
        writer_cv.notify_all();
        pacer.join();
        sink.reset();
    }

    // --- pacing thread ---
    void run() {
        name_this_thread("speech-pacer");
        std::unique_lock lock(m);
        while (!quit) {
            if (state == State::idle) {
                cv.wait(lock, [&] { return quit || state != State::idle; });
                poked = false;
                continue;
            }
            const std::optional<nanoseconds> sleep = step_locked();
            if (sleep)
                cv.wait_for(lock, *sleep, [&] { return quit || poked; });
            else
                cv.wait(lock, [&] { return quit || poked; });
            poked = false;
        }
    }

    // Brings `played` up to the clock: the server's, or the real-time clock from what was
    // written. Any thread, under m.
    void advance_locked() {
        const qint64 now = wall.nsecsElapsed();
        const qint64 dt = now - last_tick_ns;
        last_tick_ns = now;
        const int rate = format.sample_rate();
        std::optional<qint64> heard;
        if (sink) {
            const std::optional<qint64> frames = sink->heard_frames();
            if (frames) {
                last_frames = *frames;
                heard = std::min(written, *frames);
                if (*frames > 0)
                    heard_on_device = true;
                if (took_ns >= 0 && now - took_ns > clock_slack_ns)
                    heard =
                        std::max(*heard, (now - took_ns - clock_slack_ns) * rate / 1'000'000'000);
            }
            if (!frames) {
                // The server went away or stopped answering: keep speaking pace on the real-time
                // clock from what was heard.
                sink.reset();
                on_device = false;
                clock_frames = double(std::max(played, std::min(written, last_frames)));
                heard.reset();
            }
        }
        if (heard) {
            played = std::max(played, *heard);
        } else {
            clock_frames = std::min(double(written), clock_frames + double(dt) * rate / 1e9);
            played = std::max(played, qint64(clock_frames));
        }
    }

    // Fires what the clock made due. How long until the next thing is due; none when nothing
    // is awaited (the stream waits for audio, or it ended).
    std::optional<nanoseconds> step_locked() {
        advance_locked();
        while (!due.empty() && due.front().frame < played) { // its first frame was heard
            events->word(due.front().position, due.front().character, due.front().length);
            due.pop_front();
        }
        if (state == State::draining && played >= written) {
            ended_unheard = written > 0 && !heard_on_device;
            finish_locked();
            // What the server still holds is played out before its stream closes.
            ServerStream::play_out(std::move(sink));
            return std::nullopt;
        }
        target = next_target_locked();
        if (target == no_frame)
            return std::nullopt;
        return sleep_until_heard(target);
    }

    // How long until the frame is heard, by the clock's pace from what was heard now.
    nanoseconds sleep_until_heard(qint64 frame) const {
        const double seconds = double(frame - played) / format.sample_rate();
        return std::clamp(nanoseconds(qint64(seconds * 1e9)) + wake_margin, min_sleep, max_sleep);
    }

    // The next frame whose hearing matters.
    qint64 next_target_locked() const {
        qint64 t = no_frame;
        if (!due.empty())
            t = std::min(t, due.front().frame + 1);
        if (state == State::draining)
            t = std::min(t, written);
        return t;
    }

    // Something new is awaited: the pacing thread recomputes its sleep if it comes sooner than
    // what the thread waits for now.
    void poke_if_sooner_locked() {
        if (next_target_locked() < target) {
            target = next_target_locked();
            poked = true;
            cv.notify_all();
        }
    }

    qint64 lead_frames() const { return qint64(lead_seconds * format.sample_rate()); }
    qint64 refill_frames() const { return qint64(refill_seconds * format.sample_rate()); }

    // --- under m ---
    // Raises end for the live speech stream.
    void finish_locked() {
        due.clear();
        const qint64 bytes = stream_frames * format.block_align();
        events->end(base_bytes + bytes);
        base_bytes += bytes;
        events = nullptr;
        state = State::idle;
        target = no_frame;
        writer_cv.notify_all();
    }

    const bool use_device;
    std::thread pacer;

    // Shared, under m.
    std::mutex m;
    std::condition_variable cv;        // the pacing thread's
    std::condition_variable writer_cv; // the rendering thread's, in write and end
    State state = State::idle;
    bool poked = false;       // the pacing thread is to recompute its sleep
    qint64 target = no_frame; // the frame the pacing thread waits to be heard
    quint64 generation = 0;   // of the latest speech stream
    bool quit = false;
    StreamEvents* events = nullptr; // only while the stream is live
    const std::atomic<bool>* cancelled = nullptr;
    AudioFormat format;
    std::unique_ptr<ServerStream> sink; // none: the real-time clock
    qint64 written = 0;                 // frames of this speech stream
    qint64 played = 0;
    qint64 stream_frames = 0;
    qint64 base_bytes = 0; // stream position where this speech stream began
    std::deque<Due> due;
    bool on_device = false;
    bool heard_on_device = false;
    bool ended_unheard = false;
    QElapsedTimer wall;
    qint64 last_tick_ns = 0;
    qint64 took_ns = -1; // when the server was first handed audio, on wall
    qint64 last_frames = 0;
    double clock_frames = 0;

    // The rendering thread's own.
    QString next_name;
    ServerStream::Role next_role = ServerStream::Role::speech;
};

PacedStream::PacedStream(bool use_device) : m_player(std::make_unique<Player>(use_device)) {}

PacedStream::~PacedStream() = default;

bool PacedStream::played_on_device() const {
    std::lock_guard lock(m_player->m);
    return m_player->on_device;
}

bool PacedStream::heard_on_device() const {
    std::lock_guard lock(m_player->m);
    return m_player->heard_on_device;
}

bool PacedStream::ended_unheard() const {
    std::lock_guard lock(m_player->m);
    return m_player->use_device && m_player->ended_unheard;
}

void PacedStream::describe(const QString& text) {
    // Without a simplified copy of a long text: the name needs only its start.
    const QStringView trimmed = QStringView(text).trimmed();
    const bool one_word = !trimmed.isEmpty() && std::none_of(trimmed.begin(), trimmed.end(),
                                                             [](QChar u) { return u.isSpace(); });
    m_player->next_role = one_word ? ServerStream::Role::event : ServerStream::Role::speech;
    QString simple = trimmed.left(8 * name_limit).toString().simplified();
    if (simple.size() <= name_limit && trimmed.size() > 8 * name_limit)
        simple = trimmed.toString().simplified(); // mostly white space at its start
    m_player->next_name = simple.size() > name_limit
                              ? simple.left(name_limit - 1) + QChar(0x2026)
                              : (simple.isEmpty() ? QStringLiteral("Speech") : simple);
}

Status PacedStream::begin(const AudioFormat& requested, StreamEvents& events,
                          const std::atomic<bool>& cancelled, AudioFormat& actual) {
    Player& p = *m_player;
    {
        std::lock_guard lock(p.m);
        ++p.generation;
        p.state = Player::State::idle;
        p.sink.reset();
        p.events = &events;
        p.cancelled = &cancelled;
        p.format = requested;
        p.due.clear();
        p.written = p.played = p.stream_frames = 0;
        p.heard_on_device = false;
        p.target = no_frame;
    }
    std::unique_ptr<ServerStream> sink =
        p.use_device
            ? ServerStream::open(requested,
                                 p.next_name.isEmpty() ? QStringLiteral("Speech") : p.next_name,
                                 p.next_role, cancelled)
            : nullptr;
    p.next_name.clear();
    p.next_role = ServerStream::Role::speech;
    actual = requested;
    std::lock_guard lock(p.m);
    events.start(p.base_bytes);
    p.sink = std::move(sink);
    p.on_device = p.sink != nullptr;
    p.wall.start();
    p.last_tick_ns = 0;
    p.took_ns = -1;
    p.last_frames = 0;
    p.clock_frames = 0;
    p.state = Player::State::playing;
    p.cv.notify_all();
    return Status::success();
}

Status PacedStream::write(const char* data, qint64 bytes) {
    Player& p = *m_player;
    std::unique_lock lock(p.m);
    const quint64 g = p.generation;
    if (p.state != Player::State::playing)
        return Status::success();
    const qint64 frames = bytes / p.format.block_align();
    if (!p.sink)
        p.advance_locked(); // the real-time clock runs only over audio that was there
    p.stream_frames += frames;
    p.written += frames;
    if (p.sink) {
        p.sink->write(data, frames * p.format.block_align());
        if (p.took_ns < 0)
            p.took_ns = p.wall.nsecsElapsed();
    }
    if (p.written - p.played <= p.lead_frames())
        return Status::success();
    p.advance_locked();
    if (p.written - p.played <= p.lead_frames())
        return Status::success();
    // Asleep until, by the clock, only the refill is left to play; the pacing thread is not
    // needed for that.
    while (p.written - p.played > p.refill_frames() && !p.cancelled->load() && !p.quit &&
           p.generation == g && p.state != Player::State::idle) {
        p.writer_cv.wait_for(lock, p.sleep_until_heard(p.written - p.refill_frames()), [&] {
            return p.cancelled->load() || p.quit || p.generation != g ||
                   p.state == Player::State::idle;
        });
        if (p.generation == g && p.state != Player::State::idle)
            p.advance_locked();
    }
    return Status::success();
}

void PacedStream::word(qint64 frame, int character_position, int length) {
    Player& p = *m_player;
    std::lock_guard lock(p.m);
    if (p.state != Player::State::playing)
        return;
    p.due.push_back(
        {frame, p.base_bytes + frame * p.format.block_align(), character_position, length});
    p.poke_if_sooner_locked();
}

void PacedStream::end(bool purged) {
    Player& p = *m_player;
    std::unique_lock lock(p.m);
    const quint64 g = p.generation;
    if (p.state == Player::State::idle || p.events == nullptr)
        return;
    if (!purged) {
        p.state = Player::State::draining;
        if (p.sink)
            p.sink->drain();
        p.poke_if_sooner_locked();
        p.writer_cv.wait(lock, [&] {
            return p.generation != g || p.state == Player::State::idle || p.cancelled->load() ||
                   p.quit;
        });
    }
    if (p.generation == g && p.state != Player::State::idle) {
        p.finish_locked(); // purged, or cancelled while waiting
        p.sink.reset();    // silenced and closed at once
    }
}

void PacedStream::wake() {
    std::lock_guard lock(m_player->m);
    m_player->writer_cv.notify_all();
}

} // namespace speech
