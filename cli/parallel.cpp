#include "cli/parallel.h"

#include "cli/cli.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "speech/voice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace cli {
namespace {

constexpr qint64 copy_chunk_bytes = 4 << 20;
constexpr int worker_start_ms = 30000;

bool is_full_width_end(QChar c) {
    return c == u'。' || c == u'！' || c == u'？';
}

bool is_end(QChar c) {
    return c == u'.' || c == u'!' || c == u'?';
}

QString piece_path(const QString& dir, int index) {
    return QDir(dir).filePath(QStringLiteral("%1.pcm").arg(index));
}

// --- worker side ---

// One piece's audio as raw frames in a file; its words go to the parent on stdout.
class PieceStream final : public speech::AudioStream {
public:
    PieceStream(int format_type, const QString& path, int index)
        : AudioStream(speech::AudioFormat(format_type)), m_file(path), m_index(index) {}

    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    bool accepts_format_change() const override { return false; }

    speech::Status begin(const speech::AudioFormat&, speech::StreamEvents& events,
                         const std::atomic<bool>&, speech::AudioFormat& actual) override {
        m_events = &events;
        events.start(0);
        actual = Format();
        return speech::Status::success();
    }
    speech::Status write(const char* data, qint64 bytes) override {
        if (m_file.write(data, bytes) != bytes) {
            if (m_error)
                m_error = speech::Status::failure(m_file.errorString());
            return m_error;
        }
        m_bytes += bytes;
        return speech::Status::success();
    }
    void word(qint64 frame, int character_position, int length) override {
        std::lock_guard lock(report_mutex());
        std::fprintf(stdout, "w %d %lld %d %d\n", m_index, static_cast<long long>(frame),
                     character_position, length);
        if (++m_words % 32 == 0)
            std::fflush(stdout);
    }
    void end(bool) override {
        if (m_events)
            m_events->end(m_bytes);
        m_events = nullptr;
    }
    speech::Status finish() {
        if (m_error && !m_file.flush())
            m_error = speech::Status::failure(m_file.errorString());
        m_file.close();
        return m_error;
    }

