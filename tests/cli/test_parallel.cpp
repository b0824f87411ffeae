// Long texts on several cores: where the text is cut, that the joined file is the pieces'
// own audio in order, and that the words come out as from one process.

#include "cli/cli.h"
#include "cli/parallel.h"
#include "speech/voice.h"
#include "tests/cli/program.h"
#include "tests/cli/wav_header.h"
#include "tests/speech/probe_audio.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace cli_test;

namespace {

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sentences of a few words each: about 11,000 characters; with `chinese`, Chinese words in
// every fifth sentence, which another voice reads.
QString long_text(bool chinese = false) {
    const QStringList words{"alpha", "bravo", "charlie", "delta",  "echo", "foxtrot",
                            "golf",  "hotel", "india",   "juliet", "kilo", "lima"};
    QString text;
    for (int i = 0; i < 400; ++i) {
        QString sentence;
        for (int w = 0; w < 3 + i % 5; ++w)
            sentence += (w ? " " : "") + words[(i * 7 + w * 5) % words.size()];
        if (chinese && i % 5 == 2)
            sentence += QStringLiteral(" \u4F60\u597D \u4E16\u754C");
        sentence[0] = sentence[0].toUpper();
        text += sentence + QLatin1String(i % 3 == 0 ? "! " : i % 3 == 1 ? ". " : "?\n");
    }
    return text;
}

struct WordEvent {
    qint64 byte = 0;
    int character = 0, length = 0;
};

} // namespace

class ParallelTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sentence_cuts_data();
    void sentence_cuts();
    void joined_file_is_the_pieces_in_order_data();
    void joined_file_is_the_pieces_in_order();
    void every_kind_at_every_jobs_data();
    void every_kind_at_every_jobs();
    void words_as_from_one_process();
    void failing_worker_is_an_error_data();
    void failing_worker_is_an_error();
    void jobs_past_the_cores_are_capped_with_a_note();
    void stopped_worker_ends_the_export();
    void pieces_of_a_killed_export_are_removed_next_time();
    void low_descriptor_limit_takes_fewer_workers_data();
    void low_descriptor_limit_takes_fewer_workers();
    void worker_command_refuses_bad_input_data();
    void worker_command_refuses_bad_input();

private:
    QTemporaryDir m_dir;
};

void ParallelTest::initTestCase() {
    QVERIFY2(QFileInfo(program()).isExecutable(), "VT_PROGRAM names no program");
    QVERIFY(m_dir.isValid());
    QVERIFY(long_text().size() >= cli::parallel_min_characters);
}

void ParallelTest::sentence_cuts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QList<qsizetype>>("cuts");

    // Cuts fall after the white space that follows the first sentence end from each share.
    QTest::newRow("halves") << "One two. Three four. Five six." << 2 << QList<qsizetype>{21};
    QTest::newRow("thirds") << "Aa. Bb. Cc. Dd. Ee. Ff." << 3 << QList<qsizetype>{12, 20};
    QTest::newRow("line end after the stop")
        << "Aaaa bbbb cccc?\ndddd." << 2 << QList<qsizetype>{16};
    QTest::newRow("full-width stops need no space")
        << QStringLiteral("第一句话。第二句话！第三句话？") << 3 << QList<qsizetype>{10};
    QTest::newRow("a point inside a number is no end")
        << "Pi is 3.14159 and e is 2.71828 here." << 2 << QList<qsizetype>{};
    QTest::newRow("no sentence end") << "just words and more words" << 4 << QList<qsizetype>{};
    QTest::newRow("the first end at or after the share")
        << "Aaaaaaaaaaaaaaaaaa. Bb." << 2 << QList<qsizetype>{20};
    QTest::newRow("the last stop cuts nothing off")
        << "Aa. Bbbbbbbbbbbbbbbbbbbbbb." << 2 << QList<qsizetype>{};
    QTest::newRow("one piece") << "Aa. Bb. Cc." << 1 << QList<qsizetype>{};
    QTest::newRow("shares without their own end are skipped")
        << "Aa. Bbbbbbbbbbbbbbbbbbbbbbbbbb. Cc." << 4 << QList<qsizetype>{32};
    // The reader's sentences: "p.m." ends none, so no piece starts at "today".
    QTest::newRow("a short form ends no piece")
        << "We meet at 3.5 p.m. today in the big hall. Bring a pen." << 3 << QList<qsizetype>{43};
    // A long stretch with no sentence end still runs on several cores: cut at word starts,
    // else every so many characters.
    QTest::newRow("a long line is cut at word starts")
        << QString("abcdefghi ").repeated(2000) << cli::piece_count(20000)
        << QList<qsizetype>{1430,  2860,  4290,  5720,  7150,  8580, 10000,
                            11430, 12860, 14290, 15720, 17150, 18580};
    QTest::newRow("letters alone are cut every so many")
        << QString(20000, u'a') << cli::piece_count(20000)
        << QList<qsizetype>{1428,  2857,  4285,  5714,  7142,  8571, 10000,
                            11428, 12857, 14285, 15714, 17142, 18571};
    // A cut never falls between the halves of a character outside the BMP.
    QTest::newRow("never inside a surrogate pair")
        << QStringLiteral("\U0001F600").repeated(2000) << 1 << QList<qsizetype>{1334, 2666};
}

