// WordNet's files as a damaged or foreign database might hold them: any bytes as a sorted file
// searched by binary search, and any line parsed as a synset. The search never reads outside
// the text and finds only a line of it whose first field is the key; the parse never fails
// loudly and keeps a definition without the gloss's quotes.

#include "lookup/wordnet.h"
#include "tests/fuzz/fuzz_check.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first line is the key, the rest the file.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QByteArray key = cut < 0 ? bytes : bytes.first(cut);
    const QByteArray text = cut < 0 ? QByteArray() : bytes.sliced(cut + 1);

    const QByteArrayView line = lookup::find_line(text, key);
    if (!line.isEmpty()) {
        FUZZ_CHECK(line.data() >= text.constData() &&
                   line.data() + line.size() <= text.constData() + text.size());
        FUZZ_CHECK(line.startsWith(key));
        FUZZ_CHECK(line.size() == key.size() || line[key.size()] == ' ');
        FUZZ_CHECK(line.indexOf('\n') < 0);
    }

    lookup::Sense sense;
    if (lookup::parse_synset(bytes, sense)) {
        FUZZ_CHECK(!sense.synonyms.isEmpty());
        FUZZ_CHECK(!sense.definition.startsWith(u' ') && !sense.definition.endsWith(u';'));
    }
    return 0;
}
