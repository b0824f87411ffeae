// The window's stored progress: every judged answer logged and rescheduled, 今日复习 (N) with a
// fixture of due and not-due words, the boxes of a damaged or unwritable file, the statistics
// window. The clock is the fixture's; the tests run with TZ=UTC.

#include "app/book_menu.h"
#include "app/progress_keeper.h"
#include "app/session_memory.h"
#include "app/stats_window.h"
#include "app/study_loop.h"
#include "tests/app/form_fixture.h"
#include "tests/progress/peek.h"
#include "tests/small_disk.h"
#include "wordbook/review_book.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <mutex>

namespace {

constexpr qint64 minute = 60'000;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

QString progress_path(FormFixture& f) {
    return f.form->progress_keeper().store().path();
}

// Stores a card for word `index` of the book in use, due at `due`.
void store_due(FormFixture& f, int index, qint64 due) {
    progress::ProgressStore store(progress_path(f));
    QVERIFY(store.open_at(f.clock->now_ms()).ok);
    const QString& line = f.book().book_lines[index];
    const progress::Answer a{due - 3 * day,
                             f.form->book_menu().current().builtin,
                             wordbook::headword_of(line).toString(),
                             line,
                             1,
                             true,
                             900};
    QVERIFY(store
                .record(a,
                        [&](const MemoryCard& c) {
                            MemoryCard n = c;
                            n.reps = 1;
                            n.stability = 3;
                            n.difficulty = 5;
                            n.last_review = a.time;
                            n.due = due;
                            n.phase = CardPhase::review;
                            return n;
                        })
                .ok);
}

QString headword(FormFixture& f, int index) {
    return wordbook::headword_of(f.book().book_lines[index]).toString();
}

// Quiz mode `option`; asks the next question.
void ask(FormFixture& f, int option) {
    f.quiz().auto_mode = false;
    f.c().options()[std::size_t(option - 1)]->setChecked(true);
    emit f.c().Timer1->Timer();
}

// Answers the question on the buttons: right, or the first wrong button.
void answer(FormFixture& f, bool right) {
    const int right_button = 4 - f.quiz().answer_slot; // answer1 holds code 3
    f.form->study_loop().click_answer(right ? right_button : (right_button % 4) + 1);
}

QString due_caption(FormFixture& f) {
    return f.c().due_review->text();
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void answers_logged_in_every_mode();
    void due_review_asks_due_words_in_order();
    void due_review_few_words_take_choices_from_own_book();
    void due_review_nothing_due();
    void due_review_remembered();
    void due_count_refreshes();
    void damaged_file_told_once();
    void damaged_page_found_after_start();
    void unwritable_folder_told_once();
    void statistics_window_renders();
    void review_book_on_a_full_disk_told_once();
    void share_right_drawn_for_every_day_data();
    void share_right_drawn_for_every_day();
};

void TestProgress::answers_logged_in_every_mode() {
    FormFixture f;
    QVERIFY(f.loaded);
    const qint64 t0 = f.clock->now_ms();
    QStringList seen; // a word asked again would be on its second answer's schedule
    for (int option = 1; option <= 4; ++option) {
        ask(f, option);
        for (int again = 0; again < 100 && seen.contains(headword(f, f.quiz().cur_word)); ++again)
            ask(f, option);
        const QString word = headword(f, f.quiz().cur_word);
        QVERIFY(!seen.contains(word));
        seen << word;
        f.clock->advance(1000 + option * 100);
        answer(f, option % 2 == 0);
        const QStringList last =
            peek_rows(progress_path(f), "SELECT time, book, headword, mode, right, ms FROM "
                                        "answer_log ORDER BY time DESC LIMIT 1");
        QCOMPARE(last, QStringList{QStringLiteral("%1 ZK_2 %2 %3 %4 %5")
                                       .arg(f.clock->now_ms())
                                       .arg(word)
                                       .arg(option)
                                       .arg(option % 2 == 0 ? 1 : 0)
                                       .arg(1000 + option * 100)});
        // The card of a miss is due again in a minute; a right first answer in three days.
        const std::optional<MemoryCard> card = f.form->progress_keeper().store().card("ZK_2", word);
        QVERIFY(card);
        QCOMPARE(card->due - f.clock->now_ms(), option % 2 == 0 ? 3 * day : minute);
    }
    QVERIFY(f.clock->now_ms() - t0 < day);
    // Two misses, due in a minute: the menu counts them once they fall due.
    QCOMPARE(due_caption(f), QStringLiteral("今日复习 (0)"));
    f.clock->advance(minute);
    ask(f, 1);
    answer(f, true);
    QCOMPARE(due_caption(f), QStringLiteral("今日复习 (2)"));
    QVERIFY(f.msgbox->shown.empty());
}

void TestProgress::due_review_asks_due_words_in_order() {
    FormFixture f;
    const qint64 now = f.clock->now_ms();
    // Due 3 days, 1 hour, 2 days and 10 minutes ago; and two not due yet.
    store_due(f, 10, now - 3 * day);
    store_due(f, 11, now - hour);
    store_due(f, 12, now - 2 * day);
    store_due(f, 13, now + day);
    store_due(f, 14, now + 5 * minute);
    store_due(f, 15, now - 10 * minute);
    f.form->progress_keeper().refresh();
    QCOMPARE(due_caption(f), QStringLiteral("今日复习 (4)"));
    QStringList expected; // the most overdue first
    for (int i : {10, 12, 11, 15})
        expected << headword(f, i);

    f.c().due_review->trigger();
    QCOMPARE(f.c().bookname->text(), QStringLiteral("今日复习"));
    QCOMPARE(f.book().word_total, 4);
    QCOMPARE(f.form->book_menu().current().builtin, due_review_entry);
    const QStringList due_meanings = [&] {
        QStringList m;
        for (int i = 0; i < 4; ++i)
            m << f.book().cn_list[i];
        return m;
    }();
    QStringList asked;
    for (int n = 0; n < 4; ++n) {
        ask(f, 1);
        asked << headword(f, f.quiz().cur_word);
        // The choices are the other due words.
        for (CommandButton* b : f.c().answers())
            QVERIFY2(due_meanings.contains(b->text()), qPrintable(b->text()));
        answer(f, n != 1);
        // Each answer reschedules its word: a right one in days, a miss in ten minutes.
        QCOMPARE(due_caption(f), QStringLiteral("今日复习 (%1)").arg(3 - n));
    }
    QCOMPARE(asked, expected);
    // The second one was missed: relearning, due in ten minutes; the others in days.
    const auto card = f.form->progress_keeper().store().card("ZK_2", expected[1]);
    QCOMPARE(card->phase, CardPhase::relearning);
    QCOMPARE(card->lapses, 1);
    QVERIFY(f.form->progress_keeper().store().card("ZK_2", expected[0])->due > now + day);
    QVERIFY(f.msgbox->shown.empty());
}

void TestProgress::due_review_few_words_take_choices_from_own_book() {
    FormFixture f;
    const qint64 now = f.clock->now_ms();
    store_due(f, 40, now - day);
    store_due(f, 30, now - 2 * day);
    const int book_total = f.book().word_total;
    const QString first = headword(f, 30), second = headword(f, 40);
    f.c().due_review->trigger();
    QCOMPARE(f.form->book_menu().current().builtin, due_review_entry);
    for (const QString& expected : {first, second}) {
        ask(f, 1);
        QCOMPARE(headword(f, f.quiz().cur_word), expected);
        // The word is asked from its own book, whose words give the choices.
        QCOMPARE(int(f.book().word_total), book_total);
        QCOMPARE(f.c().bookname->text(), QStringLiteral("今日复习"));
        for (CommandButton* b : f.c().answers())
            QVERIFY(!b->text().isEmpty());
        answer(f, true);
    }
    QCOMPARE(f.form->progress_keeper().store().card("ZK_2", first)->reps, 2);
    QCOMPARE(due_caption(f), QStringLiteral("今日复习 (0)"));
}

void TestProgress::due_review_nothing_due() {
    FormFixture f;
    f.c().due_review->trigger();
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QVERIFY(f.msgbox->shown[0].prompt.contains("No word is due for review yet"));

    store_due(f, 5, f.clock->now_ms() + 26 * hour);
    store_due(f, 6, f.clock->now_ms() + 30 * hour);
    const QString title = f.c().bookname->text();
    f.c().due_review->trigger();
    QCOMPARE(f.msgbox->shown.size(), std::size_t(2));
    QVERIFY2(f.msgbox->shown[1].prompt.contains("2026-03-03 11:00"),
             qPrintable(f.msgbox->shown[1].prompt));
    // The current book stays.
    QCOMPARE(f.c().bookname->text(), title);
    QCOMPARE(f.form->book_menu().current().builtin, QStringLiteral("ZK_2"));
}

void TestProgress::due_review_remembered() {
    auto home = std::make_shared<QTemporaryDir>();
    auto at_home = [home](Services& s) {
        s.settings_path = home->filePath("vocab-trainer.conf");
        s.review_book_path = home->filePath("错词本.txt");
        s.progress_path = home->filePath("progress.sqlite");
    };
    QString word;
    {
        FormFixture f(false, at_home);
        store_due(f, 7, f.clock->now_ms() - hour);
        word = headword(f, 7);
        f.c().due_review->trigger();
        f.form->session_memory().save_now();
    }
    FormFixture again(false, at_home);
    QCOMPARE(again.form->book_menu().current().builtin, due_review_entry);
    ask(again, 1);
    QCOMPARE(headword(again, again.quiz().cur_word), word);
}

void TestProgress::due_count_refreshes() {
    FormFixture f;
    QVERIFY(f.form->progress_keeper().minute_timer().isActive());
    QCOMPARE(f.form->progress_keeper().minute_timer().interval(), 60'000);
    store_due(f, 3, f.clock->now_ms() + 30 * minute);
    f.form->progress_keeper().refresh();
    QCOMPARE(due_caption(f), QStringLiteral("今日复习 (0)"));
    f.clock->advance(31 * minute);
    f.form->progress_keeper().refresh();
    QCOMPARE(due_caption(f), QStringLiteral("今日复习 (1)"));
}

void TestProgress::damaged_file_told_once() {
    auto home = std::make_shared<QTemporaryDir>();
    const QString path = home->filePath("progress.sqlite");
    {
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray("not a database, ").repeated(300));
    }
    FormFixture f(false, [&](Services& s) { s.progress_path = path; });
    QVERIFY(f.loaded);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QVERIFY2(f.msgbox->shown[0].prompt.contains("progress.sqlite.damaged-20260302-090000"),
             qPrintable(f.msgbox->shown[0].prompt));
    QVERIFY(QFile::exists(path + ".damaged-20260302-090000"));
    ask(f, 1);
    answer(f, true);
    QCOMPARE(f.form->progress_keeper().store().answer_count(), 1);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
}

// A file whose damage the opening does not see (a page overwritten) is found by the check that
// runs after start-up: moved aside, told in one box, and the answers go on into a new file.
void TestProgress::damaged_page_found_after_start() {
    auto home = std::make_shared<QTemporaryDir>();
    const QString path = home->filePath("progress.sqlite");
    {
        progress::ProgressStore store(path);
        QVERIFY(store.open().ok);
        for (int i = 0; i < 200; ++i)
            QVERIFY(store
                        .record({i, "CET_4", QStringLiteral("w%1").arg(i), "w[x]m", 1, true, 900},
                                [](const MemoryCard& c) { return c; })
                        .ok);
    }
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(4096);
        f.write(QByteArray(4096, '\xA5'));
    }
    FormFixture f(false, [&](Services& s) { s.progress_path = path; });
    QVERIFY(f.loaded);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(0)); // the opening is quick and finds nothing
    ProgressKeeper& keeper = f.form->progress_keeper();
    keeper.check_file(); // what the timer does a few seconds after start-up
    QTRY_VERIFY_WITH_TIMEOUT(!keeper.checking(), 10000);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QVERIFY2(f.msgbox->shown[0].prompt.contains("progress.sqlite.damaged-20260302-090000"),
             qPrintable(f.msgbox->shown[0].prompt));
    QVERIFY(QFile::exists(path + ".damaged-20260302-090000"));
    ask(f, 1);
    answer(f, true);
    QCOMPARE(keeper.store().answer_count(), 1);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
}

