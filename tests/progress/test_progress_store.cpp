// The progress store on real SQLite files in private folders: round trip, the schema's
// migration, two writers at once, a damaged file and an unwritable folder.

#include "progress/progress_store.h"
#include "state/book_key.h"
#include "tests/progress/peek.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace progress;

namespace {

// Each test drives a ProgressStore on a file in a temporary folder of its own and checks the
// outcome through the store's methods, through peek's separate connection or in the files on disk.
// The answers recorded here come from answer() and their schedules from due_in(), both placed
// around the fixed time t0, so expected due times, day figures and file names can be written as
// constants. Tests that need an older, newer or damaged file make it first and then open the store
// on it.
constexpr qint64 day = 86'400'000;
// 2026-03-02 09:00 UTC; the tests run with TZ=UTC, so local days are UTC days.
const qint64 t0 = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();

// The line is derived from the headword, so "apple" gives "apple[x]meaning". Mode 1 and 1500 ms
// are fixed, and round_trip expects both in the log.
Answer answer(qint64 time, const QString& headword, bool right, const QString& book = "CET_4") {
    return {time, book, headword, headword + QStringLiteral("[x]meaning"), 1, right, 1500};
}

// A schedule that marks each answer plainly: due `days` after the answer.
ProgressStore::Schedule due_in(qint64 time, double days) {
    // Captures by value, because the returned function is called after the parameters of due_in
    // are gone.
    return [=](const MemoryCard& c) {
        MemoryCard n = c;
        ++n.reps;
        n.last_review = time;
        // Multiplied as double and then cut to whole milliseconds: 0.5 days adds 43,200,000 ms.
        n.due = time + qint64(days * double(day));
        n.stability = days;
        // The bound is strict: exactly 0.5 days still leaves the card in learning.
        n.phase = days > 0.5 ? CardPhase::review : CardPhase::learning;
        return n;
    };
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestProgressStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("TZ", "UTC"); }
    void round_trip();
    void due_words_most_overdue_first();
    void migrates_from_older_versions_data();
    void migrates_from_older_versions();
    void newer_schema_left_alone();
    void migration_merges_cards_and_rewrites_keys();
    void review_answers_go_to_the_source_card_data();
    void review_answers_go_to_the_source_card();
    void undo_takes_an_answer_back();
    void two_writers_lose_nothing();
    void damaged_file_moved_aside_data();
    void damaged_file_moved_aside();
    void sound_file_passes_its_check();
    void unwritable_folder();
};

// Writes through one store and reads through a second on the same file, so the values checked come
// from the file and not from the first store's memory.
void TestProgressStore::round_trip() {
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so open_at has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/progress.sqlite"));
    {
        ProgressStore store(path);
        QVERIFY(store.open_at(t0).ok);
        QVERIFY(store.record(answer(t0, "apple", false), due_in(t0, 0.01)).ok);
        QVERIFY(store.record(answer(t0 + 1000, "apple", true), due_in(t0 + 1000, 3)).ok);
        QVERIFY(store.record(answer(t0 + 2000, "pear", true, "ZK_2"), due_in(t0 + 2000, 1)).ok);
    }
    ProgressStore store(path);
    QVERIFY(store.open_at(t0).ok);
    const std::optional<MemoryCard> apple = store.card("CET_4", "apple");
    QVERIFY(apple);
    // The second answer's schedule received the card the first had left, so reps reached 2 and the
    // later due time replaced the earlier one.
    QCOMPARE(apple->reps, 2);
    QCOMPARE(apple->due, t0 + 1000 + 3 * day);
    QCOMPARE(apple->phase, CardPhase::review);
    // Cards belong to a book and a headword together: ZK_2 holds only "pear".
    QVERIFY(!store.card("ZK_2", "apple"));
    QCOMPARE(store.answer_count(), 3);
    // "pear" is due after one day and "apple" after three, so the earliest time is pear's.
    QCOMPARE(store.next_due(), t0 + 2000 + day);
    // SQLite keeps WAL mode in the file itself, which is why another connection can see it.
    QCOMPARE(peek(path, "PRAGMA journal_mode"), QStringLiteral("wal"));
    QCOMPARE(peek(path, "PRAGMA user_version").toInt(), schema_version);
    // The log, as a reader sees it: time, book, headword, mode, right, ms.
    QCOMPARE(peek_rows(path, "SELECT time - " + QString::number(t0) +
                                 ", book, headword, mode, right, ms FROM answer_log ORDER BY time"),
             QStringList({"0 CET_4 apple 1 0 1500", "1000 CET_4 apple 1 1 1500",
                          "2000 ZK_2 pear 1 1 1500"}));
}

