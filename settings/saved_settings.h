#pragma once
// What the program keeps between runs, read from and written to one QSettings file. Every value
// is optional: a key that is missing, of the wrong type or out of range reads as unset, so the
// start-up default stands for it and the good keys still apply.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QString>

#include <optional>

namespace settings {

struct SavedSettings {
    // The current book: a built-in book by its menu entry ("ZK_1" ...) or a file by its path.
    std::optional<QString> builtin_book;
    std::optional<QString> book_file;
    // Voices by name, never by list position: the list can change between runs.
    std::optional<QString> voice_a;
    std::optional<QString> voice_b;
    std::optional<int> rate;
    std::optional<int> volume;
    std::optional<int> format;    // audio format type
    std::optional<bool> mandarin; // Chinese characters in the Mandarin voice
    // The reader's sentence repeats for shadowing: how many times, the pause between in
    // seconds, and whether an export repeats too.
    std::optional<int> repeats;
    std::optional<int> repeat_pause;
    std::optional<bool> export_repeats;
    std::optional<int> quiz_mode; // 1-based
    std::optional<bool> quiz_view;
    std::optional<bool> show_yb;
    std::optional<bool> pronounce_on;
    std::optional<int> transparency; // 0 opaque, 1..4 the transparency modes
    std::optional<bool> on_top;
    std::optional<QPoint> position;
    // New words a day (0, 10, 20, 30 or 50), and whether a miss's correction stays.
    std::optional<int> daily_new_words;
    std::optional<bool> hold_after_miss;

    // Every value set in `newer` replaces the one here.
    void merge(const SavedSettings& newer);
    bool operator==(const SavedSettings&) const = default;
};

// The ranges that make a stored number valid.
struct Limits {
    int min_rate = -10, max_rate = 10;
    int min_volume = 0, max_volume = 100;
    int min_format = 4, max_format = 39;
    int max_repeats = 9;
    int max_repeat_pause = 5;
    int quiz_modes = 4;
    int transparency_modes = 4;
};

SavedSettings read_settings(const QSettings& store, const Limits& limits = {});
// Writes the values that are set; unset ones leave their keys as they are.
void write_settings(QSettings& store, const SavedSettings& values);

// The place for a window of `size` at `pos`: kept when `screens` show all of it, otherwise moved
// wholly onto the screen that shows most of it, or onto `primary` when none shows any.
QPoint onto_screens(QPoint pos, QSize size, const QList<QRect>& screens, const QRect& primary);

// The settings file of the program: ~/.config/vocab-trainer/vocab-trainer.conf, where
// XDG_CONFIG_HOME is honoured.
QString default_settings_path();

} // namespace settings
