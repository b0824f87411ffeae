// Build tool: writes the program's heart icon as a PNG for the desktop entry.

#include "app/pictures.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    QGuiApplication app(argc, argv);
    return heart_picture(QString::fromLocal8Bit(argv[2]).toInt())
                   .save(QString::fromLocal8Bit(argv[1]))
               ? 0
               : 1;
}
