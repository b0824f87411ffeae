/*
 * Turns WordNet's text files into senses by reading them in place through memory mappings. open()
 * must succeed before a look-up finds anything; until then the searches return empty results. A
 * search runs from the index line that find_line() locates by binary search, through the byte
 * offsets that line carries, to the data lines parse_synset() reads. Byte views point into the
 * mappings held in m_parts, so they end with the object or the next open(), while the strings and
 * byte arrays handed out by the class are copies.
 */
#include "lookup/wordnet.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <sys/mman.h>

namespace lookup {
namespace {

const char* file_part(PartOfSpeech pos) {
    switch (pos) {
    case PartOfSpeech::noun:
        return "noun";
    case PartOfSpeech::verb:
        return "verb";
    case PartOfSpeech::adjective:
        return "adj";
    case PartOfSpeech::adverb:
        return "adv";
    }
    // Reached only for a value outside the enumeration, for instance one made by a cast.
    return "noun";
}

// The first field of a line: the text before its first blank.
QByteArrayView first_field(QByteArrayView line) {
    const qsizetype blank = line.indexOf(' ');
    return blank < 0 ? line : line.first(blank);
}

// Orders by unsigned byte, then by length, so "cat" comes before "cats". The casts matter where
// char is signed: a byte of 0x80 or above would otherwise sort before the ASCII letters, and
// find_line() would turn to the wrong half.
int compare_bytes(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Splits at blanks without copying: the views live as long as the bytes under `line`. A run of
// blanks gives no empty field, so "a  b" yields two fields.
std::vector<QByteArrayView> fields(QByteArrayView line) {
    std::vector<QByteArrayView> out;
    qsizetype from = 0;
    while (from < line.size()) {
        qsizetype blank = line.indexOf(' ', from);
        if (blank < 0)
            blank = line.size();
        if (blank > from)
            out.push_back(line.sliced(from, blank - from));
        from = blank + 1;
    }
    return out;
}

// A word as the synset writes it: "_" between words, an adjective's syntactic marker after it.
QString synset_word(QByteArrayView word) {
    QString text = QString::fromUtf8(word);
    static const QRegularExpression marker(QStringLiteral("\\((a|p|ip)\\)$"));
    text.remove(marker);
    text.replace(u'_', u' ');
    return text;
}

} // namespace

QString part_of_speech_name(PartOfSpeech pos) {
    return QString::fromLatin1(file_part(pos));
}

// A variable that is set but empty counts as not set.
QString WordNet::default_folder() {
    const QString chosen = qEnvironmentVariable("VT_WORDNET_DIR");
    return chosen.isEmpty() ? QStringLiteral("/usr/share/wordnet") : chosen;
}

// Writes `into` only once the mapping stands, so a failure leaves it as it was. The QFile is kept
// beside the bytes because destroying it would unmap them; moving the pointer does not move the
// QFile itself. An empty file counts as a failure.
bool WordNet::map(const QString& path, Mapped& into) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file->size();
    if (size <= 0)
        return false;
    const uchar* bytes = file->map(0, size);
    if (bytes == nullptr)
        return false;
    // A look-up reads a few lines far apart: no read-ahead around them.
    (void)madvise(const_cast<uchar*>(bytes), std::size_t(size), MADV_RANDOM);
    into.bytes = QByteArrayView(reinterpret_cast<const char*>(bytes), size);
    into.file = std::move(file);
    return true;
}

// All or nothing for the index and data files: the first failure drops what was mapped so far. The
// old mappings go at the start, so no other thread may be searching during a call.
Status WordNet::open(const QString& folder) {
    m_open = false;
    m_parts = {};
    const QDir dir(folder);
    for (PartOfSpeech pos : all_parts_of_speech) {
        Part& p = m_parts[static_cast<std::size_t>(pos)];
        const QString name = QString::fromLatin1(file_part(pos));
        for (auto [file, into] : {std::pair{QStringLiteral("index.") + name, &p.index},
                                  std::pair{QStringLiteral("data.") + name, &p.data}}) {
            if (!map(dir.filePath(file), *into)) {
                m_parts = {};
                return Status::failure(
                    QCoreApplication::translate(
                        "lookup", "WordNet's database (the package wordnet-base) is not in %1: "
                                  "%2 cannot be read")
                        .arg(QDir::toNativeSeparators(folder), file),
                    Status::Kind::io);
            }
        }
        (void)map(dir.filePath(name + QStringLiteral(".exc")), p.exc);
    }
    m_open = true;
    return Status::success();
}

// madvise() needs a page-aligned address; each view starts at offset 0 of its mapping, which is
// one. The cast only fits the system call's signature, as nothing is written.
void WordNet::release_pages() const {
    for (const Part& p : m_parts) {
        for (const Mapped* m : {&p.index, &p.data, &p.exc}) {
            if (!m->bytes.isEmpty())
                (void)madvise(const_cast<char*>(m->bytes.data()), std::size_t(m->bytes.size()),
                              MADV_DONTNEED);
        }
    }
}

// Bisects by byte position, then steps back to a line start. For "cat" in "a 1\nbe 2\ncat 3\n" (15
// bytes), the middle 7 steps back to 4, "be" is too small, so lo becomes 9; the next middle 12
// steps back to 9 and matches. The result is a view into `text`, which must be in compare_bytes()
// order.
QByteArrayView find_line(QByteArrayView text, QByteArrayView key) {
    if (key.isEmpty())
        return {};
    // lo and hi are line starts; the line sought, if any, starts in [lo, hi).
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        qsizetype mid = lo + (hi - lo) / 2;
        while (mid > lo && text[mid - 1] != '\n')
            --mid;
        qsizetype end = text.indexOf('\n', mid);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(mid, end - mid);
        const int order = compare_bytes(first_field(line), key);
        if (order == 0)
            return line;
        // Past a last line without a newline, lo becomes one more than the size, which simply ends
        // the loop. In the other branch mid is below hi, so the range shrinks on each pass.
        if (order < 0)
            lo = end + 1;
        else
            hi = mid;
    }
    return {};
}

