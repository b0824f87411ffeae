// The book menu: built-in books with their resets, external files through the scripted dialog,
// cancels and unreadable files, and the default book at start-up.

#include "app/book_menu.h"
#include "tests/app/form_fixture.h"
#include "wordbook/catalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A study in progress: what a book choice resets and an external file leaves alone.
void study_in_progress(FormFixture& f) {
    const Controls& c = f.c();
    // Each value here differs from what a built-in book choice sets, so a reset and its absence
    // both show. The numbers agree with each other: 3 right and 2 wrong give 3 / 5, the 60%
    // written to Label15 below.
    f.quiz().cur_word = 7;
    f.quiz().right_count = 3;
    f.quiz().wrong_count = 2;
    // Mode and quiz choice are checked only by builtin_book, which expects both to survive.
    // verify_study_untouched does not look at them.
    f.quiz().auto_mode = false;
    c.options()[2]->setChecked(true);
    c.Label15->setText(QStringLiteral(" 60%"));
    c.ProgressBar1->setValue(40);
    c.disp_yb->setText(QStringLiteral("[5bAnd[n"));
    c.disp_en->setText(QStringLiteral("abandon"));
    c.disp_cn->setText(QStringLiteral("vt.丢弃"));
    // A built-in book choice turns the timer on at 100 ms. Stopped at 1000 ms beforehand, the
    // timer can meet that check only if the choice itself sets it.
    c.Timer1->setEnabled(false);
    c.Timer1->setInterval(1000);
}

// The counterpart of study_in_progress: the literals repeat what that helper sets, so a value
// changed in one must change in the other. It covers the score, word position, display lines and
// timer. The book's words, title and count are left to the caller, because they differ between a
// loaded file and a refused one.
void verify_study_untouched(FormFixture& f) {
    const Controls& c = f.c();
    QCOMPARE(f.quiz().cur_word, qint16(7));
    QCOMPARE(f.quiz().right_count, qint16(3));
    QCOMPARE(f.quiz().wrong_count, qint16(2));
    QCOMPARE(c.Label15->text(), QStringLiteral(" 60%"));
    QCOMPARE(c.ProgressBar1->value(), 40);
    QCOMPARE(c.disp_en->text(), QStringLiteral("abandon"));
    QCOMPARE(c.disp_cn->text(), QStringLiteral("vt.丢弃"));
    QCOMPARE(c.disp_yb->text(), QStringLiteral("[5bAnd[n"));
    QVERIFY(!c.Timer1->Enabled());
    QCOMPARE(c.Timer1->Interval(), 1000);
}

// True only when the file opens and takes every byte. It is opened without the Text flag, so CR,
// LF and CRLF reach the disk exactly as the rows spell them. The QFile closes as the function
// returns, which puts the content in place before the menu reads it.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Title of the book a fresh window starts with. The tests where no book gets loaded compare
// against it to show that the old book stayed.
const QString zk2_title = QStringLiteral("大学英语自学教程(下)");

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name. Every row builds its own FormFixture with its own temporary home,
// so no book or setting carries over between rows.
class TestBookMenu final : public QObject {
    Q_OBJECT
private slots:
    void default_book();
    void builtin_book_data();
    void builtin_book();
    void external_file_data();
    void external_file();
    void file_without_words_data();
    void file_without_words();
    void nothing_chosen_data();
    void nothing_chosen();
    void unreadable_file_data();
    void unreadable_file();
};

// Nothing is triggered here: the fixture's constructor calls Load() with paths in an empty
// temporary folder, so this is the book of a first run.
void TestBookMenu::default_book() {
    FormFixture f;
    QVERIFY2(f.loaded, qPrintable(f.load_error));
    QCOMPARE(f.c().bookname->text(), zk2_title);
    QCOMPARE(f.c().Label17->text(), QStringLiteral(" 1082"));
    QCOMPARE(f.book().word_total, qint16(1082));
    QCOMPARE(f.quiz().cur_word, qint16(0));
    // 1082 words fill entries 0 to 1081. Entry 1082 is the first unused one, and it can still be
    // read because the list is longer than the book.
    QVERIFY(!f.book().en_list[1081].isEmpty());
    QVERIFY(f.book().en_list[1082].isEmpty());
    QVERIFY(f.msgbox->shown.empty());
}

