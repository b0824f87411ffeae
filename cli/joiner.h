#pragma once
// The joining side of the parallel export: starts a worker process per piece, a few at a time,
// and joins their audio and words into one file in text order. Pieces ahead of the one going
// into the file are held in memory up to a budget, then on disk beside the output.

#include "cli/piece_protocol.h"
#include "speech/file_stream.h"

#include <QByteArray>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <deque>
#include <functional>
#include <memory>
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
        qint64 rendered = 0;   // characters, as far as its words tell
        qint64 bytes = 0;      // audio received
        qint64 audio_left = 0; // of the audio block being received
        // Held until every piece before it is in the file.
        std::vector<WordLine> words;
        std::deque<QByteArray> audio;
        // What came past the memory budget, on disk beside the output, after `audio`.
        std::unique_ptr<QTemporaryFile> spill;
    };
    class Events;

    void cut_pieces();
    bool open_file();
    void fail(const Status& failure);
    void fail(const QString& why);
    void write_audio(const char* data, qint64 bytes);
    void write_word(const Piece& piece, const WordLine& word);
    void hold(Piece& piece, const QByteArray& block);
    void hold_on_disk(Piece& piece, const QByteArray& block);
    void advance();
    void take_in_held(Piece& piece);
    void receive(size_t index, QProcess& worker);
    void take_line(size_t index, const QByteArray& line);
    void start_next();
    void tick();
    void stop_workers();

    const ParallelRequest& m_request;
    const Callbacks m_callbacks;
    const qint64 m_held_budget;
    std::unique_ptr<Events> m_events;
    std::shared_ptr<speech::FileStream> m_file;
    int m_align = 1; // bytes per frame of the file
    QStringList m_worker_args;
    QEventLoop m_loop;
    int m_result = 0;
    QString m_error;
    bool m_stopping = false;
    std::vector<Piece> m_pieces;
    std::vector<std::unique_ptr<QProcess>> m_workers; // every one started, done or not
    size_t m_next_piece = 0;
    size_t m_head = 0;       // the piece going into the file now; all before it are in
    qint64 m_head_frame = 0; // frames in the file before the head
    QByteArray m_part_frame; // the file takes whole frames; a pipe hands over any number of bytes
    qint64 m_held_bytes = 0; // in memory, of pieces ahead of the head
};

} // namespace cli