void TestProgressStore::due_words_most_overdue_first() {
    QTemporaryDir dir;
    ProgressStore store(dir.filePath(QStringLiteral("p.sqlite")));
    QVERIFY(store.open_at(t0).ok);
    // Due at t0 + 2 d, t0 + 1 d, t0 + 5 d, t0 + 0.5 d.
    QVERIFY(store.record(answer(t0, "b", true), due_in(t0, 2)).ok);
    // The words are recorded in the order b, a, c, d but fall due in the order d, a, b, c, and
    // this one is in another book. Neither recording order nor the alphabet could pass for sorting
    // by due time.
    QVERIFY(store.record(answer(t0, "a", true, "ZK_1"), due_in(t0, 1)).ok);
    QVERIFY(store.record(answer(t0, "c", true), due_in(t0, 5)).ok);
    QVERIFY(store.record(answer(t0, "d", false), due_in(t0, 0.5)).ok);
    QCOMPARE(store.due_count(t0), 0);
    // "b" is due at exactly this time and counts, with "d" and "a", so the limit is inclusive.
    QCOMPARE(store.due_count(t0 + 2 * day), 3);
    // At this time "d" is 2.5 days overdue, "a" 2 days and "b" 1 day; "c" is not due until day 5.
    const std::vector<DueWord> due = store.due_words(t0 + 3 * day);
    QStringList order;
    for (const DueWord& w : due)
        order << w.book + "/" + w.headword;
    QCOMPARE(order, QStringList({"CET_4/d", "ZK_1/a", "CET_4/b"}));
    QCOMPARE(due[1].line, QStringLiteral("a[x]meaning"));
}

void TestProgressStore::migrates_from_older_versions_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("empty file, version 0") << 0;
    QTest::newRow("version 1: cards and log, no day table") << 1;
}

