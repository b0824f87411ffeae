#include "speech/voice.h"

#include "speech/posted_task.h"
#include "speech/sample_converter.h"
#include "speech/script_voices.h"
#include "speech/thread_name.h"
#include "speech/word_locator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace speech {
namespace {

// Synthesis may run this far ahead of the output thread (in engine samples).
constexpr double synthesis_lead_seconds = 20.0;
// The output thread takes the engine's audio in batches of this much, or what came within
// batch_wait, and a stream's begin and end at once: a wake for every chunk of the engine cost
// the synthesis thread more than converting the chunk.
constexpr double wake_batch_seconds = 1.0;
constexpr auto batch_wait = std::chrono::milliseconds(5);

struct Job {
    int stream_number = 0;
    QString text;
    QString voice_id;
    int rate = 0;         // -10..10
    bool mandarin = true; // Chinese characters in the Mandarin voice
    int sample_rate = 0;  // the engine's, read when the job starts; engines differ
    std::shared_ptr<AudioStream> stream;
    AudioFormat format;
    std::atomic<bool> cancelled{false};
};
using JobPtr = std::shared_ptr<Job>;

struct Piece {
    enum Kind { Begin, Audio, End };
    JobPtr job;
    Kind kind = Audio;
    std::vector<qint16> samples;
    std::vector<WordMark> words;
    Status status;
};

// Words the voice's thread has not taken yet, beyond which only the latest one is kept: a
// listener that was blocked for a while still gets every word of a short backlog, and memory
// stays the same however long the text is.
constexpr int max_queued_words = 512;
constexpr qint64 delivery_slice_ms = 50;

// The events of the voice's streams, waiting for the voice's thread. One posted task at a time
// delivers them in order; starts and ends are never dropped.
class EventQueue {
public:
    struct Event {
        enum Kind { Start, Word, End } kind;
        int stream = 0;
        qint64 position = 0;
        int character = 0;
        int length = 0;
    };

    explicit EventQueue(Voice* voice) : m_voice(voice) {}

    // Any thread.
    void post(const Event& e) {
        {
            std::lock_guard lock(m_mutex);
            if (e.kind == Event::Word && m_words >= max_queued_words &&
                m_events.back().kind == Event::Word && m_events.back().stream == e.stream) {
                m_events.back() = e;
                return;
            }
            if (m_events.empty() || m_events.back().stream != e.stream)
                m_words = 0;
            m_events.push_back(e);
            m_words += e.kind == Event::Word;
            if (m_posted)
                return;
            m_posted = true;
        }
        post_delivery();
    }

private:
    void post_delivery() {
        post_task(m_voice, [this] { deliver(); });
    }

    // The voice's thread. One event at a time, so that a handler that runs the event loop
    // finds the rest still in order; until the queue is empty, or for a slice of time at most,
    // so that a fast stream cannot keep the thread here.
    void deliver() {
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < delivery_slice_ms) {
            Event e;
            {
                std::lock_guard lock(m_mutex);
                if (m_events.empty())
                    break;
                e = m_events.front();
                m_events.pop_front();
                if (m_events.empty())
                    m_words = 0;
                else if (e.kind == Event::Word && e.stream == m_events.back().stream)
                    --m_words;
            }
            const QPointer<Voice> alive = m_voice;
            switch (e.kind) {
            case Event::Start:
                emit m_voice->StartStream(e.stream, e.position);
                break;
            case Event::Word:
                emit m_voice->Word(e.stream, e.position, e.character, e.length);
                break;
            case Event::End:
                emit m_voice->EndStream(e.stream, e.position);
                break;
            }
            if (!alive)
                return; // a handler let go of the voice, and this queue with it
        }
        std::lock_guard lock(m_mutex);
        m_posted = !m_events.empty();
        if (m_posted)
            post_delivery();
    }

    Voice* m_voice;
    std::mutex m_mutex;
    std::deque<Event> m_events;
    int m_words = 0;       // queued words of the stream at the back of the queue
    bool m_posted = false; // a delivery task is on its way
};

// One speech stream's events. The end is held until release_end(), which the output thread
// calls once the voice counts the speech as done: a handler of EndStream sees it idle.
class PostedEvents final : public StreamEvents {
public:
    PostedEvents(EventQueue& queue, int stream_number) : m_queue(queue), m_number(stream_number) {}
    void start(qint64 position) override {
        m_queue.post({EventQueue::Event::Start, m_number, position});
    }
    void word(qint64 position, int character, int length) override {
        m_queue.post({EventQueue::Event::Word, m_number, position, character, length});
    }
    void end(qint64 position) override {
        std::lock_guard lock(m_mutex);
        m_end = position;
    }
    void release_end() {
        std::optional<qint64> end;
        {
            std::lock_guard lock(m_mutex);
            end = std::exchange(m_end, std::nullopt);
        }
        if (end)
            m_queue.post({EventQueue::Event::End, m_number, *end});
    }

private:
    EventQueue& m_queue;
    int m_number;
    std::mutex m_mutex;
    std::optional<qint64> m_end;
};

} // namespace

