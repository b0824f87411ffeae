// Speech engine speed, for each engine (argument 0: flite's rms voice, 1: espeak-ng's US
// English, 2: festival's slt HTS voice): rendering a long text to a file against the engine alone,
// the time from Speak to the first sample at the stream, and many Speak/purge cycles (no stuck
// stream, no growth). The long text is the GNU GPL 3 as Debian ships it.

#include "speech/voice.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

using namespace speech;
using Clock = std::chrono::steady_clock;

namespace {

const char* const gpl_path = "/usr/share/common-licenses/GPL-3";

// An unreadable file and an empty one both come back as an empty string, so each benchmark tests
// isEmpty() and skips before it builds a voice.
QString read_gpl() {
    QFile f(QString::fromLatin1(gpl_path));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A failed step spoils the measurement: the run is reported as skipped, with the reason.
bool done(benchmark::State& state, const Status& status) {
    // SkipWithError only marks the run and does not leave the benchmark function, so callers must
    // break or return when this gives false.
    if (!status)
        state.SkipWithError(qPrintable(status.message));
    return bool(status);
}

// The second number in statm is the resident set in pages, turned into MB on the basis of
// 4096-byte pages: 25600 pages give 100 MB.
double rss_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The engine's own id and the combined list's description of the voice each argument names.
struct EngineVoice {
    // Passed to select_voice() when the engine runs alone; the description is what engine_voice()
    // looks for in the combined list.
    const char* id;
    const char* description;
};
// Indexed by the benchmark argument, so the order must match the choice in engine_alone() and the
// ranges registered at the end.
constexpr EngineVoice engine_voices[] = {
    {"rms", "English (America), male, natural (rms)"},
    {"gmw/en-US", "English (America), male"},
    {"cmu_us_slt_arctic_hts", "English (America), female, natural (slt, HTS)"},
};

// Any argument other than 0 or 1 gives festival, so a fourth engine needs a branch here as well as
// a row in the table.
std::unique_ptr<Synthesizer> engine_alone(int engine) {
    return engine == 0   ? make_flite_synthesizer()
           : engine == 1 ? make_espeak_synthesizer()
                         : make_festival_synthesizer();
}

// A voice over both engines, speaking with the argument's voice.
std::unique_ptr<Voice> engine_voice(int engine, Status* status,
                                    std::shared_ptr<AudioStream> stream = nullptr) {
    auto voice = Voice::create(make_speech_synthesizer(), status, std::move(stream));
    if (!voice)
        return voice;
    // The description must match exactly. A missing voice and a failed setVoice() both end in a
    // null pointer with the reason in status, so callers need to test only the pointer.
    for (const VoiceToken& t : voice->GetVoices())
        if (t.GetDescription() == QLatin1String(engine_voices[engine].description)) {
            *status = voice->setVoice(t);
            // The move has to be written out: inside a conditional expression the local is not
            // moved implicitly, and a unique_ptr cannot be copied.
            return *status ? std::move(voice) : nullptr;
        }
    *status = Status::failure(QStringLiteral("voice not installed"));
    return nullptr;
}

// Counts the samples and drops them, so the engine's run carries no cost of conversion or file
// writing. Returning true lets the synthesis go on to the end of the text.
struct Discard final : SynthesisSink {
    qint64 samples = 0;
    bool audio(std::span<const qint16> s, std::span<const WordMark>) override {
        samples += qint64(s.size());
        return true;
    }
};

void BM_GplEngineAlone(benchmark::State& state) {
    const QString text = read_gpl();
    if (text.isEmpty()) {
        state.SkipWithError("GPL-3 text not found");
        return;
    }
    const int engine = int(state.range(0));
    auto synth = engine_alone(engine);
    // Opening the engine and choosing the voice happen before the loop, so they are not in the
    // measured time.
    if (!done(state, synth->open()) ||
        !done(state, synth->select_voice(QLatin1String(engine_voices[engine].id))))
        return;
    double audio_s = 0;
    for (auto _ : state) {
        Discard sink;
        if (!done(state, synth->synthesize(text, sink)))
            break;
        audio_s = double(sink.samples) / synth->sample_rate();
    }
    state.counters["audio_s"] = audio_s;
}

void BM_GplToFile44kHz16BitStereo(benchmark::State& state) {
    const QString text = read_gpl();
    if (text.isEmpty()) {
        state.SkipWithError("GPL-3 text not found");
        return;
    }
    QTemporaryDir dir;
    Status status;
    auto voice = engine_voice(int(state.range(0)), &status);
    if (!voice) {
        state.SkipWithError(qPrintable(status.message));
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        auto file = std::make_shared<FileStream>();
        // The format is set before Open(), and the audio_s counter relies on it: 44100 frames a
        // second of 4 bytes each.
        file->Format().setType(35);
        if (!done(state, file->Open(dir.filePath(QStringLiteral("gpl.wav")))))
            break;
        // Applies to the next stream set, so it must come before setAudioOutputStream().
        voice->setAllowAudioOutputFormatChangesOnNextSet(false);
        voice->setAudioOutputStream(file).ignore_failure(); // taking a stream cannot fail
        if (!done(state, voice->Speak(text, SVSFlagsAsync)))
            break;
        // Speak() is asynchronous and returns early; the file may be closed only when the whole
        // text has been rendered.
        voice->WaitUntilDone(-1);
        if (!done(state, file->Close()))
            break;
        // Read after Close(), when the file is complete. The counter takes off 44 bytes of header:
        // 1,764,044 bytes are 1,764,000 of audio, or 10 s.
        bytes = QFileInfo(dir.filePath(QStringLiteral("gpl.wav"))).size();
        state.PauseTiming();
        // No event loop runs in this benchmark, so the voice's posted events would pile up from
        // one run to the next. They are dropped with the clock paused.
        QCoreApplication::removePostedEvents(voice.get());
        state.ResumeTiming();
    }
    // The same counter as the engine alone, so that both fit one table.
    state.counters["audio_s"] = double(bytes - 44) / (44100.0 * 4);
}

// Notes when the first audio of a speech stream reaches it.
class FirstSampleStream final : public AudioStream {
public:
    FirstSampleStream() : AudioStream(AudioFormat(engine_native_format_type)) {}
    Status begin(const AudioFormat& requested, StreamEvents& events, const std::atomic<bool>&,
                 AudioFormat& actual) override {
        actual = requested;
        events.start(0);
        std::lock_guard lock(m);
        // Arms write() for one time stamp per stream; the lock is needed because wait_first()
        // reads the shared state from the benchmark's thread.
        waiting = true;
        return Status::success();
    }
    Status write(const char*, qint64 bytes) override {
        std::lock_guard lock(m);
        // Only the first non-empty block after begin() counts; later blocks of the same stream
        // leave the time alone.
        if (bytes > 0 && waiting) {
            waiting = false;
            at = Clock::now();
            ++firsts;
            cv.notify_all();
        }
        return Status::success();
    }
    void word(qint64, int, int) override {}
    void end(bool) override {}

    // The time of the next speech stream's first audio.
    Clock::time_point wait_first() {
        std::unique_lock lock(m);
        // Returns at once if the audio came before this call, since firsts is then already ahead
        // of taken. There is no time limit, so call it only after a Speak() that yields audio.
        cv.wait(lock, [&] { return firsts > taken; });
        taken = firsts;
        return at;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    bool waiting = false;
    // Streams whose first audio has arrived, and how many of them wait_first() has already
    // accounted for.
    int firsts = 0, taken = 0;
    Clock::time_point at;
};

void BM_SpeakToFirstSample(benchmark::State& state) {
    Status status;
    auto stream = std::make_shared<FirstSampleStream>();
    auto voice = engine_voice(int(state.range(0)), &status, stream);
    if (!voice) {
        state.SkipWithError(qPrintable(status.message));
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!done(state, voice->Speak(QStringLiteral("pronunciation"),
                                      SVSFlagsAsync | SVSFPurgeBeforeSpeak)))
            break;
        const auto t1 = stream->wait_first();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // The rest of the word is finished outside the reported time, so the next purge finds
        // nothing left to stop.
        voice->WaitUntilDone(-1);
        QCoreApplication::removePostedEvents(voice.get());
    }
    std::sort(ms.begin(), ms.end());
    // With 200 sorted times this takes index 100, the upper of the two middle values.
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
}

// From a purge in the middle of a long text to the end of its stream: how soon a Stop stops.
void BM_PurgeToEnd(benchmark::State& state) {
    const QString text = read_gpl();
    if (text.isEmpty()) {
        state.SkipWithError("GPL-3 text not found");
        return;
    }
    Status status;
    auto voice = engine_voice(int(state.range(0)), &status, std::make_shared<NullStream>());
    if (!voice) {
        state.SkipWithError(qPrintable(status.message));
        return;
    }
    // The handlers change these while this thread processes events, which is why the loops below
    // pump the event loop instead of just waiting.
    int words = 0, ends = 0;
    Clock::time_point ended;
    QObject::connect(voice.get(), &Voice::Word, [&](int, qint64, int, int) { ++words; });
    QObject::connect(voice.get(), &Voice::EndStream, [&](int, qint64) {
        ++ends;
        ended = Clock::now();
    });
    std::vector<double> ms;
    for (auto _ : state) {
        const int words_before = words, ends_before = ends;
        // Somewhere inside the text, a different place each time.
        const qsizetype from = qsizetype(ms.size() * 997) % (text.size() / 2);
        // The start moves on by 997 characters a run (0, 997, 1994) and wraps within the first
        // half, so at least half the text is still ahead when the purge comes.
        if (!done(state, voice->Speak(text.mid(from), SVSFlagsAsync)))
            break;
        // Three new word events show that speech is well under way before the clock starts.
        while (words < words_before + 3)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto t0 = Clock::now();
        if (!done(state, voice->Speak(QString(), SVSFPurgeBeforeSpeak)))
            break;
        while (ends == ends_before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The end is stamped inside the EndStream handler, so the figure includes delivering that
        // event to this thread.
        const double took = std::chrono::duration<double>(ended - t0).count();
        state.SetIterationTime(took);
        ms.push_back(took * 1000);
        voice->WaitUntilDone(-1);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
}

// Here argument 0 is the number of cycles and argument 1 the engine, unlike the other benchmarks.
void BM_SpeakPurgeCycles(benchmark::State& state) {
    Status status;
    auto voice = engine_voice(int(state.range(1)), &status, std::make_shared<NullStream>());
    if (!voice) {
        state.SkipWithError(qPrintable(status.message));
        return;
    }
    int starts = 0, ends = 0;
    QObject::connect(voice.get(), &Voice::StartStream, [&](int, qint64) { ++starts; });
    QObject::connect(voice.get(), &Voice::EndStream, [&](int, qint64) { ++ends; });
    const int cycles = int(state.range(0));
    double growth = 0;
    // As word pronunciation does: speak, and purge what is still speaking before the next.
    for (auto _ : state) {
        double after_warm_up = 0;
        for (int i = 0; i < cycles; ++i) {
            const int started = starts;
            if (!done(state, voice->Speak(QStringLiteral("word number %1").arg(i), SVSFlagsAsync)))
                return;
            // Waiting for StartStream makes each purge hit a stream that has really begun, so
            // starts and ends can be compared.
            while (starts == started)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!done(state, voice->Speak(QString(), SVSFPurgeBeforeSpeak)))
                return;
            // The baseline is taken a tenth of the way in, after cycle index 200 of 2000, so that
            // first-use allocations do not count as growth. Speech and pending events are finished
            // first, as they are before the closing sample.
            if (i == cycles / 10) {
                voice->WaitUntilDone(-1);
                QCoreApplication::processEvents();
                after_warm_up = rss_mb();
            }
        }
        voice->WaitUntilDone(-1);
        QCoreApplication::processEvents();
        growth = rss_mb() - after_warm_up;
    }
    state.counters["starts"] = starts;
    // Zero when every started stream also reported its end.
    state.counters["stuck_streams"] = starts - ends;
    state.counters["rss_growth_MB"] = growth;
}

} // namespace

BENCHMARK(BM_GplEngineAlone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GplToFile44kHz16BitStereo)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Manual time goes with SetIterationTime(): only the span from Speak to first audio is reported,
// not the wait for the word to finish.
BENCHMARK(BM_SpeakToFirstSample)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK(BM_PurgeToEnd)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);
BENCHMARK(BM_SpeakPurgeCycles)
    ->Args({2000, 0})
    ->Args({10000, 1})
    ->Args({2000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Written out in place of BENCHMARK_MAIN() because the voices' events need a QCoreApplication that
// lives through all the runs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
