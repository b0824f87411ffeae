// The one file that uses uchardet.
#include "text/encoding_guess.h"

#include "text/code_page.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace text {
namespace {

// How much the code-page reading of `bytes` looks like Chinese text, counted per byte: the
// common characters count for it, the less common ones not at all, rare ones, symbols and
// private characters against. Nothing when the code page rejects a byte.
std::optional<int> chinese_score(const QByteArray& bytes) {
    const PairTable& table = pair_table();
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    int score = 0;
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (!is_lead(c) || i + 1 >= n || !is_pair_trail(p[i + 1]) ||
            !table[pair_index(c, p[i + 1])])
            return std::nullopt;
        const uchar t = p[i + 1];
        if (t < 0xA1 || c < 0xA1)
            score -= 1; // the rare characters outside the older national set
        else if (c == 0xA1 || c == 0xA3 || (c >= 0xB0 && c <= 0xD7))
            score += 2; // punctuation and the common characters
        else if (c < 0xD8 || c > 0xF7)
            score -= 2; // symbols, foreign letters and private characters
        i += 2;
    }
    return score;
}

bool in(char16_t c, char16_t lo, char16_t hi) {
    return c >= lo && c <= hi;
}
bool is_ascii_letter(char16_t c) {
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}
bool is_accented_letter(char16_t c) {
    return in(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7;
}
bool is_latin_letter(char16_t c) {
    return is_ascii_letter(c) || is_accented_letter(c);
}
// Modern Greek (1) and Cyrillic (2) letters; 0 for anything else.
int greek_or_cyrillic(char16_t c) {
    if (QChar::isLetter(c) && in(c, 0x386, 0x3CE))
        return 1;
    return in(c, 0x400, 0x45F) ? 2 : 0;
}
int utf8_length(char16_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// The same for the UTF-8 reading: Chinese, punctuation, accented letters in words of plain
// letters and Greek or Cyrillic letters among their own count for it; anything else against.
int utf8_score(const QString& text) {
    const auto* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    int score = 0;
    qsizetype word_end = -1; // end of the run of Latin letters around i
    bool word_has_ascii = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80)
            continue;
        const int bytes = utf8_length(c);
        const char16_t before = i > 0 ? s[i - 1] : u' ';
        const char16_t after = i + 1 < n ? s[i + 1] : u' ';
        if (in(c, 0x4E00, 0x9FFF) || in(c, 0x3400, 0x4DBF) || in(c, 0x3000, 0x303F) ||
            in(c, 0xFF00, 0xFFEF) || in(c, 0x2000, 0x206F)) {
            score += bytes;
        } else if (in(c, 0xA0, 0xBF) || c == 0xD7 || c == 0xF7) {
            score += bytes / 2;
        } else if (is_accented_letter(c)) {
            if (i >= word_end) {
                qsizetype first = i, last = i;
                while (first > 0 && is_latin_letter(s[first - 1]))
                    --first;
                while (last + 1 < n && is_latin_letter(s[last + 1]))
                    ++last;
                word_end = last + 1;
                word_has_ascii = std::any_of(s + first, s + word_end, is_ascii_letter);
            }
            // A letter inside a word of plain letters ("café") is strong evidence.
            score += word_has_ascii ? bytes + 1 : -bytes;
        } else if (const int script = greek_or_cyrillic(c)) {
            // Among letters of its own script, as in a word.
            score += greek_or_cyrillic(before) == script || greek_or_cyrillic(after) == script
                         ? bytes
                         : -bytes;
        } else if (QChar::category(c) == QChar::Other_Control ||
                   QChar::category(c) == QChar::Other_NotAssigned ||
                   QChar::category(c) == QChar::Other_PrivateUse) {
            score -= 2 * bytes; // never text
        } else {
            score -= bytes;
        }
    }
    return score;
}

// The detector's name for the encoding of bytes ("UTF-8", "GB18030", ...), upper case; empty
// when it has no guess.
QByteArray detect_charset(QByteArrayView bytes) {
    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                         &uchardet_delete);
    if (!detector)
        return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name ? QByteArray(name).toUpper() : QByteArray();
}

// Whether the detector named one of the Chinese code pages.
bool is_chinese_charset(QByteArrayView charset) {
    return charset == "GB18030" || charset == "GBK" || charset == "GB2312" ||
           charset == "HZ-GB-2312";
}

} // namespace

bool chinese_reading_wins(const QByteArray& bytes, const QString& utf8) {
    const std::optional<int> chinese = chinese_score(bytes);
    if (!chinese)
        return false;
    const int other = utf8_score(utf8);
    return *chinese > other || (*chinese == other && is_chinese_charset(detect_charset(bytes)));
}

} // namespace text