struct Voice::Engine {
    std::unique_ptr<Synthesizer> synth;
    Voice* voice = nullptr;
    std::unique_ptr<EventQueue> queue;

    std::mutex m;
    std::condition_variable jobs_cv, pieces_cv, done_cv;
    std::deque<JobPtr> jobs;
    std::deque<Piece> pieces;
    qint64 piece_samples = 0;
    std::vector<JobPtr> in_flight;
    std::shared_ptr<AudioStream> active_stream;
    int pending = 0;
    bool quit = false;
    std::atomic<int> volume{100};

    std::thread synth_thread;
    std::thread output_thread;

    bool output_due() const {
        if (pieces.empty())
            return false;
        const Piece& last = pieces.back();
        return last.kind != Piece::Audio ||
               piece_samples >= qint64(wake_batch_seconds * last.job->sample_rate);
    }

    void push_piece(Piece piece) {
        std::unique_lock lock(m);
        piece_samples += qint64(piece.samples.size());
        pieces.push_back(std::move(piece));
        if (pieces.size() == 1 || output_due())
            pieces_cv.notify_all();
    }

    // --- synthesis thread: owns every call of the synthesizer ---
    void synth_loop(std::promise<std::pair<Status, std::vector<VoiceToken>>> opened) {
        name_this_thread("speech-synth");
        Status status = synth->open();
        std::vector<VoiceToken> tokens;
        if (status)
            tokens = synth->voices();
        opened.set_value({status, tokens});
        if (!status) {
            synth.reset();
            return;
        }
        for (;;) {
            JobPtr job;
            {
                std::unique_lock lock(m);
                jobs_cv.wait(lock, [&] { return quit || !jobs.empty(); });
                if (quit)
                    break;
                job = jobs.front();
                jobs.pop_front();
                in_flight.push_back(job);
            }
            // The voice is chosen before the stream begins: it decides the sample rate.
            Status result;
            if (!job->cancelled) {
                result = synth->select_voice(job->voice_id);
                if (result)
                    result = synth->set_rate(job->rate);
            }
            job->sample_rate = synth->sample_rate();
            push_piece({job, Piece::Begin, {}, {}, {}});
            if (result && !job->cancelled && !job->text.isEmpty()) {
                Sink sink(*this, job);
                const QString han = job->mandarin ? synth->han_voice_for(job->voice_id) : QString();
                result =
                    synthesize_by_script(*synth, job->text, job->voice_id, han, job->rate, sink);
            }
            push_piece({job, Piece::End, {}, {}, result});
        }
        synth.reset();
    }

    class Sink final : public SynthesisSink {
    public:
        Sink(Engine& engine, JobPtr job) : m_engine(engine), m_job(std::move(job)) {}
        bool audio(std::span<const qint16> samples, std::span<const WordMark> words) override {
            const qint64 lead = qint64(synthesis_lead_seconds * m_job->sample_rate);
            {
                std::unique_lock lock(m_engine.m);
                m_engine.pieces_cv.wait(lock, [&] {
                    return m_engine.piece_samples < lead || m_job->cancelled || m_engine.quit;
                });
                if (m_job->cancelled || m_engine.quit) // quit is only read under the lock
                    return false;
            }
            m_engine.push_piece({m_job,
                                 Piece::Audio,
                                 {samples.begin(), samples.end()},
                                 {words.begin(), words.end()},
                                 {}});
            return true;
        }

    private:
        Engine& m_engine;
        JobPtr m_job;
    };

