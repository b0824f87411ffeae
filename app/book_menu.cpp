/*
 * Loads word books into the shared WordBook and keeps track of which one is in use. A load passes
 * the text through the intake, shows the word count, and ends in set_current, which stores the
 * choice and signals its key. load_saved_book and load_default_book leave the study alone; it is
 * for their callers to start it over. The review book and the due words take the place of another
 * book for a while: that book is remembered, and back_to loads it again or falls back to ZK_2.
 */
#include "app/book_menu.h"

#include "app/dialogs.h"
#include "state/book_key.h"
#include "state/number_format.h"
#include "text/text_file.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSet>

#include <algorithm>

BookMenu::BookMenu(WordBook& book, StudyIntents& study, BookMenuControls controls, Dialogs dialogs,
                   const wordbook::ReviewBook& review, ProgressKeeper* progress, QObject* parent)
    : QObject(parent), m_book(book), m_study(study), m_c(controls), m_dialogs(dialogs),
      m_review(review), m_progress(progress) {
    if (m_c.review)
        m_c.review->setText(wordbook::ReviewBook::caption(m_review.count()));
    // Shows zero due words at first; bind brings in the stored count by way of
    // set_daily_new_words, if there is a daily_new menu.
    show_due_count(0);
}

// Call it once: a second call would connect the items again, and one click would then run its
// handler twice.
void BookMenu::bind() {
    for (const wordbook::BuiltinBook& book : wordbook::builtin_books()) {
        const QString entry = book.entry.toString();
        auto* item = m_c.sele_book->findChild<QAction*>(entry, Qt::FindDirectChildrenOnly);
        // The entry is captured as a QString of its own, so it outlives this loop.
        if (item)
            connect(item, &QAction::triggered, this, [this, entry] { choose_builtin(entry); });
    }
    if (m_c.review)
        connect(m_c.review, &QAction::triggered, this, &BookMenu::review_Click);
    if (m_c.due_review)
        connect(m_c.due_review, &QAction::triggered, this, &BookMenu::due_review_Click);
    if (m_c.new_words)
        connect(m_c.new_words, &QAction::triggered, this, &BookMenu::new_words_Click);
    if (m_c.kept_words)
        connect(m_c.kept_words, &QAction::triggered, this, &BookMenu::kept_words_Click);
    if (m_c.daily_new) {
        for (QAction* a : m_c.daily_new->actions()) {
            a->setCheckable(true);
            // The number is the third part of the object name: "daily_new_30" splits into "daily",
            // "new" and "30", which gives 30.
            const int words = a->objectName().section(u'_', 2).toInt();
            connect(a, &QAction::triggered, this, [this, words] { set_daily_new_words(words); });
        }
        // Comes after the loop, when the items are checkable and can show the tick.
        set_daily_new_words(m_daily_new);
    }
    connect(m_c.other_lib, &QAction::triggered, this, &BookMenu::other_lib_Click);
}

// m_current is replaced before the signals, so slots that ask for the current key get the new
// book's. Taking in the same book again sends book_in_use but not book_changed.
void BookMenu::set_current(CurrentBook book) {
    const bool changed = book != m_current;
    m_current = std::move(book);
    emit book_in_use(current_key(), current_path(), due_in_use());
    if (changed)
        emit book_changed();
}

// The order of the tests matters: kept_words_entry is stored in the builtin field too, so it is
// tested before the general case. ZK_2 gives "ZK_2", the review book's file gives the key of its
// role, and other files a key made from the path. 今日复习 has no key, because its words come from
// many books.
QString BookMenu::current_key() const {
    if (m_current.builtin == kept_words_entry)
        return book_key::for_role(BookRole::looked_up);
    if (!m_current.builtin.isEmpty())
        return m_current.builtin == due_review_entry ? QString() : m_current.builtin;
    if (m_current.file.isEmpty())
        return {};
    if (m_current.file == m_review.path())
        return book_key::for_role(BookRole::review);
    return book_key::for_file(m_current.file);
}

QString BookMenu::current_path() const {
    return m_current.file;
}

void BookMenu::show_review_count(int words) {
    if (m_c.review)
        m_c.review->setText(wordbook::ReviewBook::caption(words));
    // The count under the words follows the review book as words leave it.
    if (!m_current.file.isEmpty() && m_current.file == m_review.path())
        m_c.Label17->setText(leading_sign(words));
}

