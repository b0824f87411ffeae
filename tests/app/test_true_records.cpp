// The records the window keeps are true: every logged answer names the word that was shown,
// whatever happened to the book in between; a word of its book is one card, and the review
// book's answers land on it; 今日复习 asks only due words and ends with its box; a further key
// on one question is no further answer; Ctrl+Z takes the last answer back. The clock is the
// fixture's; the tests run with TZ=UTC.

#include "app/answer_recorder.h"
#include "app/book_menu.h"
#include "app/progress_keeper.h"
#include "app/session_memory.h"
#include "app/study_loop.h"
#include "state/book_key.h"
#include "tests/app/form_fixture.h"
#include "tests/progress/peek.h"

#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace {

constexpr qint64 minute = 60'000;
constexpr qint64 day = 24 * 60 * minute;

QString db(FormFixture& f) {
    return f.form->progress_keeper().store().path();
}

// Quiz mode `option`; asks the next question.
void ask(FormFixture& f, int option = 1) {
    f.quiz().auto_mode = false;
    if (!f.c().options()[std::size_t(option - 1)]->isChecked())
        f.c().options()[std::size_t(option - 1)]->setChecked(true);
    emit f.c().Timer1->Timer();
}

void answer(FormFixture& f, bool right) {
    const int right_button = 4 - f.quiz().answer_slot; // answer1 holds code 3
    f.form->study_loop().click_answer(right ? right_button : (right_button % 4) + 1);
}

// The headword on the window now (modes 1 and 5 show or reveal it).
QString shown_headword(FormFixture& f) {
    return wordbook::headword_of(f.book().book_lines[f.quiz().cur_word]).toString();
}

QString last_logged(FormFixture& f) {
    return peek_rows(db(f),
                     "SELECT b.name || '|' || c.headword FROM answers a JOIN cards c ON "
                     "c.id = a.card JOIN books b ON b.id = c.book ORDER BY a.rowid DESC LIMIT 1")
        .value(0);
}

int logged(FormFixture& f) {
    return peek(db(f), "SELECT count(*) FROM answers").toInt();
}

QString write_book(QTemporaryDir& dir, const QString& folder, const QString& name,
                   const QByteArray& text) {
    QDir().mkpath(dir.filePath(folder));
    const QString path = dir.filePath(folder + "/" + name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

const QByteArray fruit = "apple[5pl]n.苹果\r\ngrape[greip]n.葡萄\r\npear[pZE]n.梨\r\n"
                         "plum[plQm]n.李子\r\nlemon[5lemEn]n.柠檬\r\n";
const QByteArray house = "door[dC:]n.门\r\nwall[wC:l]n.墙\r\nroof[ru:f]n.屋顶\r\n"
                         "floor[flC:]n.地板\r\nwindow[5windEu]n.窗\r\n";

} // namespace

class TestTrueRecords final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("TZ", "UTC"); }
    void book_change_withdraws_the_question_data();
    void book_change_withdraws_the_question();
    void review_book_emptied_logs_the_last_word();
    void review_answers_land_on_the_source_card();
    void homographs_are_two_cards();
    void mode_change_asks_the_word_again();
    void further_keys_are_not_answers();
    void due_review_asks_only_due_words_and_ends();
    void undo_takes_the_answer_back_data();
    void undo_takes_the_answer_back();
    void word_count_follows_the_review_book();
    void book_keys_do_not_name_folders();
    void new_words_by_the_day();
    void new_words_of_a_file_book();
    void hold_after_a_miss_data();
    void hold_after_a_miss();
    void replay_in_the_listening_modes_data();
    void replay_in_the_listening_modes();
    void day_settings_remembered();
};

// A question shows; the book changes; a click on what was on the buttons is no answer; the
// next answer is logged under the word then shown, of the new book.
void TestTrueRecords::book_change_withdraws_the_question_data() {
    QTest::addColumn<bool>("from_file");
    QTest::newRow("built-in book from the menu") << false;
    QTest::newRow("other book from a file") << true;
}

void TestTrueRecords::book_change_withdraws_the_question() {
    QFETCH(bool, from_file);
    QTemporaryDir dir;
    FormFixture f;
    f.dialog->pick(write_book(dir, "wordlib", "fruit.txt", fruit));
    f.c().other_lib->trigger();
    ask(f);
    QVERIFY(f.form->study_loop().has_answers());
    if (from_file) {
        f.dialog->pick(write_book(dir, "wordlib", "house.txt", house));
        f.c().other_lib->trigger();
    } else {
        f.c().sele_book->findChild<QAction*>("CET_4")->trigger();
    }
    QVERIFY(!f.form->study_loop().has_answers());
    f.form->study_loop().answer_Click(f.quiz().answer_slot); // the old right button's code
    QCOMPARE(logged(f), 0);
    ask(f);
    const QString word = shown_headword(f);
    answer(f, true);
    QCOMPARE(last_logged(f), (from_file ? "wordlib/house.txt|" : "CET_4|") + word);
    QCOMPARE(logged(f), 1);
}

