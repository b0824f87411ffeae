#pragma once
// The book menu: the four built-in books, an external book through the shared file dialog, and
// the default book at start-up. Every load goes through the book intake; a choice from the menu
// also restarts the study from the first word with a fresh score.

#include "app/controls.h"
#include "state/quiz_state.h"
#include "state/word_book.h"

#include <QObject>
#include <QString>
#include <QStringView>

class BookMenu final : public QObject {
    Q_OBJECT
public:
    BookMenu(WordBook& book, QuizState& quiz, const Controls& controls, QObject* parent = nullptr);

    // Connects the Click handlers to ZK_1, ZK_2, CET_4, CET_6 and other_lib.
    void bind();

    void ZK_1_Click() { choose_builtin(u"ZK_1"); }
    void ZK_2_Click() { choose_builtin(u"ZK_2"); }
    void CET_4_Click() { choose_builtin(u"CET_4"); }
    void CET_6_Click() { choose_builtin(u"CET_6"); }
    void other_lib_Click();

    // Takes in the word file at `path`. When it cannot be read, the current book stays, one box
    // says why, and the result is false. Lines it left out are reported in one box.
    bool loadbook(const QString& path);

    // Start-up: the default book ZK_2 with its title and count, cur_word 0; score, progress and
    // timer are left alone. False with a message when its text is missing.
    bool load_default_book(QString* error);

private:
    bool take_in_builtin(QStringView entry, QString* error);
    void choose_builtin(QStringView entry);
    void take_in(const QString& text, bool report);
    void tell(const QString& message);

    WordBook& m_book;
    QuizState& m_quiz;
    const Controls& m_c;
};
