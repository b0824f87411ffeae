#pragma once
// Long texts into a file on several cores. The engines keep process-global state, so the text
// is cut at sentence ends into a few large pieces that worker processes of this program render
// through their own speech::Voice (piece_worker.cpp); the pieces are joined in text order into
// one FileStream (joiner.cpp).

#include "cli/piece_worker.h"
#include "cli/sentence_cuts.h"
#include "cli/speak.h"

#include <QString>

#include <functional>

namespace cli {

// Shorter texts take the one-process path: starting workers would cost more than it saves.
inline constexpr int parallel_min_characters = 8000;

struct ParallelRequest {
    QString text;
    QString voice_id;
    int rate = 0;
    bool mandarin = true;
    int volume = 100;
    int format_type = 0;
    speech::FileKind kind = speech::FileKind::wav; // pieces are joined as PCM, encoded once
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

int speak_parallel(const QString& text, const QString& voice_id, const SpeakSettings& settings);

} // namespace cli
