#pragma once
// The form state record: the form-level variables every part of the program reads and writes.
// Fields keep their declared widths (16-bit counters stay 16-bit). Every field starts at zero,
// false or empty; start-up (form1's Load) gives them their working values.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <vector>

inline constexpr int word_list_capacity = 10001;

struct FormState {
    qint32 speak_flags = 0;
    bool speaking = false;
    std::vector<QString> yb_list = std::vector<QString>(word_list_capacity);
    std::vector<QString> en_list = std::vector<QString>(word_list_capacity);
    std::vector<QString> cn_list = std::vector<QString>(word_list_capacity);
    QString book_text;
    qint16 word_total = 0;
    qint16 cur_word = 0;
    std::array<qint16, 4> slot_order{}; // slots 1..4 at indices 0..3: answer1..answer4
    qint16 slot_temp = 0;
    qint16 loop_i = 0;
    quint8 answer_slot = 0;
    qint16 right_count = 0;
    qint16 wrong_count = 0;
    bool view_expanded = false;
    bool voice_toggle = false;
    bool on_top = false;
    bool pronounce_on = false;
    bool minimised = false;
    bool show_yb = false;
    bool auto_mode = false;
    QString book_file;
    qint16 drag_x = 0;
    qint16 drag_y = 0;
    QStringList book_lines;
};
