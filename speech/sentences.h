#pragma once
// The sentences of the reader's text, for reading and repeating one sentence at a time.

#include <QStringView>

#include <vector>

namespace speech {

// A sentence's characters [from, to) in UTF-16 units: from its first character that is not
// white space to its end mark and the closing quotes or brackets after it.
struct Sentence {
    qsizetype from = 0;
    qsizetype to = 0;
    friend bool operator==(const Sentence&, const Sentence&) = default;
};

// A sentence ends at . ! ? (followed by white space or the end of the text; ! and ? not
// before a small letter, as in "Why?" he asked), at 。！？, and at a line end. A full stop ends
// nothing inside a number ("3.5"), after a title or a short form
// ("Mr.", "etc."), an initial ("J.") or dotted letters ("U.S.", "e.g.").
std::vector<Sentence> split_sentences(QStringView text);

// The text cut at sentence ends into pieces of at most `most` UTF-16 units where its
// sentences allow (a longer sentence is a piece of its own), in order and together covering
// the whole text, the white space after a sentence going with the next piece: a long text is
// read piece by piece, so that the speech never holds a copy of all of it. A text of at most
// `most` units is one piece.
std::vector<Sentence> reading_pieces(QStringView text, qsizetype most);

// The positions below are a caret's: between characters, 0 before the first.
// The sentence the caret is in (its end counts), between two the one after, past the last
// the last; -1 when there is none.
int current_sentence(const std::vector<Sentence>& sentences, qsizetype caret);
// The first sentence that starts at or after the caret; -1 when none does.
int next_sentence(const std::vector<Sentence>& sentences, qsizetype caret);
// The last sentence that ends before the caret, or the first when none does; -1 when there
// is none.
int previous_sentence(const std::vector<Sentence>& sentences, qsizetype caret);
// Where reading the rest of the text starts: the caret's sentence, or the start of the text
// when the caret is at or past the end of the last sentence (read to the end, it starts over).
qsizetype reading_start(const std::vector<Sentence>& sentences, qsizetype caret);

} // namespace speech
