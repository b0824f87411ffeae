#pragma once
// Dictation: which headwords can be typed, whether a typed answer spells the headword, and
// which letters of a wrong answer differ from it.

#include <QString>

#include <vector>

namespace study {

// Longer headwords are phrases or sentences, not words to spell.
inline constexpr int max_typed_length = 40;

// A headword a learner can type: some letters, no Han characters, at most max_typed_length
// characters.
bool typeable(const QString& headword);

// The form two spellings are compared in: case folded, curly apostrophes straight, hyphens as
// spaces, no spaces at the ends and single spaces inside.
QString spelling_key(const QString& text);

// Right when the typed text spells the headword as spelling_key compares them. An empty
// answer is never right.
bool spelled_right(const QString& typed, const QString& headword);

// One column of a wrong answer laid over its headword: the typed character and the headword's
// (a null QChar where one side has nothing there), and whether they are the same letter.
struct SpellingCell {
    QChar typed;
    QChar expected;
    bool same = false;
};

// The typed text (ends trimmed, inner runs of spaces as one) aligned with the headword so that
// as few characters as possible differ: the same letter lines up, a wrong letter stands over
// the right one, an extra letter over nothing and a missing one as nothing over the letter.
std::vector<SpellingCell> spelling_marks(const QString& typed, const QString& headword);

} // namespace study