void ParallelTest::sentence_cuts() {
    QFETCH(QString, text);
    QFETCH(int, pieces);
    QFETCH(QList<qsizetype>, cuts);
    QCOMPARE(cli::sentence_cuts(text, pieces), cuts);
}

// The file of several workers holds exactly what one process gives for each piece on its own,
// piece after piece: nothing lost, doubled or reordered at the joins, in every kind of format.
void ParallelTest::joined_file_is_the_pieces_in_order_data() {
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments"); // of every run
    QTest::addColumn<bool>("chinese");
    const QString espeak = QStringLiteral("espeak-ng:gmw/en-US");
    QTest::newRow("engine rate") << espeak << "22" << QStringList{} << QStringList{} << false;
    QTest::newRow("resampled up, stereo")
        << espeak << "35" << QStringList{} << QStringList{} << false;
    QTest::newRow("resampled down, 8-bit")
        << espeak << "4" << QStringList{} << QStringList{} << false;
    // Every piece goes through a file beside the output, the file's whole frames only.
    QTest::newRow("48 kHz 8-bit stereo")
        << espeak << "37" << QStringList{} << QStringList{} << false;
    // The other engine, the default voice A.
    QTest::newRow("default voice") << "A"
                                   << "16" << QStringList{} << QStringList{} << false;
    // A worker loads the voice and rate before it forks a piece's process; a piece that
    // switches to the Mandarin voice and back starts from them all the same.
    QTest::newRow("slower, with Chinese words")
        << espeak << "22" << QStringList{} << QStringList{"--rate", "-4"} << true;
}

void ParallelTest::joined_file_is_the_pieces_in_order() {
    VT_SKIP_WITHOUT_WORKERS();
    QFETCH(QString, voice);
    QFETCH(QString, format);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(bool, chinese);
    const QString text = long_text(chinese);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    const QString text_path = m_dir.filePath(tag + "-long.txt");
    QVERIFY(write_file(text_path, text.toUtf8()));
    const QString joined = m_dir.filePath(tag + ".wav");
    const Run r = run_program(m_dir.path(),
                              QStringList{"speak", "--voice", voice, "--jobs", jobs(3), "--format",
                                          format, "-o", joined, text_path} +
                                  arguments,
                              {}, 0, environment);
    QVERIFY(r.finished);
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY(r.err.isEmpty());

    const QList<qsizetype> cuts = cli::sentence_cuts(text, cli::piece_count(text.size()));
    QVERIFY(cuts.size() >= 2);
    QByteArray pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= cuts.size(); ++i) {
        const qsizetype end = i < cuts.size() ? cuts[i] : text.size();
        const QString piece = m_dir.filePath(QStringLiteral("%1-piece-%2.txt").arg(tag).arg(i));
        QVERIFY(write_file(piece, text.mid(start, end - start).toUtf8()));
        const Run one =
            run_program(m_dir.path(), QStringList{"speak", "--voice", voice, "--jobs", "1",
                                                  "--format", format, "-o", piece + ".wav", piece} +
                                          arguments);
        QCOMPARE(one.status, 0);
        pieces += wav_data(piece + ".wav");
        start = end;
    }
    const WavHeader h = read_wav_header(joined);
    QVERIFY2(h.ok, qPrintable(h.problem));
    QCOMPARE(h.data_bytes, pieces.size());
    QVERIFY(wav_data(joined) == pieces);
    // Nothing is left behind beside the output.
    QCOMPARE(QDir(m_dir.path())
                 .entryList({".vocab-trainer-*", tag + ".wav.*"},
                            QDir::Files | QDir::Dirs | QDir::Hidden),
             QStringList{});

    // Against one process for the whole text only the pauses at the joins differ.
    const QString single = m_dir.filePath(tag + "-single.wav");
    QCOMPARE(run_program(m_dir.path(), QStringList{"speak", "--voice", voice, "--jobs", "1",
                                                   "--format", format, "-o", single, text_path} +
                                           arguments)
                 .status,
             0);
    const double difference = std::abs(read_wav_header(single).seconds() - h.seconds());
    QVERIFY2(difference < 0.5 * double(cuts.size()), qPrintable(QString::number(difference)));
}

