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

std::optional<WordSpan> WordLocator::locate(int code_point) const {
    const int index = code_point - 1;
    if (index < 0 || index >= static_cast<int>(m_offsets.size()))
        return std::nullopt;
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
    // Anything else (ideographs, symbols, emoji) is one user-perceived character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    int start = m_offsets[size_t(index)];
    finder.setPosition(start);
    if (!finder.isAtBoundary())
        start = static_cast<int>(finder.toPreviousBoundary());
    finder.setPosition(start);
    const int end = static_cast<int>(finder.toNextBoundary());
    return WordSpan{start, (end > start ? end : end_of(index)) - start};
}

} // namespace speech
