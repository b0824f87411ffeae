#include "app/book_menu.h"

#include "app/dialogs.h"
#include "state/number_format.h"
#include "text/text_file.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"

#include <QAction>
#include <QDir>

BookMenu::BookMenu(WordBook& book, StudyIntents& study, BookMenuControls controls, Dialogs dialogs,
                   wordbook::ReviewBook review, QObject* parent)
    : QObject(parent), m_book(book), m_study(study), m_c(controls), m_dialogs(dialogs),
      m_review(std::move(review)) {
    show_review_count();
}

void BookMenu::bind() {
    for (const wordbook::BuiltinBook& book : wordbook::builtin_books()) {
        const QString entry = book.entry.toString();
        auto* item = m_c.sele_book->findChild<QAction*>(entry, Qt::FindDirectChildrenOnly);
        if (item)
            connect(item, &QAction::triggered, this, [this, entry] { choose_builtin(entry); });
    }
    if (m_c.review)
        connect(m_c.review, &QAction::triggered, this, &BookMenu::review_Click);
    connect(m_c.other_lib, &QAction::triggered, this, &BookMenu::other_lib_Click);
}

void BookMenu::set_current(CurrentBook book) {
    if (book == m_current)
        return;
    m_current = std::move(book);
    emit book_changed();
}

void BookMenu::show_review_count() {
    if (m_c.review)
        m_c.review->setText(wordbook::ReviewBook::caption(m_review.count()));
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
    return result;
}

Status BookMenu::take_in_builtin(QStringView entry) {
    const wordbook::BuiltinBook* book = wordbook::find_builtin_book(entry);
    if (!book)
        return Status::failure(tr("There is no built-in word book %1.").arg(entry));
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
    dialog.InitDir = wordbook::wordlib_start_folder();
    // A cancel, or a dialog that could not be shown, changes nothing.
    if (dialog.ShowOpen() != FileDialog::Result::Accepted)
        return;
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
    take_in(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), true);
    m_c.bookname->setText(QStringLiteral("错词本"));
    set_current({{}, m_review.path()});
    m_study.start_over();
}

void BookMenu::record_answer(bool right, int word) {
    if (word < 0 || word >= m_book.word_total || word >= m_book.book_lines.size())
        return;
    const QString& line = m_book.book_lines[word];
    wordbook::ReviewBook::Change change;
    if (!right)
        change = m_review.add(line);
    else if (m_current.file == m_review.path())
        change = m_review.remove(line);
    if (!change.ok && !m_review_failure_told) {
        // The quiz goes on; the learner hears of it once a run.
        m_review_failure_told = true;
        tell(change.message);
    }
    if (change.changed)
        show_review_count();
}

Status BookMenu::load_saved_book(const CurrentBook& saved) {
    if (!saved.builtin.isEmpty() && take_in_builtin(saved.builtin))
        return Status::success();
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
