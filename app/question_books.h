#pragma once
// The book a placed question is asked in: 今日复习's words as a book of their own, or the
// word's own book, found again by its key, so that its words give the choices. Takes the book
// into the word book record and says where the word is in it.

#include "app/controls.h"
#include "progress/progress_store.h"
#include "state/word_book.h"
#include "study/study_session.h"

#include <QString>

#include <optional>

class QuestionBooks final {
public:
    // review_path and kept_words_path: the learner's own books; store: where the file of a book
    // key was seen last, null when there is no stored progress.
    QuestionBooks(WordBook& book, Label* Label17, Label* bookname, QString review_path,
                  QString kept_words_path, const progress::ProgressStore* store);

    // Takes in the book `next` asks its word in, unless it is in already; the word's place
    // in it, or none when no book holds it.
    std::optional<qint16> take_in(const study::NextWord& next, bool due_review);
    // The key of the book in the word book record when take_in() loaded one; empty when the
    // book in use is the menu's or 今日复习's own.
    const QString& loaded() const { return m_loaded; }
    // The book the menu put in was replaced: take_in() loads again.
    void forget() { m_loaded = QString(); }

    // The text of a book by its key; empty when it cannot be found or read.
    QString book_text(const QString& key) const;

private:
    bool take_in_text(const QString& text);
    std::optional<qint16> find(const study::WordId& word) const;

    WordBook& m_book;
    Label* m_Label17;
    Label* m_bookname;
    QString m_review_path;
    QString m_kept_words_path;
    const progress::ProgressStore* m_store;
    QString m_loaded; // the key of the book loaded, or "" for the menu's, "\n" for the pool's
};