void TestProgress::unwritable_folder_told_once() {
    auto home = std::make_shared<QTemporaryDir>();
    {
        QFile in_the_way(home->filePath("vocab-trainer"));
        QVERIFY(in_the_way.open(QIODevice::WriteOnly));
    }
    FormFixture f(false, [&](Services& s) {
        s.progress_path = home->filePath("vocab-trainer/progress.sqlite");
    });
    QVERIFY(f.loaded);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QVERIFY(f.msgbox->shown[0].prompt.contains("cannot be saved"));
    for (int i = 0; i < 3; ++i) {
        ask(f, 1);
        answer(f, i != 1);
    }
    // The quiz went on: three answers counted, no further box.
    QCOMPARE(f.quiz().right_count + f.quiz().wrong_count, 3);
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QCOMPARE(due_caption(f), QStringLiteral("今日复习 (0)"));
}

namespace {
// Messages may come from the sound output's threads too.
std::mutex warnings_mutex;
QStringList warnings;
void keep_warnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const std::lock_guard lock(warnings_mutex);
    // The offscreen platform's notes on what it cannot do, and the sound output finding no
    // sound server (the words are spoken while the window shows), are not the window's.
    if (type != QtDebugMsg && type != QtInfoMsg &&
        !text.startsWith(QLatin1String("This plugin does not support")) &&
        !text.startsWith(QLatin1String("PulseAudioService")))
        warnings << text;
}
} // namespace