    // --- output thread: converts and writes into the job's stream ---
    void output_loop() {
        name_this_thread("speech-output");
        std::unique_ptr<PostedEvents> events;
        std::unique_ptr<SampleConverter> converter;
        std::unique_ptr<WordLocator> locator;
        bool live = false;            // the current job's stream began and has not ended
        bool first_audio_due = false; // and none of its audio was written yet
        int last_word = -1;
        std::vector<float> floats;
        QByteArray bytes;

        JobPtr current; // the job whose stream began last
        auto stop = [&](const JobPtr& job, bool purged) {
            if (live)
                job->stream->end(purged);
            live = false;
            first_audio_due = false;
        };
        std::deque<Piece> batch;
        for (;;) {
            if (batch.empty()) {
                std::unique_lock lock(m);
                pieces_cv.wait(lock, [&] { return quit || !pieces.empty(); });
                // A fast engine's audio is taken in batches, a slow one's after a short wait;
                // a stream's first audio at once, so that speech starts as soon as it can.
                if (!first_audio_due)
                    pieces_cv.wait_for(lock, batch_wait, [&] { return quit || output_due(); });
                if (quit)
                    break;
                batch.swap(pieces);
            }
            Piece piece = std::move(batch.front());
            batch.pop_front();
            if (!piece.samples.empty()) { // the batch in hand counts in the lead
                std::lock_guard lock(m);
                piece_samples -= qint64(piece.samples.size());
                pieces_cv.notify_all();
            }
            const JobPtr& job = piece.job;
            switch (piece.kind) {
            case Piece::Begin: {
                live = false;
                current = job;
                events.reset();
                if (job->cancelled)
                    break;
                {
                    std::lock_guard lock(m);
                    active_stream = job->stream;
                }
                events = std::make_unique<PostedEvents>(*queue, job->stream_number);
                AudioFormat actual = job->format;
                live = true;
                job->stream->describe(job->text);
                if (!job->stream->begin(job->format, *events, job->cancelled, actual)) {
                    stop(job, true);
                    break;
                }
                converter = std::make_unique<SampleConverter>(job->sample_rate, actual);
                if (!converter->status()) {
                    stop(job, true);
                    break;
                }
                locator = std::make_unique<WordLocator>(job->text);
                last_word = -1;
                first_audio_due = true;
                break;
            }
            case Piece::Audio: {
                if (!live)
                    break;
                if (job->cancelled) {
                    stop(job, true);
                    break;
                }
                for (const WordMark& mark : piece.words) {
                    const auto span = locator->locate(mark.code_point);
                    if (!span || span->position <= last_word)
                        continue;
                    last_word = span->position;
                    job->stream->word(converter->output_frame(mark.sample), span->position,
                                      span->length);
                }
                const int percent = volume.load();
                bytes.clear();
                const char* data = bytes.constData();
                qint64 size = 0;
                const AudioFormat& out = converter->output();
                if (percent == 100 && converter->keeps_rate() && out.bits() == 16 &&
                    out.channels() == 1) {
                    // The engine's own format: its samples are the file's bytes.
                    data = reinterpret_cast<const char*>(piece.samples.data());
                    size = qint64(piece.samples.size()) * 2;
                } else {
                    if (percent == 100 && converter->keeps_rate()) {
                        converter->process_unscaled(piece.samples, bytes);
                    } else {
                        const float gain = float(percent) / 100.0f / 32768.0f;
                        floats.resize(piece.samples.size());
                        std::transform(piece.samples.begin(), piece.samples.end(), floats.begin(),
                                       [gain](qint16 s) { return float(s) * gain; });
                        converter->process(floats, bytes);
                    }
                    data = bytes.constData();
                    size = bytes.size();
                }
                first_audio_due = first_audio_due && size == 0;
                if (!job->stream->write(data, size))
                    stop(job, true);
                break;
            }
            case Piece::End: {
                if (live && !job->cancelled && piece.status) {
                    bytes.clear();
                    converter->flush(bytes);
                    if (!bytes.isEmpty() && !job->stream->write(bytes.constData(), bytes.size()))
                        stop(job, true);
                }
                stop(job, job->cancelled || !piece.status);
                // The end is queued with the count: once WaitUntilDone sees the voice idle, the
                // end is on its way, and its handler sees the voice idle too.
                std::lock_guard lock(m);
                std::erase(in_flight, job);
                active_stream.reset();
                --pending;
                if (events)
                    events->release_end();
                done_cv.notify_all();
                break;
            }
            }
        }
        // A stream may outlive the voice: end the running speech stream, so that the stream
        // lets go of the events object that dies with this thread.
        if (current)
            stop(current, true);
        if (events)
            events->release_end();
    }

    void purge() {
        std::shared_ptr<AudioStream> to_wake;
        {
            std::lock_guard lock(m);
            pending -= int(jobs.size());
            jobs.clear();
            for (const JobPtr& job : in_flight)
                job->cancelled = true;
            to_wake = active_stream;
            done_cv.notify_all();
        }
        pieces_cv.notify_all();
        if (to_wake)
            to_wake->wake();
    }

    void shut_down() {
        purge();
        {
            std::lock_guard lock(m);
            quit = true;
        }
        jobs_cv.notify_all();
        pieces_cv.notify_all();
        if (synth_thread.joinable())
            synth_thread.join();
        if (output_thread.joinable())
            output_thread.join();
    }
};

Voice::Voice(std::unique_ptr<Engine> engine) : m_engine(std::move(engine)) {}

