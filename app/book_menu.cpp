#include "app/book_menu.h"

#include "app/dialogs.h"
#include "state/number_format.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"
#include "wordbook/text_file.h"

#include <QAction>
#include <QDir>

namespace {

const QString box_title = QStringLiteral("Word Book");

} // namespace

BookMenu::BookMenu(WordBook& book, StudyIntents& study, BookMenuControls controls,
                   wordbook::ReviewBook review, QObject* parent)
    : QObject(parent), m_book(book), m_study(study), m_c(controls), m_review(std::move(review)) {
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
    m_c.MsgBox->show(message, MessageBox::vbOKOnly, box_title, MessageBox::Icon::Warning);
}

// The intake and the word count; `report` shows one box when lines were left out.
void BookMenu::take_in(const QString& text, bool report) {
    const wordbook::IntakeReport result = wordbook::book_intake(m_book, text);
    m_c.Label17->setText(leading_sign(m_book.word_total));
    if (report && !result.clean())
        tell(wordbook::intake_message(result));
}

bool BookMenu::take_in_builtin(QStringView entry, QString* error) {
    const wordbook::BuiltinBook* book = wordbook::find_builtin_book(entry);
    if (!book) {
        if (error)
            *error = QStringLiteral("There is no built-in word book %1.").arg(entry);
        return false;
    }
    wordbook::TextResult text = wordbook::builtin_book_text(*book);
    if (!text.ok) {
        if (error)
            *error = text.error;
        return false;
    }
    m_c.bookname->setText(book->title.toString());
    take_in(text.text, false);
    set_current({book->entry.toString(), {}});
    return true;
}

void BookMenu::choose_builtin(QStringView entry) {
    QString error;
    if (!take_in_builtin(entry, &error)) {
        tell(error);
        return;
    }
    m_study.start_over();
}

void BookMenu::other_lib_Click() {
    FileDialog& dialog = *m_c.ComDlg;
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
        tell(QStringLiteral("The review book has no words yet. Every word answered wrongly in "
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
        tell(change.error);
    }
    if (change.changed)
        show_review_count();
}

bool BookMenu::load_saved_book(const CurrentBook& saved, QString* error) {
    if (!saved.builtin.isEmpty() && take_in_builtin(saved.builtin, nullptr))
        return true;
    if (!saved.file.isEmpty()) {
        const wordbook::TextResult text = wordbook::read_text_file(saved.file);
        if (text.ok) {
            take_in(text.text, true);
            m_book.book_file = saved.file;
            m_c.bookname->setText(saved.file == m_review.path() ? QStringLiteral("错词本")
                                                                : QString());
            set_current({{}, saved.file});
            return true;
        }
    }
    // A built-in name this program does not know is damage in the settings: the default
    // stands without a word. A file that went away is the learner's: say which.
    if (!saved.file.isEmpty()) {
        tell(QStringLiteral("The word book of the last run, %1, cannot be read, so the default "
                            "book is used.")
                 .arg(QDir::toNativeSeparators(saved.file)));
    }
    return load_default_book(error);
}

bool BookMenu::loadbook(const QString& path) {
    const wordbook::TextResult text = wordbook::read_text_file(path);
    if (!text.ok) {
        tell(text.error);
        return false;
    }
    take_in(text.text, true);
    set_current({{}, path});
    return true;
}

bool BookMenu::load_default_book(QString* error) {
    return take_in_builtin(u"ZK_2", error);
}
