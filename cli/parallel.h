#pragma once
// Long texts into a file on several cores. The engines keep process-global state, so the text
// is cut at sentence ends into a few large pieces that worker processes of this program render
// through their own speech::Voice; the pieces are joined in text order into one FileStream.

#include "cli/speak.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace cli {

// Shorter texts take the one-process path: starting workers would cost more than it saves.
inline constexpr int parallel_min_characters = 8000;
// No piece is cut shorter than this, so each worker's start-up is paid back.
inline constexpr int min_piece_characters = 2000;
// Pieces per worker: enough that joining overlaps rendering and no worker idles long.
inline constexpr int pieces_per_worker = 3;
// Nor longer than this: pieces that wait for the ones before them are held in memory.
inline constexpr int max_piece_characters = 8000;

// Where the pieces after the first start: just after a sentence end (". ", "! ", "? ", or the
// full-width 。！？) and the white space that follows it, near the equal shares of the text.
// At most pieces - 1 cuts, increasing; fewer when the text has fewer sentence ends.
QList<qsizetype> sentence_cuts(const QString& text, int pieces);

// How many pieces a text of this length is cut into for this many workers: a few per worker,
// within the bounds on a piece's length.
int piece_count(qsizetype characters, int jobs);

struct ParallelRequest {
    QString text;
    QString voice_id;
    int rate = 0;
    bool mandarin = true;
    int volume = 100;
    int format_type = 0;
    QString output;
    int jobs = 2;
    QString worker_program; // this program
};

class ParallelExport final {
public:
    // Word events of the joined file, in text order: the byte position in the file's data and
    // the place of the word in the whole text, as the one-process path reports them.
    std::function<void(qint64 byte_position, int character, int length)> on_word;
    // Characters rendered so far, across all pieces.
    std::function<void(qint64 characters)> on_progress;
    // Asked now and then; true stops the export, keeping what is joined.
    std::function<bool()> should_stop;

    // An exit status of cli.h; error() says why when it is not 0.
    int run(const ParallelRequest& request);
    const QString& error() const { return m_error; }

private:
    QString m_error;
};

// The hidden command a worker process runs: reads a piece from stdin, renders it and hands
// its audio, its words and its end to the parent on stdout.
inline constexpr const char* render_piece_command = "render-pieces";
int render_pieces(const QStringList& args);

int speak_parallel(const QString& text, const QString& voice_id, const SpeakSettings& settings);

} // namespace cli
