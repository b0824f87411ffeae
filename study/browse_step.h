#pragma once
// One step of browse mode: a random word of the book in a random colour pair, always spoken.

#include "study/display_lines.h"
#include "study/random_source.h"
#include "study/records.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace study {

// Foreground colours (0x00BBGGRR) of disp_en and disp_cn.
struct ColourPair {
    quint32 en;
    quint32 cn;
};

inline constexpr std::array<ColourPair, 7> browse_colours{{
    {0x8080FF, 0xFFFFFF},
    {0x80FFFF, 0xFF8080},
    {0x00FF80, 0x4080FF},
    {0xFF8000, 0x80FFFF},
    {0x4080FF, 0x00FF80},
    {0xFF8080, 0x008000},
    {0xFFFFFF, 0x8080FF},
}};

struct BrowseStep {
    bool has_word = false; // false for a book without words: empty display, no colours, silence
    qint16 word = 0;
    DisplayLines display;
    int colour_index = 0;
    ColourPair colours{};
    std::optional<QString> spoken; // speak_word then alternate_voice with this text
};

// Draws the word (writing cur_word) and then its colour pair.
BrowseStep DC_Test_auto(const Records& r, RandomSource& random);

} // namespace study
