/*
 * Finds a word in the word books and in WordNet, and makes the short texts and book lines drawn
 * from what was found. The constructor indexes the lines it is given by normalised headword;
 * look_up brings the typed text to the same form, adds its base forms and gathers entries and
 * senses for them. Books with a path are read and scanned at each look-up instead. The order of
 * the results matters, since short_definition and new_word_line take the first that suits.
 */
#include "lookup/lookup.h"

#include "text/text_file.h"
#include "wordbook/catalogue.h"
#include "wordbook/phonetic.h"
#include "wordbook/review_book.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lookup {
namespace {

// WordNet joins the words of a phrase with underscores, so "give up" is asked for as "give_up".
// irregular() turns them back into blanks.
QByteArray wordnet_lemma(const QString& form) {
    QByteArray lemma = form.toUtf8();
    lemma.replace(' ', '_');
    return lemma;
}

// The abbreviation goes straight before a definition, with no blank between. The last return
// serves a value outside the enumeration.
QString dotted(PartOfSpeech pos) {
    switch (pos) {
    case PartOfSpeech::noun:
        return QStringLiteral("n.");
    case PartOfSpeech::verb:
        return QStringLiteral("v.");
    case PartOfSpeech::adjective:
        return QStringLiteral("adj.");
    case PartOfSpeech::adverb:
        return QStringLiteral("adv.");
    }
    return {};
}

// Lines end in CR LF, or LF alone as an editor may leave them.
QStringList lines_of(const QString& text) {
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Blank lines are dropped, so a position in the list is not a line number in the file.
        if (!line.trimmed().isEmpty())
            lines << line.toString();
    }
    return lines;
}

} // namespace

// For "cat[x]n. pet" the brackets are at 3 and 5, so the transcription is the one character at 4
// and the meaning is "n. pet". A line without a bracket pair keeps only its headword and whole
// text. The caller fills in the book's key and name.
BookEntry entry_of_line(const QString& line) {
    BookEntry e;
    e.line = line;
    e.headword = wordbook::headword_of(line).toString();
    const qsizetype open = line.indexOf(u'[');
    // Searched from the "[" on, so that a "]" earlier in the line is not taken for the closing
    // one.
    const qsizetype close = open < 0 ? -1 : line.indexOf(u']', open);
    if (close > open) {
        QString yb = line.mid(open + 1, close - open - 1);
        e.ipa = wordbook::yb_display_ipa(wordbook::cover_yb(yb)).trimmed();
        e.meaning = line.mid(close + 1).trimmed();
    }
    return e;
}

// Each Place holds positions in m_books and its lines, so neither may be reordered or changed once
// the index is built. A headword on several lines keeps them all, in book order.
Lookup::Lookup(std::vector<BookSource> books, const QString& wordnet_folder)
    : m_books(std::move(books)) {
    for (int s = 0; s < int(m_books.size()); ++s) {
        const QStringList& lines = m_books[std::size_t(s)].lines;
        for (int i = 0; i < lines.size(); ++i) {
            const QString key = normal_form(wordbook::headword_of(lines[i]).toString());
            if (!key.isEmpty())
                m_headwords[key].append({s, i});
        }
    }
    // Without WordNet the look-up still works from the books; the note goes into each result to
    // say why senses are missing.
    if (const Status opened = m_wordnet.open(wordnet_folder); !opened)
        m_note =
            QCoreApplication::translate("lookup", "%1, so only the word books' entries are shown.")
                .arg(opened.message);
}

// `form` must be in normal form, as the index keys are. The index lets a book's headword count as
// a base form even without WordNet, but a word found only in a book read at look-up does not
// count.
bool Lookup::known(PartOfSpeech pos, const QString& form) const {
    return m_wordnet.has_lemma(pos, wordnet_lemma(form)) || m_headwords.contains(form);
}

// The loop takes each base by value because replace() changes it in place.
QStringList Lookup::irregular(PartOfSpeech pos, const QString& form) const {
    QStringList bases;
    for (QByteArray base : m_wordnet.exceptions(pos, wordnet_lemma(form)))
        bases << QString::fromUtf8(base.replace('_', ' '));
    return bases;
}

// `live` must have one list for each book, in the order of m_books, empty for a book that is not
// read again. Indexed lines are added before live ones, whatever the order of the books.
void Lookup::add_entries(const QString& form, LookupResult& result,
                         const std::vector<QStringList>& live) const {
    for (const Place& p : m_headwords.value(form)) {
        const BookSource& book = m_books[std::size_t(p.source)];
        BookEntry e = entry_of_line(book.lines[p.line]);
        e.book = book.key;
        e.book_name = book.name;
        result.entries.push_back(std::move(e));
    }
    for (std::size_t s = 0; s < m_books.size(); ++s) {
        for (const QString& line : live[s]) {
            // Normalised just as the index keys are, so a headword matches here exactly when it
            // would match there.
            if (normal_form(wordbook::headword_of(line).toString()) != form)
                continue;
            BookEntry e = entry_of_line(line);
            e.book = m_books[s].key;
            e.book_name = m_books[s].name;
            result.entries.push_back(std::move(e));
        }
    }
}