void TestProgress::statistics_window_renders() {
    FormFixture f;
    for (int i = 0; i < 12; ++i) {
        ask(f, 1 + i % 4);
        answer(f, i % 3 != 0);
        f.clock->advance(day / 3);
    }
    warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keep_warnings);
    f.form->study_stats_Click();
    StatsWindow* w = f.form->stats_window();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QImage shot = w->grab().toImage();
    qInstallMessageHandler(before);
    const QStringList kept = [] {
        const std::lock_guard lock(warnings_mutex);
        return warnings;
    }();
    QVERIFY2(kept.isEmpty(), qPrintable(kept.join('\n')));
    QVERIFY(!shot.isNull());
    auto* books = w->findChild<QTableWidget*>("books");
    QCOMPARE(books->rowCount(), 1);
    QCOMPARE(books->item(0, 0)->text(), QStringLiteral("大学自考(下)"));
    QVERIFY(w->findChild<QWidget*>("due_chart"));
    QVERIFY(w->findChild<QWidget*>("days_chart"));
    // An answer while it is open: the figures follow.
    auto* summary = w->findChild<QLabel*>("summary");
    const QString before_answer = summary->text();
    ask(f, 1);
    answer(f, true);
    QVERIFY(summary->text() != before_answer);
    // Opened again: the same window, with fresh figures.
    f.form->study_stats_Click();
    QCOMPARE(f.form->stats_window(), w);
}