// Each kind of file from one process and from workers: a whole file as long as the WAV of the
// same run (the Vorbis encoder overflowed its stack on a whole piece handed over at once).
void ParallelTest::every_kind_at_every_jobs_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("jobs");
    for (const char* kind : {"wav", "mp3", "ogg", "opus", "flac"}) {
        for (const int jobs : {1, 4})
            QTest::addRow("%s, --jobs %d", kind, jobs) << QString::fromLatin1(kind) << jobs;
    }
}

void ParallelTest::every_kind_at_every_jobs() {
    QFETCH(QString, kind);
    QFETCH(int, jobs);
    const QString text = long_text();
    QVERIFY(cli::piece_count(text.size()) >= 7);
    const QString text_path = m_dir.filePath("kinds.txt");
    if (!QFileInfo::exists(text_path))
        QVERIFY(write_file(text_path, text.toUtf8()));
    auto speak = [&](const QString& out) {
        return run_program(m_dir.path(), {"speak", "--voice", "espeak-ng:gmw/en-US", "--jobs",
                                          cli_test::jobs(jobs), "-o", out, text_path});
    };
    const QString reference = m_dir.filePath(QStringLiteral("kinds-%1.wav").arg(jobs));
    if (!QFileInfo::exists(reference))
        QCOMPARE(speak(reference).status, 0);
    const QString out = m_dir.filePath(QStringLiteral("kinds-%1.%2").arg(jobs).arg(kind));
    const Run r = speak(out);
    QVERIFY(r.finished);
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const speech_test::AudioProbe wav = speech_test::probe_audio(reference);
    const speech_test::AudioProbe got = speech_test::probe_audio(out);
    QVERIFY(wav.ok && wav.seconds > 60);
    QVERIFY2(got.ok, qPrintable(out));
    QVERIFY2(std::abs(got.seconds - wav.seconds) < 0.1,
             qPrintable(QStringLiteral("%1 s against %2 s").arg(got.seconds).arg(wav.seconds)));
    QCOMPARE(QDir(m_dir.path())
                 .entryList({".vocab-trainer-*", "kinds-*.part"},
                            QDir::Files | QDir::Dirs | QDir::Hidden),
             QStringList());
}

