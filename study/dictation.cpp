#include "study/dictation.h"

#include <QList>

#include <algorithm>

namespace study {
namespace {

bool is_han(char32_t c) {
    return QChar::script(c) == QChar::Script_Han;
}

bool is_apostrophe(QChar c) {
    // straight, right and left single quotation marks, and the modifier letter apostrophe
    return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'\u02BC';
}

bool is_hyphen(QChar c) {
    return c == u'-' || c == u'\u2010' || c == u'\u2011';
}

// One character in the compared form; case is folded one character at a time so that the
// typed text and its marks keep their columns.
QChar compared(QChar c) {
    if (is_apostrophe(c))
        return u'\'';
    if (is_hyphen(c) || c.isSpace())
        return u' ';
    return c.toCaseFolded();
}

bool same_letter(QChar a, QChar b) {
    return compared(a) == compared(b);
}

// The text with white space (and hyphens too, where they count as gaps) as single spaces
// between its words, ends trimmed.
QString collapsed(const QString& text, bool hyphens_are_gaps) {
    QString out;
    out.reserve(text.size());
    bool gap = false;
    for (QChar c : text) {
        if (c.isSpace() || (hyphens_are_gaps && is_hyphen(c))) {
            gap = !out.isEmpty();
            continue;
        }
        if (gap)
            out += u' ';
        gap = false;
        out += c;
    }
    return out;
}

} // namespace

bool typeable(const QString& headword) {
    const QList<uint> chars = headword.toUcs4();
    if (chars.size() > max_typed_length)
        return false;
    if (std::any_of(chars.begin(), chars.end(), [](uint c) { return is_han(char32_t(c)); }))
        return false;
    return std::any_of(headword.begin(), headword.end(), [](QChar c) { return c.isLetter(); });
}

QString spelling_key(const QString& text) {
    QString key = collapsed(text, true);
    for (QChar& c : key)
        c = compared(c);
    return key;
}

bool spelled_right(const QString& typed, const QString& headword) {
    const QString key = spelling_key(typed);
    return !key.isEmpty() && key == spelling_key(headword);
}

std::vector<SpellingCell> spelling_marks(const QString& typed, const QString& headword) {
    // The typed text keeps its hyphens where the learner typed them: only the spaces collapse.
    const QString a = collapsed(typed, false);
    const QString b = headword.trimmed();
    const auto n = std::size_t(a.size());
    const auto m = std::size_t(b.size());
    // Edit distances of every pair of endings, then a walk from the start that prefers a
    // matching letter, then a wrong letter, then an extra or a missing one, so that the marks
    // fall as early in the word as they can.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i)
        d[i][m] = int(n - i);
    for (std::size_t j = 0; j <= m; ++j)
        d[n][j] = int(m - j);
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;) {
            const int change = same_letter(a[qsizetype(i)], b[qsizetype(j)]) ? 0 : 1;
            d[i][j] = std::min({d[i + 1][j + 1] + change, d[i + 1][j] + 1, d[i][j + 1] + 1});
        }
    std::vector<SpellingCell> cells;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m) {
            const QChar x = a[qsizetype(i)];
            const QChar y = b[qsizetype(j)];
            const bool same = same_letter(x, y);
            if (d[i][j] == d[i + 1][j + 1] + (same ? 0 : 1)) {
                cells.push_back({x, y, same});
                ++i;
                ++j;
                continue;
            }
        }
        if (i < n && d[i][j] == d[i + 1][j] + 1) {
            cells.push_back({a[qsizetype(i)], QChar(), false});
            ++i;
        } else {
            cells.push_back({QChar(), b[qsizetype(j)], false});
            ++j;
        }
    }
    return cells;
}

} // namespace study
