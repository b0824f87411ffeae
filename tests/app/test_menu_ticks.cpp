// The popup menu's ticks follow the toggles, the book in use and the transparency mode, from
// the menu and from the last run's settings.

#include "app/answer_recorder.h"
#include "app/book_menu.h"
#include "app/menu_ticks.h"
#include "app/window_behaviour.h"
#include "tests/app/form_fixture.h"

#include <QMenu>
#include <QTest>

// Drives a form through its popup menu and compares the ticked items with the state behind them
// after each step. The menu tests build their own FormFixture, so no toggle or book choice leaks
// from one to the next; the settings test runs two fixtures in turn over one folder. Items are
// found and compared by object name, which keeps the checks apart from the captions. The last test
// calls the naming function directly and needs no form.
class TestMenuTicks : public QObject {
    Q_OBJECT
private slots:
    void toggles_data();
    void toggles();
    void books();
    void transparency();
    void ticks_come_back_with_the_settings();
    void book_item_names();
};

namespace {

// Gives the names in menu order. Comparing the whole list with a single name also catches an old
// tick left beside the new one.
QStringList ticked(QMenu* menu) {
    QStringList names;
    for (QAction* a : menu->actions()) {
        if (a->isChecked())
            names << a->objectName();
    }
    return names;
}

// Searches all descendants of menu1 and gives null for an unknown name, which the callers would
// dereference.
QAction* item(const FormFixture& f, const char* name) {
    return f.c().menu1->findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

void TestMenuTicks::toggles_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("field"); // 0 on_top, 1 pronounce_on, 2 show_yb
    QTest::newRow("前端显示") << QByteArray("ontop") << 0;
    QTest::newRow("单词发音") << QByteArray("sound_on") << 1;
    QTest::newRow("显示音标") << QByteArray("dispyb") << 2;
}

void TestMenuTicks::toggles() {
    QFETCH(QByteArray, name);
    QFETCH(int, field);
    FormFixture f;
    QVERIFY(f.loaded);
    // Reads the toggles afresh on each call, so the result follows every trigger.
    auto state = [&] {
        const DisplayToggles& t = f.toggles();
        return field == 0 ? t.on_top : field == 1 ? t.pronounce_on : t.show_yb;
    };
    QAction* a = item(f, name.constData());
    const QString caption = a->text();
    QVERIFY(a->isCheckable());
    QVERIFY(state()); // all three start on
    QVERIFY(a->isChecked());
    a->trigger();
    QVERIFY(!state());
    QVERIFY(!a->isChecked());
    // Emitted by hand, as if the menu were opened again: whatever runs on opening must not bring
    // the cleared tick back.
    emit f.c().menu1->aboutToShow();
    QVERIFY(!a->isChecked());
    a->trigger();
    QVERIFY(state());
    QVERIFY(a->isChecked());
    QCOMPARE(a->text(), caption);
}

void TestMenuTicks::books() {
    FormFixture f;
    QVERIFY(f.loaded);
    QMenu* books = f.c().sele_book;
    QCOMPARE(ticked(books), QStringList{"ZK_2"}); // the default book
    books->findChild<QAction*>(QStringLiteral("CET_4"))->trigger();
    QCOMPARE(ticked(books), QStringList{"CET_4"});

    // A cancelled open dialog keeps the book, and its tick.
    f.dialog->cancel();
    f.c().other_lib->trigger();
    QCOMPARE(ticked(books), QStringList{"CET_4"});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Closed before the trigger below, so that both lines are on disk when the book is read.
    file.write("one[wVn]num.一\r\ntwo[tu:]num.二\r\n");
    file.close();
    f.dialog->pick(path);
    f.c().other_lib->trigger();
    QCOMPARE(f.book().book_file, path);
    QCOMPARE(ticked(books), QStringList{"other_lib"});

    // The review book, once it holds a word.
    f.form->answer_recorder().record(f.answer_to(0, false));
    f.c().review_book->trigger();
    QCOMPARE(f.form->book_menu().current().file, f.form->book_menu().review_book().path());
    QCOMPARE(ticked(books), QStringList{"review_book"});

    // Captions unchanged but for the review book's count.
    QCOMPARE(books->findChild<QAction*>(QStringLiteral("CET_4"))->text(),
             QStringLiteral("大学四级词汇"));
    QCOMPARE(f.c().other_lib->text(), QStringLiteral("其它单词库..."));
}

void TestMenuTicks::transparency() {
    FormFixture f;
    QVERIFY(f.loaded);
    QMenu* modes = f.c().win_trans;
    QCOMPARE(ticked(modes), QStringList{"win_NTM"});
    const QList<QAction*> items = modes->actions();
    // The position in the menu serves as the mode number, so a separator or a reordered item would
    // break the test. Every step moves to a different mode, and 0 comes last.
    for (int mode : {3, 1, 4, 2, 0}) {
        items[mode]->trigger();
        QCOMPARE(f.form->window_behaviour().transparency_mode(), mode);
        QCOMPARE(ticked(modes), QStringList{items[mode]->objectName()});
    }
}

// Changed in one run, the ticks of the next show the restored states without any click.
void TestMenuTicks::ticks_come_back_with_the_settings() {
    // The lambda holds a share of the folder, so both runs find the same files in it.
    auto home = std::make_shared<QTemporaryDir>();
    auto at_home = [home](Services& s) {
        s.settings_path = home->filePath(QStringLiteral("vocab-trainer.conf"));
        s.review_book_path = home->filePath(QStringLiteral("错词本.txt"));
    };
    {
        FormFixture f(false, at_home);
        QVERIFY(f.loaded);
        f.c().sele_book->findChild<QAction*>(QStringLiteral("CET_6"))->trigger();
        f.c().ontop->trigger();
        f.c().dispyb->trigger();
        f.c().win_TM3->trigger();
        // Ends the first run; the closing brace then destroys its form before the second one is
        // built.
        f.c().win_exit->trigger();
    }
    FormFixture again(false, at_home);
    QVERIFY(again.loaded);
    QVERIFY(!again.c().ontop->isChecked());
    QVERIFY(!again.c().dispyb->isChecked());
    // Left alone in the first run, so its tick must survive while the other two are gone.
    QVERIFY(again.c().sound_on->isChecked());
    QCOMPARE(ticked(again.c().sele_book), QStringList{"CET_6"});
    QCOMPARE(ticked(again.c().win_trans), QStringList{"win_TM3"});
}

void TestMenuTicks::book_item_names() {
    const QString review = QStringLiteral("/data/错词本.txt");
    QCOMPARE(book_item_name({QStringLiteral("CET_4"), {}}, review), QStringLiteral("CET_4"));
    QCOMPARE(book_item_name({{}, review}, review), QStringLiteral("review_book"));
    QCOMPARE(book_item_name({{}, QStringLiteral("/data/mine.txt")}, review),
             QStringLiteral("other_lib"));
    QCOMPARE(book_item_name({due_review_entry, {}}, review), QStringLiteral("due_review"));
    QCOMPARE(book_item_name({kept_words_entry, {}}, review), QStringLiteral("kept_words"));
    // With neither a built-in name nor a file, no item is named.
    QCOMPARE(book_item_name({}, review), QString());
}

// Menus are widgets and need the full application object, not the GUI-less one.
QTEST_MAIN(TestMenuTicks)
#include "test_menu_ticks.moc"
