// The look-up in the window: from the reader (context menu, Ctrl+D) and the trainer (menu
// item), the window's speech, and 生词本: kept once, safely written, studied and scheduled.

#include "app/book_menu.h"
#include "app/lookup_controller.h"
#include "tests/app/form_fixture.h"
#include "wordbook/review_book.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Drives word look-up through the real form: a word goes in from the reader's text or the
// trainer's display line, the look-up window shows the result, and its add button writes the word
// to the 生词本 file, which the tests then read back from disk. Each test, or data row, has its own
// FormFixture, whose message box records prompts and whose clock can be set by hand. The look-up
// window does not exist until the first successful look-up, so a test must look something up
// before it uses the window. Tests that depend on WordNet's data are skipped where its verb index
// is not found.
bool have_wordnet() {
    return QFile::exists(lookup::WordNet::default_folder() + QStringLiteral("/index.verb"));
}

// This is a macro because QSKIP returns from the function it stands in; inside a helper function
// it would leave the helper and the test would run on.
#define NEEDS_WORDNET()                                                                            \
    do {                                                                                           \
        if (!have_wordnet())                                                                       \
            QSKIP("WordNet's database (wordnet-base) is not installed");                           \
    } while (false)

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one when two states are
    // compared.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString kept_words_path(FormFixture& f) {
    return f.form->lookup().kept_words().path();
}

// The point of the text box's viewport where character `at` of its text is drawn.
QPoint point_of(TextBox* box, int at) {
    QTextCursor cursor(box->document());
    cursor.setPosition(at);
    // cursorRect() is the thin caret in front of the character, in viewport coordinates; two
    // pixels to the right lands on the character itself.
    return box->cursorRect(cursor).center() + QPoint(2, 0);
}

// Looks a word up in the reader through its context menu, as a right-click does.
bool look_up_in_reader(FormFixture& f, const QString& text, const QString& word) {
    f.c().MainTxtBox->setText(text);
    // The first occurrence is taken, so the word has to be present in the text.
    const int at = int(text.indexOf(word));
    // The caller owns the menu that reader_menu() returns. The item belongs to the menu, so it is
    // triggered before the menu goes out of scope.
    std::unique_ptr<QMenu> menu(f.form->lookup().reader_menu(point_of(f.c().MainTxtBox, at)));
    QAction* item = menu->findChild<QAction*>(QStringLiteral("lookup_here"));
    // value(0) gives null for an empty menu, where first() would not be allowed. The look-up item
    // has to be the topmost one.
    if (!item || menu->actions().value(0) != item)
        return false;
    item->trigger();
    return true;
}

void add(FormFixture& f) {
    // Needs a look-up made before, as window() is null until then. Clicking a disabled button does
    // nothing.
    f.form->lookup().window()->add_button()->click();
}

} // namespace

class TestLookupWindow final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reader_menu_data();
    void reader_menu();
    void ctrl_d_at_the_caret();
    void trainer_looks_up_the_word_on_screen();
    void window_speaks_the_word_and_examples();
    void kept_once_data();
    void kept_once();
    void word_in_no_book_kept_with_the_engines_transcription();
    void unwritable_data_folder();
    void full_disk_keeps_the_book();
    void studied_and_scheduled();
    void empty_book_says_how_words_get_there();
};

void TestLookupWindow::initTestCase() {
    // By default this signal ends the process when a write passes the file size limit. Ignored, it
    // lets the write return an error, which full_disk_keeps_the_book() relies on.
    std::signal(SIGXFSZ, SIG_IGN); // a full "disk" fails the write
}

void TestLookupWindow::reader_menu_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("item"); // "": no look-up item
    // The number is a character index: 4 is the "e" of "went". In the next row 5 is the second "d"
    // of "didn't", so the word has to be found whole on both sides of the click, apostrophe
    // included.
    QTest::newRow("a word") << "He went home." << 4 << "查词 \"went\"";
    QTest::newRow("a word with an apostrophe") << "It didn't rain." << 5 << "查词 \"didn't\"";
    // The text has 13 characters and three spaces, so index 15 is the last space, with no word
    // under it.
    QTest::newRow("after the last word") << "He went home.   " << 15 << "";
}