// The last word of the review book answered right: it is logged as that word, before the book
// before comes back.
void TestTrueRecords::review_book_emptied_logs_the_last_word() {
    QTemporaryDir dir;
    FormFixture f;
    f.dialog->pick(write_book(dir, "wordlib", "fruit.txt", fruit));
    f.c().other_lib->trigger();
    ask(f);
    const QString missed = shown_headword(f);
    answer(f, false);
    f.c().review_book->trigger();
    QCOMPARE(f.book().word_total, 1);
    ask(f, 5); // dictation asks a book of one word
    QCOMPARE(shown_headword(f), missed);
    QTest::keyClicks(f.c().typed_answer, missed);
    QTest::keyClick(f.c().typed_answer, Qt::Key_Return);
    QCOMPARE(last_logged(f), "wordlib/fruit.txt|" + missed); // its source card
    QCOMPARE(logged(f), 2);
    QCOMPARE(f.form->book_menu().current().file, f.book().book_file);
    QVERIFY(f.msgbox->shown.back().prompt.contains("review book is empty"));
}

// One card per word of its book: answers in the review book go to it, and the statistics count
// no review book.
void TestTrueRecords::review_answers_land_on_the_source_card() {
    FormFixture f;
    f.c().sele_book->findChild<QAction*>("CET_4")->trigger();
    ask(f);
    const QString word = shown_headword(f);
    const QString line = f.book().book_lines[f.quiz().cur_word];
    answer(f, false);
    f.clock->advance(2 * minute);
    f.c().review_book->trigger();
    ask(f, 5);
    answer(f, false); // dictation: a click is no answer
    QTest::keyClicks(f.c().typed_answer, "no such word");
    QTest::keyClick(f.c().typed_answer, Qt::Key_Return);
    const progress::ProgressStore& store = f.form->progress_keeper().store();
    QCOMPARE(store.card_count(), 1);
    QCOMPARE(store.card("CET_4", word, line)->reps, 2);
    QVERIFY(!store.card(book_key::for_role(BookRole::review), word));
    const progress::Statistics st = store.statistics(f.clock->now_ms());
    QCOMPARE(int(st.books.size()), 1);
    QCOMPARE(st.books[0].book, QString("CET_4"));
}

void TestTrueRecords::homographs_are_two_cards() {
    QTemporaryDir dir;
    FormFixture f;
    f.dialog->pick(write_book(dir, "wordlib", "content.txt",
                              "content[5kCntent]n.内容\r\ncontent[kEn5tent]a.满意的\r\n"
                              "China[5tFainE]n.中国\r\nchina[5tFainE]n.瓷器\r\n"));
    f.c().other_lib->trigger();
    const progress::ProgressStore& store = f.form->progress_keeper().store();
    QSet<QString> lines;
    for (int n = 0; n < 200 && lines.size() < 4; ++n) {
        ask(f, 3); // 听选英: no two choices the same word in another case
        QSet<QString> heard;
        for (CommandButton* b : f.c().answers())
            heard << b->text().toLower();
        QCOMPARE(heard.size(), 4);
        lines << f.book().book_lines[f.quiz().cur_word];
        answer(f, n % 2 == 0);
        f.clock->advance(minute);
    }
    QCOMPARE(lines.size(), 4);
    QCOMPARE(store.card_count(), 4); // content n., content a., China, china
    QVERIFY(store.card("wordlib/content.txt", "content", "content[5kCntent]n.内容"));
    QVERIFY(store.card("wordlib/content.txt", "content", "content[kEn5tent]a.满意的"));
}

void TestTrueRecords::mode_change_asks_the_word_again() {
    FormFixture f;
    ask(f, 1);
    const QString word = shown_headword(f);
    const int index = f.quiz().cur_word;
    f.c().options()[1]->setValue(true); // 中选英, as a click chooses it
    emit f.c().Timer1->Timer();
    QCOMPARE(int(f.quiz().cur_word), index);
    QCOMPARE(f.c().disp_cn->text(), f.book().cn_list[index]);
    answer(f, true);
    QCOMPARE(last_logged(f), "ZK_2|" + word);
    QCOMPARE(peek(db(f), "SELECT mode FROM answer_log"), QString("2"));
}

