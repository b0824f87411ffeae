/*
 * Carries a word from a key, a menu or the caret to the result window, and from there into the
 * kept words. Every route ends in look_up, which asks the books and shows the answer; the window's
 * signals come back to have text spoken or the word kept. The book search and the window are made
 * at the first look-up and then reused. bind() connects the keys and menus, so it is called once,
 * with the controls already in place.
 */
#include "app/lookup_controller.h"

#include "app/form_controls.h"
#include "speech/synthesizer.h"
#include "wordbook/catalogue.h"
#include "wordbook/phonetic.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTextCursor>

namespace {

// The keypad flag is masked out before the comparison; any other extra modifier, as in
// Ctrl+Shift+D, makes the key no match.
bool is_lookup_key(const QKeyEvent* key) {
    return key->key() == Qt::Key_D &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

LookupController::LookupController(LookupControls controls, QString review_path,
                                   QString kept_words_path, QObject* parent)
    : QObject(parent), m_c(controls), m_review_path(std::move(review_path)),
      m_kept_words(std::move(kept_words_path), QStringLiteral("生词本")),
      m_wordnet_folder(lookup::WordNet::default_folder()) {}

void LookupController::bind() {
    m_c.MainTxtBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_c.MainTxtBox, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        QMenu* menu = reader_menu(pos);
        // popup() returns while the menu is still open, so the menu has to delete itself on
        // closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_c.MainTxtBox->viewport()->mapToGlobal(pos));
    });
    m_c.MainTxtBox->installEventFilter(this);
    if (m_c.lookup_word)
        connect(m_c.lookup_word, &QAction::triggered, this, &LookupController::look_up_on_screen);
    // Anywhere in the window but the reader's box, which takes Ctrl+D for its caret first.
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), m_c.form1);
    connect(key, &QShortcut::activated, this, &LookupController::look_up_on_screen);
}

bool LookupController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_c.MainTxtBox &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        is_lookup_key(static_cast<QKeyEvent*>(event))) {
        // Accepting the ShortcutOverride makes Qt deliver the key to the box as a KeyPress instead
        // of firing the window's shortcut. The look-up waits for that KeyPress, so one press gives
        // one look-up.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            look_up_at_caret();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The WordNet folder is read when the first look-up builds this object, so set_wordnet_folder has
// to be called before then.
const lookup::Lookup& LookupController::the_lookup() {
    if (!m_lookup)
        m_lookup = std::make_unique<lookup::Lookup>(
            lookup::program_books(wordbook::wordlib_start_folder(), m_review_path,
                                  m_kept_words.path()),
            m_wordnet_folder);
    return *m_lookup;
}

void LookupController::look_up(const QString& word) {
    if (lookup::normal_form(word).isEmpty())
        return;
    if (!m_window) {
        m_window = new LookupWindow(m_c.form1);
        connect(m_window, &LookupWindow::speak_requested, this, [this](const QString& text) {
            // Tested at each request, so the speech function may be set after the window exists;
            // without one the request does nothing.
            if (m_speak)
                m_speak(text);
        });
        connect(m_window, &LookupWindow::add_requested, this, &LookupController::add_to_kept_words);
    }
    m_window->show_result(the_lookup().look_up(word));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void LookupController::look_up_at_caret() {
    const QTextCursor cursor = m_c.MainTxtBox->textCursor();
    if (cursor.hasSelection()) {
        look_up(cursor.selectedText());
        return;
    }
    // A cursor position counts a line break as one character, as toPlainText() does.
    // TextBox::Text() has two there: with "ab" above "cat", position 4 is the "a" of "cat" in the
    // plain text but the "c" in Text().
    look_up(lookup::word_at(m_c.MainTxtBox->document()->toPlainText(), cursor.position()));
}

void LookupController::look_up_on_screen() {
    // A hidden label counts as no word, so its leftover caption is not looked up.
    const QString word = m_c.disp_en->isVisible() ? m_c.disp_en->text() : QString();
    if (lookup::normal_form(word).isEmpty()) {
        m_c.MsgBox->show(tr("There is no word on screen to look up."), MessageBox::vbOKOnly,
                         QStringLiteral("查词"));
        return;
    }
    look_up(word);
}

QMenu* LookupController::reader_menu(QPoint pos) {
    QMenu* menu = m_c.MainTxtBox->createStandardContextMenu(pos);
    const QTextCursor at = m_c.MainTxtBox->cursorForPosition(pos);
    const QString word = lookup::word_at(m_c.MainTxtBox->document()->toPlainText(), at.position());
    if (word.isEmpty())
        return menu;
    // Null when the standard menu is empty; both inserts below then append. Otherwise the item and
    // its separator land above the first standard entry.
    QAction* first = menu->actions().value(0);
    auto* item = new QAction(QStringLiteral("查词 \"%1\"").arg(word), menu);
    item->setObjectName(QStringLiteral("lookup_here"));
    connect(item, &QAction::triggered, this, [this, word] { look_up(word); });
    menu->insertAction(first, item);
    menu->insertSeparator(first);
    return menu;
}

QString LookupController::transcribe(const QString& word) const {
    if (m_transcribe)
        return m_transcribe(word);
    speech::Status status;
    const QString ipa = speech::espeak_phonemes(QStringLiteral("gmw/en"), word, &status, true);
    // Without the engine the word is kept all the same, with an empty transcription.
    return status ? wordbook::ipa_to_yb(ipa) : QString();
}

void LookupController::add_to_kept_words() {
    if (!m_window)
        return;
    const lookup::LookupResult& result = m_window->result();
    const QString line =
        lookup::new_word_line(result, [this](const QString& w) { return transcribe(w); });
    if (line.isEmpty()) {
        m_window->set_status(
            tr("\"%1\" has no meaning in any book or in WordNet, so there is nothing to study.")
                .arg(result.word));
        return;
    }
    // Taken from the line being stored, so the messages name the entry as the book has it.
    const QString headword = wordbook::headword_of(line).toString();
    const wordbook::ReviewBook::Change change = m_kept_words.add(line);
    // Failure is checked before `changed`, so a failed write is not reported as a word already
    // kept.
    if (!change.ok) {
        m_window->set_status(change.message);
        m_c.MsgBox->show(change.message, MessageBox::vbOKOnly, QStringLiteral("生词本"),
                         MessageBox::Icon::Warning);
        return;
    }
    if (!change.changed) {
        m_window->set_status(tr("\"%1\" is already in 生词本.").arg(headword));
        return;
    }
    // Counted after the add, so the message and the signal include the new word; the signal goes
    // out only when the book changed.
    const int words = m_kept_words.count();
    m_window->set_status(tr("\"%1\" is kept in 生词本 (%2 words).").arg(headword).arg(words));
    emit kept_words_changed(words);
}
