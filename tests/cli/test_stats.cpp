// "vocab-trainer stats --json": a table of answer logs, written into a private data folder
// through the store and the schedule, and the figures the real program prints for them.

#include "progress/progress_store.h"
#include "study/memory_schedule.h"
#include "tests/cli/program.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 hour = 3'600'000;
constexpr qint64 day = 24 * hour;
// The figures are asked for at 2026-03-31 20:00 UTC (the test runs with TZ=UTC).
const qint64 now = QDateTime(QDate(2026, 3, 31), QTime(20, 0), Qt::UTC).toMSecsSinceEpoch();

// One answer a line: "BOOK HEADWORD right|wrong DAYS_BEFORE_NOW [HOURS_BEFORE]".
void write_log(const QString& data_home, const QStringList& script) {
    progress::ProgressStore store(data_home + "/vocab-trainer/progress.sqlite");
    QVERIFY(store.open_at(now).ok);
    for (const QString& line : script) {
        const QStringList f = line.split(' ');
        const qint64 t = now - qint64(f[3].toDouble() * day) - qint64(f.value(4).toDouble() * hour);
        const bool right = f[2] == "right";
        const progress::Answer a{t, f[0], f[1], f[1] + "[x]m", 1, right, 1200};
        QVERIFY(store
                    .record(a,
                            [&](const MemoryCard& c) {
                                return study::review(c, study::rating_for(right), t);
                            })
                    .ok);
    }
}

QString books_text(const QJsonArray& books) {
    QStringList out;
    for (const QJsonValue& v : books) {
        const QJsonObject b = v.toObject();
        out << QStringLiteral("%1:%2/%3/%4")
                   .arg(b["book"].toString())
                   .arg(b["seen"].toInt())
                   .arg(b["in_review"].toInt())
                   .arg(b["held"].toInt());
    }
    return out.join(' ');
}

QString counts(const QJsonArray& days, const char* field) {
    QStringList out;
    for (const QJsonValue& v : days)
        out << QString::number(v.toObject()[field].toInt());
    return out.join(',');
}

} // namespace

class TestStats : public QObject {
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void bad_usage();
    void clock_variable_not_a_time();
};

void TestStats::figures_data() {
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("due_now");
    QTest::addColumn<int>("streak");
    QTest::addColumn<QString>("books");      // book:seen/in review/held, by key
    QTest::addColumn<QString>("due_by_day"); // today (with the overdue), tomorrow, .. +7
    QTest::addColumn<QString>("last_days");  // answers of the last five days, today last
    QTest::addColumn<QString>("last_right");

    QTest::newRow("no answers, no file") << QStringList{} << 0 << 0 << ""
                                         << "0,0,0,0,0,0,0,0"
                                         << "0,0,0,0,0"
                                         << "0,0,0,0,0";
    // A first right answer: in review, due in three days.
    QTest::newRow("one right answer today")
        << QStringList{"CET_4 apple right 0 2"} << 0 << 1 << "CET_4:1/1/0"
        << "0,0,0,1,0,0,0,0"
        << "0,0,0,0,1"
        << "0,0,0,0,1";
    // A miss is asked again a minute later: due now, learning, not in review.
    QTest::newRow("a miss is due again")
        << QStringList{"CET_4 apple wrong 0 1"} << 1 << 1 << "CET_4:1/0/0"
        << "1,0,0,0,0,0,0,0"
        << "0,0,0,0,1"
        << "0,0,0,0,0";
    // Good at -40 d, -37 d (S 10.74) and -26 d (S 34.58): held, due 35 days after the last.
    QTest::newRow("a word held") << QStringList{"ZK_1 firm right 40", "ZK_1 firm right 37",
                                                "ZK_1 firm right 26"}
                                 << 0 << 0 << "ZK_1:1/1/1"
                                 << "0,0,0,0,0,0,0,0"
                                 << "0,0,0,0,0"
                                 << "0,0,0,0,0";
    // Studied on days -5, -4, -2 and -1, not yet today: the streak holds up to yesterday.
    // a and b fell due (3 days after), the miss c a minute after; d and e are due in 2 days.
    QTest::newRow("streak up to yesterday")
        << QStringList{"CET_6 a right 5", "CET_6 b right 4", "CET_6 c wrong 2", "CET_6 d right 1",
                       "CET_6 e right 1"}
        << 3 << 2 << "CET_6:5/4/0"
        << "3,0,2,0,0,0,0,0"
        << "1,0,1,2,0"
        << "1,0,0,2,0";
    // Two books: x due 3 days after day -2, y 3 days after day -1; z missed and then right
    // the same day takes the same-day stability (0.57): due a day later.
    QTest::newRow("two books") << QStringList{"ZK_2 x right 2", "CET_4 y right 1",
                                              "CET_4 z wrong 0 5", "CET_4 z right 0 4"}
                               << 0 << 3 << "CET_4:2/2/0 ZK_2:1/1/0"
                               << "0,2,1,0,0,0,0,0"
                               << "0,0,1,1,2"
                               << "0,0,1,1,1";
}