// Six keys on one question: one logged answer, one step of the schedule; the score follows
// every key as before.
void TestTrueRecords::further_keys_are_not_answers() {
    FormFixture f;
    ask(f, 1);
    const QString word = shown_headword(f);
    answer(f, false);
    for (int i = 0; i < 5; ++i)
        f.form->study_loop().click_answer(1 + i % 4);
    QCOMPARE(logged(f), 1);
    QCOMPARE(f.form->progress_keeper().store().card("ZK_2", word)->reps, 1);
    QCOMPARE(f.form->progress_keeper().store().card("ZK_2", word)->stability, 0.40255);
    QCOMPARE(f.quiz().right_count + f.quiz().wrong_count, 6);
}

// Words due and not due: only the due ones are asked and logged, a missed one comes back once
// its step has passed, and with nothing due the box tells the answers and the next due time,
// and the book before comes back.
void TestTrueRecords::due_review_asks_only_due_words_and_ends() {
    FormFixture f;
    const qint64 t0 = f.clock->now_ms();
    // Answered earlier: three right (due in three days), one wrong (due in a minute).
    QStringList words;
    for (int i = 0; i < 4; ++i) {
        ask(f);
        words << shown_headword(f);
        answer(f, i != 3);
        f.clock->advance(1000);
    }
    f.clock->set(t0 + 3 * day + minute);
    f.form->progress_keeper().refresh();
    QCOMPARE(f.c().due_review->text(), QString("今日复习 (4)"));
    f.c().due_review->trigger();
    QStringList asked;
    for (int n = 0; n < 10; ++n) {
        ask(f);
        if (!f.form->study_loop().has_answers())
            break;
        asked << shown_headword(f);
        answer(f, n != 0); // the first (the one missed before) is missed again
        f.clock->advance(5000);
    }
    QCOMPARE(asked.size(), 4);
    QCOMPARE(asked[0], words[3]); // the most overdue first
    QCOMPARE(QSet<QString>(asked.begin(), asked.end()), QSet<QString>(words.begin(), words.end()));
    QVERIFY2(f.msgbox->shown.back().prompt.contains("Words answered: 4, right: 75%"),
             qPrintable(f.msgbox->shown.back().prompt));
    QVERIFY(f.msgbox->shown.back().prompt.contains("The next word is due at"));
    QCOMPARE(f.form->book_menu().current().builtin, QString("ZK_2"));
    // Every answer logged in 今日复习 was due.
    const QStringList rows =
        peek_rows(db(f), "SELECT count(*) FROM answers WHERE time > " + QString::number(t0 + day));
    QCOMPARE(rows.value(0), QString("4"));
    // The missed word, after its relearning step, is asked again in a new 今日复习.
    f.clock->advance(10 * minute);
    f.c().due_review->trigger();
    ask(f);
    QCOMPARE(shown_headword(f), words[3]);
}

void TestTrueRecords::undo_takes_the_answer_back_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("due_review");
    QTest::newRow("right, ordinary book") << true << false;
    QTest::newRow("wrong, ordinary book") << false << false;
    QTest::newRow("right, today's review") << true << true;
    QTest::newRow("wrong, today's review") << false << true;
}

