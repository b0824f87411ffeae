// The one file that uses Qt Multimedia. Each paced stream has its own audio thread with an
// event loop: it feeds the sink, reads the playback clock and fires the events that are due,
// so playback never waits for the user-interface thread (which may block in WaitUntilDone).

#include "speech/device_stream.h"

#include "speech/sample_converter.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace speech {
namespace {

constexpr int tick_ms = 5;
constexpr double lead_seconds = 0.3; // audio written ahead of what is heard
constexpr int sink_buffer_ms = 100;
constexpr qint64 stall_limit_ns = 1'000'000'000; // a device clock that stands still this long

QAudioFormat qt_format(const AudioFormat& f) {
    QAudioFormat q;
    q.setSampleRate(f.sample_rate());
    q.setChannelCount(f.channels());
    q.setSampleFormat(f.bits() == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return q;
}

} // namespace

struct PacedStream::Player {
    struct Due {
        qint64 frame; // device frame
        qint64 position;
        int character;
        int length;
    };

    explicit Player(bool device) : use_device(device) {
        thread.setObjectName(QStringLiteral("speech-audio"));
        thread.start();
        home = new QObject;
        home->moveToThread(&thread);
        QMetaObject::invokeMethod(
            home,
            [this] {
                timer = new QTimer(home);
                timer->setTimerType(Qt::PreciseTimer);
                timer->setInterval(tick_ms);
                QObject::connect(timer, &QTimer::timeout, home, [this] { tick(); });
            },
            Qt::BlockingQueuedConnection);
    }