void TestLookupWindow::reader_menu() {
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(QString, item);
    FormFixture f(true);
    QVERIFY2(f.loaded, qPrintable(f.load_error));
    f.c().MainTxtBox->setText(text);
    std::unique_ptr<QMenu> menu(f.form->lookup().reader_menu(point_of(f.c().MainTxtBox, at)));
    QAction* lookup = menu->findChild<QAction*>(QStringLiteral("lookup_here"));
    if (item.isEmpty()) {
        QVERIFY(!lookup);
        return;
    }
    QVERIFY(lookup);
    QCOMPARE(lookup->text(), item);
    QCOMPARE(menu->actions().first(), lookup);
    QVERIFY(menu->actions().size() > 2); // the box's own items stay
    lookup->trigger();
    LookupWindow* window = f.form->lookup().window();
    QVERIFY(window && window->isVisible());
    // section() cuts the caption at its quotation marks, and field 1 is what stands between them:
    // went. So the word offered is the word looked up.
    QCOMPARE(window->result().word, item.section(u'"', 1, 1));
}

void TestLookupWindow::ctrl_d_at_the_caret() {
    NEEDS_WORDNET();
    FormFixture f(true);
    QVERIFY(f.loaded);
    TextBox* box = f.c().MainTxtBox;
    box->setText(QStringLiteral("The children went home."));
    box->setFocus();
    // Position 6 is between the "h" and the "i" of "children": the word begins at 4.
    box->setSelStart(6); // inside "children"
    QTest::keyClick(box, Qt::Key_D, Qt::ControlModifier);
    LookupWindow* window = f.form->lookup().window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->result().word, QString("children"));
    QVERIFY(window->result().forms.contains("child"));
    // On X11 desktops Qt also counts Ctrl+D as a Delete key, so the box's own handling could
    // remove the character after the caret.
    QCOMPARE(box->Text(), QString("The children went home.")); // nothing typed or deleted
    // A selection is looked up as it is: a phrase.
    box->setText(QStringLiteral("She gave up smoking."));
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(4);
    // The selection runs from 4 up to, not including, 11: the seven characters of "gave up".
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only when it is set back.
    box->setTextCursor(cursor);
    QTest::keyClick(box, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(window->result().word, QString("gave up"));
    QVERIFY(window->result().forms.contains("give up"));
}

void TestLookupWindow::trainer_looks_up_the_word_on_screen() {
    FormFixture f(true);
    QVERIFY(f.loaded);
    QAction* item = f.c().lookup_word;
    QVERIFY(item);
    QCOMPARE(item->text(), QString("查词"));
    QVERIFY(f.c().menu1->actions().contains(item));
    // An empty display line stands for no word on screen. One message box is expected, and no
    // look-up window is made.
    f.c().disp_en->setText(QString());
    item->trigger();
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1)); // nothing on screen: says so
    QVERIFY(!f.form->lookup().window());
    f.c().disp_en->setText(QStringLiteral("abandon"));
    item->trigger();
    LookupWindow* window = f.form->lookup().window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->result().word, QString("abandon"));
    QVERIFY(!window->result().entries.empty());
    // The meaning comes from the word books, so this test does without WordNet.
    QVERIFY(window->view()->toPlainText().contains(QString("丢弃")));
    // Ctrl+D anywhere in the window but the reader's box.
    window->close();
    f.c().disp_en->setText(QStringLiteral("study"));
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // The focus goes to a control other than the reader's text box, so the key is handled for the
    // window and takes the word from disp_en.
    f.c().setup->setFocus();
    QTest::keyClick(f.c().setup, Qt::Key_D, Qt::ControlModifier);
    // The same window object comes back: close() has only hidden it, and the pointer from the
    // first look-up is still used here.
    QVERIFY(window->isVisible());
    QCOMPARE(window->result().word, QString("study"));
}

void TestLookupWindow::window_speaks_the_word_and_examples() {
    NEEDS_WORDNET();
    FormFixture f(true);
    QVERIFY(f.loaded);
    QStringList spoken;
    // The spoken texts are gathered in a list in place of being played, so their order and number
    // can be checked.
    f.form->lookup().set_speech([&](const QString& text) { spoken << text; });
    f.form->lookup().look_up(QStringLiteral("went"));
    LookupWindow* window = f.form->lookup().window();
    QVERIFY(window);
    const QString shown = window->view()->toPlainText();
    // One look-up joins two sources: 去 is from the book's entry for "go", the English phrase from
    // WordNet.
    QVERIFY2(shown.contains(QString("去")) && shown.contains(QString("change location")),
             qPrintable(shown));
    window->speak_button()->click();
    // The button speaks the word as it was looked up, "went", not its base form.
    QCOMPARE(spoken, QStringList{"went"});
    QVERIFY(!window->examples().isEmpty());
    // Examples are links of the form example:N, N counting from 0 in examples().
    emit window->view()->anchorClicked(QUrl(QStringLiteral("example:0")));
    QCOMPARE(spoken, (QStringList{"went", window->examples().first()}));
    // A number past the end of the list has to be ignored, so the count stays at 2.
    emit window->view()->anchorClicked(QUrl(QStringLiteral("example:100000")));
    QCOMPARE(spoken.size(), 2);
}