void TestStats::figures() {
    QFETCH(QStringList, log);
    QFETCH(int, due_now);
    QFETCH(int, streak);
    QFETCH(QString, books);
    QFETCH(QString, due_by_day);
    QFETCH(QString, last_days);
    QFETCH(QString, last_right);
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    if (!log.isEmpty())
        write_log(data, log);
    const cli_test::Run r = cli_test::run_program(
        dir.path(), {"stats", "--json", "--at", QString::number(now)}, {}, 0,
        {"XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + dir.filePath("config"), "TZ=UTC"});
    QCOMPARE(r.status, 0);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o["due_now"].toInt(), due_now);
    QCOMPARE(o["streak_days"].toInt(), streak);
    QCOMPARE(o["answers"].toInt(), int(log.size()));
    QCOMPARE(books_text(o["books"].toArray()), books);
    QCOMPARE(counts(o["due_by_day"].toArray(), "words"), due_by_day);
    const QJsonArray days = o["answer_days"].toArray();
    QCOMPARE(days.size(), 30);
    QCOMPARE(days.last().toObject()["day"].toString(), QStringLiteral("2026-03-31"));
    QCOMPARE(counts(QJsonArray::fromVariantList(days.toVariantList().mid(25)), "answers"),
             last_days);
    QCOMPARE(counts(QJsonArray::fromVariantList(days.toVariantList().mid(25)), "right"),
             last_right);
    // Asking changes nothing: without answers no file is made.
    QCOMPARE(QFileInfo::exists(data + "/vocab-trainer/progress.sqlite"), !log.isEmpty());

    // The text form says the same.
    const cli_test::Run text = cli_test::run_program(
        dir.path(), {"stats", "--at", "2026-03-31T20:00:00Z"}, {}, 0,
        {"XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + dir.filePath("config"), "TZ=UTC"});
    QCOMPARE(text.status, 0);
    const QString shown = QString::fromUtf8(text.out);
    QVERIFY2(shown.startsWith(QStringLiteral("Due now: %1   Streak: %2 %3   ")
                                  .arg(due_now)
                                  .arg(streak)
                                  .arg(streak == 1 ? "day" : "days")),
             qPrintable(shown));
    // The book table lines up on a terminal, where a Chinese character takes two columns: its
    // head and every book end at the same column.
    const QStringList lines = shown.split('\n');
    const qsizetype head = lines.indexOf(QRegularExpression("^Book +seen +review +held$"));
    QVERIFY(head > 0);
    auto columns = [](const QString& line) {
        int n = 0;
        for (const QChar c : line)
            n += c.script() == QChar::Script_Han || (c >= u'\uFF00' && c <= u'\uFF60') ? 2 : 1;
        return n;
    };
    for (qsizetype i = head; i < lines.size() && !lines[i].isEmpty(); ++i) {
        QCOMPARE(columns(lines[i]), columns(lines[head]));
        QVERIFY2(QRegularExpression(" {2,}\\d+ +\\d+ +\\d+$").match(lines[i]).hasMatch() ||
                     i == head,
                 qPrintable(lines[i]));
    }
    QCOMPARE(lines.mid(head + 1).indexOf(QString()), qsizetype(books.count(':')));
}

void TestStats::bad_usage() {
    QTemporaryDir dir;
    for (const QStringList& args : {QStringList{"stats", "--at", "yesterday"},
                                    QStringList{"stats", "extra"}, QStringList{"stats", "--csv"}}) {
        const cli_test::Run r = cli_test::run_program(
            dir.path(), args, {}, 0,
            {"XDG_DATA_HOME=" + dir.filePath("d"), "XDG_CONFIG_HOME=" + dir.filePath("c")});
        QCOMPARE(r.status, 2);
        QVERIFY(r.first_error_line().startsWith("vocab-trainer: "));
    }
}

// A scripted run whose clock variable names no time is told so, and goes on at the real time.
void TestStats::clock_variable_not_a_time() {
    QTemporaryDir dir;
    const QStringList env{"XDG_DATA_HOME=" + dir.filePath("d"),
                          "XDG_CONFIG_HOME=" + dir.filePath("c")};
    const cli_test::Run bad = cli_test::run_program(
        dir.path(), {"stats", "--json"}, {}, 0, env + QStringList{"VOCAB_TRAINER_NOW=notatime"});
    QCOMPARE(bad.status, 0);
    QVERIFY2(bad.first_error_line().startsWith(
                 "vocab-trainer: VOCAB_TRAINER_NOW=\"notatime\" is not a time"),
             bad.err.constData());
    const cli_test::Run good =
        cli_test::run_program(dir.path(), {"stats", "--json"}, {}, 0,
                              env + QStringList{"VOCAB_TRAINER_NOW=2026-03-02T09:00:00Z"});
    QCOMPARE(good.status, 0);
    QVERIFY2(good.err.isEmpty(), good.err.constData());
}

QTEST_GUILESS_MAIN(TestStats)
#include "test_stats.moc"
