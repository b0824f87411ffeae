#pragma once
// WordNet's database files (index.pos, data.pos, pos.exc in the documented wndb format), read
// straight from the files: each is mapped, the sorted index and exception lists are searched by
// binary search, and a synset is parsed where its index line points. Nothing is copied up
// front, so an open database costs only the pages a look-up touches.
//
// WordNet's own C library keeps its open files, search results and morphology state in
// process globals and is not safe to call from two threads; this reader holds no global state
// and, once open, only reads, so look-ups may run on any thread.

#include "state/status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace lookup {

enum class PartOfSpeech { noun, verb, adjective, adverb };
inline constexpr std::array all_parts_of_speech{PartOfSpeech::noun, PartOfSpeech::verb,
                                                PartOfSpeech::adjective, PartOfSpeech::adverb};

// "noun", "verb", "adj", "adv": WordNet's own short names.
QString part_of_speech_name(PartOfSpeech pos);

// One sense of a lemma: one synset's words, its definition and example sentences.
struct Sense {
    QString lemma; // as searched, spaces between words: "give up"
    PartOfSpeech pos = PartOfSpeech::noun;
    QStringList synonyms; // the synset's words, as the lexicographer wrote them
    QString definition;
    QStringList examples;
};

class WordNet final {
public:
    // Where Debian's wordnet-base puts the files; VT_WORDNET_DIR names another folder.
    static QString default_folder();

    // Maps the eight database files and the four exception lists of `folder`. Fails, naming
    // the folder and the first file missing, when any database file cannot be mapped; a missing
    // exception list only leaves its irregular forms out.
    Status open(const QString& folder);
    bool is_open() const { return m_open; }

    // Whether `lemma` (lower case, words joined by "_") has a line in the index of `pos`.
    bool has_lemma(PartOfSpeech pos, QByteArrayView lemma) const;
    // The base forms the exception list of `pos` gives for an irregular form, none if none.
    std::vector<QByteArray> exceptions(PartOfSpeech pos, QByteArrayView inflected) const;
    // Every sense of `lemma` in `pos`, the most frequent first, as the index orders them.
    std::vector<Sense> senses(PartOfSpeech pos, QByteArrayView lemma) const;
    // Drops the pages the last searches mapped in from this process (the system keeps them in
    // its file cache), so that a long session's look-ups do not pile up in its memory. Safe
    // while another thread reads: a page is mapped in again from the cache when touched.
    void release_pages() const;

private:
    struct Mapped {
        std::unique_ptr<QFile> file;
        QByteArrayView bytes;
    };
    struct Part {
        Mapped index, data, exc;
    };
    static bool map(const QString& path, Mapped& into);
    const Part& part(PartOfSpeech pos) const { return m_parts[static_cast<std::size_t>(pos)]; }

    std::array<Part, 4> m_parts;
    bool m_open = false;
};

// The line of a sorted file (index or exception list) whose first field is `key`; empty when
// there is none. The files' licence lines begin with blanks and so sort before every key.
QByteArrayView find_line(QByteArrayView sorted_lines, QByteArrayView key);

// A synset's line parsed, for `lemma` in `pos`; the gloss splits into its definition and the
// quoted examples. Nothing is returned for a line that does not read as a synset.
bool parse_synset(QByteArrayView line, Sense& sense);

} // namespace lookup
