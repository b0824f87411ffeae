#include "cli/parallel.h"

#include "cli/cli.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "speech/export.h"
#include "speech/voice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace cli {
namespace {

constexpr int worker_start_ms = 30000;
// Audio of pieces that wait for the ones before them is held in memory up to a quarter of
// the memory there is (at least 512 MiB); writing it to disk twice would halve the speed.
qint64 held_budget() {
    // Tests make it small to see pieces go through the disk.
    const qint64 asked = qEnvironmentVariableIntValue("VT_HOLD_BUDGET_KIB");
    if (asked > 0)
        return asked << 10;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    const qint64 quarter = pages > 0 && page > 0 ? qint64(pages) * page / 4 : 0;
    return std::max(quarter, qint64(512) << 20);
}

bool is_full_width_end(QChar c) {
    return c == u'。' || c == u'！' || c == u'？';
}

bool is_end(QChar c) {
    return c == u'.' || c == u'!' || c == u'?';
}

// --- worker side ---
// On stdout, in order: "a BYTES\n" and that many bytes of audio in the piece's format,
// "w FRAME CHARACTER LENGTH\n" for a word, and at the end "d\n", or "e MESSAGE\n" when the
// speech failed, "x MESSAGE\n" when the audio could not be handed on.

std::mutex report_mutex;

void report(const QByteArray& line) {
    std::lock_guard lock(report_mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class PieceStream final : public speech::AudioStream {
public:
    explicit PieceStream(int format_type) : AudioStream(speech::AudioFormat(format_type)) {}

    bool accepts_format_change() const override { return false; }

    speech::Status begin(const speech::AudioFormat&, speech::StreamEvents& events,
                         const std::atomic<bool>&, speech::AudioFormat& actual) override {
        m_events = &events;
        events.start(0);
        actual = Format();
        return speech::Status::success();
    }
    speech::Status write(const char* data, qint64 bytes) override {
        std::lock_guard lock(report_mutex);
        std::fprintf(stdout, "a %lld\n", static_cast<long long>(bytes));
        if (std::fwrite(data, 1, size_t(bytes), stdout) != size_t(bytes)) {
            if (m_error)
                m_error =
                    speech::Status::failure(QStringLiteral("the audio could not be handed on"));
            return m_error;
        }
        m_bytes += bytes;
        return speech::Status::success();
    }
    void word(qint64 frame, int character_position, int length) override {
        std::lock_guard lock(report_mutex);
        std::fprintf(stdout, "w %lld %d %d\n", static_cast<long long>(frame), character_position,
                     length);
    }
    void end(bool) override {
        if (m_events)
            m_events->end(m_bytes);
        m_events = nullptr;
    }
    speech::Status finish() {
        std::lock_guard lock(report_mutex);
        if (m_error && std::fflush(stdout) != 0)
            m_error = speech::Status::failure(QStringLiteral("the audio could not be handed on"));
        return m_error;
    }

private:
    speech::StreamEvents* m_events = nullptr;
    speech::Status m_error;
    qint64 m_bytes = 0;
};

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
    qint64 rendered = 0;   // characters, as far as its words tell
    qint64 bytes = 0;      // audio received
    qint64 audio_left = 0; // of the audio block being received
    // Held until every piece before it is in the file.
    std::vector<WordLine> words;
    std::deque<QByteArray> audio;
    // What came past the memory budget, on disk beside the output, after `audio`.
    std::unique_ptr<QTemporaryFile> spill;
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
    const qsizetype most = characters / min_piece_characters;
    const qsizetype wanted =
        std::max(qsizetype(std::max(jobs, 1)) * pieces_per_worker,
                 (characters + max_piece_characters - 1) / max_piece_characters);
    return int(std::clamp<qsizetype>(std::min(most, wanted), 1, 1 << 20));
}

int ParallelExport::run(const ParallelRequest& request) {
    const QString& text = request.text;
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
        for (const qsizetype cut : sentence_cuts(text, piece_count(text.size(), request.jobs)))
            add(cut);
        add(text.size());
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
    const speech::Status begun = file->begin(file->Format(), events, cancelled, actual);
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
    if (!begun)
        fail(begun.message, exit_failed);

    std::vector<std::unique_ptr<QProcess>> workers; // every one started, done or not
    size_t next_piece = 0;
    size_t head = 0;       // the piece going into the file now; all before it are in
    qint64 head_frame = 0; // frames in the file before the head
    const QStringList args{QLatin1String(render_piece_command),
                           QStringLiteral("--voice-id"),
                           request.voice_id,
                           QStringLiteral("--rate"),
                           QString::number(request.rate),
                           QStringLiteral("--volume"),
                           QString::number(request.volume),
                           QStringLiteral("--format"),
                           QString::number(actual.Type()),
                           QStringLiteral("--mandarin"),
                           QString::number(int(request.mandarin))};

    // The file takes whole frames; a pipe hands over any number of bytes.
    QByteArray part_frame;
    auto write_audio = [&](const char* data, qint64 bytes) {
        if (result != exit_ok)
            return;
        if (part_frame.isEmpty() && bytes % align == 0) {
            const speech::Status wrote = file->write(data, bytes);
            if (!wrote)
                fail(wrote.message, exit_failed);
            return;
        }
        part_frame.append(data, bytes);
        const qint64 whole = part_frame.size() - part_frame.size() % align;
        const speech::Status wrote = file->write(part_frame.constData(), whole);
        if (!wrote)
            fail(wrote.message, exit_failed);
        part_frame.remove(0, whole);
    };
    auto write_word = [&](const Piece& piece, const WordLine& w) {
        file->word(head_frame + w.frame, int(piece.start) + w.character, w.length);
    };
    // Pieces ahead of the head are held in memory up to a budget, then beside the output.
    qint64 held_bytes = 0;
    const qint64 held_budget_bytes = held_budget();
    auto hold_on_disk = [&](Piece& piece, const QByteArray& block) {
        if (!piece.spill) {
            piece.spill = std::make_unique<QTemporaryFile>(
                QFileInfo(request.output)
                    .absoluteDir()
                    .filePath(QStringLiteral(".vocab-trainer-XXXXXX")));
            if (!piece.spill->open()) {
                fail(QStringLiteral("Writing %1 failed: %2")
                         .arg(QDir::toNativeSeparators(piece.spill->fileName()),
                              piece.spill->errorString()),
                     exit_failed);
                return;
            }
        }
        if (piece.spill->write(block) != block.size())
            fail(QStringLiteral("Writing %1 failed: %2")
                     .arg(QDir::toNativeSeparators(request.output), piece.spill->errorString()),
                 exit_failed);
    };
    // The head is done: the next piece takes its place with what it holds so far.
    auto advance = [&] {
        while (head < pieces.size() && pieces[head].done) {
            head_frame += pieces[head].bytes / align;
            ++head;
            if (head == pieces.size())
                break;
            Piece& next = pieces[head];
            for (const WordLine& w : next.words)
                write_word(next, w);
            next.words = {};
            for (const QByteArray& block : next.audio) {
                write_audio(block.constData(), block.size());
                held_bytes -= block.size();
            }
            next.audio = {};
            if (next.spill) {
                next.spill->seek(0);
                QByteArray block;
                while (result == exit_ok && !(block = next.spill->read(4 << 20)).isEmpty())
                    write_audio(block.constData(), block.size());
                next.spill.reset();
            }
        }
        if (head == pieces.size())
            loop.quit();
    };

    // Each piece gets a fresh process: an engine that spoke before would carry its state
    // into the piece, and the piece would not sound as it does on its own.
    std::function<void()> start_next;
    auto receive = [&](size_t index, QProcess& p) {
        Piece& piece = pieces[index];
        while (result == exit_ok) {
            if (piece.audio_left > 0) {
                const qint64 n = std::min(piece.audio_left, p.bytesAvailable());
                if (n <= 0)
                    return;
                const QByteArray block = p.read(n);
                piece.audio_left -= block.size();
                piece.bytes += block.size();
                if (index == head) {
                    write_audio(block.constData(), block.size());
                } else if (!piece.spill && held_bytes + block.size() <= held_budget_bytes) {
                    held_bytes += block.size();
                    piece.audio.push_back(block);
                } else {
                    hold_on_disk(piece, block);
                }
                continue;
            }
            if (!p.canReadLine())
                return;
            const QByteArray line = p.readLine().chopped(1);
            const QList<QByteArray> f = line.split(' ');
            if (f[0] == "a" && f.size() == 2) {
                piece.audio_left = f[1].toLongLong();
            } else if (f[0] == "w" && f.size() == 4) {
                const WordLine word{f[1].toLongLong(), f[2].toInt(), f[3].toInt()};
                piece.rendered = std::max<qint64>(piece.rendered, word.character + word.length);
                if (index == head)
                    write_word(piece, word);
                else
                    piece.words.push_back(word);
            } else if (f[0] == "d") {
                piece.done = true;
                piece.rendered = piece.length;
                start_next();
                advance();
                return;
            } else if (f[0] == "e" || f[0] == "x") {
                const QString why = QString::fromUtf8(line.mid(2));
                fail(f[0] == "e" ? why
                                 : QStringLiteral("Writing %1 failed: %2")
                                       .arg(QDir::toNativeSeparators(request.output), why),
                     exit_failed);
                return;
            }
        }
    };
    start_next = [&] {
        if (result != exit_ok || next_piece >= pieces.size())
            return;
        const size_t index = next_piece++;
        auto worker = std::make_unique<QProcess>();
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess* p = worker.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, p,
                         [&, p, index] { receive(index, *p); });
        QObject::connect(p, &QProcess::finished, p, [&, p, index] {
            receive(index, *p);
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
        p->write("piece " + QByteArray::number(utf8.size()) + '\n');
        p->write(utf8);
        p->closeWriteChannel();
    };
    for (int w = 0; w < request.jobs && next_piece < pieces.size(); ++w)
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
    if (result == exit_ok && head < pieces.size())
        loop.exec();
    tick.stop();

    stopping = true;
    for (const auto& worker : workers) {
        worker->disconnect(); // its handlers use this function's locals
        worker->kill();
        worker->waitForFinished(5000);
    }
    file->end(result != exit_ok);
    // Closed on every path, stopped or failed too, so that what was joined is a whole file.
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
#ifdef F_SETPIPE_SZ
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20); // fewer wake-ups of the parent
#endif
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    QCommandLineParser parser;
    const QCommandLineOption voice_id(QStringLiteral("voice-id"), {}, QStringLiteral("ID"));
    const QCommandLineOption rate(QStringLiteral("rate"), {}, QStringLiteral("R"));
    const QCommandLineOption volume(QStringLiteral("volume"), {}, QStringLiteral("V"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("TYPE"));
    const QCommandLineOption mandarin(QStringLiteral("mandarin"), {}, QStringLiteral("0|1"));
    parser.addOptions({voice_id, rate, volume, format, mandarin});
    if (!parser.parse(args) || !parser.isSet(format)) {
        print_error(QStringLiteral("render-pieces is run by the program itself."));
        return exit_usage;
    }
    speech::Status status;
    const auto null_stream = std::make_shared<speech::NullStream>();
    std::unique_ptr<speech::Voice> voice =
        speech::Voice::create(speech::make_speech_synthesizer(), &status, null_stream);
    if (!voice) {
        report("e " + status.message.toUtf8());
        return exit_failed;
    }
    status = speech::Status::failure(
        QStringLiteral("There is no voice \"%1\".").arg(parser.value(voice_id)));
    for (const speech::VoiceToken& t : voice->GetVoices()) {
        if (t.Id() == parser.value(voice_id))
            status = voice->setVoice(t);
    }
    if (!status) {
        report("e " + status.message.toUtf8());
        return exit_failed;
    }
    voice->setRate(parser.value(rate).toInt());
    voice->setVolume(parser.value(volume).toInt());
    voice->setMandarinForChinese(parser.value(mandarin) != QLatin1String("0"));

    char header[64];
    while (std::fgets(header, sizeof header, stdin)) {
        long long bytes = -1;
        if (std::sscanf(header, "piece %lld", &bytes) != 1 || bytes < 0)
            return exit_usage;
        QByteArray utf8(qsizetype(bytes), Qt::Uninitialized);
        if (std::fread(utf8.data(), 1, size_t(bytes), stdin) != size_t(bytes))
            return exit_usage;
        speech::ExportTarget target;
        auto stream = std::make_shared<PieceStream>(parser.value(format).toInt());
        target.stream = stream;
        status = speech::render_to_file(*voice, QString::fromUtf8(utf8), target);
        const speech::Status handed_on = stream->finish();
        if (!status) {
            report("e " + status.message.toUtf8());
            return exit_failed;
        }
        if (!handed_on) {
            report("x " + handed_on.message.toUtf8());
            return exit_failed;
        }
        report("d");
    }
    return exit_ok;
}

int speak_parallel(const QString& text, const QString& voice_id, const SpeakSettings& settings) {
    ParallelRequest request;
    request.text = text;
    request.voice_id = voice_id;
    request.rate = settings.rate;
    request.mandarin = settings.mandarin;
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
    if (result == exit_ok && interrupt_signal() != 0)
        return exit_interrupted;
    return result;
}

} // namespace cli
