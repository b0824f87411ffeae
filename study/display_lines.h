#pragma once
// What a study step puts on the three display lines, their colours, and the word-list lookup
// the steps share.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace study {

struct DisplayLines {
    QString yb; // disp_yb, the phonetic line
    QString en; // disp_en, the English headword
    QString cn; // disp_cn, the part of speech and Chinese meaning
};

// Foreground colours (0x00BBGGRR) of the three lines.
struct LineColours {
    quint32 yb;
    quint32 en;
    quint32 cn;
};

// The lines' colours in the quiz view and at start-up: green, yellow and orange.
inline constexpr LineColours quiz_colours{0x00FF00, 0x00FFFF, 0x0080FF};

// An entry of a word list, or the empty text for a number outside the list.
inline QString entry(const std::vector<QString>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)]
                                                               : QString();
}

} // namespace study
