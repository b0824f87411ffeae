// The audio device path, against a private sound server with a null sink that plays in real
// time, and the same life cycles on the null stream. Skipped where no sound server program is
// installed.
//
// Built twice. test_speech_device starts the server itself and also looks at it from outside
// (its open streams, killing it, the real program). test_speech_device_path starts no process,
// so that the thread sanitizer can follow it: sound_server.sh starts the server and sets
// PULSE_SERVER, and the checks that need another process are left out.
// Both start the same server (sound_server.h, sound_server.sh).

#include "late_drain.h"
#include "monitor.h"
#include "sound_server.h"
#include "speech_fixture.h"

#include "speech/pulse_output.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <thread>

using namespace speech;
using speech_test::CountingSynthesizer;
using speech_test::Event;
using speech_test::FakeSynthesizer;
using speech_test::Recorder;

namespace {

QString long_text(int sentences) {
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("This is spoken on the device for a long time. ");
    return text.trimmed();
}

// Ends the test program if a call that must return does not: a hang fails instead of
// stalling the run.
class Watchdog {
public:
    explicit Watchdog(int seconds, const char* what) {
        m_thread = std::thread([this, seconds, what] {
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
                qFatal("hang: %s did not return within %d s", what, seconds);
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

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

// Every stream that started ended once, and nothing of it came after its end.
void verify_paired(const std::vector<Event>& events) {
    QSet<int> started, ended;
    for (const Event& e : events) {
        if (e.kind == Event::Start) {
            QVERIFY2(!started.contains(e.stream), "a second start");
            started.insert(e.stream);
        } else {
            QVERIFY2(started.contains(e.stream), "an event before its start");
            QVERIFY2(!ended.contains(e.stream), "an event after its end");
            if (e.kind == Event::End)
                ended.insert(e.stream);
        }
    }
    QCOMPARE(ended, started);
}

} // namespace

class TestDevice final : public QObject {
    Q_OBJECT

    // Each helper process ends by itself after this long, even if the test dies.
    static constexpr int helper_seconds = 600;
    speech_test::SoundServer m_sound{helper_seconds};
    std::atomic<qint64> m_samples{0};

    QProcessEnvironment helper_environment() const { return m_sound.environment(); }
    static void stop(QProcess& process) { speech_test::SoundServer::end(process); }

#ifdef SPEECH_TEST_NO_FORK
    static constexpr bool may_fork = false;
#else
    static constexpr bool may_fork = true;
#endif

    // The streams on the server that are not the keep-alive player's (0 when they cannot be
    // counted).
    int open_streams() const {
        if (!may_fork)
            return 0;
        int n = 0;
        for (const QString& line : m_sound.sink_inputs())
            n += !m_sound.is_keep_alive(line);
        return n;
    }
    bool wait_streams_closed(int timeout_ms = 10000) const {
        QElapsedTimer t;
        t.start();
        while (open_streams() != 0 && t.elapsed() < timeout_ms)
            QTest::qWait(50);
        return open_streams() == 0;
    }

    bool start_server() {
        return m_sound.start();
    }
    // The server itself, not the timeout command that runs it.
    void signal_server(int signal) const {
        m_sound.signal(signal);
    }
    void kill_server() {
        m_sound.kill();
    }

    std::unique_ptr<Voice> voice_on(const QString& output, FakeSynthesizer** fake = nullptr) {
        Status status;
        std::unique_ptr<Synthesizer> synth;
        if (fake) {
            auto f = std::make_unique<FakeSynthesizer>();
            *fake = f.get();
            synth = std::move(f);
        } else {
            synth = std::make_unique<CountingSynthesizer>(make_espeak_synthesizer(), m_samples);
        }
        std::shared_ptr<AudioStream> stream;
        if (output == QLatin1String("null"))
            stream = std::make_shared<NullStream>();
        return Voice::create(std::move(synth), &status, stream);
    }
    static void add_output_rows() {
        QTest::addColumn<QString>("output");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("null") << QStringLiteral("null");
    }

private slots:
    void initTestCase() {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString pacat = QStandardPaths::findExecutable(QStringLiteral("pacat"));
        const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        if (!may_fork) {
            if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
                QSKIP("PULSE_SERVER names no sound server (run through sound_server.sh)");
            return;
        }
        if (pulseaudio.isEmpty() || pacat.isEmpty() || pactl.isEmpty())
            QSKIP("pulseaudio is not installed");
        QVERIFY(!m_sound.folder().isEmpty());
        if (!start_server()) {
            m_sound.stop();
            QSKIP("the private sound server did not start");
        }
        qputenv("PULSE_SERVER", m_sound.address().toLocal8Bit());
        qputenv("PULSE_RUNTIME_PATH", m_sound.folder().toLocal8Bit());
        QTest::qWait(200);
    }

    void cleanupTestCase() {
        m_sound.stop();
    }

    void cleanup() {
        // Whatever a test did, it leaves no stream open on the server.
        QVERIFY(wait_streams_closed());
    }

    void events_arrive_as_the_device_plays_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("flite");
        QTest::newRow("SAFT44kHz16BitStereo") << 35 << false;
        QTest::newRow("SAFT8kHz8BitMono") << 4 << false;
        QTest::newRow("flite, SAFT44kHz16BitStereo") << 35 << true;
    }

    void events_arrive_as_the_device_plays() {
        QFETCH(int, type);
        QFETCH(bool, flite);
        Status status;
        auto v = Voice::create(
            std::make_unique<CountingSynthesizer>(
                flite ? make_flite_synthesizer() : make_espeak_synthesizer(), m_samples),
            &status);
        QVERIFY(v);
        auto device = std::dynamic_pointer_cast<DeviceStream>(v->AudioOutputStream());
        QVERIFY(device);
        v->setAllowAudioOutputFormatChangesOnNextSet(false);
        device->Format().setType(type);
        QVERIFY(v->setAudioOutputStream(device));
        Recorder log(*v);
        m_samples = 0;
        int n = 0;
        const QString text = QStringLiteral("one two three four five six seven eight");
        QVERIFY(v->Speak(text, SVSFlagsAsync, &n));
        QVERIFY(log.wait_end(n, 30000));
        // Still on the device at the end: the stream ended because the device played all that
        // was written, not because its clock stood still and the stream gave up on it.
        QVERIFY(device->played_on_device());
        QCOMPARE(log.count(Event::Word, n), 8);

        const qint64 audio_ms = m_samples * 1000 / (flite ? 16000 : 22050);
        const qint64 start = log.events.front().at_ms;
        const qint64 spoken_ms = log.events.back().at_ms - start;
        QVERIFY2(spoken_ms >= audio_ms * 8 / 10,
                 qPrintable(QStringLiteral("%1 ms for %2 ms").arg(spoken_ms).arg(audio_ms)));
        // Each word comes no earlier than its place in the audio.
        int i = 0;
        for (const Event& e : log.events) {
            if (e.kind != Event::Word)
                continue;
            const qint64 due_ms =
                e.position * 1000 /
                (audio_format_type(type)->sample_rate * audio_format_type(type)->bits / 8 *
                 audio_format_type(type)->channels);
            QVERIFY2(e.at_ms - start >= due_ms - 50,
                     qPrintable(QStringLiteral("word %1 at %2 ms, due at %3 ms")
                                    .arg(i)
                                    .arg(e.at_ms - start)
                                    .arg(due_ms)));
            ++i;
        }
    }

    void purge_stops_the_device_at_once() {
        Status status;
        auto v = Voice::create(&status);
        QVERIFY(v);
        Recorder log(*v);
        const QString text = long_text(20);
        int n = 0;
        QVERIFY(v->Speak(text, SVSFlagsAsync, &n));
        QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, n) >= 2, 10000);
        if (may_fork)
            QCOMPARE(open_streams(), 1);
        const qint64 purged_at = log.now();
        QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
        QVERIFY(log.wait_end(n, 1000));
        QVERIFY(log.events.back().at_ms - purged_at < 1000);
        int next = 0;
        QVERIFY(v->Speak(QStringLiteral("again"), SVSFlagsAsync, &next));
        QVERIFY(log.wait_end(next, 10000));
        QCOMPARE(log.count(Event::Start, next), 1);
    }

