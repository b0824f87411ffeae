// The book intake over any text: word_total is the number of words reported and within the
// lists' capacity, the lists keep their size, every entry below word_total comes from a word
// line of the book (a headword, no undecodable character), and the entries past it keep what the
// previous book left there.

#include "tests/fuzz/fuzz_check.h"
#include "wordbook/splitter.h"

#include <memory>
#include <vector>

namespace {

const QString earlier = QStringLiteral("earlier");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks how the rest becomes text: as a file's bytes would, or unit by unit.
    if (size == 0)
        return 0;
    const QString text = data[0] & 1 ? fuzz::utf16_units(data + 1, size - 1)
                                     : QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                                         qsizetype(size - 1));
    // A word ends at a line break, so there are no more words than line breaks. The entries up
    // to a little past that bound, and the last one, start as an earlier book's.
    const qsizetype breaks = text.count(u'\r') + text.count(u'\n');
    std::vector<size_t> marked;
    for (qsizetype i = 0; i < qMin<qsizetype>(breaks + 64, word_list_capacity); ++i)
        marked.push_back(size_t(i));
    marked.push_back(size_t(word_list_capacity - 1));
    // One word book for all inputs, as the program reloads books into the same one; what an input
    // could read from an earlier input is reset.
    static const auto book = std::make_unique<WordBook>();
    book->book_lines.clear();
    book->word_total = 0;
    for (size_t i : marked) {
        book->en_list[i] = earlier;
        book->yb_list[i] = earlier;
        book->cn_list[i] = earlier;
    }

    const wordbook::IntakeReport report = wordbook::book_intake(*book, text);

    const int total = book->word_total;
    FUZZ_CHECK(report.words == total);
    FUZZ_CHECK(total >= 0 && total <= word_list_capacity);
    FUZZ_CHECK(book->en_list.size() == size_t(word_list_capacity));
    FUZZ_CHECK(book->yb_list.size() == size_t(word_list_capacity));
    FUZZ_CHECK(book->cn_list.size() == size_t(word_list_capacity));
    FUZZ_CHECK(book->book_lines.size() > total);
    FUZZ_CHECK(total <= breaks);
    FUZZ_CHECK(report.over_capacity == 0 || total == word_list_capacity);
    for (int i = 0; i < total; ++i) {
        const QString& line = book->book_lines.at(i);
        const qsizetype open = line.indexOf(u'[');
        FUZZ_CHECK(open >= 0);
        FUZZ_CHECK(line.indexOf(u']', open) > open);
        FUZZ_CHECK(!line.left(open).contains(u']'));
        FUZZ_CHECK(!line.left(open).trimmed().isEmpty());
        FUZZ_CHECK(!line.contains(QChar::ReplacementCharacter));
        FUZZ_CHECK(text.contains(line));
        FUZZ_CHECK(book->en_list[size_t(i)] == line.left(open));
    }
    for (size_t i : marked) {
        if (i < size_t(total))
            continue;
        FUZZ_CHECK(book->en_list[i] == earlier);
        FUZZ_CHECK(book->yb_list[i] == earlier);
        FUZZ_CHECK(book->cn_list[i] == earlier);
    }
    return 0;
}