// The same words at the same places of the text as the one-process path reports, and byte
// positions that run forward through the file.
void ParallelTest::words_as_from_one_process() {
    const QString text = long_text();
    speech::Status status;
    auto file = std::make_shared<speech::FileStream>();
    file->Format().setType(22);
    QVERIFY(file->Open(m_dir.filePath("one.wav")));
    auto voice = speech::Voice::create(speech::make_speech_synthesizer(), &status,
                                       std::make_shared<speech::NullStream>());
    QVERIFY2(voice, qPrintable(status.message));
    const QString voice_id = QStringLiteral("espeak-ng:gmw/en-US");
    bool found = false;
    for (const speech::VoiceToken& t : voice->GetVoices()) {
        if (t.Id() == voice_id)
            found = bool(voice->setVoice(t));
    }
    QVERIFY(found);
    voice->setAllowAudioOutputFormatChangesOnNextSet(false);
    QVERIFY(voice->setAudioOutputStream(file));
    std::vector<WordEvent> one;
    connect(voice.get(), &speech::Voice::Word, this, [&](int, qint64 p, int c, int l) {
        one.push_back({p, c, l});
    });
    QVERIFY(voice->Speak(text, speech::SVSFlagsAsync));
    QElapsedTimer clock;
    clock.start();
    while (!voice->WaitUntilDone(20) && clock.elapsed() < 120000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(file->Close());
    voice.reset();

    cli::ParallelRequest request;
    request.text = text;
    request.voice_id = voice_id;
    request.format_type = 22;
    request.output = m_dir.filePath("many.wav");
    request.jobs = 3;
    request.worker_program = program();
    cli::ParallelExport run;
    std::vector<WordEvent> many;
    qint64 progress = 0;
    run.on_word = [&](qint64 p, int c, int l) { many.push_back({p, c, l}); };
    run.on_progress = [&](qint64 done) {
        QVERIFY(done >= progress);
        progress = done;
    };
    QCOMPARE(run.run(request), cli::exit_ok);
    QCOMPARE(progress, text.size());

    QVERIFY(one.size() > 1000);
    QCOMPARE(many.size(), one.size());
    const qint64 data = read_wav_header(request.output).data_bytes;
    for (size_t i = 0; i < one.size(); ++i) {
        QCOMPARE(many[i].character, one[i].character);
        QCOMPARE(many[i].length, one[i].length);
        QVERIFY(many[i].byte < data);
        if (i > 0)
            QVERIFY(many[i].byte > many[i - 1].byte);
    }
}

// A worker that dies or cannot speak is a failed export, with a file that is still a whole WAV.
void ParallelTest::failing_worker_is_an_error_data() {
    QTest::addColumn<QString>("worker");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("error");
    QTest::newRow("worker dies") << "/bin/false"
                                 << "espeak-ng:gmw/en-US"
                                 << "A worker process ended before its piece was done.";
    QTest::newRow("worker lacks the voice") << program() << "no-such-engine:voice"
                                            << "There is no voice \"no-such-engine:voice\".";
}

void ParallelTest::failing_worker_is_an_error() {
    QFETCH(QString, worker);
    QFETCH(QString, voice);
    QFETCH(QString, error);
    cli::ParallelRequest request;
    request.text = long_text();
    request.voice_id = voice;
    request.format_type = 35;
    request.output = m_dir.filePath("failed.wav");
    request.jobs = 2;
    request.worker_program = worker;
    cli::ParallelExport run;
    QCOMPARE(run.run(request), cli::exit_failed);
    QCOMPARE(run.error(), error);
    // Nothing was there, and nothing is left: no partial file, no temporary one.
    QVERIFY(!QFileInfo::exists(request.output));
    QCOMPARE(QDir(m_dir.path()).entryList({"failed.wav*"}, QDir::Files | QDir::Hidden),
             QStringList());
}

// More workers than cores only share them: the count stops at the cores, and says so.
void ParallelTest::jobs_past_the_cores_are_capped_with_a_note() {
    const QString text_path = m_dir.filePath("capped.txt");
    QVERIFY(write_file(text_path, long_text().toUtf8()));
    const QString out = m_dir.filePath("capped.wav");
    const Run r = run_program(m_dir.path(), {"speak", "--voice", "espeak-ng:gmw/en-US", "--jobs",
                                             "10000", "--format", "22", "-o", out, text_path});
    QVERIFY(r.finished);
    QVERIFY2(r.status == 0, r.err.constData());
    QVERIFY2(r.err.contains("--jobs 10000 is more than the ") &&
                 r.err.contains(" workers are used"),
             r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(read_wav_header(out).ok);
}

namespace {

// The processes whose parent is `parent` and whose command line holds `word`.
QList<qint64> children_running(qint64 parent, const QByteArray& word) {
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[1].toLongLong() == parent && cmdline.readAll().contains(word))
            found << pid;
    }
    return found;
}

} // namespace

