#pragma once
// The book menu: the built-in books, an external book through the shared file dialog, and the
// default book at start-up. Every load goes through the book intake; a choice from the menu
// also asks the study to start over from the first word with a fresh score.

#include "app/controls.h"
#include "app/progress_keeper.h"
#include "app/study_intents.h"
#include "state/status.h"
#include "state/word_book.h"
#include "wordbook/review_book.h"
#include "wordbook/splitter.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// The controls of the book menu.
struct BookMenuControls {
    QMenu* sele_book = nullptr;    // holds one item per built-in book, named by its entry
    QAction* review = nullptr;     // the review book, "错词本 (N)"
    QAction* due_review = nullptr; // the words due now, "今日复习 (N)"
    QAction* kept_words = nullptr; // the words kept from the look-up, "生词本 (N)"
    QAction* other_lib = nullptr;
    Label* Label17 = nullptr; // the word count
    Label* bookname = nullptr;
};

// The book in use, as a later run finds it again: a built-in book by its entry, or a file.
struct CurrentBook {
    QString builtin;
    QString file;
    bool operator==(const CurrentBook&) const = default;
};

// The menu entry of the words due now, remembered like a built-in book's.
inline const QString due_review_entry = QStringLiteral("due_review");
// 生词本's key, by its role: remembered, and its words scheduled, under this name.
inline const QString kept_words_entry = QStringLiteral("生词本");

class BookMenu final : public QObject {
    Q_OBJECT
public:
    // progress: where the due words come from; null for a window without stored progress.
    BookMenu(WordBook& book, StudyIntents& study, BookMenuControls controls, Dialogs dialogs,
             wordbook::ReviewBook review, ProgressKeeper* progress = nullptr,
             QObject* parent = nullptr);

    // Connects the Click handlers to the built-in books' items and other_lib.
    void bind();

    // The Click of a built-in book's item (ZK_1, ZK_2, CET_4, CET_6), by its entry name.
    void choose_builtin(QStringView entry);
    void other_lib_Click();

    // Takes in the word file at `path`. When it cannot be read or holds no words, the current
    // book stays, one box says why, and the result is false. Lines it left out are reported in
    // one box.
    bool loadbook(const QString& path);

    // Start-up: the default book ZK_2 with its title and count; the study is left alone.
    // Fails with a message when its text is missing.
    Status load_default_book();
    // Start-up with the book of the last run; where it cannot be read, one box names it and
    // the default book is taken. Fails with a message when the default is missing too.
    Status load_saved_book(const CurrentBook& saved);

    CurrentBook current() const { return m_current; }

    // The review book's item: loads it like a built-in book; an empty one changes nothing.
    void review_Click();
    // A judged answer: a miss keeps the word's line in the review book; a right answer while
    // the review book is in use takes it out.
    void record_answer(bool right, int word);
    const wordbook::ReviewBook& review_book() const { return m_review; }

    // 生词本, the words kept from the look-up: where it is, and its count in the caption.
    void set_kept_words(wordbook::ReviewBook book);
    void show_kept_words_count(int words);
    // Its item: studies its words like a book's; an empty one changes nothing and says how
    // words get there.
    void kept_words_Click();

    // 今日复习: the words due now across every book, asked in order, the most overdue first.
    // With nothing due, one box says when the next word is due and the current book stays.
    void due_review_Click();
    // The caption "今日复习 (N)".
    void show_due_count(int due);
    static QString due_caption(int due);
    // While the due words are the book: the word the next question asks (loading the word's
    // own book when fewer than four are due, so that the choices come from it). None for the
    // other books, which draw at random.
    std::optional<qint16> next_due_word();
    // The word `word` of the book in use as its own book has it; none for a word out of range.
    std::optional<WordRef> word_ref(int word) const;

signals:
    // Another book is in use.
    void book_changed();

private:
    Status take_in_builtin(QStringView entry);
    void take_in(const QString& text, bool report);
    wordbook::IntakeReport take_in_file(const QString& text);
    void tell(const QString& message);
    void set_current(CurrentBook book);
    void show_review_count();
    // The review book's last word was answered right: one box, then the book before it.
    void review_book_emptied();
    bool start_due_review(std::vector<progress::DueWord> due);
    void take_in_due_lines();
    std::optional<qint16> take_in_own_book(const progress::DueWord& word);
    bool due_in_use() const { return m_current.builtin == due_review_entry; }
    bool take_in_kept_words();

    WordBook& m_book;
    StudyIntents& m_study;
    BookMenuControls m_c;
    Dialogs m_dialogs;
    wordbook::ReviewBook m_review;
    std::optional<wordbook::ReviewBook> m_kept_words;
    CurrentBook m_current;
    CurrentBook m_before_review; // the book the review book took the place of
    bool m_review_failure_told = false;

    ProgressKeeper* m_progress = nullptr;
    // The due words as they were taken, the next one to ask and the one asked last.
    std::vector<progress::DueWord> m_due;
    std::size_t m_due_next = 0;
    std::optional<std::size_t> m_due_asked;
    QString m_due_book_loaded; // the own book in m_book, or empty for the due words' lines
};
