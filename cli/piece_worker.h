#pragma once
// The worker side of the parallel export: a hidden command of this program that renders the
// pieces it reads on stdin and hands their audio, words and end to the parent on stdout
// (piece_protocol.h).

#include <QStringList>

namespace cli {

inline constexpr const char* render_piece_command = "render-pieces";
int render_pieces(const QStringList& args);

} // namespace cli
