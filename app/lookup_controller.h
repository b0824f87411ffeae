#pragma once
// The look-up from the window: in the reader, the item 查词 "WORD" of the text box's context
// menu (the word under the pointer) and Ctrl+D (the word at the caret); in the trainer, the
// popup menu's 查词 and Ctrl+D (the word on screen). It opens the look-up window, speaks what
// the window asks for in the current voice, and keeps words in 生词本.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/lookup_window.h"
#include "lookup/lookup.h"
#include "wordbook/review_book.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

struct LookupControls {
    QWidget* form1 = nullptr;
    TextBox* MainTxtBox = nullptr;
    Label* disp_en = nullptr;       // the word on screen
    QAction* lookup_word = nullptr; // 查词 in the popup menu
    MessageBox* MsgBox = nullptr;
};

class LookupController final : public QObject {
    Q_OBJECT
public:
    // The books searched: the built-in ones, wordlib's, the review book at `review_path` and
    // 生词本 at `kept_words_path`, which 加入生词本 writes.
    LookupController(LookupControls controls, QString review_path, QString kept_words_path,
                     QObject* parent = nullptr);

    // The reader's context menu and Ctrl+D, the trainer's menu item and Ctrl+D.
    void bind();
    // How 朗读 speaks (the speech panel's word pronunciation, in the current voice).
    void set_speech(std::function<void(const QString&)> speak) { m_speak = std::move(speak); }
    // How a word in no book gets its transcription in the books' code; default: the engine's
    // IPA, recoded.
    void set_transcriber(std::function<QString(const QString&)> t) { m_transcribe = std::move(t); }
    // Where WordNet's database is; default: its standard place.
    void set_wordnet_folder(QString folder) { m_wordnet_folder = std::move(folder); }

    // Opens the window on `word`; nothing for a text without a word.
    void look_up(const QString& word);
    // The reader's Ctrl+D: the word at the caret (or the selection's).
    void look_up_at_caret();
    // The trainer's Ctrl+D and 查词: the word on screen.
    void look_up_on_screen();
    // The reader's context menu at `pos` (in the box's viewport): the box's own items under
    // 查词 "WORD" when a word is under the pointer. The caller owns it.
    QMenu* reader_menu(QPoint pos);

    // 加入生词本 for the word in the window; the window says what happened.
    void add_to_kept_words();

    LookupWindow* window() const { return m_window; }
    const wordbook::ReviewBook& kept_words() const { return m_kept_words; }

signals:
    // 生词本 now holds `words` words.
    void kept_words_changed(int words);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const lookup::Lookup& the_lookup();
    QString transcribe(const QString& word) const;

    LookupControls m_c;
    QString m_review_path;
    wordbook::ReviewBook m_kept_words;
    QString m_wordnet_folder;
    std::unique_ptr<lookup::Lookup> m_lookup; // made at the first look-up
    QPointer<LookupWindow> m_window;
    std::function<void(const QString&)> m_speak;
    std::function<QString(const QString&)> m_transcribe;
};
