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

BookMenu::BookMenu(WordBook& book, QuizState& quiz, const Controls& controls, QObject* parent)
    : QObject(parent), m_book(book), m_quiz(quiz), m_c(controls) {}

void BookMenu::bind() {
    connect(m_c.ZK_1, &QAction::triggered, this, &BookMenu::ZK_1_Click);
    connect(m_c.ZK_2, &QAction::triggered, this, &BookMenu::ZK_2_Click);
    connect(m_c.CET_4, &QAction::triggered, this, &BookMenu::CET_4_Click);
    connect(m_c.CET_6, &QAction::triggered, this, &BookMenu::CET_6_Click);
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
    m_quiz.cur_word = 0;
    m_quiz.right_count = 0;
    m_quiz.wrong_count = 0;
    m_c.Label15->setText(score_text(0));
    m_c.ProgressBar1->setValue(0);
    m_c.clear_display();
    m_c.Timer1->setInterval(100);
    m_c.Timer1->setEnabled(true);
}

void BookMenu::other_lib_Click() {
    FileDialog& dialog = *m_c.ComDlg;
    dialog.Flags = ofn::OFN_FILEMUSTEXIST | ofn::OFN_PATHMUSTEXIST;
    dialog.DialogTitle = QStringLiteral("Open a Text File");
    dialog.InitDir = wordbook::wordlib_start_folder();
    dialog.Filter =
        QStringLiteral("All Files (*.*)|*.*|Text Files ") + QStringLiteral("(*.txt)|*.txt");
    dialog.FilterIndex = 2;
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
    take_in(text.text, true);
    return true;
}

bool BookMenu::load_default_book(QString* error) {
    if (!take_in_builtin(u"ZK_2", error))
        return false;
    m_quiz.cur_word = 0;
    return true;
}