void BookMenu::tell(const QString& message) {
    m_dialogs.MsgBox->show(message, MessageBox::vbOKOnly, tr("Word Book"),
                           MessageBox::Icon::Warning);
}

// The intake and the word count; `report` shows one box when lines were left out.
void BookMenu::take_in(const QString& text, bool report) {
    const wordbook::IntakeReport result = wordbook::book_intake(m_book, text);
    m_c.Label17->setText(leading_sign(m_book.word_total));
    if (report && !result.clean())
        tell(wordbook::intake_message(result));
}

// A file's text: one that holds no words leaves the current book as it is.
wordbook::IntakeReport BookMenu::take_in_file(const QString& text) {
    const wordbook::IntakeReport result = wordbook::book_intake_unless_empty(m_book, text);
    if (result.words > 0) {
        m_c.Label17->setText(leading_sign(m_book.word_total));
        if (!result.clean())
            tell(wordbook::intake_message(result));
    }
    // A file without words is not reported here. loadbook shows the intake's message for it, and
    // load_saved_book names the file and takes the default book.
    return result;
}

Status BookMenu::take_in_builtin(QStringView entry) {
    const wordbook::BuiltinBook* book = wordbook::find_builtin_book(entry);
    if (!book)
        return Status::failure(tr("There is no built-in word book %1.").arg(entry),
                               Status::Kind::usage);
    // The text is fetched before a label or the book is touched, so a failure leaves the current
    // book whole.
    const text::TextResult text = wordbook::builtin_book_text(*book);
    if (!text)
        return text;
    m_c.bookname->setText(book->title.toString());
    take_in(text.text, false);
    set_current({book->entry.toString(), {}});
    return Status::success();
}

void BookMenu::choose_builtin(QStringView entry) {
    const Status taken = take_in_builtin(entry);
    if (!taken) {
        tell(taken.message);
        return;
    }
    m_study.start_over();
}

void BookMenu::other_lib_Click() {
    FileDialog& dialog = *m_dialogs.ComDlg;
    prepare_open_text(dialog);
    m_book_dialog.recall(dialog, wordbook::wordlib_start_folder());
    // Set after recall, so this start folder stands whatever recall put there.
    dialog.InitDir = wordbook::wordlib_start_folder();
    // A cancel, or a dialog that could not be shown, changes nothing.
    if (dialog.ShowOpen() != FileDialog::Result::Accepted)
        return;
    m_book_dialog.keep(dialog);
    m_book.book_file = dialog.FileName;
    // The title goes only once the file is in: an unreadable file keeps the current book.
    if (loadbook(m_book.book_file))
        m_c.bookname->clear();
}

void BookMenu::review_Click() {
    const QStringList lines = m_review.lines();
    if (lines.isEmpty()) {
        tell(tr("The review book has no words yet. Every word answered wrongly in "
                "the quiz is kept there."));
        return;
    }
    // Skipped when the review book is already in use. Otherwise a second click would remember the
    // review book as its own predecessor, and emptying it would lead back to itself.
    if (m_current.file != m_review.path())
        m_before_review = m_current;
    // The lines are put together as the text of a file, with a line end after the last one too:
    // "a" and "b" become "a\r\nb\r\n".
    take_in(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), true);
    m_c.bookname->setText(QStringLiteral("错词本"));
    set_current({{}, m_review.path()});
    m_study.start_over();
}

void BookMenu::review_book_emptied() {
    // The learner may have moved to another book by now; that one is left alone.
    if (m_current.file.isEmpty() || m_current.file != m_review.path())
        return;
    m_dialogs.MsgBox->show(tr("The review book is empty now."), MessageBox::vbOKOnly,
                           tr("Word Book"), MessageBox::Icon::None);
    const CurrentBook before = m_before_review;
    m_before_review = {};
    back_to(before);
}

void BookMenu::back_to(CurrentBook before) {
    // Where the book before cannot be read any more, the default one (and its box).
    if (before.builtin == due_review_entry || (before.builtin.isEmpty() && before.file.isEmpty()))
        before = {QStringLiteral("ZK_2"), {}};
    if (Status back = load_saved_book(before); !back)
        tell(back.message);
    m_study.start_over();
}

