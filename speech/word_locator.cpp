#include "speech/word_locator.h"

#include <QTextBoundaryFinder>

namespace speech {
namespace {

char32_t code_point_at(const QString& text, int i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

int units(char32_t ucs) {
    return QChar::requiresSurrogates(ucs) ? 2 : 1;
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

} // namespace

WordLocator::WordLocator(QString text) : m_text(std::move(text)) {
    for (int i = 0; i < m_text.size(); i += units(code_point_at(m_text, i)))
        m_offsets.push_back(i);
}

WordLocator::~WordLocator() = default;

std::optional<WordSpan> WordLocator::locate(int code_point) const {
    // Compared before any arithmetic: the engine's position may be anything.
    if (code_point < 1 || code_point > static_cast<int>(m_offsets.size()))
        return std::nullopt;
    const int index = code_point - 1;
    const int n = static_cast<int>(m_offsets.size());
    auto cp = [&](int k) { return code_point_at(m_text, m_offsets[size_t(k)]); };
    auto end_of = [&](int k) { return k + 1 < n ? m_offsets[size_t(k) + 1] : int(m_text.size()); };
    // A code point is inside the word run when it is a word character or a joiner between two.
    auto in_run = [&](int k) {
        const char32_t c = cp(k);
        if (word_char(c))
            return true;
        return k > 0 && k + 1 < n && inner_joiner(c, cp(k - 1), cp(k + 1));
    };

    const char32_t here = cp(index);
    if (QChar::isSpace(here) || QChar::category(here) == QChar::Other_Control)
        return std::nullopt;
    if (in_run(index) && !ideographic(here)) {
        int first = index;
        while (first > 0 && in_run(first - 1))
            --first;
        int last = index;
        while (last + 1 < n && in_run(last + 1))
            ++last;
        return WordSpan{m_offsets[size_t(first)], end_of(last) - m_offsets[size_t(first)]};
    }
    // Anything else (ideographs, symbols, emoji) is one user-perceived character. One finder
    // for the whole text, made at the first such mark: each mark then costs only the length of
    // its character, never that of the text.
    if (!m_graphemes)
        m_graphemes = std::make_unique<QTextBoundaryFinder>(QTextBoundaryFinder::Grapheme, m_text);
    QTextBoundaryFinder& finder = *m_graphemes;
    const int own_start = m_offsets[size_t(index)];
    const int own_end = end_of(index);
    finder.setPosition(own_start);
    qsizetype start = own_start;
    if (!finder.isAtBoundary())
        start = finder.toPreviousBoundary();
    if (start < 0 || start > own_start)
        start = own_start;
    finder.setPosition(start);
    qsizetype end = finder.toNextBoundary();
    if (end < own_end)
        end = own_end;
    // Whole code points only, whatever the finder makes of unpaired surrogates.
    if (start > 0 && m_text.at(start).isLowSurrogate() && m_text.at(start - 1).isHighSurrogate())
        --start;
    if (end < m_text.size() && m_text.at(end).isLowSurrogate() &&
        m_text.at(end - 1).isHighSurrogate())
        ++end;
    return WordSpan{int(start), int(end - start)};
}

} // namespace speech
