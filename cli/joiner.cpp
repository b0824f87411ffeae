#include "cli/joiner.h"

#include "cli/cli.h"
#include "cli/parallel.h"
#include "cli/piece_worker.h"
#include "cli/sentence_cuts.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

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
    : m_request(request), m_callbacks(std::move(callbacks)), m_held_budget(held_budget()),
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
    for (const qsizetype cut : sentence_cuts(text, piece_count(text.size(), m_request.jobs)))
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

int Joiner::run() {
    cut_pieces();
    if (!open_file())
        return m_result;
    for (int w = 0; w < m_request.jobs && m_next_piece < m_pieces.size(); ++w)
        start_next();

    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &m_loop, [this] { tick(); });
    ticks.start(50);
    if (m_result == exit_ok && m_head < m_pieces.size())
        m_loop.exec();
    ticks.stop();

    stop_workers();
    m_file->end(m_result != exit_ok);
    // Closed on every path, stopped or failed too, so that what was joined is a whole file.
    const speech::Status closed = m_file->Close();
    if (!closed)
        fail(closed.message);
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

void Joiner::write_audio(const char* data, qint64 bytes) {
    if (m_result != exit_ok)
        return;
    if (m_part_frame.isEmpty() && bytes % m_align == 0) {
        const speech::Status wrote = m_file->write(data, bytes);
        if (!wrote)
            fail(wrote.message);
        return;
    }
    m_part_frame.append(data, bytes);
    const qint64 whole = m_part_frame.size() - m_part_frame.size() % m_align;
    const speech::Status wrote = m_file->write(m_part_frame.constData(), whole);
    if (!wrote)
        fail(wrote.message);
    m_part_frame.remove(0, whole);
}

void Joiner::write_word(const Piece& piece, const WordLine& word) {
    m_file->word(m_head_frame + word.frame, int(piece.start) + word.character, word.length);
}

// Audio of a piece ahead of the head, in memory while the budget lasts.
void Joiner::hold(Piece& piece, const QByteArray& block) {
    if (!piece.spill && m_held_bytes + block.size() <= m_held_budget) {
        m_held_bytes += block.size();
        piece.audio.push_back(block);
    } else {
        hold_on_disk(piece, block);
    }
}

void Joiner::hold_on_disk(Piece& piece, const QByteArray& block) {
    if (!piece.spill) {
        piece.spill = std::make_unique<QTemporaryFile>(
            QFileInfo(m_request.output)
                .absoluteDir()
                .filePath(QStringLiteral(".vocab-trainer-XXXXXX")));
        if (!piece.spill->open()) {
            fail(QStringLiteral("Writing %1 failed: %2")
                     .arg(QDir::toNativeSeparators(piece.spill->fileName()),
                          piece.spill->errorString()));
            return;
        }
    }
    if (piece.spill->write(block) != block.size())
        fail(QStringLiteral("Writing %1 failed: %2")
                 .arg(QDir::toNativeSeparators(m_request.output), piece.spill->errorString()));
}

// The head is done: the next piece takes its place with what it holds so far.
void Joiner::advance() {
    while (m_head < m_pieces.size() && m_pieces[m_head].done) {
        m_head_frame += m_pieces[m_head].bytes / m_align;
        ++m_head;
        if (m_head == m_pieces.size())
            break;
        take_in_held(m_pieces[m_head]);
    }
    if (m_head == m_pieces.size())
        m_loop.quit();
}

void Joiner::take_in_held(Piece& next) {
    for (const WordLine& w : next.words)
        write_word(next, w);
    next.words = {};
    for (const QByteArray& block : next.audio) {
        write_audio(block.constData(), block.size());
        m_held_bytes -= block.size();
    }
    next.audio = {};
    if (next.spill) {
        next.spill->seek(0);
        QByteArray block;
        while (m_result == exit_ok && !(block = next.spill->read(4 << 20)).isEmpty())
            write_audio(block.constData(), block.size());
        next.spill.reset();
    }
}

void Joiner::receive(size_t index, QProcess& worker) {
    Piece& piece = m_pieces[index];
    while (m_result == exit_ok) {
        if (piece.audio_left > 0) {
            const qint64 n = std::min(piece.audio_left, worker.bytesAvailable());
            if (n <= 0)
                return;
            const QByteArray block = worker.read(n);
            piece.audio_left -= block.size();
            piece.bytes += block.size();
            if (index == m_head)
                write_audio(block.constData(), block.size());
            else
                hold(piece, block);
            continue;
        }
        if (!worker.canReadLine())
            return;
        take_line(index, worker.readLine().chopped(1));
        if (piece.done)
            return;
    }
}

void Joiner::take_line(size_t index, const QByteArray& text) {
    using Kind = PieceLine::Kind;
    Piece& piece = m_pieces[index];
    const std::optional<PieceLine> line = decode(text);
    if (!line) {
        // The audio after a garbled header could not be told from the lines around it.
        fail(QStringLiteral("A worker process sent a line that is not understood."));
        return;
    }
    switch (line->kind) {
    case Kind::audio:
        piece.audio_left = line->audio_bytes;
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
        start_next();
        advance();
        break;
    case Kind::speech_failed:
        fail(line->message);
        break;
    case Kind::hand_on_failed:
        fail(QStringLiteral("Writing %1 failed: %2")
                 .arg(QDir::toNativeSeparators(m_request.output), line->message));
        break;
    }
}

// Each piece gets a fresh process: an engine that spoke before would carry its state into
// the piece, and the piece would not sound as it does on its own.
void Joiner::start_next() {
    if (m_result != exit_ok || m_next_piece >= m_pieces.size())
        return;
    const size_t index = m_next_piece++;
    auto worker = std::make_unique<QProcess>();
    worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcess* p = worker.get();
    QObject::connect(p, &QProcess::readyReadStandardOutput, p,
                     [this, p, index] { receive(index, *p); });
    QObject::connect(p, &QProcess::finished, p, [this, p, index] {
        receive(index, *p);
        if (!m_stopping && !m_pieces[index].done)
            fail(QStringLiteral("A worker process ended before its piece was done."));
    });
    m_workers.push_back(std::move(worker));
    p->start(m_request.worker_program, m_worker_args);
    if (!p->waitForStarted(worker_start_ms)) {
        fail(QStringLiteral("A worker process could not start: %1").arg(p->errorString()));
        return;
    }
    const Piece& piece = m_pieces[index];
    const QByteArray utf8 = m_request.text.mid(piece.start, piece.length).toUtf8();
    p->write(encode_piece_header(utf8.size()));
    p->write(utf8);
    p->closeWriteChannel();
}

void Joiner::tick() {
    if (m_callbacks.should_stop && m_callbacks.should_stop()) {
        if (m_result == exit_ok)
            m_result = exit_interrupted;
        m_loop.quit();
        return;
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
        worker->disconnect(); // its handlers use this joiner
        worker->kill();
        worker->waitForFinished(5000);
    }
}

} // namespace cli