    // As browse mode speaks: one word, then nothing until the next. Each stream ends soon after
    // its audio was played, on the device, so the window does not wait on a stalled clock.
    void each_word_ends_when_played() {
        auto v = voice_on(QStringLiteral("device"));
        QVERIFY(v);
        auto device = std::dynamic_pointer_cast<DeviceStream>(v->AudioOutputStream());
        QVERIFY(device);
        Recorder log(*v);
        const QStringList words = {QStringLiteral("one"), QStringLiteral("vocabulary"),
                                   QStringLiteral("a"),   QStringLiteral("pronunciation"),
                                   QStringLiteral("cat"), QStringLiteral("extraordinary")};
        QStringList figures;
        for (const QString& word : words) {
            m_samples = 0;
            int n = 0;
            QVERIFY(v->Speak(word, SVSFlagsAsync, &n));
            QVERIFY(log.wait_end(n, 10000));
            qint64 start = 0, end = 0;
            for (const Event& e : log.events) {
                if (e.stream == n && e.kind == Event::Start)
                    start = e.at_ms;
                if (e.stream == n && e.kind == Event::End)
                    end = e.at_ms;
            }
            const qint64 audio_ms = m_samples * 1000 / 22050;
            figures
                << QStringLiteral("%1: %2 ms for %3 ms").arg(word).arg(end - start).arg(audio_ms);
            QVERIFY2(end - start <= audio_ms + 1500, qPrintable(figures.join(u'\n')));
            QVERIFY2(device->played_on_device(), qPrintable(word));
            QTest::qWait(200);
        }
        if (qEnvironmentVariableIsSet("VT_SHOW_TIMES"))
            qInfo("%s", qPrintable(figures.join(u'\n')));
        verify_paired(log.events);
    }