    static std::mutex& report_mutex() {
        static std::mutex m;
        return m;
    }

private:
    QFile m_file;
    int m_index;
    speech::StreamEvents* m_events = nullptr;
    speech::Status m_error;
    qint64 m_bytes = 0;
    int m_words = 0;
};

void report(const QByteArray& line) {
    std::lock_guard lock(PieceStream::report_mutex());
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// --- parent side ---

// The joined file's events, handed on as they are raised.
class JoinEvents final : public speech::StreamEvents {
public:
    explicit JoinEvents(const ParallelExport& owner) : m_owner(owner) {}
    void start(qint64) override {}
    void word(qint64 position, int character, int length) override {
        if (m_owner.on_word)
            m_owner.on_word(position, character, length);
    }
    void end(qint64) override {}

private:
    const ParallelExport& m_owner;
};

struct WordLine {
    qint64 frame;
    int character;
    int length;
};

struct Piece {
    qsizetype start = 0;
    qsizetype length = 0;
    bool done = false;
    int worker = -1;
    qint64 rendered = 0; // characters, as far as its words tell
    std::vector<WordLine> words;
};

} // namespace

QList<qsizetype> sentence_cuts(const QString& text, int pieces) {
    QList<qsizetype> cuts;
    const qsizetype n = text.size();
    for (int i = 1; i < pieces; ++i) {
        const qsizetype target = n * i / pieces;
        const qsizetype limit = n * (i + 1) / pieces; // the next share's own cut starts there
        qsizetype at = std::max(target, cuts.isEmpty() ? qsizetype(0) : cuts.last());
        qsizetype cut = -1;
        for (; at < limit && cut < 0; ++at) {
            const QChar c = text[at];
            if (is_full_width_end(c))
                cut = at + 1;
            else if (is_end(c) && at + 1 < n && text[at + 1].isSpace())
                cut = at + 1;
        }
        if (cut < 0)
            continue;
        while (cut < n && text[cut].isSpace())
            ++cut;
        if (cut < n && (cuts.isEmpty() || cut > cuts.last()))
            cuts.append(cut);
    }
    return cuts;
}

int piece_count(qsizetype characters, int jobs) {
    return int(std::clamp<qsizetype>(characters / min_piece_characters, 1,
                                     qsizetype(std::max(jobs, 1)) * pieces_per_worker));
}

int ParallelExport::run(const ParallelRequest& request) {
    const QString& text = request.text;
    const int wanted = piece_count(text.size(), request.jobs);
    std::vector<Piece> pieces;
    {
        qsizetype start = 0;
        auto add = [&](qsizetype end) {
            Piece piece;
            piece.start = start;
            piece.length = end - start;
            pieces.push_back(std::move(piece));
            start = end;
        };
        for (const qsizetype cut : sentence_cuts(text, wanted))
            add(cut);
        add(text.size());
    }

    const QFileInfo out(request.output);
    QTemporaryDir parts(QDir(out.absolutePath()).filePath(QStringLiteral(".vocab-trainer-XXXXXX")));
    if (!parts.isValid()) {
        m_error = QStringLiteral("The folder %1 cannot be written.")
                      .arg(QDir::toNativeSeparators(out.absolutePath()));
        return exit_usage;
    }
    auto file = std::make_shared<speech::FileStream>();
    file->Format().setType(request.format_type);
    const speech::Status opened =
        file->Open(request.output, speech::FileStream::SSFMCreateForWrite, false);
    if (!opened) {
        m_error = opened.message;
        return exit_usage;
    }
    JoinEvents events(*this);
    std::atomic<bool> cancelled{false};
    speech::AudioFormat actual = file->Format();
    speech::Status status = file->begin(file->Format(), events, cancelled, actual);
    const int align = actual.block_align();

    QEventLoop loop;
    int result = exit_ok;
    bool stopping = false;
    auto fail = [&](const QString& why, int code) {
        if (result == exit_ok) {
            m_error = why;
            result = code;
        }
        loop.quit();
    };
    if (!status)
        fail(status.message, exit_failed);

    const int worker_count = std::min<int>(request.jobs, int(pieces.size()));
    std::vector<std::unique_ptr<QProcess>> workers; // every one started, done or not
    size_t next_piece = 0, next_join = 0;
    qint64 joined_frames = 0;
    QByteArray buffer;
    const QStringList args{QLatin1String(render_piece_command),
                           QStringLiteral("--voice-id"),
                           request.voice_id,
                           QStringLiteral("--rate"),
                           QString::number(request.rate),
                           QStringLiteral("--volume"),
                           QString::number(request.volume),
                           QStringLiteral("--format"),
                           QString::number(actual.Type()),
                           QStringLiteral("--dir"),
                           parts.path()};

    // Pieces go into the file in text order, as soon as all before them are in.
    auto join = [&] {
        while (result == exit_ok && next_join < pieces.size() && pieces[next_join].done) {
            Piece& piece = pieces[next_join];
            for (const WordLine& w : piece.words)
                file->word(joined_frames + w.frame, int(piece.start) + w.character, w.length);
            QFile part(piece_path(parts.path(), int(next_join)));
            if (!part.open(QIODevice::ReadOnly)) {
                fail(QStringLiteral("A rendered piece could not be read back: %1")
                         .arg(part.errorString()),
                     exit_failed);
                return;
            }
            qint64 bytes = 0;
            for (;;) {
                buffer.resize(copy_chunk_bytes);
                const qint64 got = part.read(buffer.data(), copy_chunk_bytes);
                if (got <= 0)
                    break;
                const speech::Status wrote = file->write(buffer.constData(), got);
                if (!wrote) {
                    fail(wrote.message, exit_failed);
                    return;
                }
                bytes += got;
            }
            part.remove();
            joined_frames += bytes / align;
            piece.words = {};
            ++next_join;
        }
        if (next_join == pieces.size())
            loop.quit();
    };

    // Each piece gets a fresh process: an engine that spoke before would carry its state
    // into the piece, and the piece would not sound as it does on its own.
    std::function<void()> start_next;
    auto on_line = [&](size_t index, const QByteArray& line) {
        Piece& piece = pieces[index];
        const QList<QByteArray> f = line.split(' ');
        if (f[0] == "w" && f.size() == 5) {
            const WordLine word{f[2].toLongLong(), f[3].toInt(), f[4].toInt()};
            piece.words.push_back(word);
            piece.rendered = std::max<qint64>(piece.rendered, word.character + word.length);
        } else if (f[0] == "d") {
            piece.done = true;
            piece.rendered = piece.length;
            start_next();
            join();
        } else if (f[0] == "e" || f[0] == "x") {
            const QString why = QString::fromUtf8(line.mid(line.indexOf(' ', 2) + 1));
            fail(f[0] == "e" ? why
                             : QStringLiteral("Writing %1 failed: %2")
                                   .arg(QDir::toNativeSeparators(request.output), why),
                 exit_failed);
        }
    };
    start_next = [&] {
        if (result != exit_ok || next_piece >= pieces.size())
            return;
        const size_t index = next_piece++;
        auto worker = std::make_unique<QProcess>();
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess* p = worker.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, p, [&, p, index] {
            while (p->canReadLine())
                on_line(index, p->readLine().chopped(1));
        });
        QObject::connect(p, &QProcess::finished, p, [&, p, index] {
            while (p->canReadLine())
                on_line(index, p->readLine().chopped(1));
            if (!stopping && !pieces[index].done)
                fail(QStringLiteral("A worker process ended before its piece was done."),
                     exit_failed);
        });
        workers.push_back(std::move(worker));
        p->start(request.worker_program, args);
        if (!p->waitForStarted(worker_start_ms)) {
            fail(QStringLiteral("A worker process could not start: %1").arg(p->errorString()),
                 exit_failed);
            return;
        }
        const Piece& piece = pieces[index];
        const QByteArray utf8 = text.mid(piece.start, piece.length).toUtf8();
        p->write("piece " + QByteArray::number(qulonglong(index)) + ' ' +
                 QByteArray::number(utf8.size()) + '\n');
        p->write(utf8);
        p->closeWriteChannel();
    };
    for (int w = 0; w < worker_count; ++w)
        start_next();

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (should_stop && should_stop()) {
            if (result == exit_ok)
                result = exit_interrupted;
            loop.quit();
            return;
        }
        if (on_progress) {
            qint64 done = 0;
            for (const Piece& piece : pieces)
                done += std::min<qint64>(piece.rendered, piece.length);
            on_progress(done);
        }
    });
    tick.start(50);
    if (result == exit_ok && next_join < pieces.size())
        loop.exec();
    tick.stop();

    stopping = true;
    for (const auto& worker : workers) {
        worker->kill();
        worker->waitForFinished(5000);
    }
    file->end(result != exit_ok);
    // Closed in every case, so that what was joined is a whole WAV file.
    const speech::Status closed = file->Close();
    if (result == exit_ok && !closed) {
        m_error = closed.message;
        result = exit_failed;
    }
    if (result == exit_ok && on_progress)
        on_progress(text.size());
    return result;
}