// A worker that stops (SIGSTOP) and sends nothing is ended after the silence limit (short
// here), and the export fails with a line that says so instead of waiting for ever.
void ParallelTest::stopped_worker_ends_the_export() {
    VT_SKIP_WITHOUT_WORKERS();
    QString text;
    for (int i = 0; i < 6; ++i)
        text += long_text();
    const QString text_path = m_dir.filePath("stopped.txt");
    QVERIFY(write_file(text_path, text.toUtf8()));
    QProcess p;
    QProcessEnvironment env = isolated_environment(m_dir.path());
    env.insert("VT_WORKER_SILENCE_MS", "1500");
    p.setProcessEnvironment(env);
    p.start(program(), {"speak", "--voice", "espeak-ng:gmw/en-US", "--jobs", "2", "--format", "22",
                        "-o", m_dir.filePath("stopped.wav"), text_path});
    QVERIFY(p.waitForStarted(10000));
    QList<qint64> workers;
    QElapsedTimer clock;
    clock.start();
    while (workers.isEmpty() && clock.elapsed() < 30000 && p.state() == QProcess::Running) {
        QTest::qWait(20);
        workers = children_running(p.processId(), "render-pieces");
    }
    QVERIFY2(!workers.isEmpty(), "no worker seen");
    QCOMPARE(::kill(pid_t(workers.first()), SIGSTOP), 0);
    const bool finished = p.waitForFinished(60000);
    if (!finished) {
        ::kill(pid_t(workers.first()), SIGCONT);
        p.kill();
        p.waitForFinished(5000);
    }
    QVERIFY2(finished, "the export waited on the stopped worker");
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains("A worker process sent nothing for 1.5 s"), err.constData());
    // A failure leaves nothing where nothing was: no partial file, no piece beside it.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("stopped.wav")));
    QCOMPARE(QDir(m_dir.path())
                 .entryList({"stopped.wav*", ".vocab-trainer-*"},
                            QDir::Files | QDir::Dirs | QDir::Hidden),
             QStringList());
    // The stopped worker was ended, not left behind.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(workers.first())),
                             10000);
}

