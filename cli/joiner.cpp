#include "cli/joiner.h"

#include "cli/cli.h"
#include "cli/parallel.h"
#include "cli/piece_worker.h"
#include "cli/sentence_cuts.h"
#include "speech/export.h"
#include "state/system_error.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace cli {
namespace {

constexpr int worker_start_ms = 30000;
// A worker reports at least once a second of audio; one silent this long is stuck (stopped,
// or hung in its engine).
constexpr qint64 worker_silence_ms = 60000;
// Pieces handed out ahead of the one going into the file, per worker: enough that no worker
// waits for a slow piece before it, few enough that the words held for them stay small.
constexpr size_t pieces_ahead_per_worker = 8;
constexpr size_t pieces_queued_per_worker = 2;

qint64 silence_limit_ms() {
    // Tests make it short to see a stuck worker ended.
    const qint64 asked = qEnvironmentVariableIntValue("VT_WORKER_SILENCE_MS");
    return asked > 0 ? asked : worker_silence_ms;
}

} // namespace

// The joined file's events, handed on as they are raised.
class Joiner::Events final : public speech::StreamEvents {
public:
    explicit Events(const Callbacks& callbacks) : m_callbacks(callbacks) {}
    void start(qint64) override {}
    void word(qint64 position, int character, int length) override {
        if (m_callbacks.on_word)
            m_callbacks.on_word(position, character, length);
    }
    void end(qint64) override {}

private:
    const Callbacks& m_callbacks;
};

Joiner::Joiner(const ParallelRequest& request, Callbacks callbacks)
    : m_request(request), m_callbacks(std::move(callbacks)), m_silence_ms(silence_limit_ms()),
      m_events(std::make_unique<Events>(m_callbacks)) {}

Joiner::~Joiner() = default;

void Joiner::cut_pieces() {
    const QString& text = m_request.text;
    qsizetype start = 0;
    auto add = [&](qsizetype end) {
        Piece piece;
        piece.start = start;
        piece.length = end - start;
        m_pieces.push_back(std::move(piece));
        start = end;
    };
    for (const qsizetype cut : sentence_cuts(text, piece_count(text.size())))
        add(cut);
    add(text.size());
}

// The output in the request's format, begun as one speech stream that the pieces fill.
bool Joiner::open_file() {
    m_file = std::make_shared<speech::FileStream>();
    m_file->setKind(m_request.kind);
    m_file->Format().setType(speech::render_format_type(m_request.kind, m_request.format_type));
    const speech::Status opened = m_file->Open(m_request.output);
    if (!opened) {
        fail(opened);
        return false;
    }
    std::atomic<bool> cancelled{false};
    speech::AudioFormat actual = m_file->Format();
    const speech::Status begun = m_file->begin(m_file->Format(), *m_events, cancelled, actual);
    m_align = actual.block_align();
    // The pieces are PCM in the file's format; an output that encodes would take them as PCM
    // and encode once, here.
    m_worker_args = {QLatin1String(render_piece_command),
                     QStringLiteral("--voice-id"),
                     m_request.voice_id,
                     QStringLiteral("--rate"),
                     QString::number(m_request.rate),
                     QStringLiteral("--volume"),
                     QString::number(m_request.volume),
                     QStringLiteral("--format"),
                     QString::number(actual.Type()),
                     QStringLiteral("--mandarin"),
                     QString::number(int(m_request.mandarin))};
    if (!begun)
        fail(begun.message);
    return true;
}

