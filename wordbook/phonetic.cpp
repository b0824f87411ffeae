#include "wordbook/phonetic.h"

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
