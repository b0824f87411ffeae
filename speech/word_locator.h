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

class WordLocator final {
public:
    explicit WordLocator(QString text);

    // The word that holds the code point the engine reported, or nothing when that position
    // is outside the text or on white space.
    std::optional<WordSpan> locate(int code_point) const;

private:
    QString m_text;
    std::vector<int> m_offsets; // UTF-16 offset of each code point
};

} // namespace speech
