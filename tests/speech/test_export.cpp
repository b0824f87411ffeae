// Rendering a text into a file without a window: where the file cannot be opened, written or
// closed the failure names the file and the reason and has its kind; a stop keeps what was
// rendered as a whole file; in every case no temporary file is left and the voice speaks to
// its own stream afterwards.

#include "speech/export.h"
#include "tests/speech/read_only_folder.h"
#include "tests/speech/speech_fakes.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using Pace = ScriptedSynthesizer::Pace;
using Kind = speech::Status::Kind;

namespace {

QString words(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("word%1").arg(i);
    return out.join(u' ');
}

// A voice of the scripted synthesizer on a null device.
struct ExportFixture {
    std::shared_ptr<SynthesisLog> log = std::make_shared<SynthesisLog>();
    std::shared_ptr<speech::NullStream> device = std::make_shared<speech::NullStream>();
    std::unique_ptr<speech::Voice> voice;

    explicit ExportFixture(Pace pace) {
        speech::Status status;
        voice = speech::Voice::create(
            std::make_unique<ScriptedSynthesizer>(QStringList{QStringLiteral("A")}, log, pace),
            &status, device);
    }
};

QStringList files_left(const QString& folder) {
    QStringList left;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        left << QDir(folder).relativeFilePath(it.next());
    return left;
}

} // namespace

class TestExport final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); } // a full "disk" fails the write

    void failures_data();
    void failures();
    void progress_and_format();
    void into_a_stream();
};

void TestExport::failures_data() {
    QTest::addColumn<QString>("target");         // relative to a fresh folder
    QTest::addColumn<qint64>("file_size_limit"); // 0: none
    QTest::addColumn<QString>("fault");          // what else goes wrong
    QTest::addColumn<bool>("file_made");
    QTest::addColumn<QString>("reason"); // named in the failure; empty: success
    QTest::addColumn<Kind>("kind");
    const QString no_folder = QStringLiteral("no such file or folder");
    QTest::newRow("a folder") << QStringLiteral(".") << qint64(0) << QString() << false
                              << QStringLiteral("it is a folder") << Kind::io;
    QTest::newRow("missing folder") << QStringLiteral("gone/out.wav") << qint64(0) << QString()
                                    << false << no_folder << Kind::io;
    QTest::newRow("read-only folder")
        << QStringLiteral("ro/out.wav") << qint64(0) << QStringLiteral("read-only") << false
        << QStringLiteral("permission denied") << Kind::io;
    QTest::newRow("folder deleted during the export")
        << QStringLiteral("sub/out.wav") << qint64(0) << QStringLiteral("vanish") << false
        << no_folder << Kind::engine;
    // A failure leaves nothing where nothing was (the partial file goes with its temporary).
    QTest::newRow("disk full") << QStringLiteral("out.wav") << qint64(16384) << QString() << false
                               << QStringLiteral("File too large") << Kind::engine;
    // Opened, it takes nothing: a failed write, not a name that cannot be opened.
    QTest::newRow("a device with no room") << QStringLiteral("/dev/full") << qint64(0) << QString()
                                           << false << QStringLiteral("no space") << Kind::engine;
    QTest::newRow("cancel in progress")
        << QStringLiteral("out.wav") << qint64(0) << QStringLiteral("cancel") << true << QString()
        << Kind::none;
}

