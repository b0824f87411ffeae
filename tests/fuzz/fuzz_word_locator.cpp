// The word locator over any text and any reported position. Input: the position as 4 bytes
// (little-endian), then the text as UTF-16LE units. A position outside the text gives nothing;
// otherwise a selection, if any, lies within the text, holds the reported code point, and
// starts and ends on whole code points.

#include "speech/word_locator.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstring>
#include <vector>

namespace {

// True when `i` falls between the two halves of a surrogate pair.
bool inside_pair(const QString& text, qsizetype i) {
    return i > 0 && i < text.size() && text[i - 1].isHighSurrogate() && text[i].isLowSurrogate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const int32_t position = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                     uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    const QString text = fuzz::utf16_units(data + 4, size - 4);

    // Where each code point starts, counted on our own; an unpaired surrogate is one.
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!inside_pair(text, i))
            starts.push_back(i);
    }

    const speech::WordLocator locator(text);
    const std::optional<speech::WordSpan> span = locator.locate(position);
    if (position < 1 || size_t(position) > starts.size()) {
        FUZZ_CHECK(!span);
        return 0;
    }
    if (!span)
        return 0;
    const qsizetype at = starts[size_t(position) - 1];
    FUZZ_CHECK(span->position >= 0);
    FUZZ_CHECK(span->length > 0);
    FUZZ_CHECK(qsizetype(span->position) + span->length <= text.size());
    FUZZ_CHECK(span->position <= at && at < qsizetype(span->position) + span->length);
    FUZZ_CHECK(!inside_pair(text, span->position));
    FUZZ_CHECK(!inside_pair(text, qsizetype(span->position) + span->length));
    return 0;
}
