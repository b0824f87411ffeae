#pragma once
// Looking a word up: its base forms, the entries of every word book that has the word or one of
// its base forms, and WordNet's English senses. The books are read once (the built-in books
// and those in wordlib); the learner's own books (错词本, 生词本) are read at every look-up, as
// they change while the program runs.

#include "lookup/morphology.h"
#include "lookup/wordnet.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lookup {

// A word book the look-up searches.
struct BookSource {
    QString key;  // the book's key: a built-in book's entry name, a file's path, or its role
    QString name; // as the book menu names it
    QString path; // a file read again at each look-up; empty: `lines` holds the book
    QStringList lines;
};

// One line of a book that has the word.
struct BookEntry {
    QString book;      // the source's key
    QString book_name; // the source's name
    QString headword;
    QString ipa;     // the transcription drawn as IPA
    QString meaning; // part of speech and meaning, as the book writes them after "]"
    QString line;    // the whole line
};

struct LookupResult {
    QString word;      // as searched: trimmed, lower case
    QStringList forms; // the word and its base forms, each once, the word first
    std::vector<BookEntry> entries;
    std::vector<Sense> senses;
    QString note; // why there are no English senses, when WordNet is not there
    bool found() const { return !entries.empty() || !senses.empty(); }
};

class Lookup final {
public:
    // Indexes `books` now; maps WordNet's database in `wordnet_folder` (or notes why not).
    Lookup(std::vector<BookSource> books,
           const QString& wordnet_folder = WordNet::default_folder());

    LookupResult look_up(const QString& text) const;

    bool has_wordnet() const { return m_wordnet.is_open(); }
    // Why the senses are missing, in plain words; empty with WordNet there.
    const QString& wordnet_note() const { return m_note; }

private:
    struct Place {
        int source;
        int line;
    };
    bool known(PartOfSpeech pos, const QString& form) const;
    QStringList irregular(PartOfSpeech pos, const QString& form) const;
    void add_entries(const QString& form, LookupResult& result,
                     const std::vector<QStringList>& live) const;

    std::vector<BookSource> m_books;
    QHash<QString, QList<Place>> m_headwords; // normal form of a headword -> its lines
    WordNet m_wordnet;
    QString m_note;
};

// The books a look-up searches in the program: the built-in books, every book in the wordlib
// folder, and the review book and 生词本 at their paths (read at each look-up).
std::vector<BookSource> program_books(const QString& wordlib_folder, const QString& review_path,
                                      const QString& kept_words_path);

// A book line's parts: the headword, the transcription between the brackets, the rest.
BookEntry entry_of_line(const QString& line);

// A short English meaning for a word in no book: the first sense's part of speech and
// definition, cut at a word boundary near `max_length` characters; empty without senses.
QString short_definition(const LookupResult& result, int max_length = 60);

// The line 生词本 keeps for a looked-up word: the first line of a book that has it (or its base
// form), as that book writes it; else, for a word WordNet knows, its base form with the
// transcription `book_transcription` gives for it (in the books' code) and a short English
// definition. Empty for a word neither knows.
QString new_word_line(const LookupResult& result,
                      const std::function<QString(const QString&)>& book_transcription);

} // namespace lookup