void TestExport::failures() {
    QFETCH(QString, target);
    QFETCH(qint64, file_size_limit);
    QFETCH(QString, fault);
    QFETCH(bool, file_made);
    QFETCH(QString, reason);
    QFETCH(Kind, kind);
    const bool cancel = fault == QLatin1String("cancel");
    const bool vanish = fault == QLatin1String("vanish");
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(target);
    const QString folder = QFileInfo(path).absolutePath();
    if (vanish)
        QVERIFY(QDir().mkpath(folder));
    std::optional<ReadOnlyFolder> read_only;
    if (fault == QLatin1String("read-only"))
        read_only.emplace(folder);
    ExportFixture x(cancel ? Pace::Endless : vanish ? Pace::Slow : Pace::Fast);
    QVERIFY(x.voice);

    int slices = 0;
    auto progress = [&](int) {
        if (vanish && slices == 0) // the folder goes while the text is rendered into it
            QDir(folder).removeRecursively();
        ++slices;
    };
    int asked = 0;
    auto should_stop = [&] {
        if (!cancel)
            return false;
        // Some audio is in the file, under whatever name, when the stop comes.
        QElapsedTimer guard;
        guard.start();
        while (!folder_has_audio(folder) && guard.elapsed() < 10000)
            QThread::msleep(2);
        ++asked;
        return true;
    };

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    if (file_size_limit > 0) {
        rlimit limited = old;
        limited.rlim_cur = rlim_t(file_size_limit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    speech::ExportTarget where;
    where.path = path;
    speech::Status status;
    {
        std::optional<ReadOnlyFolder::Refusal> as_user;
        if (read_only) {
            as_user.emplace();
            QVERIFY(as_user->ok());
        }
        status = speech::render_to_file(*x.voice, words(100), where, progress, should_stop);
    }
    setrlimit(RLIMIT_FSIZE, &old);

    if (reason.isEmpty()) {
        QVERIFY2(status, qPrintable(status.message));
    } else {
        QVERIFY(!status);
        QVERIFY2(status.message.contains(path) && status.message.contains(reason),
                 qPrintable(status.message));
    }
    QCOMPARE(status.kind, kind);
    QCOMPARE(QFileInfo(path).isFile(), file_made);
    if (file_made)
        QVERIFY(read_wav(path).whole);
    QCOMPARE(files_left(dir.path()), file_made ? QStringList{target} : QStringList{});
    if (cancel) {
        const WavInfo wav = read_wav(path);
        QVERIFY(wav.whole);
        QVERIFY(wav.data_bytes > 0);
        QCOMPARE(asked, 1);
        QVERIFY(wait_for([&] { return !x.log->calls().empty(); }));
        QVERIFY(x.log->calls().at(0).stopped);
    }
    QCOMPARE(x.voice->AudioOutputStream(), x.device);

    // The voice speaks on where it did.
    QVERIFY(x.voice->WaitUntilDone(-1));
    QVERIFY(x.voice->Speak(QStringLiteral("still"), speech::SVSFlagsAsync));
    QVERIFY(x.voice->WaitUntilDone(-1));
    QCOMPARE(x.log->calls().back().text, QStringLiteral("still"));
}

// Progress rises to the text's end in word steps; the file has the target's format, and what
// was at the path stays until the new file replaces it whole.
void TestExport::progress_and_format() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    ExportFixture x(Pace::Slow);
    const QString text = words(200);
    std::vector<int> seen;
    bool old_kept = true;
    speech::ExportTarget where;
    where.path = path;
    where.format_type = 4; // SAFT8kHz8BitMono
    const speech::Status status = speech::render_to_file(*x.voice, text, where, [&](int done) {
        seen.push_back(done);
        old_kept &= QFileInfo(path).size() == 3;
    });
    QVERIFY2(status, qPrintable(status.message));
    QVERIFY(seen.size() > 1);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(seen.back() > 0 && seen.back() <= int(text.size()));
    QVERIFY(old_kept);
    const WavInfo wav = read_wav(path);
    QVERIFY(wav.whole);
    QCOMPARE(wav.sample_rate, 8000);
    QCOMPARE(wav.bits, 8);
    QCOMPARE(wav.channels, 1);
    QCOMPARE(wav.data_bytes, qint64(200) * 800 * 8000 / 16000); // 200 words of 50 ms
    QCOMPARE(x.voice->AudioOutputStream(), x.device);
}

// A stream of the caller's takes the audio and stays the caller's to finish.
void TestExport::into_a_stream() {
    struct Counting final : speech::AudioStream {
        Counting() : AudioStream(speech::AudioFormat(22)) {}
        bool accepts_format_change() const override { return false; }
        speech::Status begin(const speech::AudioFormat&, speech::StreamEvents& events,
                             const std::atomic<bool>&, speech::AudioFormat& actual) override {
            m_events = &events;
            events.start(0);
            actual = Format();
            return speech::Status::success();
        }
        speech::Status write(const char*, qint64 n) override {
            bytes += n;
            return speech::Status::success();
        }
        void word(qint64, int, int) override {}
        void end(bool) override { m_events->end(bytes); }
        std::atomic<qint64> bytes{0};
        speech::StreamEvents* m_events = nullptr;
    };
    ExportFixture x(Pace::Fast);
    auto stream = std::make_shared<Counting>();
    speech::ExportTarget where;
    where.stream = stream;
    QVERIFY(speech::render_to_file(*x.voice, words(3), where));
    const qint64 expected = qint64(3) * 800 * 22050 / 16000 * 2; // resampled, within a frame or two
    QVERIFY2(qAbs(stream->bytes.load() - expected) <= 8,
             qPrintable(QString::number(stream->bytes)));
    QCOMPARE(x.voice->AudioOutputStream(), x.device);
}

QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
