#include "wordbook/phonetic.h"

#include <QStringList>

#include <array>

namespace wordbook {
namespace {

// One row per word-book character: the font position it becomes and what the font draws there.
// A zero `ipa` means the position is shown as itself.
struct YbRow {
    char16_t book;
    char16_t font;
    char16_t ipa;
};

constexpr YbRow yb_rows[] = {
    {u'[', u' ', 0},
    {u']', u' ', 0},
    {u'/', u'Z', u'ɛ'},
    {u'0', u'R', u'ɔ'},
    {u'1', u'B', u'ɑ'},
    {u'2', u'[', u'ə'},
    {u'3', u'Q', u'ʌ'},
    {u'4', u'W', u'θ'},
    {u'5', u'T', u'ð'},
    {u'6', u'F', u'ʃ'},
    {u'7', u'V', u'ʒ'},
    {u'8', u'N', u'ŋ'},
    {u'9', u'A', u'æ'},
    {u'\'', u'5', u'ˈ'},
    {u',', u'7', u'ˌ'},
    // The length mark is not transcoded; the font draws its own ː at ":".
    {0, u':', u'ː'},
};

template <auto Key, auto Value> constexpr std::array<char16_t, 128> ascii_map() {
    std::array<char16_t, 128> map{};
    for (const YbRow& row : yb_rows) {
        if (row.*Key != 0 && row.*Value != 0)
            map[row.*Key] = row.*Value;
    }
    return map;
}

constexpr auto book_to_font = ascii_map<&YbRow::book, &YbRow::font>();
constexpr auto font_to_ipa = ascii_map<&YbRow::font, &YbRow::ipa>();

void map_ascii(QString& text, const std::array<char16_t, 128>& map) {
    if (text.isEmpty())
        return;
    char16_t* p = reinterpret_cast<char16_t*>(text.data());
    char16_t* const end = p + text.size();
    for (; p != end; ++p) {
        if (*p < map.size() && map[*p] != 0)
            *p = map[*p];
    }
}

} // namespace

QString cover_yb(QString& yb) {
    map_ascii(yb, book_to_font);
    return yb;
}

QString yb_display_ipa(const QString& font_text) {
    QString text = font_text;
    map_ascii(text, font_to_ipa);
    return text;
}

QString yb_font_repertoire() {
    QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    for (const YbRow& row : yb_rows)
        if (row.font != u' ' && !text.contains(QChar(row.font)))
            text += QChar(row.font);
    return text;
}

} // namespace wordbook

namespace wordbook {
namespace {

bool is_ipa_vowel(QChar c) {
    static const QString vowels = QStringLiteral("aeiouyæɑɒɔəɚɛɜɪʊʌɐᵻ");
    return vowels.contains(c);
}

bool is_stress(QChar c) {
    return c == u'ˈ' || c == u'ˌ';
}

// One word: its stress marks moved before the consonants that open their syllable (all of
// them, but one left to the syllable before when two or more follow a vowel), or dropped
// where the word has one syllable.
QString move_stress(const QString& word) {
    int nuclei = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (is_ipa_vowel(word[i]) && (i == 0 || !is_ipa_vowel(word[i - 1])))
            ++nuclei;
    }
    QString out;
    for (const QChar c : word) {
        if (!is_stress(c)) {
            out += c;
            continue;
        }
        if (nuclei <= 1)
            continue;
        qsizetype at = out.size();
        while (at > 0 && !is_ipa_vowel(out[at - 1]) && out[at - 1] != u'ː' &&
               !is_stress(out[at - 1]))
            --at;
        if (at > 0 && out.size() - at >= 2)
            ++at;
        out.insert(at, c);
    }
    return out;
}

} // namespace

QString ipa_to_yb(const QString& ipa) {
    struct Symbol {
        const char16_t* ipa;
        const char16_t* yb;
    };
    // Longest first: the diphthongs and long vowels before their parts.
    static constexpr Symbol table[] = {
        {u"tʃ", u"t6"}, {u"dʒ", u"d7"}, {u"eə", u"e2"}, {u"ɛə", u"e2"}, {u"ɪə", u"i2"},
        {u"ʊə", u"u2"}, {u"əʊ", u"2u"}, {u"oʊ", u"2u"}, {u"eɪ", u"ei"}, {u"aɪ", u"ai"},
        {u"ɔɪ", u"0i"}, {u"aʊ", u"au"}, {u"ɑː", u"1:"}, {u"ɔː", u"0:"}, {u"ɜː", u"2:"},
        {u"iː", u"i:"}, {u"uː", u"u:"}, {u"a", u"9"},   {u"æ", u"9"},   {u"ɛ", u"e"},
        {u"ɪ", u"i"},   {u"ᵻ", u"i"},   {u"ʊ", u"u"},   {u"ɒ", u"0"},   {u"ɔ", u"0"},
        {u"ʌ", u"3"},   {u"ɐ", u"2"},   {u"ə", u"2"},   {u"ɚ", u"2"},   {u"ɑ", u"1"},
        {u"ɹ", u"r"},   {u"ɾ", u"t"},   {u"ɡ", u"g"},   {u"θ", u"4"},   {u"ð", u"5"},
        {u"ʃ", u"6"},   {u"ʒ", u"7"},   {u"ŋ", u"8"},   {u"ɬ", u"l"},   {u"ɫ", u"l"},
        {u"x", u"h"},   {u"ç", u"h"},   {u"ˈ", u"'"},   {u"ˌ", u","},   {u"ː", u":"},
    };
    QStringList words;
    for (const QString& word : ipa.split(u' ', Qt::SkipEmptyParts)) {
        const QString moved = move_stress(word);
        QString yb;
        for (qsizetype i = 0; i < moved.size();) {
            bool matched = false;
            for (const Symbol& s : table) {
                const QStringView from(s.ipa);
                if (QStringView(moved).sliced(i).startsWith(from)) {
                    yb += QStringView(s.yb);
                    i += from.size();
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            const QChar c = moved[i++];
            // Plain letters stand for themselves; marks the code cannot write are dropped.
            if (c.unicode() < 0x80 && (c.isLetter() || c == u'-'))
                yb += c;
        }
        words << yb;
    }
    return words.join(u' ');
}

} // namespace wordbook