// One worker per job, no more than there are pieces; each is started once.
bool Joiner::start_workers() {
    const size_t count = std::min(size_t(std::max(m_request.jobs, 1)), m_pieces.size());
    for (size_t w = 0; w < count && m_result == exit_ok; ++w) {
        auto worker = std::make_unique<Worker>();
        worker->process = std::make_unique<QProcess>();
        QProcess* p = worker->process.get();
        Worker* self = worker.get();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(p, &QProcess::readyReadStandardOutput, p,
                         [this, self] { receive(*self); });
        QObject::connect(p, &QProcess::finished, p, [this, self] {
            receive(*self);
            if (!m_stopping && (!self->pieces.empty() || m_head < m_pieces.size()))
                fail(QStringLiteral("A worker process ended before its piece was done."));
        });
        m_workers.push_back(std::move(worker));
        p->start(m_request.worker_program, m_worker_args);
        if (!p->waitForStarted(worker_start_ms)) {
            // QProcess names the last thing it tried; a full descriptor table is the usual
            // reason, and the one the user can act on.
            QString why = p->errorString();
            int probe[2];
            if (pipe(probe) != 0)
                why = system_error_text(errno);
            else {
                close(probe[0]);
                close(probe[1]);
            }
            fail(QStringLiteral("A worker process could not start: %1").arg(why));
            return false;
        }
        self->quiet.start();
        hand_out(*self);
    }
    return m_result == exit_ok;
}

int Joiner::run() {
    cut_pieces();
    const QString beside = QFileInfo(m_request.output).absolutePath();
    remove_stale_piece_folders(beside);
    if (!m_folder.create(beside)) {
        fail(Status::failure(QStringLiteral("Writing the pieces of %1 failed: %2")
                                 .arg(QDir::toNativeSeparators(m_request.output), m_folder.why()),
                             Status::Kind::io));
        return m_result;
    }
    if (!open_file())
        return m_result;
    start_workers();

    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &m_loop, [this] { tick(); });
    ticks.start(50);
    if (m_result == exit_ok && m_head < m_pieces.size())
        m_loop.exec();
    ticks.stop();

    stop_workers();
    m_file->end(m_result != exit_ok);
    // Closed on every path, stopped or failed too, so that what was joined is a whole file
    // where it is kept; a failure leaves what was at the path as it was.
    using Ending = speech::FileStream::Ending;
    const speech::Status closed = m_file->Close(m_result == exit_ok            ? Ending::Whole
                                                : m_result == exit_interrupted ? Ending::Stopped
                                                                               : Ending::Failed);
    if (!closed)
        fail(closed.message);
    if (m_result == exit_interrupted && !m_file->kept_beside().isEmpty())
        m_error = speech::kept_beside_message(m_request.output, m_file->kept_beside());
    m_pieces.clear(); // their files with them
    if (m_result == exit_ok && m_callbacks.on_progress)
        m_callbacks.on_progress(m_request.text.size());
    return m_result;
}

// The first failure is the one reported.
void Joiner::fail(const Status& failure) {
    if (m_result == exit_ok) {
        m_error = failure.message;
        m_result = exit_status(failure);
    }
    m_loop.quit();
}

// Once the export runs, a failure is the run's, whatever its cause (a full disk included).
void Joiner::fail(const QString& why) {
    fail(Status::failure(why, Status::Kind::engine));
}

void Joiner::write_word(const Piece& piece, const WordLine& word) {
    m_file->word(m_head_frame + word.frame, int(piece.start) + word.character, word.length);
}

// While the head is done it goes into the file, and the next piece becomes the head.
void Joiner::advance() {
    while (m_result == exit_ok && m_head < m_pieces.size() && m_pieces[m_head].done) {
        join(m_pieces[m_head]);
        m_head_frame += m_pieces[m_head].bytes / m_align;
        ++m_head;
        // The new head's words so far go out now, the rest as they come.
        if (m_head < m_pieces.size())
            write_held_words(m_pieces[m_head]);
    }
    if (m_head == m_pieces.size())
        m_loop.quit();
    for (const auto& worker : m_workers) // room ahead again
        hand_out(*worker);
}

// The piece's words and audio into the file; its own file is removed.
void Joiner::write_held_words(Piece& piece) {
    for (const WordLine& w : piece.words)
        write_word(piece, w);
    piece.words = {};
}

void Joiner::join(Piece& piece) {
    write_held_words(piece);
    const QString name = piece.file->fileName();
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(QStringLiteral("Reading %1 failed: %2")
                 .arg(QDir::toNativeSeparators(name), system_error_text(errno)));
        return;
    }
    const speech::Status appended = m_file->append_from(fd, piece.bytes);
    close(fd);
    piece.file.reset();
    if (!appended)
        fail(appended.message);
}