void TestLookupWindow::kept_once_data() {
    QTest::addColumn<bool>("from_reader");
    QTest::newRow("from the reader") << true;
    QTest::newRow("from the trainer") << false;
}

void TestLookupWindow::kept_once() {
    NEEDS_WORDNET();
    QFETCH(bool, from_reader);
    FormFixture f(true);
    QVERIFY(f.loaded);
    QCOMPARE(f.c().kept_words->text(), QString("生词本 (0)"));
    if (from_reader) {
        QVERIFY(look_up_in_reader(f, QStringLiteral("We went to the park."), "went"));
    } else {
        f.c().disp_en->setText(QStringLiteral("went"));
        f.c().lookup_word->trigger();
    }
    add(f);
    const QString path = kept_words_path(f);
    // The base form's line, as a built-in book has it.
    QCOMPARE(wordbook::ReviewBook(path).lines(), QStringList{"go[g2u]vi.(went, gone)去；走；驶 "
                                                             "n.尝试(做某事)"});
    QCOMPARE(f.c().kept_words->text(), QString("生词本 (1)"));
    QVERIFY2(f.form->lookup().window()->status()->text().contains("kept"),
             qPrintable(f.form->lookup().window()->status()->text()));
    const QByteArray before = bytes_of(path);
    add(f);
    // Adding again must leave the file the same to the byte; the status line then tells "already"
    // in place of "kept", and the count stays at 1.
    QCOMPARE(bytes_of(path), before);
    QVERIFY2(f.form->lookup().window()->status()->text().contains("already"),
             qPrintable(f.form->lookup().window()->status()->text()));
    QCOMPARE(f.c().kept_words->text(), QString("生词本 (1)"));
    QVERIFY(f.msgbox->shown.empty());
}

void TestLookupWindow::word_in_no_book_kept_with_the_engines_transcription() {
    NEEDS_WORDNET();
    FormFixture f(true);
    QVERIFY(f.loaded);
    f.form->lookup().look_up(QStringLiteral("serendipity"));
    QVERIFY(f.form->lookup().window()->result().entries.empty());
    add(f);
    const QStringList lines = wordbook::ReviewBook(kept_words_path(f)).lines();
    QCOMPARE(lines.size(), 1);
    // The engine's transcription, in the books' code: stress marks and digits, no IPA.
    static const QRegularExpression line(
        QStringLiteral("^serendipity\\[[a-z0-9',:]*'d[a-z0-9',:]*\\]n\\.good luck"));
    // The pattern wants a stress mark right before a "d" inside the brackets, then the part of
    // speech and the start of WordNet's meaning.
    QVERIFY2(line.match(lines.first()).hasMatch(), qPrintable(lines.first()));
    // A word known nowhere is not kept: there is nothing to study.
    f.form->lookup().look_up(QStringLiteral("qzxvbn"));
    QVERIFY(!f.form->lookup().window()->add_button()->isEnabled());
    // Called directly, past the disabled button, to show that the controller itself refuses a word
    // without a meaning.
    f.form->lookup().add_to_kept_words();
    QCOMPARE(wordbook::ReviewBook(kept_words_path(f)).count(), 1);
}

// Its folder cannot be made (a file stands where it would be): the window and one box say so,
// and the count stays.
void TestLookupWindow::unwritable_data_folder() {
    FormFixture f(true, [](Services& s) {
        // A path that leads through a regular file cannot be created even by an administrator,
        // which a folder without write permission would not ensure.
        const QString blocker = QFileInfo(s.settings_path).dir().filePath("blocked");
        QFile file(blocker);
        if (file.open(QIODevice::WriteOnly))
            file.close();
        s.kept_words_path = blocker + "/生词本.txt";
    });
    QVERIFY(f.loaded);
    f.form->lookup().look_up(QStringLiteral("abandon"));
    add(f);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QVERIFY2(f.msgbox->shown[0].prompt.contains("cannot be saved") &&
                 f.msgbox->shown[0].prompt.contains("生词本"),
             qPrintable(f.msgbox->shown[0].prompt));
    // The window and the message box carry the same text, so the two cannot tell different
    // stories.
    QCOMPARE(f.form->lookup().window()->status()->text(), f.msgbox->shown[0].prompt);
    QCOMPARE(f.c().kept_words->text(), QString("生词本 (0)"));
}