int render_pieces(const QStringList& args) {
    ignore_interrupts(); // Ctrl-C reaches the whole process group; the parent decides
    QCommandLineParser parser;
    const QCommandLineOption voice_id(QStringLiteral("voice-id"), {}, QStringLiteral("ID"));
    const QCommandLineOption rate(QStringLiteral("rate"), {}, QStringLiteral("R"));
    const QCommandLineOption volume(QStringLiteral("volume"), {}, QStringLiteral("V"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("TYPE"));
    const QCommandLineOption dir(QStringLiteral("dir"), {}, QStringLiteral("DIR"));
    parser.addOptions({voice_id, rate, volume, format, dir});
    if (!parser.parse(args) || !parser.isSet(dir) || !parser.isSet(format)) {
        print_error(QStringLiteral("render-pieces is run by the program itself."));
        return exit_usage;
    }
    speech::Status status;
    const auto null_stream = std::make_shared<speech::NullStream>();
    std::unique_ptr<speech::Voice> voice =
        speech::Voice::create(speech::make_espeak_synthesizer(), &status, null_stream);
    if (!voice) {
        report("e -1 " + status.message.toUtf8());
        return exit_failed;
    }
    for (const speech::VoiceToken& t : voice->GetVoices()) {
        if (t.Id() == parser.value(voice_id))
            status = voice->setVoice(t);
    }
    voice->setRate(parser.value(rate).toInt());
    voice->setVolume(parser.value(volume).toInt());
    const int type = parser.value(format).toInt();

    char header[64];
    while (std::fgets(header, sizeof header, stdin)) {
        int index = -1;
        long long bytes = -1;
        if (std::sscanf(header, "piece %d %lld", &index, &bytes) != 2 || bytes < 0)
            return exit_usage;
        QByteArray utf8(qsizetype(bytes), Qt::Uninitialized);
        if (std::fread(utf8.data(), 1, size_t(bytes), stdin) != size_t(bytes))
            return exit_usage;
        auto stream =
            std::make_shared<PieceStream>(type, piece_path(parser.value(dir), index), index);
        const QByteArray id = QByteArray::number(index);
        if (!stream->open()) {
            report("e " + id + " A piece could not be written in " +
                   QDir::toNativeSeparators(parser.value(dir)).toUtf8() + '.');
            return exit_failed;
        }
        voice->setAllowAudioOutputFormatChangesOnNextSet(false);
        status = voice->setAudioOutputStream(stream);
        if (status)
            status = voice->Speak(QString::fromUtf8(utf8), speech::SVSFlagsAsync);
        if (status)
            voice->WaitUntilDone(-1);
        voice->setAudioOutputStream(null_stream);
        QCoreApplication::processEvents(); // the voice's queued events
        const speech::Status written = stream->finish();
        if (!status) {
            report("e " + id + ' ' + status.message.toUtf8());
            return exit_failed;
        }
        if (!written) { // the parent names the file the user asked for
            report("x " + id + ' ' + written.message.toUtf8());
            return exit_failed;
        }
        report("d " + id);
    }
    return exit_ok;
}

int speak_parallel(const QString& text, const QString& voice_id, const SpeakSettings& settings) {
    ParallelRequest request;
    request.text = text;
    request.voice_id = voice_id;
    request.rate = settings.rate;
    request.volume = settings.volume;
    request.format_type = settings.format_type;
    request.output = settings.output;
    request.jobs = settings.jobs;
    request.worker_program = QCoreApplication::applicationFilePath();

    ProgressBar bar(text.size(), stderr);
    ParallelExport run;
    run.on_progress = [&](qint64 done) { bar.update(done); };
    run.should_stop = [] { return interrupt_signal() != 0; };
    const int result = run.run(request);
    bar.finish();
    if (result != exit_ok && result != exit_interrupted)
        print_error(run.error());
    return result;
}

} // namespace cli
