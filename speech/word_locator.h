#pragma once
// Turns the engine's word positions (1-based code points) into what a text box selects:
// the 0-based UTF-16 position of the word in the text and the length of the whole word.

#include <QString>

#include <optional>
#include <vector>

namespace speech {

struct WordSpan {
    int position = 0; // UTF-16 units from the start of the text
    int length = 0;   // UTF-16 units
};

// Holds the text and a small index; its memory beyond the text does not grow with it.
class WordLocator final {
public:
    explicit WordLocator(QString text);

    // The word that holds the code point the engine reported, or nothing when that position
    // is outside the text (any int) or on white space. A word covers whole code points; its
    // cost does not grow with the length of the text.
    std::optional<WordSpan> locate(int code_point) const;

private:
    qsizetype offset_of(int index) const;

    QString m_text;
    int m_code_points = 0;
    // UTF-16 offset of every stride-th code point; empty when the text has no surrogate pair,
    // where a code point's index is its offset.
    std::vector<qsizetype> m_checkpoints;
};

} // namespace speech