    void start_purge_and_restart_at_once_data() {
        add_output_rows();
    }

    // Speak, purge and speak again without waiting, many times, with voice and rate changes:
    // every stream that started ends once, the last text is heard whole, and the server is left
    // with no stream open.
    void start_purge_and_restart_at_once() {
        QFETCH(QString, output);
        FakeSynthesizer* fake = nullptr;
        auto v = voice_on(output, &fake);
        QVERIFY(v);
        Recorder log(*v);
        const VoiceTokens tokens = v->GetVoices();
        const QString text = QStringLiteral("one two three four five six seven eight nine ten");
        int last = 0;
        for (int i = 0; i < 60; ++i) {
            QVERIFY(v->setVoice(tokens.Item(i % tokens.Count())));
            v->setRate(i % 21 - 10);
            QVERIFY(v->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak, &last));
            if (i % 3 == 0)
                QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
            if (i % 5 == 0) // sometimes let the stream get going first
                QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
            if (output == QLatin1String("device") && i % 10 == 0)
                QVERIFY(open_streams() <= 1);
        }
        int final_stream = 0;
        QVERIFY(v->Speak(QStringLiteral("the end"), SVSFlagsAsync, &final_stream));
        QVERIFY(log.wait_end(final_stream, 20000));
        QCoreApplication::processEvents();
        verify_paired(log.events);
        QCOMPARE(log.count(Event::Word, final_stream), 2);
        QVERIFY(v->WaitUntilDone(0));
    }