void TestBookMenu::builtin_book_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("words");
    // Left empty where a row does not check the first word.
    QTest::addColumn<QString>("first_word");

    QTest::newRow("ZK_1") << "ZK_1" << QStringLiteral("大学英语自学教程(上)") << 1559 << QString();
    // Choosing the book already in use must still restart the study, so this row expects the same
    // resets as the others.
    QTest::newRow("ZK_2, the book already loaded") << "ZK_2" << zk2_title << 1082 << QString();
    QTest::newRow("CET_4") << "CET_4" << QStringLiteral("大学英语四级词汇") << 4614 << "abandon";
    QTest::newRow("CET_6") << "CET_6" << QStringLiteral("大学英语六级词汇") << 2089 << QString();
}

void TestBookMenu::builtin_book() {
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(int, words);
    QFETCH(QString, first_word);

    FormFixture f;
    QVERIFY(f.loaded);
    study_in_progress(f);
    // A marker value: a built-in book must leave the path of the last external file alone, which
    // is checked at the end.
    f.book().book_file = QStringLiteral("/somewhere/else.txt");
    // The menu entry is looked up by its object name, so the entry column must match the names
    // given to the actions.
    auto* action = f.c().sele_book->findChild<QAction*>(entry);
    QVERIFY(action);
    action->trigger();

    const Controls& c = f.c();
    QCOMPARE(c.bookname->text(), title);
    QCOMPARE(c.Label17->text(), QStringLiteral(" %1").arg(words));
    QCOMPARE(f.book().word_total, words);
    if (!first_word.isEmpty())
        QCOMPARE(f.book().en_list[0], first_word);
    QVERIFY(!f.book().en_list[words - 1].isEmpty());
    // The study restarts on the new book with a fresh score; mode and quiz choice stay.
    QCOMPARE(f.quiz().cur_word, qint16(0));
    QCOMPARE(f.quiz().right_count, qint16(0));
    QCOMPARE(f.quiz().wrong_count, qint16(0));
    QCOMPARE(c.Label15->text(), QStringLiteral(" 0%"));
    QCOMPARE(c.ProgressBar1->value(), 0);
    for (QLabel* line : c.display())
        QVERIFY(line->text().isEmpty());
    // study_in_progress left the timer off at 1000 ms, so both values come from the book choice.
    QVERIFY(c.Timer1->Enabled());
    QCOMPARE(c.Timer1->Interval(), 100);
    QVERIFY(!f.quiz().auto_mode);
    QVERIFY(c.options()[2]->Value());
    QCOMPARE(f.book().book_file, QStringLiteral("/somewhere/else.txt"));
    QVERIFY(f.dialog->uses.empty());
    QVERIFY(f.msgbox->shown.empty());
}

void TestBookMenu::external_file_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("words");
    QTest::addColumn<QString>("second_meaning");
    QTest::addColumn<QString>("box"); // expected message, empty: no box

    // The rows expect 能 from two bytes here and from three in the UTF-8 row, with nothing but the
    // content to tell the encodings apart.
    QTest::newRow("GBK book") << QByteArray("a[]x\r\nable['eibl]a.\xC4\xDC\r\n") << 2
                              << QStringLiteral("a.能") << QString();
    // The middle line has no brackets and is left out without leaving a gap: the third line
    // becomes word 2, so its meaning is expected at index 1.
    QTest::newRow("UTF-8 book with a malformed line")
        << QByteArray("a[]x\r\nnot a word\r\nb[]\xE8\x83\xBD\r\n") << 2 << QStringLiteral("能")
        << QStringLiteral("Loaded 2 words. 1 line was left out because it is not of the form "
                          "word[phonetic]meaning.");
    QTest::newRow("LF book") << QByteArray("a[]x\nable['eibl]a.\xC4\xDC\n") << 2
                             << QStringLiteral("a.能") << QString();
    // The 70000 characters exceed the limit of 65536, so that line is dropped while the words on
    // both sides of it load. Lone CRs must count as line ends, or the three lines would be one.
    QTest::newRow("CR book with an overlong line")
        << QByteArray("a[]x\r") + QByteArray(70000, 'y') + QByteArray("\rb[]z\r") << 2
        << QStringLiteral("z")
        << QStringLiteral("Loaded 2 words. 1 line was left out because it is longer than 65536 "
                          "characters.");
}

