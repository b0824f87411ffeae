/*
 * Puts the book a question needs into the shared word book record and finds the word's index
 * there. take_in() chooses between the pool of due words and the word's own book, book_text()
 * turns a book's key into its text, and take_in_text() fills the record and the label with the
 * word count. m_loaded remembers what take_in() loaded last, so code that replaces the record's
 * content has to call forget(), or the key goes on naming a book that is gone.
 */
#include "app/question_books.h"

#include "state/book_key.h"
#include "state/number_format.h"
#include "text/text_file.h"
#include "wordbook/catalogue.h"
#include "wordbook/review_book.h"
#include "wordbook/splitter.h"

#include <QDir>

namespace {
const QString pool_loaded = QStringLiteral("\n");
const QString due_title = QStringLiteral("今日复习");
} // namespace

QuestionBooks::QuestionBooks(WordBook& book, Label* Label17, Label* bookname, QString review_path,
                             QString kept_words_path, const progress::ProgressStore* store)
    : m_book(book), m_Label17(Label17), m_bookname(bookname), m_review_path(std::move(review_path)),
      m_kept_words_path(std::move(kept_words_path)), m_store(store) {}

// A built-in book is settled by its key alone. For others the candidate paths are tried in the
// order they are added, and the first that can be read wins: the learner's own book, the place the
// store knows, then the word list folder.
QString QuestionBooks::book_text(const QString& key) const {
    if (const wordbook::BuiltinBook* builtin = wordbook::find_builtin_book(key)) {
        const text::TextResult text = wordbook::builtin_book_text(*builtin);
        return text.ok ? text.text : QString();
    }
    QStringList places;
    if (book_key::role_of(key) == BookRole::review)
        places << m_review_path;
    if (book_key::role_of(key) == BookRole::looked_up)
        places << m_kept_words_path;
    if (m_store)
        places << m_store->book_path(key);
    // What follows the prefix is taken as a path within the start folder.
    if (key.startsWith(book_key::wordlib_prefix))
        places << QDir(wordbook::wordlib_start_folder())
                      .filePath(key.mid(book_key::wordlib_prefix.size()));
    for (const QString& place : places) {
        if (place.isEmpty())
            continue;
        // A file of another name's content is another book.
        if (key.startsWith(book_key::file_prefix) && book_key::for_file(place) != key)
            continue;
        const text::TextResult text = text::read_text_file(place);
        if (text.ok)
            return text.text;
    }
    return {};
}

bool QuestionBooks::take_in_text(const QString& text) {
    if (text.isEmpty())
        return false;
    const wordbook::IntakeReport taken = wordbook::book_intake_unless_empty(m_book, text);
    // A text without words counts as a failure: the label keeps its number, and take_in() does not
    // mark the book as loaded.
    if (taken.words == 0)
        return false;
    m_Label17->setText(leading_sign(m_book.word_total));
    return true;
}

std::optional<qint16> QuestionBooks::find(const study::WordId& word) const {
    // The search stops at the shorter of the two lengths. It compares whole lines, so entries that
    // share a headword but differ in meaning stay apart; of identical lines the first is found.
    for (qsizetype i = 0; i < m_book.book_lines.size() && i < m_book.word_total; ++i) {
        if (m_book.book_lines[i] == word.line)
            return qint16(i);
    }
    return std::nullopt;
}

std::optional<qint16> QuestionBooks::take_in(const study::NextWord& next, bool due_review) {
    const study::WordId& word = next.word;
    auto take_in_pool = [&]() -> std::optional<qint16> {
        // A pool loaded for an earlier question may lack this word, so it is then built again from
        // next.pool.
        if (m_loaded != pool_loaded || !find(word)) {
            // The last line gets its line end too: the words a and b become a CRLF b CRLF.
            if (!take_in_text(next.pool.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")))
                return std::nullopt;
            m_loaded = pool_loaded;
        }
        return find(word);
    };
    if (!next.own_book)
        return take_in_pool();
    // Outside 今日复习 the book in use is the word's own; inside, it may be loaded already.
    if (!due_review)
        return find(word);
    // If the loaded text lacks the word, the book is read again below, since its file may have
    // changed since.
    if (m_loaded == word.book) {
        if (const std::optional<qint16> here = find(word))
            return here;
    }
    if (take_in_text(book_text(word.book))) {
        // Set before the search, because the record holds this book now even if the word turns out
        // not to be in it.
        m_loaded = word.book;
        if (due_review)
            m_bookname->setText(due_title);
        if (const std::optional<qint16> there = find(word))
            return there;
    }
    // Its own book cannot be read any more, or no longer holds the word: the due words are
    // the book.
    if (due_review && !next.pool.isEmpty())
        return take_in_pool();
    // No place for the word does not mean an unchanged record: a book taken in above without the
    // word stays loaded.
    return std::nullopt;
}