    // A fixed number of purged streams, then a bounded wait: the server must close every one.
    void purged_streams_are_closed_on_the_server() {
        auto v = voice_on(QStringLiteral("device"));
        QVERIFY(v);
        Recorder log(*v);
        const QString text = long_text(10);
        int max_open = 0;
        for (int i = 0; i < 40; ++i) {
            QVERIFY(v->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak));
            // From no wait at all to a stream that is playing.
            QTest::qWait(i % 8 * 25);
            if (i % 4 == 3)
                max_open = std::max(max_open, open_streams());
        }
        QVERIFY(max_open <= 1);
        QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
        QVERIFY(v->WaitUntilDone(10000));
        QVERIFY(wait_streams_closed());
        // The voice is not stuck: the next text plays on the device.
        int n = 0;
        QVERIFY(v->Speak(QStringLiteral("still here"), SVSFlagsAsync, &n));
        QVERIFY(log.wait_end(n, 10000));
        QCOMPARE(log.count(Event::Word, n), 2);
        auto device = std::dynamic_pointer_cast<DeviceStream>(v->AudioOutputStream());
        QVERIFY(device && device->played_on_device());
        verify_paired(log.events);
    }

    // A word plays to its end; the server's answer to its drain is held back until the stream
    // was closed and the voice destroyed. Given then, the answer finds nothing to call.
    void late_drain_answer_finds_nothing() {
        FakeSynthesizer* fake = nullptr;
        auto v = voice_on(QStringLiteral("device"), &fake);
        QVERIFY(v);
        Recorder log(*v);
        late_drain::arm();
        int n = 0;
        QVERIFY(v->Speak(QStringLiteral("tone"), SVSFlagsAsync, &n));
        QVERIFY(log.wait_end(n, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(late_drain::held(), 10000);
        QVERIFY(v->WaitUntilDone(5000));
        v.reset();
        // The stream that waits for its drain is closed after a bounded wait.
        QTRY_COMPARE_WITH_TIMEOUT(ServerStream::open_count(), 0, 10000);
        late_drain::deliver();
        late_drain::disarm();
        QCOMPARE(ServerStream::open_count(), 0);
        // The output goes on: the next voice plays on the device.
        auto again = voice_on(QStringLiteral("device"));
        QVERIFY(again);
        Recorder again_log(*again);
        QVERIFY(again->Speak(QStringLiteral("still here"), SVSFlagsAsync, &n));
        QVERIFY(again_log.wait_end(n, 10000));
        auto device = std::dynamic_pointer_cast<DeviceStream>(again->AudioOutputStream());
        QVERIFY(device && device->heard_on_device());
    }

    void voice_destroyed_while_speaking_data() {
        add_output_rows();
    }

    void voice_destroyed_while_speaking() {
        QFETCH(QString, output);
        for (int round = 0; round < 3; ++round) {
            auto v = voice_on(output);
            QVERIFY(v);
            Recorder log(*v);
            int n = 0;
            QVERIFY(v->Speak(long_text(10), SVSFlagsAsync, &n));
            QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, n) >= 1 + round, 10000);
            QCoreApplication::processEvents(QEventLoop::AllEvents, round * 20);
            Watchdog watchdog(20, "destroying a speaking voice");
            v.reset();
        }
        QCoreApplication::processEvents(); // nothing is left for the destroyed voices
    }

    void program_exits_while_speaking_data() {
        QTest::addColumn<int>("delay_ms");
        QTest::newRow("as speech starts") << 0;
        QTest::newRow("mid word") << 100;
        QTest::newRow("between words") << 1000;
    }

    // The real program, asked to end (SIGTERM) while its browse mode speaks on the server.
    void program_exits_while_speaking() {
        QFETCH(int, delay_ms);
        if (!may_fork)
            QSKIP("runs another process");
        const QString program = qEnvironmentVariable("VT_PROGRAM");
        if (program.isEmpty())
            QSKIP("VT_PROGRAM does not name the program");
        {
            QProcess app;
            QProcessEnvironment env = helper_environment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            QTemporaryDir home; // nothing a former run kept
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
            app.setProcessEnvironment(env);
            app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            app.setStandardOutputFile(QProcess::nullDevice());
            app.start(program, {});
            QVERIFY(app.waitForStarted(5000));
            QElapsedTimer t;
            t.start();
            // A word's stream may be closed again by the next look: remember having seen it.
            bool spoke = false;
            while (!spoke && t.elapsed() < 20000 && app.state() == QProcess::Running) {
                spoke = open_streams() > 0;
                if (!spoke)
                    QTest::qWait(20);
            }
            QVERIFY2(spoke,
                     qPrintable(QStringLiteral("the program never spoke (%1, status %2)")
                                    .arg(app.state() == QProcess::Running ? "running" : "ended")
                                    .arg(app.exitCode())));
            QTest::qWait(delay_ms);
            QVERIFY2(app.state() == QProcess::Running,
                     qPrintable(QStringLiteral("the program ended by itself (%1, status %2)")
                                    .arg(app.exitStatus() == QProcess::CrashExit ? "crash" : "exit")
                                    .arg(app.exitCode())));
            app.terminate(); // SIGTERM
            const bool ended = app.waitForFinished(10000);
            if (!ended) {
                app.kill();
                app.waitForFinished(3000);
            }
            QVERIFY2(ended, "the program did not end on SIGTERM");
            QCOMPARE(app.exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.exitCode(), 0);
            QVERIFY(wait_streams_closed());
        }
    }

