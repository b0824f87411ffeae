#pragma once
// The book menu: the built-in books, an external book through the shared file dialog, and the
// default book at start-up. Every load goes through the book intake; a choice from the menu
// also asks the study to start over from the first word with a fresh score.

#include "app/controls.h"
#include "app/study_intents.h"
#include "state/word_book.h"

#include <QObject>
#include <QString>
#include <QStringView>

// The controls of the book menu.
struct BookMenuControls {
    QMenu* sele_book = nullptr; // holds one item per built-in book, named by its entry
    QAction* other_lib = nullptr;
    Label* Label17 = nullptr; // the word count
    Label* bookname = nullptr;
    FileDialog* ComDlg = nullptr;
    MessageBox* MsgBox = nullptr;
};

class BookMenu final : public QObject {
    Q_OBJECT
public:
    BookMenu(WordBook& book, StudyIntents& study, BookMenuControls controls,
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
    // False with a message when its text is missing.
    bool load_default_book(QString* error);

private:
    bool take_in_builtin(QStringView entry, QString* error);
    void take_in(const QString& text, bool report);
    void tell(const QString& message);

    WordBook& m_book;
    StudyIntents& m_study;
    BookMenuControls m_c;
};
