/*
 * Cuts text into sentences, held as half-open from/to positions, and finds where a caret stands
 * among them. split_sentences walks the text and asks the small predicates whether a mark really
 * ends a sentence; reading_pieces joins its sentences into larger pieces. The caret functions
 * search a list in text order, such as split_sentences returns, and no state is kept between
 * calls.
 */
#include "speech/sentences.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>

namespace speech {
namespace {

bool full_width_end(QChar c) {
    return c == u'。' || c == u'！' || c == u'？';
}

bool closer(QChar c) {
    static const QString closers =
        QStringLiteral("\"')]}\u201D\u2019\u00BB\u300D\u300F\uFF09\u3011");
    return closers.contains(c);
}

bool line_end(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

// Titles and short forms written with a full stop that rarely end a sentence.
bool short_form(const QString& word) {
    static constexpr std::array<const char*, 20> forms{
        "mr",  "mrs", "ms",  "dr",  "prof", "sr",   "jr", "st",     "vs",  "etc",
        "fig", "vol", "rev", "gen", "col",  "capt", "lt", "approx", "inc", "ltd"};
    const QString lower = word.toLower();
    return std::any_of(forms.begin(), forms.end(),
                       [&](const char* f) { return lower == QLatin1String(f); });
}

// Whether the full stop at `dot` belongs to the word before it: dotted letters ("U.S",
// "e.g"), an initial, or a short form.
bool abbreviation(QStringView text, qsizetype dot) {
    qsizetype begin = dot;
    while (begin > 0 && (text[begin - 1].isLetter() || text[begin - 1] == u'.'))
        --begin;
    const QString word = text.sliced(begin, dot - begin).toString();
    // No letters before the stop, as in "1990.", so it can end the sentence.
    if (word.isEmpty())
        return false;
    if (word.contains(u'.'))
        return true;
    if (word.size() == 1 && word[0].isUpper())
        return true;
    return short_form(word);
}

} // namespace

std::vector<Sentence> split_sentences(QStringView text) {
    std::vector<Sentence> out;
    const qsizetype n = text.size();
    // -1 while no sentence is open; otherwise the position of its first non-space character.
    qsizetype start = -1;
    auto close = [&](qsizetype to) {
        while (to > start && text[to - 1].isSpace())
            --to;
        if (to > start)
            out.push_back({start, to});
        start = -1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (start < 0) {
            if (!c.isSpace())
                start = i;
            else
                continue;
        }
        if (line_end(c)) {
            close(i);
            continue;
        }
        const bool full_width = full_width_end(c);
        if (!full_width && c != u'.' && c != u'!' && c != u'?')
            continue;
        // The marks that follow (?!, an ellipsis) and the closing quotes belong to this end.
        qsizetype j = i + 1;
        while (j < n && (full_width_end(text[j]) || text[j] == u'.' || text[j] == u'!' ||
                         text[j] == u'?' || closer(text[j])))
            ++j;
        // A stop inside "3.14" has a digit after it and ends nothing. Full-width marks need no
        // space.
        const bool spaced = j == n || text[j].isSpace();
        // A question or exclamation quoted in a sentence goes on: "Why?" he asked.
        qsizetype k = j;
        // Stops at a line end, so a lower-case letter on the next line does not keep the sentence
        // open.
        while (k < n && text[k].isSpace() && !line_end(text[k]))
            ++k;
        const bool goes_on = c != u'.' && k < n && text[k].isLower();
        // Only a lone stop can belong to a word: "etc..." ends a sentence when white space
        // follows.
        const bool dot_of_word = c == u'.' && j == i + 1 && abbreviation(text, i);
        if (full_width || (spaced && !goes_on && !dot_of_word)) {
            close(j);
            // The loop's ++i then lands on j, so closing quotes do not start the next sentence.
            i = j - 1;
        }
    }
    if (start >= 0)
        close(n);
    return out;
}

// The pieces cover the whole text without gaps. With most = 10 and sentences 0-6, 7-12 and 13-18,
// they are 0-6, 6-12 and 12-18: white space goes to the piece after it.
std::vector<Sentence> reading_pieces(QStringView text, qsizetype most) {
    if (text.isEmpty())
        return {};
    std::vector<Sentence> pieces;
    qsizetype start = 0, last_end = 0;
    if (text.size() > most) {
        for (const Sentence& s : split_sentences(text)) {
            // The second test prevents an empty piece; a single sentence longer than most stays
            // whole.
            if (s.to - start > most && last_end > start) {
                pieces.push_back({start, last_end});
                start = last_end;
            }
            last_end = s.to;
        }
    }
    pieces.push_back({start, text.size()});
    return pieces;
}

int current_sentence(const std::vector<Sentence>& sentences, qsizetype caret) {
    if (sentences.empty())
        return -1;
    for (size_t i = 0; i < sentences.size(); ++i)
        if (caret <= sentences[i].to)
            return int(i);
    return int(sentences.size()) - 1;
}

int next_sentence(const std::vector<Sentence>& sentences, qsizetype caret) {
    for (size_t i = 0; i < sentences.size(); ++i)
        if (sentences[i].from >= caret)
            return int(i);
    return -1;
}

int previous_sentence(const std::vector<Sentence>& sentences, qsizetype caret) {
    if (sentences.empty())
        return -1;
    for (size_t i = sentences.size(); i-- > 0;)
        if (sentences[i].to < caret)
            return int(i);
    return 0;
}

qsizetype reading_start(const std::vector<Sentence>& sentences, qsizetype caret) {
    // With the caret at or after the last sentence's end, reading starts from the top.
    if (sentences.empty() || caret >= sentences.back().to)
        return 0;
    return sentences[size_t(current_sentence(sentences, caret))].from;
}

} // namespace speech