// The disk fills while 生词本 is written: the book stays as it was, byte for byte.
void TestLookupWindow::full_disk_keeps_the_book() {
    FormFixture f(true);
    QVERIFY(f.loaded);
    f.form->lookup().look_up(QStringLiteral("abandon"));
    add(f);
    const QString path = kept_words_path(f);
    const QByteArray before = bytes_of(path);
    QCOMPARE(wordbook::ReviewBook(path).count(), 1);
    f.form->lookup().look_up(QStringLiteral("study"));
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // without special rights. Four spare bytes cannot hold another line.
    limited.rlim_cur = rlim_t(before.size() + 4); // room for the old book, not the new one
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    add(f);
    // The limit covers each file the process writes, so it is lifted before the checks, which
    // leave the function when they fail.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
    QCOMPARE(bytes_of(path), before);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QVERIFY2(f.msgbox->shown[0].prompt.contains("cannot be saved"),
             qPrintable(f.msgbox->shown[0].prompt));
    QCOMPARE(f.c().kept_words->text(), QString("生词本 (1)"));
    // The pattern has a star on both sides and hidden files are included, so a leftover with a
    // prefix, a suffix or a leading dot would be found.
    const QStringList left =
        QDir(QFileInfo(path).absolutePath()).entryList({"*生词本*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{"生词本.txt"}); // no temporary file left beside it
}

void TestLookupWindow::studied_and_scheduled() {
    NEEDS_WORDNET();
    FormFixture f(true);
    QVERIFY(f.loaded);
    for (const char* word : {"went", "abandon", "children", "studies"}) {
        f.form->lookup().look_up(QString::fromLatin1(word));
        add(f);
    }
    QCOMPARE(f.c().kept_words->text(), QString("生词本 (4)"));
    f.c().kept_words->trigger();
    QCOMPARE(f.form->book_menu().current().builtin, QString("生词本"));
    QCOMPARE(f.c().Label17->text(), QString(" 4"));
    QCOMPARE(f.c().bookname->text(), QString("生词本"));
    QVERIFY(f.c().kept_words->isChecked()); // the menu ticks the book in use
    QStringList words;
    for (int i = 0; i < f.book().word_total; ++i)
        words << wordbook::headword_of(f.book().book_lines[i]).toString();
    // Three of the four words were looked up in an inflected form; the book holds the base forms,
    // in the order they were added.
    QCOMPARE(words, (QStringList{"go", "abandon", "child", "study"}));
    // A question from it, answered: its word is scheduled under 生词本's role, since no book
    // it came from has a card of it yet.
    f.quiz().auto_mode = false;
    f.c().options()[0]->setChecked(true);
    // The tick is sent by hand, so the question comes up at once and not when the timer is due.
    emit f.c().Timer1->Timer();
    const QString asked = words.value(f.quiz().cur_word);
    // value() gives an empty string for an index out of range, so this also catches a cur_word
    // outside the book.
    QVERIFY(words.contains(asked));
    // Slots and buttons count in opposite directions: slot 1 is button 3, and slot 3 is button 1.
    const int right_button = 4 - f.quiz().answer_slot;
    f.form->study_loop().click_answer(right_button);
    const std::optional<MemoryCard> card =
        f.form->progress_keeper().store().card(QStringLiteral("role/生词本"), asked);
    QVERIFY(card);
    QVERIFY(card->due > f.clock->now_ms());
    QVERIFY(f.msgbox->shown.empty());
    // Due again, in 今日复习 from another book: it is asked in 生词本, whose other words are the
    // wrong choices while it is the only word due.
    f.c().sele_book->findChild<QAction*>(QStringLiteral("CET_6"))->trigger();
    // The clock is moved to one second past the due time. refresh() then recounts what is due,
    // which the menu caption shows.
    f.clock->set(card->due + 1000);
    f.form->progress_keeper().refresh();
    QCOMPARE(f.c().due_review->text(), QString("今日复习 (1)"));
    f.c().due_review->trigger();
    emit f.c().Timer1->Timer();
    QCOMPARE(wordbook::headword_of(f.book().book_lines[f.quiz().cur_word]).toString(), asked);
    // The whole book is loaded, not just the word that is due: four words are just enough for four
    // answer buttons.
    QCOMPARE(f.book().word_total, 4);
}

void TestLookupWindow::empty_book_says_how_words_get_there() {
    FormFixture f(true);
    QVERIFY(f.loaded);
    const CurrentBook before = f.form->book_menu().current();
    f.c().kept_words->trigger();
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QVERIFY(f.msgbox->shown[0].prompt.contains("加入生词本"));
    // The refused choice leaves the book in use as it was, compared with a copy taken before the
    // click.
    QVERIFY(f.form->book_menu().current() == before);
}

QTEST_MAIN(TestLookupWindow)
#include "test_lookup_window.moc"
