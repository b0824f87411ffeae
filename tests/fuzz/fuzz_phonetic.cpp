// cover_yb and yb_display_ipa over any text: both keep the length and every character outside
// ASCII, so well-formed UTF-16 stays well-formed; the brackets of the book become blanks; and
// cover_yb returns the text it rewrote in place.

#include "tests/fuzz/fuzz_check.h"
#include "wordbook/phonetic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString book = fuzz::utf16_units(data, size);
    QString yb = book;
    const QString returned = wordbook::cover_yb(yb);
    FUZZ_CHECK(returned == yb);
    FUZZ_CHECK(yb.size() == book.size());

    const QString ipa = wordbook::yb_display_ipa(yb);
    FUZZ_CHECK(ipa.size() == yb.size());
    for (qsizetype i = 0; i < book.size(); ++i) {
        if (book[i] == u'[' || book[i] == u']')
            FUZZ_CHECK(yb[i] == u' ');
        if (book[i].unicode() >= 0x80) {
            FUZZ_CHECK(yb[i] == book[i]);
            FUZZ_CHECK(ipa[i] == book[i]);
        }
        // The IPA shown is printable: nothing becomes a control character.
        if (book[i].unicode() >= 0x20)
            FUZZ_CHECK(ipa[i].unicode() >= 0x20);
    }
    FUZZ_CHECK(fuzz::valid_utf16(ipa) == fuzz::valid_utf16(book));
    return 0;
}