Voice::~Voice() {
    m_engine->shut_down();
}

bool Voice::event(QEvent* e) {
    tsan_acquire(e); // before its type is read
    if (e->type() != TaskEvent::kind())
        return QObject::event(e);
    static_cast<TaskEvent*>(e)->run();
    return true;
}

std::unique_ptr<Voice> Voice::create(Status* status) {
    return create(make_speech_synthesizer(), status);
}

std::unique_ptr<Voice> Voice::create(std::unique_ptr<Synthesizer> synthesizer, Status* status,
                                     std::shared_ptr<AudioStream> output) {
    auto report = [&](Status s) {
        if (status)
            *status = std::move(s);
    };
    if (!synthesizer) {
        report(
            Status::failure(QCoreApplication::translate("speech", "No speech engine was given.")));
        return nullptr;
    }
    auto engine = std::make_unique<Engine>();
    engine->synth = std::move(synthesizer);
    std::unique_ptr<Voice> voice(new Voice(std::move(engine)));
    Engine& e = *voice->m_engine;
    e.voice = voice.get();
    e.queue = std::make_unique<EventQueue>(voice.get());
    std::promise<std::pair<Status, std::vector<VoiceToken>>> opened;
    auto result = opened.get_future();
    e.synth_thread =
        std::thread([&e, p = std::move(opened)]() mutable { e.synth_loop(std::move(p)); });
    auto [open_status, tokens] = result.get();
    if (!open_status) {
        report(open_status);
        return nullptr; // the destructor stops the synthesis thread
    }
    e.output_thread = std::thread([&e] { e.output_loop(); });
    voice->m_tokens = VoiceTokens(std::move(tokens));
    if (voice->m_tokens.Count() > 0)
        voice->m_voice = voice->m_tokens.Item(0);
    voice->setAudioOutputStream(std::move(output)).ignore_failure(); // taking a stream cannot fail
    report(Status::success());
    return voice;
}

VoiceTokens Voice::GetVoices() const {
    return m_tokens;
}

Status Voice::setVoice(const VoiceToken& token) {
    const auto found = std::find(m_tokens.begin(), m_tokens.end(), token);
    if (found == m_tokens.end())
        return Status::failure(
            QCoreApplication::translate("speech", "The voice \"%1\" is not installed.")
                .arg(token.GetDescription()),
            Status::Kind::usage);
    m_voice = *found;
    return Status::success();
}

void Voice::setRate(int rate) {
    m_rate = std::clamp(rate, min_rate, max_rate);
}

int Voice::Volume() const {
    return m_engine->volume.load();
}

void Voice::setVolume(int volume) {
    m_engine->volume.store(std::clamp(volume, min_volume, max_volume));
}

Status Voice::Speak(const QString& text, int flags, int* stream_number) {
    if (stream_number)
        *stream_number = 0;
    if (flags & ~(SVSFlagsAsync | SVSFPurgeBeforeSpeak))
        return Status::failure(
            QCoreApplication::translate("speech", "Unknown speak flags %1.").arg(flags),
            Status::Kind::usage);
    if (flags & SVSFPurgeBeforeSpeak) {
        m_engine->purge();
        if (text.isEmpty())
            return Status::success();
    }
    if (m_tokens.Count() == 0)
        return Status::failure(QCoreApplication::translate("speech", "No voice is installed."));
    auto job = std::make_shared<Job>();
    job->stream_number = m_next_stream++;
    job->text = text;
    job->voice_id = m_voice.Id();
    job->rate = m_rate;
    job->mandarin = m_mandarin;
    job->stream = m_output;
    job->format = m_output->Format();
    {
        std::lock_guard lock(m_engine->m);
        m_engine->jobs.push_back(std::move(job));
        ++m_engine->pending;
    }
    m_engine->jobs_cv.notify_all();
    if (stream_number)
        *stream_number = m_next_stream - 1;
    if (!(flags & SVSFlagsAsync))
        WaitUntilDone(-1);
    return Status::success();
}

bool Voice::WaitUntilDone(int timeout_ms) {
    Engine& e = *m_engine;
    std::unique_lock lock(e.m);
    auto done = [&] { return e.pending == 0; };
    if (timeout_ms < 0) {
        e.done_cv.wait(lock, done);
        return true;
    }
    return e.done_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), done);
}

Status Voice::setAudioOutputStream(std::shared_ptr<AudioStream> stream) {
    if (!stream)
        stream = std::make_shared<DeviceStream>();
    if (m_allow_format_change && stream->accepts_format_change())
        stream->Format().setType(engine_native_format_type);
    m_output = std::move(stream);
    return Status::success();
}

} // namespace speech
