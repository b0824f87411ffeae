#include "app/book_menu.h"

#include "app/dialogs.h"
#include "state/number_format.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"
#include "wordbook/text_file.h"

#include <QAction>

namespace {

const QString box_title = QStringLiteral("Word Book");

} // namespace

BookMenu::BookMenu(WordBook& book, StudyIntents& study, BookMenuControls controls, QObject* parent)
    : QObject(parent), m_book(book), m_study(study), m_c(controls) {}

void BookMenu::bind() {
    for (const wordbook::BuiltinBook& book : wordbook::builtin_books()) {
        const QString entry = book.entry.toString();
        auto* item = m_c.sele_book->findChild<QAction*>(entry, Qt::FindDirectChildrenOnly);
        if (item)
            connect(item, &QAction::triggered, this, [this, entry] { choose_builtin(entry); });
    }
    connect(m_c.other_lib, &QAction::triggered, this, &BookMenu::other_lib_Click);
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

bool BookMenu::loadbook(const QString& path) {
    const wordbook::TextResult text = wordbook::read_text_file(path);
    if (!text.ok) {
        tell(text.error);
        return false;
    }
    const wordbook::IntakeReport result = wordbook::book_intake_unless_empty(m_book, text.text);
    if (result.words == 0) {
        tell(wordbook::intake_message(result));
        return false;
    }
    m_c.Label17->setText(leading_sign(m_book.word_total));
    if (!result.clean())
        tell(wordbook::intake_message(result));
    return true;
}

bool BookMenu::load_default_book(QString* error) {
    return take_in_builtin(u"ZK_2", error);
}