void TestTrueRecords::undo_takes_the_answer_back() {
    QFETCH(bool, right);
    QFETCH(bool, due_review);
    FormFixture f;
    if (due_review) {
        for (int i = 0; i < 5; ++i) {
            ask(f);
            answer(f, true);
        }
        f.clock->advance(4 * day);
        f.c().due_review->trigger();
    }
    ask(f);
    answer(f, true); // one answer before, which stays
    f.clock->advance(5000);
    ask(f);
    const QString word = shown_headword(f);
    const QString line = f.book().book_lines[f.quiz().cur_word];
    const QString key = due_review ? "ZK_2" : f.form->book_menu().current_key();
    const progress::ProgressStore& store = f.form->progress_keeper().store();
    const std::optional<MemoryCard> before = store.card(key, word, line);
    const int rows = logged(f);
    const QString score = f.c().Label15->text();
    const int bar = f.c().ProgressBar1->value();
    const int review_words = f.form->answer_recorder().review_book().count();
    answer(f, right);
    QCOMPARE(logged(f), rows + 1);
    emit f.c().Timer1->Timer(); // the next question shows
    QTest::keyClick(f.form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(logged(f), rows);
    QCOMPARE(store.card(key, word, line), before);
    QCOMPARE(f.c().Label15->text(), score);
    QCOMPARE(f.c().ProgressBar1->value(), bar);
    QCOMPARE(f.form->answer_recorder().review_book().count(), review_words);
    // The word is asked again.
    emit f.c().Timer1->Timer();
    QCOMPARE(f.book().book_lines[f.quiz().cur_word], line);
    // Once: a second Ctrl+Z takes nothing more back.
    QTest::keyClick(f.form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(logged(f), rows);
}

void TestTrueRecords::word_count_follows_the_review_book() {
    FormFixture f;
    QStringList missed;
    for (int i = 0; i < 5 || missed.size() < 4; ++i) {
        ask(f);
        if (!missed.contains(shown_headword(f)))
            missed << shown_headword(f);
        answer(f, false);
    }
    f.c().review_book->trigger();
    const int words = f.form->answer_recorder().review_book().count();
    QCOMPARE(f.c().Label17->text().trimmed(), QString::number(words));
    // Words leave as they are answered right (a word asked again after it left changes
    // nothing): the count under the words and the menu's follow.
    const auto& review = f.form->answer_recorder().review_book();
    for (int n = 0; n < 200 && review.count() > words - 3; ++n) {
        ask(f);
        answer(f, true);
        QCOMPARE(f.c().Label17->text().trimmed(), QString::number(review.count()));
        QCOMPARE(f.c().review_book->text(), QString("错词本 (%1)").arg(review.count()));
    }
    QCOMPARE(review.count(), words - 3);
}

// A book's key names the book, not its folder: a wordlib book by its file name, any other file
// by its name and digest, the review book by its role.
void TestTrueRecords::book_keys_do_not_name_folders() {
    QTemporaryDir dir;
    FormFixture f;
    f.dialog->pick(write_book(dir, "wordlib", "fruit.txt", fruit));
    f.c().other_lib->trigger();
    QCOMPARE(f.form->book_menu().current_key(), QString("wordlib/fruit.txt"));
    f.dialog->pick(write_book(dir, "elsewhere", "fruit.txt", fruit));
    f.c().other_lib->trigger();
    const QString key = f.form->book_menu().current_key();
    QVERIFY2(key.startsWith("file/") && key.endsWith("/fruit.txt") && !key.contains(dir.path()),
             qPrintable(key));
    QCOMPARE(book_key::for_file(write_book(dir, "other place", "fruit.txt", fruit)), key);
    QVERIFY(book_key::for_file(write_book(dir, "other place", "fruit.txt", house)) != key);
    ask(f);
    answer(f, false);
    f.c().review_book->trigger();
    QCOMPARE(f.form->book_menu().current_key(), QString("role/错词本"));
    QCOMPARE(book_key::for_role(BookRole::looked_up), QString("role/生词本"));
}

// 每日新词 10: ten words never answered, in the book's order, each shown and then asked; the
// box at the end; none left that day; ten more, the next ones, after local midnight.
void TestTrueRecords::new_words_by_the_day() {
    FormFixture f;
    f.c().daily_new->findChild<QAction*>("daily_new_10")->trigger();
    QCOMPARE(f.c().new_words->text(), QString("学习新词 (10)"));
    // A word answered before is not new.
    f.quiz().auto_mode = false;
    f.c().new_words->trigger();
    emit f.c().Timer1->Timer(); // shows the first new word
    QCOMPARE(f.c().disp_en->text(), f.book().en_list[0]);
    QVERIFY(!f.form->study_loop().has_answers());
    QStringList asked;
    const std::size_t boxes = f.msgbox->shown.size();
    for (int n = 0; n < 10; ++n) {
        emit f.c().Timer1->Timer();
        QVERIFY(f.form->study_loop().has_answers());
        asked << shown_headword(f);
        answer(f, n != 2);
        f.clock->advance(3000);
        QCOMPARE(f.msgbox->shown.size(), boxes);
        emit f.c().Timer1->Timer(); // the next new word is shown, or after the tenth the box
    }
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << wordbook::headword_of(f.book().book_lines[i]).toString();
    QCOMPARE(asked, expected);
    QVERIFY2(f.msgbox->shown.back().prompt.contains("Today's new words are done"),
             qPrintable(f.msgbox->shown.back().prompt));
    QCOMPARE(f.c().new_words->text(), QString("学习新词 (0)"));
    f.c().new_words->trigger();
    QVERIFY(f.msgbox->shown.back().prompt.contains("Today's 10 new words are learnt"));
    // Past local midnight: ten more, from the eleventh word on.
    f.clock->set(QDateTime(QDate(2026, 3, 3), QTime(0, 1), Qt::UTC).toMSecsSinceEpoch());
    f.form->progress_keeper().refresh();
    QCOMPARE(f.c().new_words->text(), QString("学习新词 (10)"));
    f.c().new_words->trigger();
    emit f.c().Timer1->Timer();
    emit f.c().Timer1->Timer();
    QCOMPARE(shown_headword(f), wordbook::headword_of(f.book().book_lines[10]).toString());
}

// 学习新词 right after answers in a book from a file: its words, the answered ones left out.
void TestTrueRecords::new_words_of_a_file_book() {
    QTemporaryDir dir;
    FormFixture f;
    f.dialog->pick(write_book(dir, "wordlib", "fruit.txt", fruit));
    f.c().other_lib->trigger();
    ask(f);
    const QString answered = shown_headword(f);
    answer(f, true);
    f.clock->advance(2000);
    ask(f); // a question waits: 学习新词 takes it away
    const int before = logged(f);
    f.c().new_words->trigger();
    QVERIFY(!f.form->study_loop().has_answers());
    QCOMPARE(logged(f), before);
    emit f.c().Timer1->Timer(); // shown
    emit f.c().Timer1->Timer(); // asked
    QVERIFY(f.form->study_loop().has_answers());
    const QString first = shown_headword(f);
    QVERIFY(first != answered);
    answer(f, true);
    QCOMPARE(last_logged(f), "wordlib/fruit.txt|" + first);
}

void TestTrueRecords::hold_after_a_miss_data() {
    QTest::addColumn<bool>("hold");
    QTest::newRow("答错时停留 off: the specified pause") << false;
    QTest::newRow("答错时停留 on: until a key") << true;
}

void TestTrueRecords::hold_after_a_miss() {
    QFETCH(bool, hold);
    FormFixture f;
    if (hold)
        f.c().hold_miss->trigger();
    QCOMPARE(f.c().hold_miss->isChecked(), hold);
    ask(f);
    const QString word = shown_headword(f);
    answer(f, false);
    QCOMPARE(f.c().Timer1->Enabled(), !hold);
    if (!hold) {
        QCOMPARE(f.c().Timer1->Interval(), 1000);
        return;
    }
    QCOMPARE(f.c().disp_en->text(), f.book().en_list[f.quiz().cur_word]); // the correction
    // A right answer is not held.
    QTest::keyClick(f.form.get(), Qt::Key_Space);
    QVERIFY(f.form->study_loop().has_answers());
    QVERIFY(shown_headword(f) != word || f.book().word_total == 1);
    answer(f, true);
    QVERIFY(f.c().Timer1->Enabled());
    QCOMPARE(logged(f), 2);
}

void TestTrueRecords::replay_in_the_listening_modes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("replays");
    QTest::newRow("英选中 shows the word") << 1 << false;
    QTest::newRow("听选英") << 3 << true;
    QTest::newRow("听选中") << 4 << true;
    QTest::newRow("听写") << 5 << true;
}

void TestTrueRecords::replay_in_the_listening_modes() {
    QFETCH(int, mode);
    QFETCH(bool, replays);
    FormFixture f;
    QStringList spoken;
    f.form->study_loop().set_speech({[&](const QString& w) { spoken << w; }, {}, {}});
    ask(f, mode);
    const QString word = f.book().en_list[f.quiz().cur_word];
    spoken.clear();
    QWidget* focus = mode == 5 ? static_cast<QWidget*>(f.c().typed_answer) : f.form.get();
    QTest::keyClick(focus, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(spoken, replays ? QStringList{word} : QStringList{});
}

void TestTrueRecords::day_settings_remembered() {
    auto home = std::make_shared<QTemporaryDir>();
    auto at_home = [home](Services& s) {
        s.settings_path = home->filePath("vocab-trainer.conf");
        s.review_book_path = home->filePath("错词本.txt");
        s.progress_path = home->filePath("progress.sqlite");
    };
    {
        FormFixture f(false, at_home);
        QCOMPARE(f.form->book_menu().daily_new_words(), 20); // the default
        QVERIFY(f.c().daily_new->findChild<QAction*>("daily_new_20")->isChecked());
        f.c().daily_new->findChild<QAction*>("daily_new_50")->trigger();
        f.c().hold_miss->trigger();
        f.form->session_memory().save_now();
    }
    FormFixture again(false, at_home);
    QCOMPARE(again.form->book_menu().daily_new_words(), 50);
    QVERIFY(again.c().daily_new->findChild<QAction*>("daily_new_50")->isChecked());
    QVERIFY(!again.c().daily_new->findChild<QAction*>("daily_new_20")->isChecked());
    QVERIFY(again.toggles().hold_after_miss);
    QVERIFY(again.c().hold_miss->isChecked());
}

QTEST_MAIN(TestTrueRecords)
#include "test_true_records.moc"