LookupResult Lookup::look_up(const QString& text) const {
    LookupResult result;
    result.word = normal_form(text);
    result.note = m_note;
    if (result.word.isEmpty())
        return result;
    // The callbacks let the rules for endings keep only candidates that WordNet or the index
    // knows.
    const std::vector<BaseForm> bases = base_forms(
        result.word, [this](PartOfSpeech pos, const QString& f) { return known(pos, f); },
        [this](PartOfSpeech pos, const QString& f) { return irregular(pos, f); });
    result.forms << result.word;
    // One form can be the base in two parts of speech: "runs" may give "run" as noun and as verb.
    // It is listed once here, so its entries are not repeated, while `bases` keeps both for the
    // senses.
    for (const BaseForm& b : bases) {
        if (!result.forms.contains(b.form))
            result.forms << b.form;
    }

    // The learner's own books, as they are now.
    std::vector<QStringList> live(m_books.size());
    // Read once before the loop over the forms, so that each form is matched against the same
    // lines. A file that does not exist yet leaves its list empty.
    for (std::size_t s = 0; s < m_books.size(); ++s) {
        if (!m_books[s].path.isEmpty() && QFileInfo::exists(m_books[s].path))
            live[s] = wordbook::ReviewBook(m_books[s].path).lines();
    }
    for (const QString& form : result.forms)
        add_entries(form, result, live);

    // The word's own senses in every part of speech, then each base form's in the part of
    // speech it is the base of.
    for (PartOfSpeech pos : all_parts_of_speech) {
        for (Sense& s : m_wordnet.senses(pos, wordnet_lemma(result.word)))
            result.senses.push_back(std::move(s));
    }
    for (const BaseForm& b : bases) {
        for (Sense& s : m_wordnet.senses(b.pos, wordnet_lemma(b.form)))
            result.senses.push_back(std::move(s));
    }
    // Comes after the last senses are taken, as the loops above still read the database.
    m_wordnet.release_pages();
    return result;
}

// The order here is the order of the entries in a result: built-in books, wordlib files by name,
// then the two read at look-up. A book whose text cannot be read is left out without a message,
// and an empty folder or path leaves out its source.
std::vector<BookSource> program_books(const QString& wordlib_folder, const QString& review_path,
                                      const QString& kept_words_path) {
    std::vector<BookSource> books;
    for (const wordbook::BuiltinBook& b : wordbook::builtin_books()) {
        const text::TextResult text = wordbook::builtin_book_text(b);
        if (text.ok)
            books.push_back({b.entry.toString(), b.caption.toString(), {}, lines_of(text.text)});
    }
    if (!wordlib_folder.isEmpty()) {
        const QDir dir(wordlib_folder);
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.txt")},
                                                       QDir::Files | QDir::Readable, QDir::Name)) {
            const text::TextResult text = text::read_text_file(file.absoluteFilePath());
            if (text.ok)
                books.push_back({file.absoluteFilePath(),
                                 wordbook::book_display_name(file.absoluteFilePath()),
                                 {},
                                 lines_of(text.text)});
        }
    }
    // No test for the file here: look_up tests at each call, so a book created later is found.
    if (!review_path.isEmpty())
        books.push_back({QStringLiteral("错词本"), QStringLiteral("错词本"), review_path, {}});
    // new_word_line compares with this key, so the two must change together.
    if (!kept_words_path.isEmpty())
        books.push_back({QStringLiteral("生词本"), QStringLiteral("生词本"), kept_words_path, {}});
    return books;
}

// The limit counts the definition alone; the abbreviation and the "…" come on top of it.
QString short_definition(const LookupResult& result, int max_length) {
    if (result.senses.empty())
        return {};
    const Sense& s = result.senses.front();
    QString text = s.definition;
    if (text.size() > max_length) {
        // A blank right at max_length counts, so a word that just fits stays whole. With a limit
        // of 10, "a small tame cat" is cut at 7 and gives "a small…".
        qsizetype cut = text.lastIndexOf(u' ', max_length);
        // With no blank to cut at, or only one at the very start, the text is cut in the middle of
        // a word.
        if (cut <= 0)
            cut = max_length;
        text = text.left(cut) + QStringLiteral("…");
    }
    return dotted(s.pos) + text;
}

QString new_word_line(const LookupResult& result,
                      const std::function<QString(const QString&)>& book_transcription) {
    // Another book's line is preferred; a line from 生词本 itself is taken only when no other book
    // has the word.
    for (const BookEntry& e : result.entries) {
        if (e.book != u"生词本")
            return e.line;
    }
    if (!result.entries.empty())
        return result.entries.front().line;
    if (result.senses.empty())
        return {};
    // The first sense is the searched word's own where it has one, otherwise a base form's.
    // short_definition uses the same sense, so word and meaning belong together.
    const QString word = result.senses.front().lemma;
    // A "[" or "]" in the definition would break the line's format.
    QString meaning = short_definition(result);
    meaning.replace(u'[', u'(').replace(u']', u')');
    // The function may be empty, and the line then has "[]", which entry_of_line still splits
    // correctly. Brackets inside a transcription are removed because the first "]" would end it
    // early.
    QString transcription = book_transcription ? book_transcription(word) : QString();
    transcription.remove(u'[').remove(u']');
    return word + u'[' + transcription + u']' + meaning;
}

} // namespace lookup