// The pieces live in one folder per export, locked while it runs: a killed export's folder
// is removed by the next export there, and a running export's folder is left alone.
void ParallelTest::pieces_of_a_killed_export_are_removed_next_time() {
    VT_SKIP_WITHOUT_WORKERS();
    QTemporaryDir dir(m_dir.filePath("killed-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString text_path = dir.filePath("text.txt");
    QVERIFY(write_file(text_path, long_text().repeated(12).toUtf8()));
    auto piece_folders = [&] {
        return QDir(dir.path()).entryList({".vocab-trainer-*"}, QDir::Dirs | QDir::Hidden);
    };
    auto start = [&](QProcess& p, const QString& out) {
        p.setProcessEnvironment(isolated_environment(dir.path()));
        p.start(program(), {"speak", "--voice", "espeak-ng:gmw/en-US", "--jobs", jobs(2),
                            "--format", "22", "-o", dir.filePath(out), text_path});
        return p.waitForStarted(10000);
    };
    // Once pieces are on disk, the export is killed; its workers go with it.
    QProcess killed;
    QVERIFY(start(killed, "killed.wav"));
    auto pieces_written = [&] {
        for (const QString& folder : piece_folders()) {
            for (const QFileInfo& f :
                 QDir(dir.filePath(folder)).entryInfoList(QDir::Files | QDir::Hidden))
                if (f.size() > 0)
                    return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(pieces_written() || killed.state() != QProcess::Running, 60000);
    QVERIFY(killed.state() == QProcess::Running);
    const QList<qint64> workers = children_running(killed.processId(), "render-pieces");
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    for (const qint64 worker : workers)
        ::kill(pid_t(worker), SIGKILL);
    const QStringList stale = piece_folders();
    QCOMPARE(stale.size(), 1);

    // The next export removes it; its own folder is locked while it runs.
    QProcess running;
    QVERIFY(start(running, "running.wav"));
    QTRY_VERIFY_WITH_TIMEOUT((piece_folders().size() == 1 && piece_folders() != stale) ||
                                 running.state() != QProcess::Running,
                             60000);
    QVERIFY(running.state() == QProcess::Running);
    const QStringList held = piece_folders();

    // Another export there meanwhile leaves the running one's folder alone.
    QVERIFY(write_file(dir.filePath("short.txt"), "A few words."));
    const Run next = run_program(dir.path(), {"speak", "--jobs", "1", "-o",
                                              dir.filePath("next.wav"), dir.filePath("short.txt")});
    QCOMPARE(next.status, 0);
    QVERIFY(running.state() == QProcess::Running);
    QCOMPARE(piece_folders(), held);
    QVERIFY(running.waitForFinished(120000));
    QCOMPARE(running.exitCode(), 0);
    QCOMPARE(piece_folders(), QStringList());
}

void ParallelTest::low_descriptor_limit_takes_fewer_workers_data() {
    QTest::addColumn<int>("limit"); // ulimit -n
    QTest::newRow("room for a few workers") << 24;
    QTest::newRow("room for about one: one process") << 20;
}

// Descriptors too few for every worker: fewer workers, down to one process, and a whole file.
void ParallelTest::low_descriptor_limit_takes_fewer_workers() {
    QFETCH(int, limit);
    const QString text_path = m_dir.filePath("fds.txt");
    QVERIFY(write_file(text_path, long_text().toUtf8()));
    const QString out = m_dir.filePath(QStringLiteral("fds-%1.wav").arg(limit));
    QProcess p;
    p.setProcessEnvironment(isolated_environment(m_dir.path()));
    p.start("/bin/sh", {"-c", QStringLiteral("ulimit -n %1; exec \"$0\" \"$@\"").arg(limit),
                        program(), "speak", "--voice", "espeak-ng:gmw/en-US", "--jobs", jobs(4),
                        "--format", "22", "-o", out, text_path});
    QVERIFY(p.waitForStarted(10000));
    QVERIFY(p.waitForFinished(120000));
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(p.exitCode() == 0, err.constData());
    QVERIFY2(err.isEmpty(), err.constData());
    const WavHeader h = read_wav_header(out);
    QVERIFY2(h.ok, qPrintable(h.problem));
    QVERIFY(h.seconds() > 60);
}

void ParallelTest::worker_command_refuses_bad_input_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("error");
    const QByteArray file = m_dir.filePath("worker-piece.raw").toUtf8().toHex();
    QTest::newRow("format past the WAV types") << "99" << QByteArray() << QByteArray("--format");
    QTest::newRow("format not a number") << "lots" << QByteArray() << QByteArray("--format");
    QTest::newRow("piece length past 64 bits") << "22"
                                               << "piece 99999999999999999999999 " + file + "\n"
                                               << QByteArray("not understood");
    QTest::newRow("piece length past any text") << "22"
                                                << "piece 999999999999 " + file + "\n"
                                                << QByteArray("not understood");
    // The longest a piece may be, with nothing after the header: nothing is allocated for it.
    QTest::newRow("longest piece, no text") << "22"
                                            << "piece 1073741824 " + file + "\n"
                                            << QByteArray("ended early");
    QTest::newRow("piece without its file")
        << "22" << QByteArray("piece 5\nhello") << QByteArray("not understood");
}

// The hidden worker command checks what it is given: a usage error, never a crash.
void ParallelTest::worker_command_refuses_bad_input() {
    QFETCH(QString, format);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, error);
    QFile::remove(m_dir.filePath("worker-piece.raw"));
    QVERIFY(write_file(m_dir.filePath("worker-piece.raw"), {}));
    const Run r = run_program(
        m_dir.path(), {"render-pieces", "--voice-id", "espeak-ng:gmw/en-US", "--format", format},
        input);
    QVERIFY(r.finished);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(error), r.err.constData());
}

QTEST_GUILESS_MAIN(ParallelTest)
#include "test_parallel.moc"
