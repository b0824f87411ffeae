/*
 * Finds cut positions by scanning forward from the equal shares of a text to the next sentence
 * end, and works out from its length how many pieces to ask for.
 */
#include "cli/sentence_cuts.h"

#include <algorithm>

namespace cli {
namespace {

bool is_full_width_end(QChar c) {
    return c == u'。' || c == u'！' || c == u'？';
}

bool is_end(QChar c) {
    return c == u'.' || c == u'!' || c == u'?';
}

} // namespace

QList<qsizetype> sentence_cuts(const QString& text, int pieces) {
    QList<qsizetype> cuts;
    const qsizetype n = text.size();
    for (int i = 1; i < pieces; ++i) {
        const qsizetype target = n * i / pieces;
        const qsizetype limit = n * (i + 1) / pieces; // the next share's own cut starts there
        // White space skipped after the last cut can carry it past this target, so the search
        // starts at whichever is later.
        qsizetype at = std::max(target, cuts.isEmpty() ? qsizetype(0) : cuts.last());
        qsizetype cut = -1;
        for (; at < limit && cut < 0; ++at) {
            const QChar c = text[at];
            if (is_full_width_end(c))
                cut = at + 1;
            else if (is_end(c) && at + 1 < n && text[at + 1].isSpace())
                cut = at + 1;
        }
        if (cut < 0)
            continue;
        while (cut < n && text[cut].isSpace())
            ++cut;
        if (cut < n && (cuts.isEmpty() || cut > cuts.last()))
            cuts.append(cut);
    }
    return cuts;
}

int piece_count(qsizetype characters) {
    // Rounds to the nearest count: 2249 characters make 1 piece, 2250 make 2.
    const qsizetype pieces = (characters + piece_characters / 2) / piece_characters;
    return int(std::clamp<qsizetype>(pieces, 1, 1 << 20));
}

} // namespace cli