bool WordNet::has_lemma(PartOfSpeech pos, QByteArrayView lemma) const {
    return m_open && !lemma.isEmpty() && !find_line(part(pos).index.bytes, lemma).isEmpty();
}

std::vector<QByteArray> WordNet::exceptions(PartOfSpeech pos, QByteArrayView inflected) const {
    std::vector<QByteArray> bases;
    if (!m_open || inflected.isEmpty())
        return bases;
    // Field 0 is the irregular form itself, the bases follow. An exception list that was not
    // mapped has empty bytes, which gives no fields and so no bases.
    const std::vector<QByteArrayView> f = fields(find_line(part(pos).exc.bytes, inflected));
    for (std::size_t i = 1; i < f.size(); ++i)
        bases.push_back(f[i].toByteArray());
    return bases;
}

bool parse_synset(QByteArrayView line, Sense& sense) {
    const qsizetype bar = line.indexOf(" | ");
    const std::vector<QByteArrayView> f = fields(bar < 0 ? line : line.first(bar));
    if (f.size() < 4)
        return false;
    bool ok = false;
    // The word count is hexadecimal, so "10" means 16 words. Each word takes two fields, itself
    // and a number, after the four leading ones: two words need at least 8 fields. A line refused
    // here leaves `sense` untouched.
    const int words = QByteArray(f[3].data(), f[3].size()).toInt(&ok, 16);
    if (!ok || words < 1 || f.size() < 4 + 2 * std::size_t(words))
        return false;
    sense.synonyms.clear();
    for (int w = 0; w < words; ++w)
        sense.synonyms << synset_word(f[4 + 2 * std::size_t(w)]);
    sense.definition.clear();
    sense.examples.clear();
    if (bar < 0)
        return true;
    QByteArrayView gloss = line.sliced(bar + 3);
    while (gloss.endsWith(' ') || gloss.endsWith('\r'))
        gloss.chop(1);
    // The gloss: the definition, then each example in double quotes, all after "; ".
    const qsizetype quote = gloss.indexOf('"');
    QByteArrayView definition = quote < 0 ? gloss : gloss.first(quote);
    definition = definition.trimmed();
    while (definition.endsWith(';'))
        definition = definition.chopped(1).trimmed();
    sense.definition = QString::fromUtf8(definition);
    // `from` stands on an opening quote, and -1 skips the loop. In "a b"; "c" with its quotes, the
    // first pair is at 0 and 4 and the next opens at 7; text between pairs is dropped, and a quote
    // without a partner ends the search.
    for (qsizetype from = quote; from >= 0 && from < gloss.size();) {
        const qsizetype close = gloss.indexOf('"', from + 1);
        if (close < 0)
            break;
        const QByteArrayView example = gloss.sliced(from + 1, close - from - 1).trimmed();
        if (!example.isEmpty())
            sense.examples << QString::fromUtf8(example);
        from = gloss.indexOf('"', close + 1);
    }
    return true;
}

std::vector<Sense> WordNet::senses(PartOfSpeech pos, QByteArrayView lemma) const {
    std::vector<Sense> out;
    if (!m_open || lemma.isEmpty())
        return out;
    const std::vector<QByteArrayView> f = fields(find_line(part(pos).index.bytes, lemma));
    // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
    if (f.size() < 4)
        return out;
    bool ok = false;
    const int synsets = QByteArray(f[2].data(), f[2].size()).toInt(&ok);
    const int pointers = QByteArray(f[3].data(), f[3].size()).toInt(&ok);
    // Two pointer symbols put the first offset at field 8: four leading fields, two symbols, two
    // counts.
    const std::size_t first = 4 + std::size_t(std::max(0, pointers)) + 2;
    const QByteArrayView data = part(pos).data.bytes;
    QString shown = QString::fromUtf8(lemma);
    shown.replace(u'_', u' ');
    for (std::size_t i = first; i < f.size() && int(i - first) < synsets; ++i) {
        // The offset counts bytes from the start of the data file, so it indexes the mapping
        // directly; it is read as decimal despite its leading zeros. An entry that is no number or
        // lies outside the file is skipped, and the other senses are still returned.
        const qlonglong offset = QByteArray(f[i].data(), f[i].size()).toLongLong(&ok);
        if (!ok || offset < 0 || offset >= data.size())
            continue;
        qsizetype end = data.indexOf('\n', qsizetype(offset));
        if (end < 0)
            end = data.size();
        Sense sense;
        sense.lemma = shown;
        sense.pos = pos;
        if (parse_synset(data.sliced(qsizetype(offset), end - qsizetype(offset)), sense))
            out.push_back(std::move(sense));
    }
    return out;
}

} // namespace lookup
