#pragma once
// The program's pictures, drawn in code: the heart icon, the key button's bitmap and the
// pointing-hand cursor of the answer buttons.

#include <QCursor>
#include <QIcon>
#include <QPixmap>

QPixmap heart_picture(int size = 48);
QIcon heart_icon();
QPixmap key_picture(); // 44 x 43
QCursor hand_cursor(); // 32 x 32, hot spot at the fingertip (12, 1)
