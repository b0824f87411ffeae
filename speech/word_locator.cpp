#include "speech/word_locator.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace speech {
namespace {

constexpr int stride = 256;     // code points between two checkpoints
constexpr qsizetype reach = 64; // how far a character's surroundings are searched, each way

bool paired(const QString& text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

char32_t code_point_at(const QString& text, qsizetype i) {
    return paired(text, i) ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                           : text.at(i).unicode();
}

qsizetype next(const QString& text, qsizetype i) {
    return i + (paired(text, i) ? 2 : 1);
}

qsizetype previous(const QString& text, qsizetype i) {
    return i >= 2 && paired(text, i - 2) ? i - 2 : i - 1;
}

// Ideographic scripts are written without spaces; the engine speaks them one character at a
// time, so each character is a word of its own.
bool ideographic(char32_t ucs) {
    switch (QChar::script(ucs)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool word_char(char32_t ucs) {
    if (ideographic(ucs))
        return false;
    return QChar::isLetterOrNumber(ucs) || QChar::isMark(ucs) ||
           QChar::category(ucs) == QChar::Punctuation_Connector;
}

bool inner_joiner(char32_t ucs, char32_t before, char32_t after) {
    switch (ucs) {
    case U'\'':
    case U'\u2019': // right single quotation mark, used as apostrophe
    case U'-':
    case U'\u2010': // hyphen
        return word_char(before) && word_char(after);
    case U'.':
    case U',':
        return QChar::isDigit(before) && QChar::isDigit(after); // 3.5, 1,000
    default:
        return false;
    }
}

// Characters that never join a neighbour into one user-perceived character, nor let a rule
// look past them: ASCII (but CR joins a following LF) and the common CJK ideographs.
bool regional_indicator(char32_t ucs) {
    return ucs >= 0x1F1E6 && ucs <= 0x1F1FF;
}

bool plain(char16_t c) {
    return c < 0x80 || (c >= 0x4E00 && c <= 0x9FFF);
}

// A place that is a character boundary whatever the text holds before it.
bool sure_boundary(const QString& text, qsizetype at) {
    if (at <= 0 || at >= text.size())
        return true;
    const char16_t before = text.at(at - 1).unicode();
    const char16_t after = text.at(at).unicode();
    return plain(before) && plain(after) && !(before == u'\r' && after == u'\n');
}

} // namespace

WordLocator::WordLocator(QString text) : m_text(std::move(text)) {
    bool pairs = false;
    for (qsizetype i = 0; i < m_text.size(); i = next(m_text, i), ++m_code_points) {
        if (m_code_points % stride == 0)
            m_checkpoints.push_back(i);
        pairs = pairs || paired(m_text, i);
    }
    if (!pairs)
        m_checkpoints = {};
}

qsizetype WordLocator::offset_of(int index) const {
    if (m_checkpoints.empty())
        return index;
    qsizetype at = m_checkpoints[size_t(index / stride)];
    for (int k = index % stride; k > 0; --k)
        at = next(m_text, at);
    return at;
}

std::optional<WordSpan> WordLocator::locate(int code_point) const {
    // Compared before any arithmetic: the engine's position may be anything.
    if (code_point < 1 || code_point > m_code_points)
        return std::nullopt;
    const QString& t = m_text;
    const qsizetype own_start = offset_of(code_point - 1);
    const qsizetype own_end = next(t, own_start);
    // A code point is inside the word run when it is a word character or a joiner between two.
    auto in_run = [&](qsizetype at) {
        const char32_t c = code_point_at(t, at);
        if (word_char(c))
            return true;
        return at > 0 && next(t, at) < t.size() &&
               inner_joiner(c, code_point_at(t, previous(t, at)), code_point_at(t, next(t, at)));
    };

    const char32_t here = code_point_at(t, own_start);
    if (QChar::isSpace(here) || QChar::category(here) == QChar::Other_Control)
        return std::nullopt;
    if (in_run(own_start) && !ideographic(here)) {
        qsizetype first = own_start;
        while (first > 0 && in_run(previous(t, first)))
            first = previous(t, first);
        qsizetype last = own_start;
        while (next(t, last) < t.size() && in_run(next(t, last)))
            last = next(t, last);
        return WordSpan{int(first), int(next(t, last) - first)};
    }
    // Anything else (ideographs, symbols, emoji) is one user-perceived character, found by a
    // finder over the character's surroundings from a sure boundary to a sure boundary.
    qsizetype from = own_start;
    while (from > 0 && own_start - from < reach && !sure_boundary(t, from))
        from = previous(t, from);
    // Flags pair regional indicators from the start of their run, so the run is taken whole.
    while (from > 0 && !sure_boundary(t, from) &&
           regional_indicator(code_point_at(t, previous(t, from))))
        from = previous(t, from);
    qsizetype to = own_end;
    while (to < t.size() && to - own_end < reach && !sure_boundary(t, to))
        to = next(t, to);
    std::array<unsigned char, 2 * reach + 8> attributes{}; // longer windows allocate
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               QStringView(t).sliced(from, to - from), attributes.data(),
                               qsizetype(attributes.size()));
    finder.setPosition(own_start - from);
    qsizetype start = own_start - from;
    if (!finder.isAtBoundary())
        start = finder.toPreviousBoundary();
    if (start < 0 || start > own_start - from)
        start = own_start - from;
    finder.setPosition(start);
    qsizetype end = finder.toNextBoundary();
    start += from;
    end = end < 0 ? own_end : std::max(end + from, own_end);
    // Whole code points only, whatever the finder makes of unpaired surrogates.
    if (start > 0 && t.at(start).isLowSurrogate() && t.at(start - 1).isHighSurrogate())
        --start;
    if (end < t.size() && t.at(end).isLowSurrogate() && t.at(end - 1).isHighSurrogate())
        ++end;
    return WordSpan{int(start), int(end - start)};
}

} // namespace speech
