#pragma once
// Long texts into a file on several cores: the text is cut at sentence ends into a few large
// pieces, worker processes of this program render them, and the pieces are joined in order.

#include "cli/speak.h"

#include <QList>
#include <QString>

namespace cli {

// Shorter texts take the one-process path: starting workers would cost more than it saves.
inline constexpr int parallel_min_characters = 1 << 30;

// The hidden command a worker process runs.
inline constexpr const char* render_piece_command = "render-pieces";
int render_pieces(const QStringList& args);

int speak_parallel(const QString& text, const QString& voice_id, const SpeakSettings& settings);

} // namespace cli