void BookMenu::due_review_ended() {
    // A book chosen in the meantime stays in use.
    if (!due_in_use())
        return;
    const CurrentBook before = m_before_due;
    m_before_due = {};
    back_to(before);
}

void BookMenu::set_kept_words(wordbook::ReviewBook book) {
    m_kept_words = std::move(book);
    show_kept_words_count(m_kept_words->count());
}

void BookMenu::show_kept_words_count(int words) {
    if (m_c.kept_words)
        m_c.kept_words->setText(wordbook::ReviewBook::kept_words_caption(words));
}

// Shared by the menu item and the start-up. False means there are no words and nothing was
// changed, so each caller can give its own message.
bool BookMenu::take_in_kept_words() {
    const QStringList lines = m_kept_words ? m_kept_words->lines() : QStringList();
    if (lines.isEmpty())
        return false;
    take_in(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), true);
    m_c.bookname->setText(kept_words_entry);
    m_book.book_file.clear();
    set_current({kept_words_entry, {}});
    show_kept_words_count(int(lines.size()));
    return true;
}

void BookMenu::kept_words_Click() {
    if (!take_in_kept_words()) {
        tell(tr("生词本 has no words yet. Look a word up (right-click it in the reader, or "
                "press Ctrl+D) and choose 加入生词本."));
        return;
    }
    m_study.start_over();
}

// Tries the special entries first, then a built-in book, then a file, and ends at the default
// book. Taking the default counts as success; the result is a failure only when the default cannot
// be loaded either.
Status BookMenu::load_saved_book(const CurrentBook& saved) {
    // The due words of the last run's review, or, with none due now, the default book.
    if (saved.builtin == due_review_entry) {
        // No earlier book is remembered at start-up, so when this review ends back_to takes ZK_2.
        if (m_progress && start_due_review(m_progress->due_words()))
            return Status::success();
        return load_default_book();
    }
    if (saved.builtin == kept_words_entry) {
        if (take_in_kept_words())
            return Status::success();
        tell(tr("生词本 of the last run is empty now, so the default book is used."));
        return load_default_book();
    }
    if (!saved.builtin.isEmpty() && take_in_builtin(saved.builtin))
        return Status::success();
    // An empty review book is readable, only empty: the default book stands in, and one box
    // says why.
    if (saved.file == m_review.path() && QFileInfo::exists(saved.file) && m_review.count() == 0) {
        tell(tr("The review book of the last run is empty now, so the default book is used."));
        return load_default_book();
    }
    if (!saved.file.isEmpty()) {
        const text::TextResult text = text::read_text_file(saved.file);
        if (text.ok && take_in_file(text.text).words > 0) {
            m_book.book_file = saved.file;
            m_c.bookname->setText(saved.file == m_review.path() ? QStringLiteral("错词本")
                                                                : QString());
            set_current({{}, saved.file});
            return Status::success();
        }
    }
    // A built-in name this program does not know is damage in the settings: the default
    // stands without a word. A file that went away is the learner's: say which.
    if (!saved.file.isEmpty()) {
        tell(tr("The word book of the last run, %1, cannot be read, so the default "
                "book is used.")
                 .arg(QDir::toNativeSeparators(saved.file)));
    }
    return load_default_book();
}

bool BookMenu::loadbook(const QString& path) {
    const text::TextResult text = text::read_text_file(path);
    if (!text.ok) {
        tell(text.message);
        return false;
    }
    const wordbook::IntakeReport result = take_in_file(text.text);
    if (result.words == 0) {
        tell(wordbook::intake_message(result));
        return false;
    }
    set_current({{}, path});
    return true;
}

Status BookMenu::load_default_book() {
    return take_in_builtin(u"ZK_2");
}

QString BookMenu::due_caption(int due) {
    return QStringLiteral("今日复习 (%1)").arg(due);
}

void BookMenu::show_due_count(int due) {
    if (m_c.due_review)
        m_c.due_review->setText(due_caption(due));
    if (m_c.new_words)
        m_c.new_words->setText(QStringLiteral("学习新词 (%1)").arg(new_words_left()));
}

