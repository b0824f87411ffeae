#pragma once
// The program's pictures: its icon (from resources/icons), and, drawn in code, the key button's
// bitmap and the pointing-hand cursor of the answer buttons.

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include <array>

// The sizes the icon is rendered at, for the window and the desktop's icon theme.
inline constexpr std::array program_icon_sizes{16, 22, 24, 32, 48, 64, 128, 256};
QIcon program_icon();
QPixmap key_picture(); // 44 x 43
QCursor hand_cursor(); // 32 x 32, hot spot at the fingertip (12, 1)
