#pragma once
// The book menu: the built-in books, an external book through the shared file dialog, the
// review book, 今日复习, and the default book at start-up. Every load goes through the book
// intake and names the book in use by its key (book_in_use); a choice from the menu also asks
// the study to start over from the first word with a fresh score. What is asked and what an
// answer means are the study session's; the review book is kept by the answer recorder.

#include "app/controls.h"
#include "app/progress_keeper.h"
#include "app/study_intents.h"
#include "state/status.h"
#include "state/word_book.h"
#include "study/study_session.h"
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
    QAction* new_words = nullptr;  // the day's new words, "学习新词 (N)"
    QAction* kept_words = nullptr; // the words kept from the look-up, "生词本 (N)"
    QMenu* daily_new = nullptr;    // 每日新词: items "daily_new_0" .. "daily_new_50"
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
             const wordbook::ReviewBook& review, ProgressKeeper* progress = nullptr,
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
    const wordbook::ReviewBook& review_book() const { return m_review; }
    // The review book holds `words` now: its caption, and the word count while it is in use.
    void show_review_count(int words);
    // The review book's last word was answered right: one box, then the book before it.
    void review_book_emptied();
    // 今日复习 is over (its box was closed): the book before it comes back.
    void due_review_ended();
    // The key the book in use is stored under, and its file (empty for a built-in book).
    QString current_key() const;
    QString current_path() const;

    // 生词本, the words kept from the look-up: where it is, and its count in the caption.
    void set_kept_words(wordbook::ReviewBook book);
    void show_kept_words_count(int words);
    // Its item: studies its words like a book's; an empty one changes nothing and says how
    // words get there.
    void kept_words_Click();

    // 今日复习: the words due now across every book, asked in order, the most overdue first.
    // With nothing due, one box says when the next word is due and the current book stays.
    void due_review_Click();
    // The caption "今日复习 (N)", and 学习新词's with it (both change with each answer).
    void show_due_count(int due);

    // 学习新词: the day's new words (never answered) of the book chosen last, in its order.
    void new_words_Click();
    // 每日新词: how many new words a day (one of daily_new_counts).
    void set_daily_new_words(int words);
    int daily_new_words() const { return m_daily_new; }
    // New words still to learn today.
    int new_words_left() const;
    static constexpr int daily_new_counts[] = {0, 10, 20, 30, 50};
    static constexpr int default_daily_new = 20;
    static QString due_caption(int due);
signals:
    // Another book is in use.
    void book_changed();
    // A book was taken in (another one, or the same again): its key and file, and whether it
    // is 今日复习.
    void book_in_use(const QString& key, const QString& path, bool due_review);
    // 学习新词 chose these words of the book in use.
    void new_words_chosen(const std::vector<study::WordId>& words);

private:
    Status take_in_builtin(QStringView entry);
    void take_in(const QString& text, bool report);
    wordbook::IntakeReport take_in_file(const QString& text);
    void tell(const QString& message);
    void set_current(CurrentBook book);
    bool start_due_review(const std::vector<progress::DueWord>& due);
    bool due_in_use() const { return m_current.builtin == due_review_entry; }
    // The book before the review book or 今日复习 comes back (the default where it cannot be
    // read).
    void back_to(CurrentBook before);
    bool take_in_kept_words();

    WordBook& m_book;
    StudyIntents& m_study;
    BookMenuControls m_c;
    Dialogs m_dialogs;
    DialogMemory m_book_dialog; // 其它单词库's own name
    const wordbook::ReviewBook& m_review;
    std::optional<wordbook::ReviewBook> m_kept_words;
    CurrentBook m_current;
    CurrentBook m_before_review; // the book the review book took the place of
    CurrentBook m_before_due;    // the book 今日复习 took the place of

    ProgressKeeper* m_progress = nullptr;
    int m_daily_new = default_daily_new;
};