int BookMenu::new_words_left() const {
    // Without an open store the day's count is unknown, and no new words are offered.
    if (!m_progress || !m_progress->store().is_open())
        return 0;
    const int today = m_progress->store().new_words_on_day(m_progress->clock().now_ms());
    // With 20 a day and 7 learnt today, 13 are left. If the setting is then lowered to 5, the
    // difference is -2 and the result is 0.
    return std::max(0, m_daily_new - today);
}

void BookMenu::set_daily_new_words(int words) {
    // A number outside the list, such as 15, becomes the default 20, so one of the known items can
    // always be ticked.
    if (std::find(std::begin(daily_new_counts), std::end(daily_new_counts), words) ==
        std::end(daily_new_counts))
        words = default_daily_new;
    m_daily_new = words;
    if (m_c.daily_new) {
        for (QAction* a : m_c.daily_new->actions())
            a->setChecked(a->objectName() == QStringLiteral("daily_new_%1").arg(words));
    }
    // Also renews the 学习新词 caption, which depends on the number just set.
    show_due_count(m_progress ? m_progress->due_count() : 0);
}

void BookMenu::new_words_Click() {
    const int left = new_words_left();
    if (left == 0) {
        tell(m_daily_new == 0
                 ? tr("No new words are set for a day (每日新词 0).")
                 : tr("Today's %1 new words are learnt. More come tomorrow.").arg(m_daily_new));
        return;
    }
    // The book chosen last: the one 今日复习 or the review book took the place of.
    if (due_in_use()) {
        const CurrentBook before = m_before_due;
        m_before_due = {};
        back_to(before);
    } else if (!m_current.file.isEmpty() && m_current.file == m_review.path()) {
        const CurrentBook before = m_before_review;
        m_before_review = {};
        back_to(before);
    }
    // Read after back_to, which may have changed both the current book and its lines; an earlier
    // key would belong to the book just left.
    const QString key = current_key();
    QSet<QString> answered;
    if (m_progress) {
        for (const auto& [headword, line] : m_progress->store().answered_words(key))
            answered.insert(line);
    }
    std::vector<study::WordId> words;
    // Bounded by the list's size as well as by word_total, so a total larger than the list cannot
    // read past its end.
    for (qsizetype i = 0; i < m_book.book_lines.size() && i < m_book.word_total; ++i) {
        const QString& line = m_book.book_lines[i];
        if (answered.contains(line))
            continue;
        words.push_back({key, wordbook::headword_of(line).toString(), line});
        // left is at least 1 here. With 13 left, the first 13 unanswered lines in book order are
        // taken and the rest wait.
        if (int(words.size()) == left)
            break;
    }
    if (words.empty()) {
        tell(tr("Every word of this book has been answered: none is new."));
        return;
    }
    // The study is not started here; that is up to whoever receives the signal.
    emit new_words_chosen(words);
}

void BookMenu::due_review_Click() {
    std::vector<progress::DueWord> due;
    if (m_progress)
        due = m_progress->due_words();
    if (due.empty()) {
        // Empty without stored progress, or when no card has a next date; the second message is
        // then shown.
        const std::optional<qint64> next = m_progress ? m_progress->next_due() : std::nullopt;
        if (next) {
            const QString when =
                QDateTime::fromMSecsSinceEpoch(*next).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            tell(tr("No word is due for review now. The next word is due at %1.").arg(when));
        } else {
            tell(tr("No word is due for review yet: the words answered in the quiz come "
                    "back here when they are due."));
        }
        return;
    }
    // Must come before start_due_review, which makes due_review the current book. A second click
    // during the review keeps the book remembered first.
    if (!due_in_use())
        m_before_due = m_current;
    if (start_due_review(due))
        m_study.start_over();
}

// An empty list returns false before anything is touched, which lets the start-up go on to the
// default book. The study is not started over here; due_review_Click does that itself.
bool BookMenu::start_due_review(const std::vector<progress::DueWord>& due) {
    if (due.empty())
        return false;
    // The due words as a book, until the session asks each in the book it needs.
    QStringList lines;
    for (const progress::DueWord& w : due)
        lines << w.line;
    // Lines the intake leaves out are not reported for the due words.
    take_in(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), false);
    m_c.bookname->setText(QStringLiteral("今日复习"));
    // These words come from no single file, so the path of an earlier one must not linger.
    m_book.book_file.clear();
    set_current({due_review_entry, {}});
    return true;
}
