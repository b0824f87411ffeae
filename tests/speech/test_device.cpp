// The audio device path, against a private sound server with a null sink that plays in real
// time. Skipped where no sound server program is installed.

#include "speech_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace speech;
using speech_test::CountingSynthesizer;
using speech_test::Event;
using speech_test::Recorder;

class TestDevice final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_keep_alive;
    std::atomic<qint64> m_samples{0};

    // Each helper process ends by itself after this long, even if the test dies.
    static constexpr int helper_seconds = 120;

    void start_helper(QProcess& process, const QString& program, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
        env.insert(QStringLiteral("PULSE_SERVER"), server_address());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("timeout"),
                      QStringList{QString::number(helper_seconds), program} + args);
    }
    QString socket_path() const { return m_dir.filePath(QStringLiteral("native")); }
    QString server_address() const { return QStringLiteral("unix:") + socket_path(); }

    static void stop(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

private slots:
    void initTestCase() {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString pacat = QStandardPaths::findExecutable(QStringLiteral("pacat"));
        if (pulseaudio.isEmpty() || pacat.isEmpty())
            QSKIP("pulseaudio is not installed");
        QVERIFY(m_dir.isValid());
        start_helper(m_server, pulseaudio,
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                      QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                      QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                      QStringLiteral("module-null-sink sink_name=null"), QStringLiteral("-L"),
                      QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1")
                          .arg(socket_path())});
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(socket_path()) && t.elapsed() < 5000 &&
               m_server.state() != QProcess::NotRunning)
            QTest::qWait(20);
        if (!QFileInfo::exists(socket_path())) {
            stop(m_server);
            QSKIP("the private sound server did not start");
        }
        // An idle null sink is suspended and delays a new stream by seconds: keep it playing.
        m_keep_alive.setStandardInputFile(QStringLiteral("/dev/zero"));
        start_helper(m_keep_alive, pacat,
                     {QStringLiteral("--playback"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=44100"), QStringLiteral("--channels=2")});
        qputenv("PULSE_SERVER", server_address().toLocal8Bit());
        qputenv("PULSE_RUNTIME_PATH", m_dir.path().toLocal8Bit());
        QTest::qWait(200);
    }

    void cleanupTestCase() {
        stop(m_keep_alive);
        stop(m_server);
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
        v->setAudioOutputStream(device);
        Recorder log(*v);
        m_samples = 0;
        int n = 0;
        const QString text = QStringLiteral("one two three four five six seven eight");
        QVERIFY(v->Speak(text, SVSFlagsAsync, &n));
        QVERIFY(log.wait_end(n, 30000));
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
        QString text;
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("This is spoken on the device for a long time. ");
        int n = 0;
        QVERIFY(v->Speak(text, SVSFlagsAsync, &n));
        QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, n) >= 2, 10000);
        const qint64 purged_at = log.now();
        QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
        QVERIFY(log.wait_end(n, 1000));
        QVERIFY(log.events.back().at_ms - purged_at < 1000);
        int next = 0;
        QVERIFY(v->Speak(QStringLiteral("again"), SVSFlagsAsync, &next));
        QVERIFY(log.wait_end(next, 10000));
        QCOMPARE(log.count(Event::Start, next), 1);
    }
};

QTEST_GUILESS_MAIN(TestDevice)
#include "test_device.moc"
