#pragma once
// The joining side of the parallel export: starts its worker processes once and hands each
// piece after piece. A worker renders a piece into a file of its own, in the export's piece
// folder beside the output (piece_folder.h); the
// pieces go into the output in text order, each copied there by the kernel once every piece
// before it is in, then removed. Pieces done early wait on disk, so the memory used stays the
// same at any number of workers.

#include "cli/piece_folder.h"
#include "cli/piece_protocol.h"
#include "speech/file_stream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cli {

struct ParallelRequest;

class Joiner final {
public:
    struct Callbacks {
        std::function<void(qint64 byte_position, int character, int length)> on_word;
        std::function<void(qint64 characters)> on_progress;
        std::function<bool()> should_stop;
    };

    Joiner(const ParallelRequest& request, Callbacks callbacks);
    ~Joiner();
    Joiner(const Joiner&) = delete;
    Joiner& operator=(const Joiner&) = delete;

    // An exit status of cli.h; error() says why when it is not 0.
    int run();
    const QString& error() const { return m_error; }

private:
    struct Piece {
        qsizetype start = 0;
        qsizetype length = 0;
        bool done = false;
        qint64 rendered = 0; // characters, as far as its words tell
        qint64 bytes = 0;    // audio in its file, as its worker reported
        // Held until every piece before it is in the output.
        std::vector<WordLine> words;
        std::unique_ptr<QTemporaryFile> file; // its audio, beside the output
    };
    struct Worker {
        std::unique_ptr<QProcess> process;
        std::deque<size_t> pieces; // handed to it: the one it renders now, then the next
        QElapsedTimer quiet;       // since it last sent something
    };
    class Events;

    void cut_pieces();
    bool open_file();
    bool start_workers();
    void fail(const Status& failure);
    void fail(const QString& why);
    void write_word(const Piece& piece, const WordLine& word);
    void advance();
    void write_held_words(Piece& piece);
    void join(Piece& piece);
    void receive(Worker& worker);
    void take_line(Worker& worker, const QByteArray& line);
    void hand_out(Worker& worker);
    void hand_out_next(Worker& worker);
    void tick();
    void stop_workers();

    const ParallelRequest& m_request;
    const Callbacks m_callbacks;
    const qint64 m_silence_ms;
    std::unique_ptr<Events> m_events;
    PieceFolder m_folder; // outlives the pieces' files
    std::shared_ptr<speech::FileStream> m_file;
    int m_align = 1; // bytes per frame of the file
    QStringList m_worker_args;
    QEventLoop m_loop;
    int m_result = 0;
    QString m_error;
    bool m_stopping = false;
    std::vector<Piece> m_pieces;
    std::vector<std::unique_ptr<Worker>> m_workers;
    size_t m_next_piece = 0;
    size_t m_head = 0;       // the piece going into the file next; all before it are in
    qint64 m_head_frame = 0; // frames in the file before the head
};

} // namespace cli