private:
    struct ProgramRun {
        bool finished = false;
        int status = -1;
        QString err;
        qint64 ms = 0;
    };
    // The real program's command line, with fresh folders, on the private server; each_tick
    // runs every 50 ms while it runs.
    ProgramRun run_program(const QStringList& args, const std::function<void()>& each_tick = {}) {
        ProgramRun r;
        const QString program = qEnvironmentVariable("VT_PROGRAM");
        QTemporaryDir home;
        QProcess app;
        QProcessEnvironment env = helper_environment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(home.path());
        QFile text(home.filePath(QStringLiteral("small.txt")));
        if (!text.open(QIODevice::WriteOnly) ||
            text.write("One two three four five six seven eight nine ten.\n") < 0)
            return r;
        text.close();
        QElapsedTimer t;
        t.start();
        app.start(program, args);
        if (!app.waitForStarted(5000))
            return r;
        while (app.state() == QProcess::Running && t.elapsed() < 60000) {
            if (each_tick)
                each_tick();
            app.waitForFinished(50);
        }
        r.ms = t.elapsed();
        r.finished = app.state() == QProcess::NotRunning;
        if (!r.finished) {
            app.kill();
            app.waitForFinished(3000);
            return r;
        }
        r.status = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
        r.err = QString::fromLocal8Bit(app.readAllStandardError());
        return r;
    }
