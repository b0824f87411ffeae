#pragma once
// Turns the engine's word positions (1-based code points) into what a text box selects:
// the 0-based UTF-16 position of the word in the text and the length of the whole word.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTextBoundaryFinder;

namespace speech {

struct WordSpan {
    int position = 0; // UTF-16 units from the start of the text
    int length = 0;   // UTF-16 units
};

// Used by one thread at a time (the finder is made on first use).
class WordLocator final {
public:
    explicit WordLocator(QString text);
    ~WordLocator();

    // The word that holds the code point the engine reported, or nothing when that position
    // is outside the text (any int) or on white space. A word covers whole code points; its
    // cost does not grow with the length of the text.
    std::optional<WordSpan> locate(int code_point) const;

private:
    QString m_text;
    std::vector<int> m_offsets; // UTF-16 offset of each code point
    mutable std::unique_ptr<QTextBoundaryFinder> m_graphemes;
};

} // namespace speech