void TestBookMenu::external_file() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, words);
    QFETCH(QString, second_meaning);
    QFETCH(QString, box);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("词汇.txt"));
    QVERIFY(write_file(path, bytes));
    FormFixture f;
    study_in_progress(f);
    f.dialog->FileName = QStringLiteral("earlier.wav"); // left by an earlier use
    f.dialog->FilterIndex = 1;
    // The answer must be queued before the trigger, because the scripted dialog returns at once
    // and an empty queue counts as a cancel.
    f.dialog->pick(path);
    f.c().other_lib->trigger();

    QCOMPARE(f.dialog->uses.size(), 1u);
    // The dialog records its fields before it applies the scripted answer, so this holds what the
    // menu set up and not the picked path. The size check above ends the test on a mismatch, which
    // keeps the index valid.
    const ScriptedFileDialog::Use& use = f.dialog->uses[0];
    QVERIFY(!use.save);
    QCOMPARE(use.flags, 6144);
    QCOMPARE(use.title, QStringLiteral("Open a Text File"));
    QCOMPARE(use.filter, QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt"));
    // The filter index was set to 1 beforehand, so 2 shows that the menu sets its own.
    QCOMPARE(use.filter_index, 2);
    QCOMPARE(use.init_dir, wordbook::wordlib_start_folder());
    QVERIFY(use.init_dir.endsWith(QStringLiteral("/wordlib")));
    // Its own name (none before its first pick), not what another use of the dialog left.
    QCOMPARE(use.file_name_before, QString());

    QCOMPARE(f.book().book_file, path);
    // An external file has no catalogue title, so the caption is cleared.
    QVERIFY(f.c().bookname->text().isEmpty());
    QCOMPARE(f.book().word_total, words);
    QCOMPARE(f.c().Label17->text(), QStringLiteral(" %1").arg(words));
    if (words > 1)
        QCOMPARE(f.book().cn_list[1], second_meaning);
    else // entries past word_total keep the default book's words
        QVERIFY(!f.book().en_list[0].isEmpty());
    verify_study_untouched(f);
    QCOMPARE(f.msgbox->shown.size(), box.isEmpty() ? 0u : 1u);
    if (!box.isEmpty())
        QCOMPARE(f.msgbox->shown[0].prompt, box);
}

// A file that yields no words says so in one box and keeps the current book and its title.
void TestBookMenu::file_without_words_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("box");
    const QString none = QStringLiteral("The file holds no words, so the current book stays.");
    QTest::newRow("empty file") << QByteArray()
                                << none + " Each line of a word book reads word[phonetic]meaning.";
    // Blank lines are not counted as malformed: the box gives the general hint and no number of
    // lines left out.
    QTest::newRow("blank lines") << QByteArray("\r\n  \r\n\n")
                                 << none + " Each line of a word book reads word[phonetic]meaning.";
    QTest::newRow("malformed lines")
        << QByteArray("one\ntwo\n")
        << none + " 2 lines were left out because they are not of the form word[phonetic]meaning.";
    // 1 << 20 is 1048576 characters, far above the limit of 65536. With its line end the line is
    // counted as left out, whereas the same text without one, in the next row, gets only the
    // general hint.
    QTest::newRow("one line of 1 MB")
        << QByteArray("a[]") + QByteArray(1 << 20, 'x') + "\r\n"
        << none + " 1 line was left out because it is longer than 65536 characters.";
    QTest::newRow("1 MB without a line end") << QByteArray("a[]") + QByteArray(1 << 20, 'x')
                                             << none + " Each line of a word book reads "
                                                       "word[phonetic]meaning.";
}

