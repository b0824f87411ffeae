#include "cli/sentence_cuts.h"

#include "speech/sentences.h"

#include <algorithm>
#include <vector>

namespace cli {
namespace {

// Where a stretch [from, to) with no sentence end is cut: near each piece_characters, at the
// first word start from there, else there (never inside a surrogate pair).
void cut_stretch(const QString& text, qsizetype from, qsizetype to, QList<qsizetype>& cuts) {
    const qsizetype parts = (to - from + piece_characters - 1) / piece_characters;
    qsizetype last = from;
    for (qsizetype j = 1; j < parts; ++j) {
        const qsizetype target = std::max(from + (to - from) * j / parts, last + 1);
        const qsizetype limit = from + (to - from) * (j + 1) / parts;
        qsizetype cut = target;
        for (qsizetype at = target; at < limit; ++at) {
            if (!text[at].isSpace() && text[at - 1].isSpace()) {
                cut = at;
                break;
            }
        }
        if (cut == target && text[cut].isLowSurrogate())
            ++cut;
        if (cut > last && cut < to) {
            cuts.append(cut);
            last = cut;
        }
    }
}

} // namespace

QList<qsizetype> sentence_cuts(const QString& text, int pieces) {
    const std::vector<speech::Sentence> sentences = speech::split_sentences(text);
    const qsizetype n = text.size();
    QList<qsizetype> at_sentences;
    size_t k = 0; // the sentence whose end is looked at
    for (int i = 1; i < pieces; ++i) {
        const qsizetype target = n * i / pieces;
        const qsizetype limit = n * (i + 1) / pieces; // the next share's own cut starts there
        // The first sentence that ends at or after the share's start, before the next share,
        // and is followed by another, which the piece starts with.
        while (k < sentences.size() && sentences[k].to <= target)
            ++k;
        if (k + 1 >= sentences.size())
            break;
        if (sentences[k].to > limit)
            continue;
        const qsizetype cut = sentences[k + 1].from;
        if (at_sentences.isEmpty() || cut > at_sentences.last())
            at_sentences.append(cut);
        ++k;
    }
    // Stretches with no sentence end in them would each run on one core.
    QList<qsizetype> cuts;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= at_sentences.size(); ++i) {
        const qsizetype to = i < at_sentences.size() ? at_sentences[i] : n;
        if (to - from > 2 * qsizetype(piece_characters))
            cut_stretch(text, from, to, cuts);
        if (i < at_sentences.size())
            cuts.append(to);
        from = to;
    }
    return cuts;
}

int piece_count(qsizetype characters) {
    // Rounds to the nearest count: 2249 characters make 1 piece, 2250 make 2.
    const qsizetype pieces = (characters + piece_characters / 2) / piece_characters;
    return int(std::clamp<qsizetype>(pieces, 1, 1 << 20));
}

} // namespace cli