void TestProgressStore::migrates_from_older_versions() {
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    {
        // A file as the first released schema wrote it, with answers on two days.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        if (version == 1) {
            for (const char* sql :
                 {"CREATE TABLE books(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
                  "CREATE TABLE cards(id INTEGER PRIMARY KEY, book INTEGER NOT NULL, headword "
                  "TEXT NOT NULL, line TEXT NOT NULL, stability REAL NOT NULL, difficulty REAL "
                  "NOT NULL, due INTEGER NOT NULL, last_review INTEGER NOT NULL, reps INTEGER "
                  "NOT NULL, lapses INTEGER NOT NULL, phase INTEGER NOT NULL, UNIQUE(book, "
                  "headword))",
                  "CREATE INDEX cards_by_due ON cards(due)",
                  "CREATE TABLE answers(time INTEGER NOT NULL, card INTEGER NOT NULL, mode "
                  "INTEGER NOT NULL, right INTEGER NOT NULL, ms INTEGER NOT NULL)",
                  "CREATE VIEW answer_log AS SELECT a.time AS time, b.name AS book, c.headword "
                  "AS headword, a.mode AS mode, a.right AS right, a.ms AS ms FROM answers a "
                  "JOIN cards c ON c.id = a.card JOIN books b ON b.id = c.book",
                  "INSERT INTO books VALUES(1, 'CET_4')",
                  "INSERT INTO cards VALUES(1, 1, 'apple', 'apple[x]meaning', 3.2, 5.3, 0, 0, 3, "
                  "0, "
                  "2)",
                  "PRAGMA user_version = 1"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), sql);
            const qint64 times[] = {t0 - day, t0, t0 + 60'000};
            for (qint64 t : times)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO answers VALUES(%1, 1, 1, %2, 900)")
                                   .arg(t)
                                   .arg(t == t0 ? 0 : 1)));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    ProgressStore store(path);
    const ProgressStore::OpenReport report = store.open_at(t0);
    QVERIFY2(report.ok, qPrintable(report.message));
    QVERIFY(report.moved_to.isEmpty());
    QCOMPARE(peek(path, "PRAGMA user_version").toInt(), schema_version);
    QVERIFY(store.record(answer(t0 + 120'000, "apple", true), due_in(t0, 3)).ok);
    const Statistics st = store.statistics(t0 + 180'000);
    const DayFigures& today = st.answer_days.back();
    const DayFigures& yesterday = st.answer_days[st.answer_days.size() - 2];
    QCOMPARE(today.day, QDate(2026, 3, 2));
    QCOMPARE(today.answers, version == 1 ? 3 : 1);
    QCOMPARE(today.right, version == 1 ? 2 : 1);
    QCOMPARE(yesterday.answers, version == 1 ? 1 : 0);
    QCOMPARE(st.streak, version == 1 ? 2 : 1);
    QCOMPARE(store.card("CET_4", "apple")->reps, version == 1 ? 4 : 1);
}

// A version 2 file as the program wrote it: books keyed by their paths, one book seen in two
// folders, the review book as a book of its own with cards of words from CET_4 and the wordlib
// book. The migration keys books by name, merges the cards one word now has (summing their
// answers, the schedule of the one answered last) and keeps every logged answer.
void TestProgressStore::migration_merges_cards_and_rewrites_keys() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    // The review book's words came from a book whose file is still there.
    QDir().mkpath(dir.filePath("elsewhere"));
    write_file(dir.filePath("elsewhere/mine.txt"), "desk[desk]n.书桌\r\n");
    const QString mine = dir.filePath("elsewhere/mine.txt");
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        const QStringList sql = {
            "CREATE TABLE books(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
            "CREATE TABLE cards(id INTEGER PRIMARY KEY, book INTEGER NOT NULL REFERENCES "
            "books(id), headword TEXT NOT NULL, line TEXT NOT NULL, stability REAL NOT NULL, "
            "difficulty REAL NOT NULL, due INTEGER NOT NULL, last_review INTEGER NOT NULL, "
            "reps INTEGER NOT NULL, lapses INTEGER NOT NULL, phase INTEGER NOT NULL, "
            "UNIQUE(book, headword))",
            "CREATE INDEX cards_by_due ON cards(due)",
            "CREATE TABLE answers(time INTEGER NOT NULL, card INTEGER NOT NULL REFERENCES "
            "cards(id), mode INTEGER NOT NULL, right INTEGER NOT NULL, ms INTEGER NOT NULL)",
            "CREATE VIEW answer_log AS SELECT a.time AS time, b.name AS book, c.headword AS "
            "headword, a.mode AS mode, a.right AS right, a.ms AS ms FROM answers a JOIN cards c "
            "ON c.id = a.card JOIN books b ON b.id = c.book",
            "CREATE TABLE days(day INTEGER PRIMARY KEY, answers INTEGER NOT NULL, right INTEGER "
            "NOT NULL) WITHOUT ROWID",
            "INSERT INTO books VALUES(1, 'CET_4'), (2, '/home/a/wordlib/家具GBK.txt'), "
            "(3, '/media/b/wordlib/家具GBK.txt'), "
            "(4, '/home/a/.local/share/vocab-trainer/错词本.txt'), (5, '" +
                mine + "')",
            // Christmas: CET_4 answered first, then twice in the review book.
            "INSERT INTO cards VALUES(1, 1, 'Christmas', 'Christmas[x]n.圣诞节', 3.1, 5.2, "
            "1000, 100, 1, 0, 2)",
            "INSERT INTO cards VALUES(2, 4, 'Christmas', 'Christmas[x]n.圣诞节', 0.6, 7.0, "
            "2000, 200, 2, 1, 3)",
            // chair: the same wordlib book in two folders.
            "INSERT INTO cards VALUES(3, 2, 'chair', 'chair[x]n.椅子', 4.0, 5.0, 3000, 300, "
            "1, 0, 2)",
            "INSERT INTO cards VALUES(4, 3, 'chair', 'chair[x]n.椅子', 2.0, 6.0, 2500, 250, "
            "3, 1, 2)",
            "INSERT INTO cards VALUES(5, 3, 'table', 'table[x]n.桌子', 3.0, 5.0, 2600, 260, "
            "1, 0, 2)",
            // desk: a word of the book elsewhere, missed in the review book too; lonely: a
            // review book word whose book is not known.
            "INSERT INTO cards VALUES(6, 5, 'desk', 'desk[desk]n.书桌', 3.0, 5.0, 2600, 260, "
            "1, 0, 2)",
            "INSERT INTO cards VALUES(7, 4, 'desk', 'desk[desk]n.书桌', 0.4, 7.2, 2700, 270, "
            "1, 0, 1)",
            "INSERT INTO cards VALUES(8, 4, 'lonely', 'lonely[x]a.孤独的', 0.4, 7.2, 2700, 270, "
            "1, 0, 1)",
            "INSERT INTO answers VALUES(100, 1, 1, 1, 900), (150, 2, 1, 0, 900), "
            "(200, 2, 2, 1, 900), (300, 3, 1, 1, 900), (210, 4, 1, 0, 900), "
            "(230, 4, 1, 1, 900), (250, 4, 1, 1, 900), (260, 5, 1, 1, 900), "
            "(260, 6, 1, 1, 900), (270, 7, 1, 0, 900), (270, 8, 1, 0, 900)",
            "PRAGMA user_version = 2"};
        for (const QString& statement : sql)
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text() + ": " + statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    ProgressStore store(path);
    const ProgressStore::OpenReport report = store.open_at(t0);
    QVERIFY2(report.ok, qPrintable(report.message));
    QCOMPARE(peek(path, "PRAGMA user_version").toInt(), schema_version);
    QCOMPARE(store.answer_count(), 11); // every logged answer kept
    QCOMPARE(store.card_count(), 5);    // Christmas, chair, table, desk, lonely
    const std::optional<MemoryCard> christmas = store.card("CET_4", "Christmas");
    QVERIFY(christmas);
    QCOMPARE(christmas->reps, 3);
    QCOMPARE(christmas->lapses, 1);
    QCOMPARE(christmas->last_review, 200); // the review book's, answered last
    QCOMPARE(christmas->stability, 0.6);
    QCOMPARE(christmas->phase, CardPhase::relearning);
    const std::optional<MemoryCard> chair = store.card("wordlib/家具GBK.txt", "chair");
    QVERIFY(chair);
    QCOMPARE(chair->reps, 4);
    QCOMPARE(chair->last_review, 300);
    QVERIFY(store.card("wordlib/家具GBK.txt", "table"));
    const QString mine_key = book_key::for_file(mine);
    QCOMPARE(store.card(mine_key, "desk")->reps, 2);
    QCOMPARE(store.book_path(mine_key), mine);
    QVERIFY(store.card(book_key::for_role(BookRole::review), "lonely"));
    QCOMPARE(peek_rows(path, "SELECT count(*) FROM answer_log WHERE book = 'CET_4'"),
             QStringList{"3"});
    QCOMPARE(peek_rows(path, "SELECT DISTINCT book FROM answer_log ORDER BY book"),
             (QStringList{"CET_4", mine_key, "role/错词本", "wordlib/家具GBK.txt"}));
    // No key holds a folder any more.
    QCOMPARE(peek_rows(path, "SELECT count(*) FROM books WHERE name LIKE '/%'"), QStringList{"0"});
}

void TestProgressStore::review_answers_go_to_the_source_card_data() {
    QTest::addColumn<int>("role");
    QTest::newRow("错词本") << int(BookRole::review);
    QTest::newRow("生词本") << int(BookRole::looked_up);
}

// A word of the learner's own books (the review book, the words kept from the look-up) is
// answered on the card of the book it came from.
void TestProgressStore::review_answers_go_to_the_source_card() {
    QFETCH(int, role);
    QTemporaryDir dir;
    ProgressStore store(dir.filePath(QStringLiteral("progress.sqlite")));
    QVERIFY(store.open_at(t0).ok);
    const QString review = book_key::for_role(BookRole(role));
    // Two words of one headword are two cards.
    Answer noun{t0, "CET_4", "content", "content[x]n.内容", 1, false, 900};
    Answer adjective{t0 + 1, "CET_4", "content", "content[x]a.满意的", 1, true, 900};
    QVERIFY(store.record(noun, due_in(t0, 0)).ok);
    QVERIFY(store.record(adjective, due_in(t0, 3)).ok);
    QCOMPARE(store.card_count(), 2);
    // The noun answered in the review book: its CET_4 card, not a card of the review book.
    Answer again = noun;
    again.book = review;
    again.time = t0 + 60'000;
    QVERIFY(store.record(again, due_in(again.time, 1)).ok);
    QCOMPARE(store.card_count(), 2);
    QCOMPARE(store.card("CET_4", "content", noun.line)->reps, 2);
    QCOMPARE(store.card("CET_4", "content", adjective.line)->reps, 1);
    QCOMPARE(peek_rows(dir.filePath("progress.sqlite"),
                       "SELECT count(*) FROM answer_log WHERE book = 'CET_4'"),
             QStringList{"3"});
    // A review book word of no known book keeps a card under the review book's role.
    Answer lonely{t0 + 2, review, "lonely", "lonely[x]a.孤独的", 1, false, 900};
    QVERIFY(store.record(lonely, due_in(t0, 0)).ok);
    QVERIFY(store.card(review, "lonely"));
}

void TestProgressStore::undo_takes_an_answer_back() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    ProgressStore store(path);
    QVERIFY(store.open_at(t0).ok);
    QVERIFY(store.record(answer(t0, "apple", true), due_in(t0, 3)).ok);
    const MemoryCard before = *store.card("CET_4", "apple");
    for (const bool known : {true, false}) {
        const QString word = known ? "apple" : "pear";
        Undo undo;
        QVERIFY(store.record(answer(t0 + 1000, word, false), due_in(t0, 1), &undo).ok);
        QCOMPARE(store.answer_count(), 2);
        QVERIFY(store.undo(undo).ok);
        QCOMPARE(store.answer_count(), 1);
        if (known)
            QCOMPARE(*store.card("CET_4", "apple"), before);
        else
            QVERIFY(!store.card("CET_4", "pear"));
        const DayFigures today = store.statistics(t0 + 2000).answer_days.back();
        QCOMPARE(today.answers, 1);
        QCOMPARE(today.right, 1);
    }
}

void TestProgressStore::newer_schema_left_alone() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    peek(path, "PRAGMA user_version = 99"); // a file from a later program
    QCOMPARE(peek(path, "PRAGMA user_version").toInt(), 99);
    ProgressStore store(path);
    const ProgressStore::OpenReport report = store.open_at(t0);
    QVERIFY(!report.ok);
    QVERIFY(report.moved_to.isEmpty());
    QVERIFY2(report.message.contains("newer version"), qPrintable(report.message));
    QVERIFY(!store.is_open());
    QCOMPARE(peek(path, "PRAGMA user_version").toInt(), 99);
    // The refused file stays under its own name, with no moved copy and no WAL file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"progress.sqlite"});
}

void TestProgressStore::two_writers_lose_nothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    constexpr int answers_each = 300;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* name : {"one", "two"}) {
        auto p = std::make_unique<QProcess>();
        // Lets a writer's error messages appear in the test's own output.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QStringLiteral(VT_PROGRESS_WRITER),
                 {path, QString::number(answers_each), QString::fromLatin1(name)});
        writers.push_back(std::move(p));
    }
    // Waiting starts only after both processes have been launched, so that their writes can
    // overlap.
    for (auto& p : writers) {
        QVERIFY(p->waitForFinished(120'000));
        // A writer stops with status 1 at its first failed record, so 0 means it was never turned
        // away while the other wrote.
        QCOMPARE(p->exitCode(), 0);
    }
    ProgressStore store(path);
    QVERIFY(store.open_at(t0).ok);
    QCOMPARE(store.answer_count(), 2 * answers_each);
    // Both wrote the same ten words: every card counts the answers of both.
    int reps = 0;
    // Each writer answers each word 300 / 10 = 30 times, so a card should reach 60 reps and the
    // ten together 600. An update based on an outdated card would lower this sum even if all 600
    // answers were logged.
    for (int w = 0; w < 10; ++w)
        reps += store.card("CET_4", QStringLiteral("w%1").arg(w))->reps;
    QCOMPARE(reps, 2 * answers_each);
    QCOMPARE(store.statistics(t0).answers, 2 * answers_each);
    QCOMPARE(peek(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

void TestProgressStore::damaged_file_moved_aside_data() {
    QTest::addColumn<QByteArray>("damage"); // what is written over the file
    QTest::addColumn<qint64>("offset");     // where; -1: the whole file is replaced
    QTest::addColumn<bool>("at_open");      // found by the opening, else by the file's check
    QTest::newRow("not a database")
        << QByteArray("word[phonetic]meaning\r\n").repeated(100) << qint64(-1) << true;
    // The second page (the first table's root) overwritten: the header stays valid.
    QTest::newRow("a page overwritten") << QByteArray(4096, '\xA5') << qint64(4096) << false;
}

void TestProgressStore::damaged_file_moved_aside() {
    QFETCH(QByteArray, damage);
    QFETCH(qint64, offset);
    QFETCH(bool, at_open);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    if (offset < 0) {
        write_file(path, damage);
    } else {
        {
            ProgressStore store(path);
            QVERIFY(store.open_at(t0).ok);
            for (int i = 0; i < 200; ++i)
                QVERIFY(
                    store.record(answer(t0 + i, QStringLiteral("w%1").arg(i), true), due_in(t0, 1))
                        .ok);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > offset + damage.size());
        f.seek(offset);
        f.write(damage);
    }
    const QByteArray bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    ProgressStore store(path);
    ProgressStore::OpenReport report = store.open_at(t0);
    if (!at_open) {
        // The opening reads only what it needs; the check reads every page, while the store
        // has the file open.
        QVERIFY2(report.ok && report.moved_to.isEmpty(), qPrintable(report.message));
        const std::optional<QString> found = ProgressStore::check_file(path);
        QVERIFY(found);
        report = store.set_aside(t0, *found);
    }
    QVERIFY2(report.ok, qPrintable(report.message));
    const QString aside = path + QStringLiteral(".damaged-20260302-090000");
    QCOMPARE(report.moved_to, aside);
    QVERIFY2(report.message.contains("damaged") && report.message.contains(aside),
             qPrintable(report.message));
    QFile moved(aside);
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), bytes);
    // A new, working file in its place.
    QCOMPARE(store.answer_count(), 0);
    QVERIFY(store.record(answer(t0, "apple", true), due_in(t0, 1)).ok);
    QCOMPARE(store.answer_count(), 1);
}

// A sound file, open and being written, passes; so does one that is not there (yet).
void TestProgressStore::sound_file_passes_its_check() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progress.sqlite"));
    QCOMPARE(ProgressStore::check_file(path), std::nullopt);
    ProgressStore store(path);
    QVERIFY(store.open_at(t0).ok);
    for (int i = 0; i < 200; ++i)
        QVERIFY(store.record(answer(t0 + i, QStringLiteral("w%1").arg(i), true), due_in(t0, 1)).ok);
    QCOMPARE(ProgressStore::check_file(path), std::nullopt);
    QVERIFY(store.record(answer(t0 + 500, "apple", true), due_in(t0, 1)).ok);
    QCOMPARE(store.answer_count(), 201);
}

void TestProgressStore::unwritable_folder() {
    QTemporaryDir dir;
    // The data folder's place is taken by a file: nothing can be made below it.
    write_file(dir.filePath(QStringLiteral("vocab-trainer")), "not a folder");
    ProgressStore store(dir.filePath(QStringLiteral("vocab-trainer/progress.sqlite")));
    // Here nothing can be moved aside or created, so opening fails. The store object stays usable:
    // recording reports failure, and the queries for due words give 0 and an empty list.
    const ProgressStore::OpenReport report = store.open_at(t0);
    QVERIFY(!report.ok);
    QVERIFY2(report.message.contains("cannot be saved"), qPrintable(report.message));
    QVERIFY(!store.is_open());
    QVERIFY(!store.record(answer(t0, "apple", true), due_in(t0, 1)).ok);
    QCOMPARE(store.due_count(t0), 0);
    QVERIFY(store.due_words(t0).empty());
}

// Provides a QCoreApplication without needing a display.
QTEST_GUILESS_MAIN(TestProgressStore)
#include "test_progress_store.moc"