void TestBookMenu::file_without_words() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, box);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.txt"));
    QVERIFY(write_file(path, bytes));

    FormFixture f;
    study_in_progress(f);
    // A copy taken before the trigger. QStringList shares its data until one side is written, so a
    // later change to the book would not alter this one.
    const QStringList lines = f.book().book_lines;
    f.dialog->pick(path);
    f.c().other_lib->trigger();

    QCOMPARE(f.c().bookname->text(), zk2_title);
    QCOMPARE(f.c().Label17->text(), QStringLiteral(" 1082"));
    QCOMPARE(f.book().word_total, qint16(1082));
    QCOMPARE(f.book().book_lines, lines);
    verify_study_untouched(f);
    QCOMPARE(f.msgbox->shown.size(), 1u);
    QCOMPARE(f.msgbox->shown[0].prompt, box);
}

void TestBookMenu::nothing_chosen_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("cancel") << false;
    QTest::newRow("dialog fails") << true;
}

void TestBookMenu::nothing_chosen() {
    QFETCH(bool, fails);
    FormFixture f;
    study_in_progress(f);
    // An earlier use of the shared dialog left a name and a cancel setting behind.
    f.dialog->FileName = QStringLiteral("/tmp/spoken.wav");
    f.dialog->CancelError = true;
    const QString first_word = f.book().en_list[0];
    // Both answers must end the same way: one showing of the dialog, no message box and the old
    // book kept.
    fails ? f.dialog->fail() : f.dialog->cancel();
    f.c().other_lib->trigger();

    QCOMPARE(f.dialog->uses.size(), 1u);
    QCOMPARE(f.c().bookname->text(), zk2_title);
    QCOMPARE(f.c().Label17->text(), QStringLiteral(" 1082"));
    QCOMPARE(f.book().word_total, qint16(1082));
    QCOMPARE(f.book().en_list[0], first_word);
    // The name left in the dialog must not be taken for a pick: without an accepted answer the
    // path stays empty.
    QVERIFY(f.book().book_file.isEmpty());
    verify_study_untouched(f);
    QVERIFY(f.msgbox->shown.empty());
}

void TestBookMenu::unreadable_file_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("removed after the pick") << "gone"
                                            << "it does not exist";
    QTest::newRow("a folder") << "folder"
                              << "it is a folder";
}

void TestBookMenu::unreadable_file() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.txt"));
    // Only the folder row creates something at the path. For the other kind nothing is ever
    // written there, which looks to the menu like a file removed after the pick.
    if (kind == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("book.txt")));

    FormFixture f;
    study_in_progress(f);
    const QString first_word = f.book().en_list[0];
    f.dialog->pick(path);
    f.c().other_lib->trigger();

    QCOMPARE(f.c().bookname->text(), zk2_title);
    QCOMPARE(f.c().Label17->text(), QStringLiteral(" 1082"));
    QCOMPARE(f.book().word_total, qint16(1082));
    QCOMPARE(f.book().en_list[0], first_word);
    verify_study_untouched(f);
    QCOMPARE(f.msgbox->shown.size(), 1u);
    const QString prompt = f.msgbox->shown[0].prompt;
    // The box must name both the file and the reason. On failure the whole prompt is printed.
    QVERIFY2(prompt.contains(path) && prompt.contains(reason), qPrintable(prompt));
    QCOMPARE(f.msgbox->shown[0].icon, MessageBox::Icon::Warning);
}

QTEST_MAIN(TestBookMenu)
#include "test_book_menu.moc"
