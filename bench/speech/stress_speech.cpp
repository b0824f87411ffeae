// Speech under stress: many Speak/purge cycles with voice and rate changes on the device stream
// and on the null stream, the posted events of long texts while the voice's thread is blocked,
// and the real program started, made to speak and ended again and again. A watchdog reports a
// hang; the figures are hangs, crashes, unpaired events, streams left open on the sound server,
// and the resident memory at the start and the end.
//
// Usage: stress_speech [--cycles N] [--program PATH] [--program-runs N]
// Run through tests/speech/sound_server.sh (stress.sh does) to have a sound server.

#include "speech/voice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

using namespace speech;

namespace {

double rss_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Ends the program with a report when the work stops moving for too long.
class Watchdog {
public:
    explicit Watchdog(int seconds) {
        m_thread = std::thread([this, seconds] {
            std::unique_lock lock(m_mutex);
            long seen = -1;
            while (!m_done) {
                if (m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
                    break;
                if (m_progress == seen) {
                    std::fprintf(stderr, "HANG: no progress for %d s in %s\n", seconds,
                                 m_phase.c_str());
                    std::fflush(stderr);
                    std::_Exit(3);
                }
                seen = m_progress;
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void step(const std::string& phase, long n) {
        std::lock_guard lock(m_mutex);
        m_phase = phase + " " + std::to_string(n);
        ++m_progress;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    long m_progress = 0;
    std::string m_phase = "start-up";
    std::thread m_thread;
};

struct Counts {
    int starts = 0, ends = 0, words = 0;
    int last_end = 0;
};

void count_events(Voice& voice, Counts& c) {
    QObject::connect(&voice, &Voice::StartStream, [&c](int, qint64) { ++c.starts; });
    QObject::connect(&voice, &Voice::Word, [&c](int, qint64, int, int) { ++c.words; });
    QObject::connect(&voice, &Voice::EndStream, [&c](int n, qint64) {
        ++c.ends;
        c.last_end = n;
    });
}

// Runs the event loop for this long (processEvents alone returns when nothing is waiting).
void pump(int ms) {
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    while (t.elapsed() < ms);
}

bool wait_end(const Counts& c, int stream, int timeout_ms) {
    QElapsedTimer t;
    t.start();
    while (c.last_end < stream && t.elapsed() < timeout_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return c.last_end >= stream;
}

int open_streams() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return 0;
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000)) {
        pactl.kill();
        pactl.waitForFinished(1000);
        return -1;
    }
    return int(QString::fromLocal8Bit(pactl.readAllStandardOutput())
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size());
}

// Speak/purge cycles on one output; returns false when something was wrong.
bool cycles(const QString& name, std::shared_ptr<AudioStream> output, int n, Watchdog& dog) {
    Status status;
    auto voice = Voice::create(make_speech_synthesizer(), &status, std::move(output));
    if (!voice) {
        std::printf("%s: no voice: %s\n", qPrintable(name), qPrintable(status.message));
        return false;
    }
    Counts c;
    count_events(*voice, c);
    const VoiceTokens tokens = voice->GetVoices();
    const QStringList texts{QStringLiteral("hello"), QStringLiteral("a somewhat longer sentence"),
                            QStringLiteral("one two three four five six seven eight nine ten")};
    auto* random = QRandomGenerator::global();
    // The start figure is taken once every voice has been loaded (each engine loads a voice's
    // data the first time it speaks with it).
    const int warm_up = std::min(2000, n / 5);
    int failures = 0; // calls that returned a failure
    double rss_start = 0;
    QString series; // RSS every 2000 cycles: a leak climbs, a cache levels off
    QElapsedTimer clock;
    clock.start();
    int last = 0;
    for (int i = 0; i < n; ++i) {
        if (i == warm_up)
            rss_start = rss_mb();
        if (i > 0 && i % 2000 == 0)
            series += QStringLiteral(" %1").arg(rss_mb(), 0, 'f', 1);
        dog.step(name.toStdString(), i);
        if (tokens.Count() > 0)
            failures += !voice->setVoice(tokens.Item(int(random->bounded(tokens.Count()))));
        voice->setRate(int(random->bounded(21)) - 10);
        failures += !voice->Speak(texts[int(random->bounded(texts.size()))],
                                  SVSFlagsAsync | SVSFPurgeBeforeSpeak, &last);
        const int pause = int(random->bounded(8)); // 0 ms: purged before it starts
        pump(i % 50 == 49 ? 300 : pause);          // now and then heard for a while
        if (i % 20 == 19)
            failures += !voice->Speak(QString(), SVSFPurgeBeforeSpeak);
    }
    dog.step(name.toStdString() + " end", 0);
    failures += !voice->Speak(QString(), SVSFPurgeBeforeSpeak);
    int final_stream = 0;
    failures += !voice->Speak(QStringLiteral("done"), SVSFlagsAsync, &final_stream);
    const bool ended = wait_end(c, final_stream, 20000);
    QCoreApplication::processEvents();
    const double rss_end = rss_mb();
    const double seconds = double(clock.elapsed()) / 1000.0;
    voice.reset();
    QElapsedTimer t;
    t.start();
    int open = open_streams();
    while (open > 1 && t.elapsed() < 10000) { // the keep-alive player's stream stays
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        open = open_streams();
    }
    const bool ok = ended && failures == 0 && c.starts == c.ends && open <= 1;
    std::printf("%s: %d cycles in %.1f s, %d failed calls, %d streams started, %d ended, %d words, "
                "last ended: %s, server streams left: %d, RSS %.1f -> %.1f MB (%+.1f; on the "
                "way:%s)\n",
                qPrintable(name), n, seconds, failures, c.starts, c.ends, c.words,
                ended ? "yes" : "NO", std::max(0, open - 1), rss_start, rss_end,
                rss_end - rss_start, qPrintable(series));
    std::fflush(stdout);
    return ok;
}

// A synthesizer that makes one short word per word of the text, as fast as it can.
class QuickSynthesizer final : public Synthesizer {
public:
    Status open() override { return Status::success(); }
    std::vector<VoiceToken> voices() override {
        return {{QStringLiteral("q"), QStringLiteral("Quick")}};
    }
    int sample_rate() const override { return 16000; }
    Status select_voice(const QString&) override { return Status::success(); }
    Status set_rate(int) override { return Status::success(); }
    Status synthesize(const QString& text, SynthesisSink& sink) override {
        const std::vector<qint16> tone(16, 1000);
        int code_point = 1;
        qint64 sample = 0;
        for (const QStringView w : QStringView(text).split(u' ')) {
            const WordMark mark{sample, code_point};
            if (!sink.audio(tone, {&mark, 1}))
                break;
            sample += qint64(tone.size());
            code_point += int(w.size()) + 1;
        }
        return Status::success();
    }
};

// Takes the audio at once and raises the events at once.
class DiscardStream final : public AudioStream {
public:
    Status begin(const AudioFormat& requested, StreamEvents& events, const std::atomic<bool>&,
                 AudioFormat& actual) override {
        m_events = &events;
        actual = requested;
        events.start(0);
        return Status::success();
    }
    Status write(const char*, qint64) override { return Status::success(); }
    void word(qint64 frame, int character, int length) override {
        m_events->word(frame, character, length);
    }
    void end(bool) override { m_events->end(0); }

private:
    StreamEvents* m_events = nullptr;
};

// The posted events of a long text while the voice's thread waits: memory must not grow
// with the text.
bool queued_events(Watchdog& dog) {
    bool ok = true;
    for (const int kb : {100, 1000, 5000}) {
        dog.step("queued events", kb);
        QString text;
        const QString word = QStringLiteral("word ");
        text.reserve(kb * 1024);
        while (text.size() < kb * 1024)
            text += word;
        Status status;
        auto voice = Voice::create(std::make_unique<QuickSynthesizer>(), &status,
                                   std::make_shared<DiscardStream>());
        Counts c;
        count_events(*voice, c);
        const double before = rss_mb();
        int n = 0;
        ok = voice->Speak(text, SVSFlagsAsync, &n) && ok;
        voice->WaitUntilDone(-1);
        const double blocked = rss_mb();
        wait_end(c, n, 20000);
        const double growth = blocked - before;
        std::printf("queued events: %d KB of text, %d words delivered of %lld, RSS %.1f MB "
                    "before, %.1f MB blocked (%+.1f)\n",
                    kb, c.words, (long long)(text.size() / word.size()), before, blocked, growth);
        // The text itself and the word finder's index grow with it; the queue must not.
        ok = ok && c.ends == 1 && c.words <= 600;
    }
    std::fflush(stdout);
    return ok;
}

// The real program, started, left until it speaks, and asked to end.
bool program_runs(const QString& program, int runs, Watchdog& dog) {
    int crashes = 0, failed = 0, hangs = 0, silent = 0, early = 0, left_open = 0;
    int baseline = open_streams();
    for (int i = 0; baseline < 0 && i < 10; ++i)
        baseline = open_streams();
    QElapsedTimer clock;
    clock.start();
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < runs; ++i) {
        dog.step("program runs", i);
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.setStandardOutputFile(QProcess::nullDevice());
        app.start(program, {});
        if (!app.waitForStarted(5000)) {
            ++crashes;
            continue;
        }
        QElapsedTimer t;
        t.start();
        bool spoke = false;
        while (!spoke && t.elapsed() < 15000 && app.state() == QProcess::Running) {
            spoke = open_streams() > baseline;
            if (!spoke)
                app.waitForFinished(20);
        }
        if (!spoke) {
            // Not loaded yet or silent: a SIGTERM now would find no handler, so do not count
            // it as a crash.
            ++silent;
            app.kill();
            app.waitForFinished(3000);
            continue;
        }
        app.waitForFinished(int(random->bounded(400))); // somewhere in the word
        if (app.state() != QProcess::Running) {
            ++early;
            crashes += app.exitStatus() == QProcess::CrashExit;
            continue;
        }
        app.terminate();
        if (!app.waitForFinished(10000)) {
            ++hangs;
            app.kill();
            app.waitForFinished(3000);
            continue;
        }
        if (app.exitStatus() == QProcess::CrashExit)
            ++crashes;
        else if (app.exitCode() != 0)
            ++failed;
        QElapsedTimer w;
        w.start();
        while (open_streams() > baseline && w.elapsed() < 5000)
            QThread::msleep(20);
        left_open += open_streams() > baseline;
    }
    std::printf("program: %d runs in %.1f s, %d hangs, %d crashes, %d failed exits, %d ended "
                "early, %d never spoke, %d left a stream open\n",
                runs, double(clock.elapsed()) / 1000.0, hangs, crashes, failed, early, silent,
                left_open);
    std::fflush(stdout);
    return hangs == 0 && crashes == 0 && failed == 0 && early == 0 && silent == 0 && left_open == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int n = 10000, runs = 200;
    QString program;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--cycles"))
            n = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--program"))
            program = args[i + 1];
        else if (args[i] == QLatin1String("--program-runs"))
            runs = args[i + 1].toInt();
    }
    Watchdog dog(30);
    const double rss_start = rss_mb();
    bool ok = true;
    ok = cycles(QStringLiteral("device stream"), nullptr, n, dog) && ok;
    ok = cycles(QStringLiteral("null stream"), std::make_shared<NullStream>(), n, dog) && ok;
    ok = queued_events(dog) && ok;
    if (!program.isEmpty() && runs > 0)
        ok = program_runs(program, runs, dog) && ok;
    std::printf("stress: %s, RSS %.1f MB at the start, %.1f MB at the end\n",
                ok ? "all good" : "FAULTS", rss_start, rss_mb());
    return ok ? 0 : 1;
}