void Joiner::receive(Worker& worker) {
    QProcess& p = *worker.process;
    while (m_result == exit_ok && p.canReadLine()) {
        worker.quiet.restart();
        take_line(worker, p.readLine().chopped(1));
    }
}

void Joiner::take_line(Worker& worker, const QByteArray& text) {
    using Kind = PieceLine::Kind;
    const std::optional<PieceLine> line = decode(text);
    if (!line || worker.pieces.empty()) {
        fail(QStringLiteral("A worker process sent a line that is not understood."));
        return;
    }
    const size_t index = worker.pieces.front();
    Piece& piece = m_pieces[index];
    switch (line->kind) {
    case Kind::audio:
        piece.bytes += line->audio_bytes;
        break;
    case Kind::word:
        piece.rendered = std::max<qint64>(piece.rendered, line->word.character + line->word.length);
        if (index == m_head)
            write_word(piece, line->word);
        else
            piece.words.push_back(line->word);
        break;
    case Kind::done:
        piece.done = true;
        piece.rendered = piece.length;
        worker.pieces.pop_front();
        if (piece.bytes % m_align != 0) {
            fail(QStringLiteral("A worker process wrote part of a frame."));
            return;
        }
        advance();
        break;
    case Kind::speech_failed:
        fail(line->message);
        break;
    case Kind::hand_on_failed:
        fail(QStringLiteral("Writing the pieces of %1 failed: %2")
                 .arg(QDir::toNativeSeparators(m_request.output), line->message));
        break;
    }
}

// Pieces to a worker until it has the one it renders and the next, so that it never waits for
// this process between two: for each, a new empty file beside the output for its audio, then
// its text. Not past a window ahead of the head, so that held words stay few.
void Joiner::hand_out(Worker& worker) {
    while (m_result == exit_ok && worker.pieces.size() < pieces_queued_per_worker &&
           m_next_piece < m_pieces.size() &&
           m_next_piece < m_head + pieces_ahead_per_worker * m_workers.size())
        hand_out_next(worker);
}

void Joiner::hand_out_next(Worker& worker) {
    const size_t index = m_next_piece++;
    Piece& piece = m_pieces[index];
    piece.file = std::make_unique<QTemporaryFile>(
        QDir(m_folder.path()).filePath(QStringLiteral("piece-XXXXXX")));
    if (!piece.file->open()) {
        fail(QStringLiteral("Writing %1 failed: %2")
                 .arg(QDir::toNativeSeparators(piece.file->fileName()), piece.file->errorString()));
        return;
    }
    piece.file->close(); // the name stays reserved; the descriptor is not kept
    if (worker.pieces.empty())
        worker.quiet.restart(); // it was idle until now
    worker.pieces.push_back(index);
    const QByteArray utf8 = m_request.text.mid(piece.start, piece.length).toUtf8();
    worker.process->write(encode_piece_header(utf8.size(), piece.file->fileName()));
    worker.process->write(utf8);
}

void Joiner::tick() {
    if (m_callbacks.should_stop && m_callbacks.should_stop()) {
        if (m_result == exit_ok)
            m_result = exit_interrupted;
        m_loop.quit();
        return;
    }
    for (const auto& worker : m_workers) {
        if (!worker->pieces.empty() && worker->quiet.elapsed() > m_silence_ms) {
            worker->process->kill();
            fail(QStringLiteral("A worker process sent nothing for %1 s while rendering a piece; "
                                "it was ended and the export stopped.")
                     .arg(double(m_silence_ms) / 1000.0));
            return;
        }
    }
    if (m_callbacks.on_progress) {
        qint64 done = 0;
        for (const Piece& piece : m_pieces)
            done += std::min<qint64>(piece.rendered, piece.length);
        m_callbacks.on_progress(done);
    }
}

void Joiner::stop_workers() {
    m_stopping = true;
    for (const auto& worker : m_workers) {
        worker->process->disconnect(); // its handlers use this joiner
        if (worker->pieces.empty() && m_result == exit_ok) {
            worker->process->closeWriteChannel(); // no more pieces: it ends by itself
            if (worker->process->waitForFinished(5000))
                continue;
        }
        worker->process->kill();
        worker->process->waitForFinished(5000);
    }
}

} // namespace cli
