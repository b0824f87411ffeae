#pragma once
// The word book in use: its lines and the three word lists. Written only by the book intake;
// every other part reads it.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

inline constexpr int word_list_capacity = 10001;

struct WordBook {
    std::vector<QString> yb_list = std::vector<QString>(word_list_capacity);
    std::vector<QString> en_list = std::vector<QString>(word_list_capacity);
    std::vector<QString> cn_list = std::vector<QString>(word_list_capacity);
    qint16 word_total = 0;
    QString book_file;
    QStringList book_lines;
};