    ~Player() {
        QMetaObject::invokeMethod(
            home,
            [this] {
                close_sink();
                delete home;
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    // --- audio thread ---
    void open_sink(const AudioFormat& stream_format) {
        close_sink();
        on_device = false;
        device_format = stream_format;
        if (use_device) {
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            std::optional<AudioFormat> chosen;
            for (const AudioFormat& f : {stream_format, AudioFormat(39), AudioFormat(35)}) {
                if (!device.isNull() && device.isFormatSupported(qt_format(f))) {
                    chosen = f;
                    break;
                }
            }
            if (chosen) {
                sink = new QAudioSink(device, qt_format(*chosen), home);
                sink->setBufferSize(chosen->sample_rate() * chosen->block_align() * sink_buffer_ms /
                                    1000);
                io = sink->start();
                // Without a sound server start() fails at once with OpenError.
                if (io == nullptr || sink->error() != QAudio::NoError) {
                    close_sink();
                } else {
                    on_device = true;
                    device_format = *chosen;
                }
            }
        }
        wall.start();
        last_tick_ns = 0;
        clock_frames = 0;
        last_usecs = -1;
        stall_ns = 0;
        timer->start();
    }

    void close_sink() {
        if (sink) {
            sink->reset();
            sink->stop();
            delete sink;
        }
        sink = nullptr;
        io = nullptr;
        if (timer)
            timer->stop();
    }

    void tick() {
        std::unique_lock lock(m);
        if (!active)
            return;
        const qint64 now = wall.nsecsElapsed();
        const qint64 dt = now - last_tick_ns;
        last_tick_ns = now;
        const int align = device_format.block_align();
        const int rate = device_format.sample_rate();
        if (sink) {
            const qint64 room = std::min<qint64>(sink->bytesFree(), pending.size()) / align * align;
            if (room > 0) {
                const qint64 w = io->write(pending.constData(), room);
                if (w > 0) {
                    pending.remove(0, w);
                    handed += w / align;
                }
            }
            const qint64 usecs = sink->processedUSecs();
            const qint64 heard = std::min(handed, usecs * rate / 1'000'000);
            stall_ns = (usecs == last_usecs && handed > played) ? stall_ns + dt : 0;
            last_usecs = usecs;
            played = std::max(played, heard);
            if (stall_ns > stall_limit_ns || sink->error() != QAudio::NoError) {
                // The device stopped playing: keep speaking pace on the real-time clock.
                close_sink();
                timer->start();
                clock_frames = double(played);
            }
        } else {
            clock_frames = std::min(double(written), clock_frames + double(dt) * rate / 1e9);
            played = std::max(played, qint64(clock_frames));
            pending.clear();
            handed = written;
        }
        while (!due.empty() && due.front().frame <= played) {
            events->word(due.front().position, due.front().character, due.front().length);
            due.pop_front();
        }
        if (ending && played >= written) {
            finish_locked();
            close_sink();
        }
        cv.notify_all();
    }

    // --- under m ---
    void finish_locked() {
        if (!active)
            return;
        due.clear();
        pending.clear();
        events->end(base_bytes + stream_frames * stream_format.block_align());
        base_bytes += stream_frames * stream_format.block_align();
        active = false;
        cv.notify_all();
    }

    const bool use_device;
    QThread thread;
    QObject* home = nullptr;
    QTimer* timer = nullptr;
    QAudioSink* sink = nullptr;
    QIODevice* io = nullptr;
    QElapsedTimer wall;
    qint64 last_tick_ns = 0;
    qint64 last_usecs = -1;
    qint64 stall_ns = 0;
    double clock_frames = 0;

    std::mutex m;
    std::condition_variable cv;
    StreamEvents* events = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    AudioFormat stream_format;
    AudioFormat device_format;
    std::unique_ptr<SampleConverter> to_device;
    QByteArray pending; // device bytes not yet handed to the sink
    qint64 written = 0; // device frames of this speech stream
    qint64 handed = 0;
    qint64 played = 0;
    qint64 stream_frames = 0;
    qint64 base_bytes = 0; // stream position where this speech stream began
    std::deque<Due> due;
    bool active = false;
    bool ending = false;
    bool on_device = false;
    std::vector<float> scratch;
};

PacedStream::PacedStream(bool use_device) : m_player(std::make_unique<Player>(use_device)) {}

PacedStream::~PacedStream() = default;

bool PacedStream::played_on_device() const {
    std::lock_guard lock(m_player->m);
    return m_player->on_device;
}

Status PacedStream::begin(const AudioFormat& requested, StreamEvents& events,
                          const std::atomic<bool>& cancelled, AudioFormat& actual) {
    Player& p = *m_player;
    QMetaObject::invokeMethod(
        p.home,
        [&] {
            std::lock_guard lock(p.m);
            p.open_sink(requested);
        },
        Qt::BlockingQueuedConnection);
    std::lock_guard lock(p.m);
    p.events = &events;
    p.cancelled = &cancelled;
    p.stream_format = requested;
    p.to_device.reset();
    if (p.device_format != requested)
        p.to_device = std::make_unique<SampleConverter>(requested.sample_rate(), p.device_format);
    p.pending.clear();
    p.due.clear();
    p.written = p.handed = p.played = p.stream_frames = 0;
    p.ending = false;
    p.active = true;
    actual = requested;
    events.start(p.base_bytes);
    return Status::success();
}

Status PacedStream::write(const char* data, qint64 bytes) {
    Player& p = *m_player;
    const qint64 frames = bytes / p.stream_format.block_align();
    QByteArray device_bytes;
    if (p.to_device) {
        p.scratch.clear();
        decode_to_mono(data, frames, p.stream_format, p.scratch);
        p.to_device->process(p.scratch, device_bytes);
    } else {
        device_bytes = QByteArray(data, bytes);
    }
    std::unique_lock lock(p.m);
    p.stream_frames += frames;
    p.pending.append(device_bytes);
    p.written += device_bytes.size() / p.device_format.block_align();
    const qint64 lead = qint64(lead_seconds * p.device_format.sample_rate());
    p.cv.wait(lock, [&] { return p.written - p.played <= lead || p.cancelled->load(); });
    return Status::success();
}

void PacedStream::word(qint64 frame, int character_position, int length) {
    Player& p = *m_player;
    std::lock_guard lock(p.m);
    const qint64 device_frame =
        frame * p.device_format.sample_rate() / p.stream_format.sample_rate();
    p.due.push_back({device_frame, p.base_bytes + frame * p.stream_format.block_align(),
                     character_position, length});
}

void PacedStream::end(bool purged) {
    Player& p = *m_player;
    {
        std::unique_lock lock(p.m);
        if (!purged && p.to_device) {
            QByteArray tail;
            p.to_device->flush(tail);
            p.pending.append(tail);
            p.written += tail.size() / p.device_format.block_align();
        }
        if (!purged) {
            p.ending = true;
            p.cv.wait(lock, [&] { return !p.active || p.cancelled->load(); });
        }
        p.finish_locked(); // purged, or cancelled while waiting
    }
    QMetaObject::invokeMethod(
        p.home, [&p] { p.close_sink(); }, Qt::QueuedConnection);
}

void PacedStream::wake() {
    std::lock_guard lock(m_player->m);
    m_player->cv.notify_all();
}

} // namespace speech