// Misses on a full disk: the review book stays as it was, and one box says why.
void TestProgress::review_book_on_a_full_disk_told_once() {
    VT_SKIP_WITHOUT_SMALL_DISK();
    const QString book = small_disk::folder() + QStringLiteral("/data/错词本.txt");
    QVERIFY(QDir().mkpath(small_disk::folder() + QStringLiteral("/data")));
    QByteArray bytes("\xEF\xBB\xBF");
    for (int i = 0; i < 300; ++i)
        bytes += QStringLiteral("word%1[w2:d]n.单词%1\r\n").arg(i).toUtf8();
    {
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    FormFixture f(false, [&](Services& s) { s.review_book_path = book; });
    QVERIFY(f.loaded);
    QVERIFY(small_disk::fill(4096));
    for (int i = 0; i < 3; ++i) {
        ask(f, 1);
        answer(f, false);
    }
    small_disk::empty();
    QCOMPARE(f.msgbox->shown.size(), std::size_t(1));
    QVERIFY2(f.msgbox->shown[0].prompt.contains(QStringLiteral("错词本.txt")) &&
                 f.msgbox->shown[0].prompt.contains(QStringLiteral("no space left on the disk")),
             qPrintable(f.msgbox->shown[0].prompt));
    QFile file(book);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestProgress::share_right_drawn_for_every_day_data() {
    QTest::addColumn<QList<int>>("answered_days"); // days back from today with answers
    QTest::newRow("none") << QList<int>{};
    QTest::newRow("a single day") << QList<int>{0};
    QTest::newRow("a single day long ago") << QList<int>{20};
    QTest::newRow("two days") << QList<int>{3, 0};
}

// The share of right answers is drawn for each day with answers, a single one too: its colour
// is in the plot area (the legend's sample is outside it) where there are answers.
void TestProgress::share_right_drawn_for_every_day() {
    QFETCH(QList<int>, answered_days);
    progress::Statistics figures;
    const QDate today(2026, 3, 31);
    for (int i = progress::answer_days_shown - 1; i >= 0; --i) {
        progress::DayFigures d{today.addDays(-i)};
        if (answered_days.contains(i))
            d = {d.day, 8, 6};
        figures.answer_days.push_back(d);
    }
    figures.streak = answered_days.contains(0) ? 1 : 0;
    StatsWindow w;
    w.show_figures(figures);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* view = w.findChild<QChartView*>("days_chart");
    QVERIFY(view);
    const QImage shot = view->grab().toImage();
    const QRect plot = view->chart()->plotArea().toAlignedRect();
    int green = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            const QColor c = shot.pixelColor(x * shot.width() / view->width(),
                                             y * shot.height() / view->height());
            green += c.green() - std::max(c.red(), c.blue()) > 50;
        }
    }
    QVERIFY2(answered_days.isEmpty() ? green == 0 : green >= 20 * answered_days.size(),
             qPrintable(QString::number(green)));
    QCOMPARE(w.findChild<QLabel*>("summary")->text().contains(
                 answered_days.contains(0) ? QStringLiteral("Streak: 1 day ")
                                           : QStringLiteral("Streak: 0 days ")),
             true);
}

QTEST_MAIN(TestProgress)
#include "test_progress.moc"