private slots:
    // The program speaking through espeak-ng only is one client of the server: the engine
    // opens none of its own, not even for a moment at its start.
    void espeak_opens_no_client() {
        if (!may_fork || qEnvironmentVariableIsEmpty("VT_PROGRAM"))
            QSKIP("runs the program");
        QProcess watch;
        watch.setProcessEnvironment(helper_environment());
        watch.start(QStringLiteral("timeout"),
                    {QString::number(helper_seconds), QStringLiteral("pactl"),
                     QStringLiteral("subscribe")});
        QVERIFY(watch.waitForStarted(5000));
        QTest::qWait(500); // subscribed
        const ProgramRun r = run_program({QStringLiteral("speak"), QStringLiteral("--voice"),
                                          QStringLiteral("espeak-ng:gmw/en-US"),
                                          QStringLiteral("--play"), QStringLiteral("small.txt")});
        QTest::qWait(500); // the last events
        stop(watch);
        QVERIFY(r.finished);
        QCOMPARE(r.status, 0);
        const QString events = QString::fromLocal8Bit(watch.readAllStandardOutput());
        QCOMPARE(events.count(QStringLiteral("'new' on client")), 1);
    }

    void stopped_server_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("limit_ms");
        QTest::newRow("file export is quick") << QStringList{QStringLiteral("speak"),
                                                             QStringLiteral("--voice"),
                                                             QStringLiteral("espeak-ng:gmw/en-US"),
                                                             QStringLiteral("--format"),
                                                             QStringLiteral("4"),
                                                             QStringLiteral("-o"),
                                                             QStringLiteral("y.wav"),
                                                             QStringLiteral("small.txt")}
                                              << 0 << QString() << 2000;
        QTest::newRow("playing is not heard")
            << QStringList{QStringLiteral("speak"), QStringLiteral("--play"),
                           QStringLiteral("small.txt")}
            << 1 << QStringLiteral("vocab-trainer: no sound device: nothing was heard\n") << 20000;
    }

    // A server that was stopped accepts connections and never answers: an export does not
    // wait for it, and speech that cannot reach it says so.
    void stopped_server() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(int, limit_ms);
        if (!may_fork || qEnvironmentVariableIsEmpty("VT_PROGRAM"))
            QSKIP("runs the program");
        signal_server(SIGSTOP);
        const ProgramRun r = run_program(args);
        signal_server(SIGCONT);
        QVERIFY(r.finished);
        QCOMPARE(r.status, status);
        QCOMPARE(r.err, error);
        QVERIFY2(r.ms < limit_ms, qPrintable(QStringLiteral("%1 ms").arg(r.ms)));
    }

    // The server goes away mid-speech: the text goes on at the real-time pace to its end, the
    // next text is spoken, and once the server is back, after an outage of any length, the next
    // stream plays on it again and is heard on its sink.
    void server_killed_mid_speech_data() {
        QTest::addColumn<int>("outage_ms");
        QTest::newRow("back at once") << 300;
        QTest::newRow("back after a second") << 1000;
        QTest::newRow("back after five seconds") << 5000;
        QTest::newRow("back after twenty seconds") << 20000;
    }

    void server_killed_mid_speech() {
        QFETCH(int, outage_ms);
        if (!may_fork)
            QSKIP("kills the server from outside");
        auto v = voice_on(QStringLiteral("device"));
        QVERIFY(v);
        auto device = std::dynamic_pointer_cast<DeviceStream>(v->AudioOutputStream());
        QVERIFY(device);
        Recorder log(*v);
        const QString text = QStringLiteral(
            "one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
        int n = 0;
        QVERIFY(v->Speak(text, SVSFlagsAsync, &n));
        QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, n) >= 3, 10000);
        QVERIFY(device->played_on_device());
        kill_server();
        QTest::qWait(outage_ms);
        QVERIFY(start_server());
        int next = 0;
        QVERIFY(v->Speak(QStringLiteral("without a server"), SVSFlagsAsync, &next));
        QVERIFY(log.wait_end(n, 30000));
        QCOMPARE(log.count(Event::Word, n), 14);
        QVERIFY(log.wait_end(next, 20000));
        QCOMPARE(log.count(Event::Word, next), 3);
        QVERIFY(v->WaitUntilDone(0));

        // The connection is tried again at most five seconds apart.
        speech_test::Monitor monitor(log.clock(), helper_environment());
        QVERIFY(monitor.start());
        bool on_device = false;
        QElapsedTimer t;
        t.start();
        while (!on_device && t.elapsed() < 20000) {
            int again = 0;
            QVERIFY(v->Speak(QStringLiteral("back"), SVSFlagsAsync, &again));
            QVERIFY(log.wait_end(again, 10000));
            on_device = device->played_on_device() && device->heard_on_device();
            if (!on_device)
                QTest::qWait(500);
        }
        verify_paired(log.events);
        QVERIFY2(on_device, "the stream did not find the server again");
        QTest::qWait(300); // the monitor's last pieces
        QVERIFY2(monitor.heard_anything(), "nothing was heard on the sink");
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestDevice test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_device.moc"
