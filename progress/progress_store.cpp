/*
 * Keeps a learner's cards, answer log and daily totals in one SQLite file, and reads the figures
 * for the quiz back out of it. open() or open_at() comes first: it creates or migrates the file,
 * waits out another copy that holds it, and moves a damaged file aside to start a new one.
 * record() and undo() then change the card, the log and the day's totals together in one
 * transaction, so the three stay in step. The readers return empty values or zeros while the store
 * is closed or when a query fails. The open connection and the cached book ids live in Impl, and
 * Qt allows a connection to be used only on the thread that made it.
 */
#include "progress/progress_store.h"

#include "state/book_key.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace progress {
namespace {

// One step per schema version: the statements that bring version n - 1 to version n.
// Version 1: the cards and the answer log.
const char* const version_1[] = {
    "CREATE TABLE books(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    "CREATE TABLE cards(id INTEGER PRIMARY KEY, book INTEGER NOT NULL REFERENCES books(id),"
    " headword TEXT NOT NULL, line TEXT NOT NULL, stability REAL NOT NULL,"
    " difficulty REAL NOT NULL, due INTEGER NOT NULL, last_review INTEGER NOT NULL,"
    " reps INTEGER NOT NULL, lapses INTEGER NOT NULL, phase INTEGER NOT NULL,"
    " UNIQUE(book, headword))",
    "CREATE INDEX cards_by_due ON cards(due)",
    // Each row names its card, which names the book and headword: a logged answer costs a few
    // dozen bytes.
    "CREATE TABLE answers(time INTEGER NOT NULL, card INTEGER NOT NULL REFERENCES cards(id),"
    " mode INTEGER NOT NULL, right INTEGER NOT NULL, ms INTEGER NOT NULL)",
    "CREATE VIEW answer_log AS SELECT a.time AS time, b.name AS book, c.headword AS headword,"
    " a.mode AS mode, a.right AS right, a.ms AS ms"
    " FROM answers a JOIN cards c ON c.id = a.card JOIN books b ON b.id = c.book",
    nullptr};
// Version 2: answers and right answers per local day, kept with every answer, so the
// statistics need not read the whole log; filled from the log that is there.
const char* const version_2[] = {
    "CREATE TABLE days(day INTEGER PRIMARY KEY, answers INTEGER NOT NULL,"
    " right INTEGER NOT NULL) WITHOUT ROWID",
    "INSERT INTO days(day, answers, right)"
    " SELECT CAST(julianday(date(time / 1000, 'unixepoch', 'localtime')) + 0.5 AS INTEGER),"
    " count(*), sum(right) FROM answers GROUP BY 1",
    nullptr};
// Version 3: a card is one word of its book (book, headword and line: two lines with one
// headword are two cards), and a book is named by a key that does not depend on where its file
// is, with the place it was last seen. The keys and the cards are rewritten by
// rewrite_book_keys() after these statements.
const char* const version_3[] = {
    "ALTER TABLE books ADD COLUMN path TEXT",
    "DROP VIEW answer_log",
    "CREATE TABLE cards_3(id INTEGER PRIMARY KEY, book INTEGER NOT NULL REFERENCES books(id),"
    " headword TEXT NOT NULL, line TEXT NOT NULL, stability REAL NOT NULL,"
    " difficulty REAL NOT NULL, due INTEGER NOT NULL, last_review INTEGER NOT NULL,"
    " reps INTEGER NOT NULL, lapses INTEGER NOT NULL, phase INTEGER NOT NULL,"
    " UNIQUE(book, headword, line))",
    "INSERT INTO cards_3 SELECT id, book, headword, line, stability, difficulty, due,"
    " last_review, reps, lapses, phase FROM cards",
    "DROP TABLE cards",
    "ALTER TABLE cards_3 RENAME TO cards",
    "CREATE INDEX cards_by_due ON cards(due)",
    "CREATE INDEX cards_by_word ON cards(headword, line)",
    "CREATE VIEW answer_log AS SELECT a.time AS time, b.name AS book, c.headword AS headword,"
    " a.mode AS mode, a.right AS right, a.ms AS ms"
    " FROM answers a JOIN cards c ON c.id = a.card JOIN books b ON b.id = c.book",
    nullptr};
// Indexed by the version a file has now: migrations[0] takes a new file, whose user_version is 0,
// to version 1. Each list ends at its nullptr, which open_file() relies on to stop.
const char* const* const migrations[] = {version_1, version_2, version_3};
// Without a list for each version, open_file() would read past the end of the array, or never
// reach the current version.
static_assert(std::size(migrations) == schema_version);

// Decides what open_at() does next: busy is tried again, damaged moves the file aside, and
// unavailable gives up and leaves the file where it is.
enum class Trouble { none, damaged, busy, unavailable };

QString error_text(const QSqlError& e) {
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.isEmpty() ? QCoreApplication::translate("progress", "unknown error") : text;
}

// SQLite's result codes for a file that is not a database or is corrupt.
bool is_damage(const QSqlError& e) {
    const int code = e.nativeErrorCode().toInt();
    // Extended result codes carry the primary code in their low byte: 267 & 0xFF is 11, so the
    // finer kinds of corruption are recognised too.
    const int primary = code & 0xFF;
    return primary == 11 /* SQLITE_CORRUPT */ || primary == 26 /* SQLITE_NOTADB */;
}

// Another copy holding the file for a moment (making it, or switching it to the write-ahead
// journal, where SQLite does not wait on its busy timeout).
bool is_busy(const QSqlError& e) {
    // The same masking as in is_damage(): 517 & 0xFF is 5.
    const int primary = e.nativeErrorCode().toInt() & 0xFF;
    return primary == 5 /* SQLITE_BUSY */ || primary == 6 /* SQLITE_LOCKED */;
}

// What a failed step of the opening means: busy (try again), on_damage where the file's pages
// are bad, else the file cannot be used.
Trouble trouble_of(const QSqlError& e, Trouble on_damage) {
    if (is_busy(e))
        return Trouble::busy;
    return is_damage(e) ? on_damage : Trouble::unavailable;
}

} // namespace

// One open connection and what was learned through it. A new attempt to open makes a new Impl, so
// cached ids do not carry over to another file.
struct ProgressStore::Impl {
    QString connection;
    QSqlDatabase db;
    std::unordered_map<QString, qint64> book_ids;

    // The order is required by Qt: a connection may be removed only when no handle or query refers
    // to it, so the member is replaced by an empty handle first. Queries made through query() must
    // be gone by then as well.
    ~Impl() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }

    QSqlQuery query() const { return QSqlQuery(db); }

    // The query lives only for this call, so no result stays open behind it. `error` is written on
    // failure only, and a caller that passes none, as the rollbacks do, keeps the error it already
    // holds.
    bool exec(const QString& sql, QSqlError* error = nullptr) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError();
        return false;
    }
};

QString ProgressStore::default_path() {
    // The generic data location has no part named after the application, so the folder is spelled
    // out here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vocab-trainer/progress.sqlite");
}

ProgressStore::ProgressStore(QString path) : m_path(std::move(path)) {}

ProgressStore::~ProgressStore() = default;

bool ProgressStore::is_open() const {
    // Between calls this means a file was opened successfully, since the failing paths of
    // open_at() and set_aside() leave m_impl empty.
    return m_impl != nullptr;
}

void ProgressStore::close() {
    m_impl.reset();
}

namespace {

// Connection names are shared by the whole process, and adding one under a name in use would
// replace it. The counter is atomic so that a store and a check_file() on another thread draw
// different numbers.
std::atomic<int> connection_serial{0};

struct Failed {
    QSqlError error;
};

// Runs a prepared query; a failure leaves its error in `failed`.
bool run(QSqlQuery& q, Failed& failed) {
    if (q.exec())
        return true;
    failed.error = q.lastError();
    return false;
}

// The card of a word in the books that are not the learner's own (a word of the review book
// came from one of them), the one answered last; 0 for none.
qint64 source_card(ProgressStore::Impl& s, const QString& headword, const QString& line,
                   Failed& failed) {
    // Three outcomes: an id above 0, 0 for no such card, and -1 for a failed query with the error
    // in `failed`. Callers must test for the negative value before they treat the rest as an
    // answer. Among cards answered at the same moment the lowest id wins, so the choice is
    // repeatable.
    QSqlQuery q = s.query();
    q.prepare(QStringLiteral("SELECT c.id FROM cards c JOIN books b ON b.id = c.book "
                             "WHERE c.headword = ? AND c.line = ? AND b.name NOT LIKE 'role/%' "
                             "ORDER BY c.last_review DESC, c.id LIMIT 1"));
    q.addBindValue(headword);
    q.addBindValue(line);
    if (!run(q, failed))
        return -1;
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Folds card `from` into card `into`: the schedule of the one answered last, the answers of
// both (their counts summed, every logged answer kept), and `from` gone.
bool merge_cards(ProgressStore::Impl& s, qint64 from, qint64 into, Failed& failed) {
    // Must run inside the caller's transaction, since it changes three things one after another.
    // The two ids must be different cards, because the last step deletes `from`.
    QSqlQuery q = s.query();
    q.prepare(QStringLiteral("SELECT id, stability, difficulty, due, last_review, reps, lapses, "
                             "phase FROM cards WHERE id IN (?, ?)"));
    q.addBindValue(from);
    q.addBindValue(into);
    if (!run(q, failed))
        return false;
    MemoryCard a, b; // from, into
    while (q.next()) {
        MemoryCard c;
        c.stability = q.value(1).toDouble();
        c.difficulty = q.value(2).toDouble();
        c.due = q.value(3).toLongLong();
        c.last_review = q.value(4).toLongLong();
        c.reps = q.value(5).toInt();
        c.lapses = q.value(6).toInt();
        c.phase = static_cast<CardPhase>(q.value(7).toInt());
        (q.value(0).toLongLong() == from ? a : b) = c;
    }
    // Ends the read on the table before the same query object is used to update it.
    q.finish();
    // A tie goes to `into`. With 3 reps last answered at time 50 in `from` and 2 reps at time 80
    // in `into`, the result has the schedule of `into` and 5 reps.
    MemoryCard merged = a.last_review > b.last_review ? a : b;
    merged.reps = a.reps + b.reps;
    merged.lapses = a.lapses + b.lapses;
    q.prepare(QStringLiteral("UPDATE cards SET stability = ?, difficulty = ?, due = ?, "
                             "last_review = ?, reps = ?, lapses = ?, phase = ? WHERE id = ?"));
    for (const QVariant& v :
         {QVariant(merged.stability), QVariant(merged.difficulty), QVariant(merged.due),
          QVariant(merged.last_review), QVariant(merged.reps), QVariant(merged.lapses),
          QVariant(int(merged.phase)), QVariant(into)})
        q.addBindValue(v);
    if (!run(q, failed))
        return false;
    // The log rows are pointed at the surviving card before the other is deleted; left behind,
    // they would drop out of the queries that join answers to cards. The totals per day need no
    // change, as no answer is added or lost.
    q.prepare(QStringLiteral("UPDATE answers SET card = ? WHERE card = ?"));
    q.addBindValue(into);
    q.addBindValue(from);
    if (!run(q, failed))
        return false;
    q.prepare(QStringLiteral("DELETE FROM cards WHERE id = ?"));
    q.addBindValue(from);
    return run(q, failed);
}

// The key of a book that older files named by its file's path.
QString key_of_old_name(const QString& name) {
    if (!QDir::isAbsolutePath(name))
        return name; // a built-in book's entry, or a key already
    // Only the file's name is compared, so the learner's own books are recognised in whatever
    // folder they lay. Other absolute paths get the key book_key::for_file() gives.
    const QString file = QFileInfo(name).fileName();
    for (BookRole role : {BookRole::review, BookRole::looked_up}) {
        if (file == book_key::role_name(role) + QStringLiteral(".txt"))
            return book_key::for_role(role);
    }
    return book_key::for_file(name);
}

// Moves the cards of book `from` into book `into`, merging a word both hold.
bool move_cards(ProgressStore::Impl& s, qint64 from, qint64 into, Failed& failed) {
    QSqlQuery q = s.query();
    q.prepare(QStringLiteral("SELECT c.id, (SELECT d.id FROM cards d WHERE d.book = ? AND "
                             "d.headword = c.headword AND d.line = c.line) FROM cards c "
                             "WHERE c.book = ?"));
    q.addBindValue(into);
    q.addBindValue(from);
    if (!run(q, failed))
        return false;
    // The ids are collected first because the loop below changes the very rows the query selects.
    // A second value of 0 means that `into` has no card for the word; SQLite hands out ids from 1
    // up, so 0 is free for this.
    std::vector<std::pair<qint64, qint64>> cards;
    while (q.next())
        cards.emplace_back(q.value(0).toLongLong(),
                           q.value(1).isNull() ? 0 : q.value(1).toLongLong());
    q.finish();
    for (const auto& [card, same] : cards) {
        // Simply changing the book would break the table's rule of one card per book, headword and
        // line, so a word on both sides is merged instead.
        if (same) {
            if (!merge_cards(s, card, same, failed))
                return false;
            continue;
        }
        q.prepare(QStringLiteral("UPDATE cards SET book = ? WHERE id = ?"));
        q.addBindValue(into);
        q.addBindValue(card);
        if (!run(q, failed))
            return false;
    }
    return true;
}

// Version 3's rewrite: every book under its key (the books one key now names become one), and
// the review book's cards folded into the cards of the books their words came from.
bool rewrite_book_keys(ProgressStore::Impl& s, QSqlError* error) {
    // Runs inside the transaction of the version 3 step, so a failure part way is undone by the
    // caller's rollback.
    Failed failed;
    auto fail = [&] {
        if (error)
            *error = failed.error;
        return false;
    };
    QSqlQuery q = s.query();
    q.prepare(QStringLiteral("SELECT id, name FROM books ORDER BY id"));
    if (!run(q, failed))
        return fail();
    std::vector<std::pair<qint64, QString>> books;
    while (q.next())
        books.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    // Maps each key to the book that keeps it. Books come in order of id, so the oldest row of a
    // key survives and later ones hand over their cards. The cards move before the book's row is
    // deleted, because they refer to it by id.
    std::unordered_map<QString, qint64> by_key;
    for (const auto& [id, name] : books) {
        const QString key = key_of_old_name(name);
        if (auto it = by_key.find(key); it != by_key.end()) {
            if (!move_cards(s, id, it->second, failed))
                return fail();
            q.prepare(QStringLiteral("DELETE FROM books WHERE id = ?"));
            q.addBindValue(id);
            if (!run(q, failed))
                return fail();
            continue;
        }
        by_key.emplace(key, id);
        // A name that is its own key was no file path, so its `path` stays null. Otherwise the old
        // name is the path, and it is saved there as the key replaces it.
        if (key == name)
            continue;
        q.prepare(QStringLiteral("UPDATE books SET name = ?, path = ? WHERE id = ?"));
        q.addBindValue(key);
        q.addBindValue(name);
        q.addBindValue(id);
        if (!run(q, failed))
            return fail();
    }
    // Has to follow the loop above: source_card() leaves out the learner's own books by the form
    // of their keys, which is in place only after the renaming.
    const auto review = by_key.find(book_key::for_role(BookRole::review));
    if (review == by_key.end())
        return true;
    q.prepare(QStringLiteral("SELECT id, headword, line FROM cards WHERE book = ?"));
    q.addBindValue(review->second);
    if (!run(q, failed))
        return fail();
    std::vector<std::tuple<qint64, QString, QString>> cards;
    while (q.next())
        cards.emplace_back(q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString());
    q.finish();
    for (const auto& [card, headword, line] : cards) {
        const qint64 source = source_card(s, headword, line, failed);
        if (source < 0)
            return fail();
        // A word found in no other book has source 0 and keeps its card in the review book.
        if (source > 0 && !merge_cards(s, card, source, failed))
            return fail();
    }
    return true;
}

// A default value means success, which is why open_file() can return {} when the schema is
// current.
struct Attempt {
    Trouble trouble = Trouble::none;
    QString why;
};

// Opens `path` and brings its schema to the current version.
Attempt open_file(ProgressStore::Impl& s, const QString& path) {
    s.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), s.connection);
    s.db.setDatabaseName(path);
    // Connect options take effect only when set before open().
    s.db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
    if (!s.db.open())
        return {trouble_of(s.db.lastError(), Trouble::unavailable), error_text(s.db.lastError())};
    QSqlError e;
    // The whole file is checked off the start path (check_file); a file that is not a database
    // at all fails here already.
    {
        QSqlQuery q(s.db);
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
            return {trouble_of(q.lastError(), Trouble::damaged), error_text(q.lastError())};
        if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return {
                Trouble::unavailable,
                QCoreApplication::translate("progress", "the write-ahead journal cannot be used")};
    }
    // With the write-ahead journal this level skips a disk sync at most commits: a power cut may
    // lose the latest answers but does not corrupt the file. The setting belongs to the
    // connection, so it is made at each opening.
    if (!s.exec(QStringLiteral("PRAGMA synchronous=NORMAL"), &e))
        return {trouble_of(e, Trouble::unavailable), error_text(e)};

    // One pass moves the file up one version, and the way out is a return. A new file goes 0 to 1,
    // 1 to 2, 2 to 3, and the fourth pass finds the current version and returns.
    for (;;) {
        QSqlQuery q(s.db);
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
            return {trouble_of(q.lastError(), Trouble::unavailable), error_text(q.lastError())};
        const int version = q.value(0).toInt();
        q.finish();
        if (version == schema_version)
            return {};
        // Refusing both newer and negative numbers also keeps migrations[version] below inside the
        // array.
        if (version > schema_version || version < 0)
            return {Trouble::unavailable,
                    QCoreApplication::translate(
                        "progress", "it was written by a newer version of the program (schema %1)")
                        .arg(version)};
        // One step per version, each in a transaction of its own; another copy that migrated
        // first leaves nothing to do.
        if (!s.exec(QStringLiteral("BEGIN IMMEDIATE"), &e))
            return {trouble_of(e, Trouble::unavailable), error_text(e)};
        // The first reading was made without a lock. Now that the write lock is held the number
        // cannot change, so it is read again; if another copy has raised it, the empty transaction
        // is committed and the loop looks afresh.
        QSqlQuery again(s.db);
        if (!again.exec(QStringLiteral("PRAGMA user_version")) || !again.next()) {
            s.exec(QStringLiteral("ROLLBACK"));
            return {trouble_of(again.lastError(), Trouble::unavailable),
                    error_text(again.lastError())};
        }
        const int now_version = again.value(0).toInt();
        again.finish();
        if (now_version == version) {
            for (const char* const* sql = migrations[version]; *sql; ++sql) {
                // SQLite's schema changes are part of the transaction, so the rollback leaves the
                // file exactly at the old version even when half of the statements have run.
                if (!s.exec(QString::fromLatin1(*sql), &e)) {
                    s.exec(QStringLiteral("ROLLBACK"));
                    return {trouble_of(e, Trouble::damaged), error_text(e)};
                }
            }
            if (version + 1 == 3 && !rewrite_book_keys(s, &e)) {
                s.exec(QStringLiteral("ROLLBACK"));
                return {trouble_of(e, Trouble::damaged), error_text(e)};
            }
            if (!s.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1), &e)) {
                s.exec(QStringLiteral("ROLLBACK"));
                return {trouble_of(e, Trouble::unavailable), error_text(e)};
            }
        }
        if (!s.exec(QStringLiteral("COMMIT"), &e)) {
            // A failed commit can leave the transaction open, so it is ended explicitly before the
            // attempt is given up or repeated.
            s.exec(QStringLiteral("ROLLBACK"));
            return {trouble_of(e, Trouble::unavailable), error_text(e)};
        }
    }
}

// The card in the row of `q` from column `first` on: stability, difficulty, due, last_review,
// reps, lapses, phase.
MemoryCard card_at(const QSqlQuery& q, int first) {
    // Columns are read by position, so a SELECT that feeds this must list them in just this order.
    // record() passes 1 because the id comes first there, card() passes 0.
    MemoryCard card;
    card.stability = q.value(first).toDouble();
    card.difficulty = q.value(first + 1).toDouble();
    card.due = q.value(first + 2).toLongLong();
    card.last_review = q.value(first + 3).toLongLong();
    card.reps = q.value(first + 4).toInt();
    card.lapses = q.value(first + 5).toInt();
    card.phase = static_cast<CardPhase>(q.value(first + 6).toInt());
    return card;
}

// Finds a name not yet taken: the path with ".damaged-" and the local time to the second, then the
// same with "-2", "-3" and so on. Two damaged files within one second therefore get separate
// names.
QString damaged_name(const QString& path, qint64 now_ms) {
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(now_ms).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".damaged-") + stamp + QStringLiteral("-%1").arg(n);
    return name;
}

} // namespace

ProgressStore::OpenReport ProgressStore::open() {
    return open_at(QDateTime::currentMSecsSinceEpoch());
}

ProgressStore::OpenReport ProgressStore::open_at(qint64 now_ms) {
    // Closes an earlier connection first, so that a repeated call does not compete with its own
    // open file.
    m_impl.reset();
    OpenReport report;
    const QString folder = QFileInfo(m_path).absolutePath();
    // The common way out on failure: it drops the half-made connection, so is_open() is false, and
    // puts the reason into the message.
    auto unavailable = [&](const QString& why) {
        m_impl.reset();
        report.ok = false;
        report.message =
            QCoreApplication::translate(
                "progress", "Progress cannot be saved in %1: %2. The quiz goes on without it.")
                .arg(QDir::toNativeSeparators(m_path), why);
        return report;
    };
    if (!QDir().mkpath(folder))
        return unavailable(QCoreApplication::translate("progress", "the folder %1 cannot be made")
                               .arg(QDir::toNativeSeparators(folder)));

    // Starts from a fresh Impl and connection name each time; a failed attempt leaves nothing for
    // the next one to trip over.
    auto attempt = [&] {
        m_impl = std::make_unique<Impl>();
        m_impl->connection = QStringLiteral("vocab-trainer-progress-%1").arg(++connection_serial);
        return open_file(*m_impl, m_path);
    };
    // A copy opening the same file at once may hold it for a moment: try again, as long as the
    // busy timeout would have waited.
    auto attempt_while_busy = [&] {
        // Makes at least one attempt and repeats it while the file is busy. The connection is
        // dropped before each pause, so that waiting does not itself hold the file against the
        // other copy. The limit is tested between attempts, so the last one may run beyond it.
        QElapsedTimer waited;
        waited.start();
        Attempt a = attempt();
        while (a.trouble == Trouble::busy && waited.elapsed() < busy_timeout_ms) {
            m_impl.reset();
            QThread::msleep(20);
            a = attempt();
        }
        return a;
    };
    Attempt a = attempt_while_busy();
    if (a.trouble == Trouble::damaged) {
        // The connection must be closed before the file is renamed. QFile::rename() does not
        // overwrite, and if it fails the damaged file stays in place and nothing new is started.
        m_impl.reset();
        const QString aside = damaged_name(m_path, now_ms);
        if (!QFile::rename(m_path, aside))
            return unavailable(QCoreApplication::translate(
                                   "progress", "it is damaged (%1) and cannot be moved aside")
                                   .arg(a.why));
        // The journal belongs to the damaged file; the shared-memory index is rebuilt.
        const QString wal = m_path + QStringLiteral("-wal");
        // Left behind, the old journal would lie beside the new database under the name SQLite
        // looks for. Renamed to match the moved file, it keeps that file's last commits within
        // reach of a recovery.
        if (QFileInfo::exists(wal))
            QFile::rename(wal, aside + QStringLiteral("-wal"));
        QFile::remove(m_path + QStringLiteral("-shm"));
        report.moved_to = aside;
        report.message =
            QCoreApplication::translate(
                "progress",
                "The progress file %1 was damaged (%2). It was moved aside as %3 and a new one "
                "was started.")
                .arg(QDir::toNativeSeparators(m_path), a.why, QDir::toNativeSeparators(aside));
        // Opens the path again, which now creates an empty file and takes it through the
        // migrations. Trouble at this point is reported and not repaired a second time.
        a = attempt_while_busy();
    }
    if (a.trouble != Trouble::none)
        return unavailable(a.why);
    return report;
}

// Reads through a connection of its own, opened read-only, so it can run on another thread while a
// store is in use. No value means no damage was found, which covers a missing file, one that
// cannot be opened and one that is busy.
std::optional<QString> ProgressStore::check_file(const QString& path) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QString connection =
        QStringLiteral("vocab-trainer-progress-check-%1").arg(++connection_serial);
    std::optional<QString> damage;
    {
        // The block ends the lives of the query and the handle before removeDatabase(), which
        // needs both gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
        if (db.open()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
                if (is_damage(q.lastError()))
                    damage = error_text(q.lastError());
            } else if (q.next() && q.value(0).toString() != QLatin1String("ok")) {
                damage = q.value(0).toString();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return damage;
}

// For damage found after the file was opened, as by check_file(). It closes the connection, moves
// the file and its journal aside, and opens a new one in place; if the new file cannot be opened,
// that failure is reported instead of the move.
ProgressStore::OpenReport ProgressStore::set_aside(qint64 now_ms, const QString& why) {
    m_impl.reset();
    OpenReport report;
    const QString aside = damaged_name(m_path, now_ms);
    if (!QFile::rename(m_path, aside)) {
        report.ok = false;
        report.message =
            QCoreApplication::translate(
                "progress", "Progress cannot be saved in %1: %2. The quiz goes on without it.")
                .arg(QDir::toNativeSeparators(m_path),
                     QCoreApplication::translate("progress",
                                                 "it is damaged (%1) and cannot be moved aside")
                         .arg(why));
        return report;
    }
    const QString wal = m_path + QStringLiteral("-wal");
    if (QFileInfo::exists(wal))
        QFile::rename(wal, aside + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
    OpenReport opened = open_at(now_ms);
    if (!opened)
        return opened;
    report.moved_to = aside;
    report.message =
        QCoreApplication::translate(
            "progress",
            "The progress file %1 was damaged (%2). It was moved aside as %3 and a new one was "
            "started.")
            .arg(QDir::toNativeSeparators(m_path), why, QDir::toNativeSeparators(aside));
    return report;
}

// `schedule` turns the card's present state into its next one and is called with the write lock
// held, so it should be quick and must not use this store. `undo` may be null; it is filled before
// the commit, so its content counts only when success is returned.
Status ProgressStore::record(const Answer& answer, const Schedule& schedule, Undo* undo,
                             const QString& book_path) {
    if (!m_impl)
        return Status::failure(
            QCoreApplication::translate("progress", "The progress file is not open."),
            Status::Kind::io);
    Impl& s = *m_impl;
    QSqlError e;
    // Rolls back without asking for that step's own error, so the message names the one that
    // caused the failure. When BEGIN itself failed there is no transaction, and the rollback
    // changes nothing.
    auto fail = [&](const QSqlError& error) {
        s.exec(QStringLiteral("ROLLBACK"));
        return Status::failure(
            QCoreApplication::translate("progress", "The answer could not be saved in %1: %2.")
                .arg(QDir::toNativeSeparators(m_path), error_text(error)),
            Status::Kind::io);
    };
    // A write lock from the start: the card read below is the one updated.
    if (!s.exec(QStringLiteral("BEGIN IMMEDIATE"), &e))
        return fail(e);

    qint64 book_id = 0;
    if (auto it = s.book_ids.find(answer.book); it != s.book_ids.end()) {
        book_id = it->second;
    } else {
        QSqlQuery q = s.query();
        // Inserting with IGNORE and then selecting serves both a new and a known book. The last
        // insert id would not do, since an ignored insert does not set it.
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO books(name) VALUES(?)"));
        q.addBindValue(answer.book);
        if (!q.exec())
            return fail(q.lastError());
        q.prepare(QStringLiteral("SELECT id FROM books WHERE name = ?"));
        q.addBindValue(answer.book);
        if (!q.exec() || !q.next())
            return fail(q.lastError());
        book_id = q.value(0).toLongLong();
        s.book_ids.emplace(answer.book, book_id); // rows of books are never taken out
        // Reached only when the book's id was not cached, so the path is not rewritten with each
        // answer. An empty path leaves the stored one alone.
        if (!book_path.isEmpty()) {
            // Where the book was seen last, to read it again for its words' choices.
            q.prepare(QStringLiteral("UPDATE books SET path = ? WHERE id = ?"));
            q.addBindValue(book_path);
            q.addBindValue(book_id);
            if (!q.exec())
                return fail(q.lastError());
        }
    }

    // A word of the review book or of 生词本 is answered on the card of the book it came from,
    // where it has one.
    Failed failed;
    // Stays 0 for an ordinary book, and also for a learner's book whose word has no card
    // elsewhere; both are then looked up by book, headword and line.
    qint64 card_id = 0;
    if (book_key::role_of(answer.book) != BookRole::none) {
        card_id = source_card(s, answer.headword, answer.line, failed);
        if (card_id < 0)
            return fail(failed.error);
    }
    QSqlQuery q = s.query();
    if (card_id > 0) {
        q.prepare(QStringLiteral("SELECT id, stability, difficulty, due, last_review, reps, "
                                 "lapses, phase FROM cards WHERE id = ?"));
        q.addBindValue(card_id);
    } else {
        q.prepare(QStringLiteral("SELECT id, stability, difficulty, due, last_review, reps, "
                                 "lapses, phase FROM cards WHERE book = ? AND headword = ? AND "
                                 "line = ?"));
        q.addBindValue(book_id);
        q.addBindValue(answer.headword);
        q.addBindValue(answer.line);
    }
    if (!q.exec())
        return fail(q.lastError());
    // A word without a card goes to `schedule` as a default MemoryCard, which is how the scheduler
    // sees a first answer.
    MemoryCard card;
    const bool known = q.next();
    if (known) {
        card_id = q.value(0).toLongLong();
        card = card_at(q, 1);
    }
    q.finish();
    const MemoryCard next = schedule(card);
    if (known) {
        q.prepare(QStringLiteral("UPDATE cards SET stability = ?, difficulty = ?, "
                                 "due = ?, last_review = ?, reps = ?, lapses = ?, phase = ? "
                                 "WHERE id = ?"));
    } else {
        q.prepare(QStringLiteral("INSERT INTO cards(stability, difficulty, due, "
                                 "last_review, reps, lapses, phase, book, headword, line) "
                                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }
    // Both statements begin with the same seven values in the same order, so these bindings are
    // shared. Only the tail differs: the card's id for the update, or book, headword and line for
    // the insert. A change to either column list must keep this order.
    q.addBindValue(next.stability);
    q.addBindValue(next.difficulty);
    q.addBindValue(next.due);
    q.addBindValue(next.last_review);
    q.addBindValue(next.reps);
    q.addBindValue(next.lapses);
    q.addBindValue(int(next.phase));
    if (known) {
        q.addBindValue(card_id);
    } else {
        q.addBindValue(book_id);
        q.addBindValue(answer.headword);
        q.addBindValue(answer.line);
    }
    if (!q.exec())
        return fail(q.lastError());
    // Has to be read before the query object runs the next insert, which would replace the id with
    // that of the log row.
    if (!known)
        card_id = q.lastInsertId().toLongLong();

    q.prepare(
        QStringLiteral("INSERT INTO answers(time, card, mode, right, ms) VALUES(?, ?, ?, ?, ?)"));
    q.addBindValue(answer.time);
    q.addBindValue(card_id);
    q.addBindValue(answer.mode);
    q.addBindValue(answer.right ? 1 : 0);
    q.addBindValue(answer.ms_to_answer);
    if (!q.exec())
        return fail(q.lastError());
    if (undo) {
        undo->card = card_id;
        // The table of answers declares no key of its own, so this is SQLite's rowid, by which
        // undo() finds the row again.
        undo->answer = q.lastInsertId().toLongLong();
        // No earlier state marks a card made by this very answer, and undo() then deletes it
        // instead of restoring it.
        undo->before = known ? std::optional<MemoryCard>(card) : std::nullopt;
        // The day is stored rather than worked out again later, so that undo() lowers the same row
        // even if the time zone has changed since.
        undo->day = local_day(answer.time);
        undo->right = answer.right;
    }
    // The day's first answer makes the row with count 1, later ones add to it. A day at 4 answers
    // and 3 right becomes 5 and 3 after a wrong answer, as excluded.right is the 0 that would have
    // been inserted.
    q.prepare(QStringLiteral("INSERT INTO days(day, answers, right) VALUES(?, 1, ?) "
                             "ON CONFLICT(day) DO UPDATE SET answers = answers + 1, "
                             "right = right + excluded.right"));
    q.addBindValue(local_day(answer.time));
    q.addBindValue(answer.right ? 1 : 0);
    if (!q.exec())
        return fail(q.lastError());
    q.finish();
    if (!s.exec(QStringLiteral("COMMIT"), &e))
        return fail(e);
    return Status::success();
}

// Meant for the latest answer of its card, and once for each Undo: the saved state is written back
// whole, so the effect of any later answer on the schedule would be lost.
Status ProgressStore::undo(const Undo& undo) {
    if (!m_impl)
        return Status::failure(
            QCoreApplication::translate("progress", "The progress file is not open."),
            Status::Kind::io);
    Impl& s = *m_impl;
    QSqlError e;
    auto fail = [&](const QSqlError& error) {
        s.exec(QStringLiteral("ROLLBACK"));
        return Status::failure(
            QCoreApplication::translate("progress", "The answer could not be taken back in %1: %2.")
                .arg(QDir::toNativeSeparators(m_path), error_text(error)),
            Status::Kind::io);
    };
    if (!s.exec(QStringLiteral("BEGIN IMMEDIATE"), &e))
        return fail(e);
    QSqlQuery q = s.query();
    // The log row goes first, so that a card deleted below leaves no answer referring to it.
    // Asking for the card as well as the rowid keeps the delete from touching another card's
    // answer.
    q.prepare(QStringLiteral("DELETE FROM answers WHERE rowid = ? AND card = ?"));
    q.addBindValue(undo.answer);
    q.addBindValue(undo.card);
    if (!q.exec())
        return fail(q.lastError());
    if (undo.before) {
        const MemoryCard& c = *undo.before;
        q.prepare(QStringLiteral("UPDATE cards SET stability = ?, difficulty = ?, due = ?, "
                                 "last_review = ?, reps = ?, lapses = ?, phase = ? WHERE id = ?"));
        for (const QVariant& v : {QVariant(c.stability), QVariant(c.difficulty), QVariant(c.due),
                                  QVariant(c.last_review), QVariant(c.reps), QVariant(c.lapses),
                                  QVariant(int(c.phase)), QVariant(undo.card)})
            q.addBindValue(v);
    } else {
        q.prepare(QStringLiteral("DELETE FROM cards WHERE id = ?"));
        q.addBindValue(undo.card);
    }
    if (!q.exec())
        return fail(q.lastError());
    // Takes back exactly what record() added. A day that falls to 0 answers keeps its row, which
    // is why the streak in statistics() asks for answers > 0.
    q.prepare(QStringLiteral("UPDATE days SET answers = answers - 1, right = right - ? "
                             "WHERE day = ?"));
    q.addBindValue(undo.right ? 1 : 0);
    q.addBindValue(undo.day);
    if (!q.exec())
        return fail(q.lastError());
    q.finish();
    if (!s.exec(QStringLiteral("COMMIT"), &e))
        return fail(e);
    return Status::success();
}

std::optional<MemoryCard> ProgressStore::card(const QString& book, const QString& headword,
                                              const QString& line) const {
    if (!m_impl)
        return std::nullopt;
    QSqlQuery q = m_impl->query();
    q.prepare(QStringLiteral("SELECT c.stability, c.difficulty, c.due, c.last_review, c.reps, "
                             "c.lapses, c.phase FROM cards c JOIN books b ON b.id = c.book "
                             "WHERE b.name = ? AND c.headword = ? AND (? IS NULL OR c.line = ?) "
                             "ORDER BY c.last_review DESC LIMIT 1"));
    q.addBindValue(book);
    q.addBindValue(headword);
    // A null `line` means any line: the headword's card answered last is returned. An empty but
    // non-null string asks for a card whose line is empty. The typed null variant is bound as SQL
    // NULL, and twice, once for each place in the condition.
    const QVariant which = line.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(line);
    q.addBindValue(which);
    q.addBindValue(which);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return card_at(q, 0);
}

int ProgressStore::card_count() const {
    // A closed store and a failed query give 0 too, so the result alone does not prove that there
    // are no cards.
    if (!m_impl)
        return 0;
    QSqlQuery q = m_impl->query();
    return q.exec(QStringLiteral("SELECT count(*) FROM cards")) && q.next() ? q.value(0).toInt()
                                                                            : 0;
}

QString ProgressStore::book_path(const QString& book) const {
    if (!m_impl)
        return {};
    QSqlQuery q = m_impl->query();
    q.prepare(QStringLiteral("SELECT path FROM books WHERE name = ?"));
    q.addBindValue(book);
    // A path never stored is NULL in the table and reads as an empty string, the same as for an
    // unknown book.
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// A card is made only with an answer, so listing the book's cards lists its answered words. A word
// answered through one of the learner's own books appears under the book it came from whenever
// record() used that book's card.
std::vector<std::pair<QString, QString>> ProgressStore::answered_words(const QString& book) const {
    std::vector<std::pair<QString, QString>> words;
    if (!m_impl)
        return words;
    QSqlQuery q = m_impl->query();
    // Rows are read once from first to last, so the driver need not keep those already passed. It
    // has to be set before the query runs.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT c.headword, c.line FROM cards c JOIN books b ON "
                             "b.id = c.book WHERE b.name = ?"));
    q.addBindValue(book);
    if (q.exec()) {
        while (q.next())
            words.emplace_back(q.value(0).toString(), q.value(1).toString());
    }
    return words;
}

int ProgressStore::new_words_on_day(qint64 now) const {
    if (!m_impl)
        return 0;
    // A card's first answer is its first row in the log.
    const QDate day = QDateTime::fromMSecsSinceEpoch(now).date();
    QSqlQuery q = m_impl->query();
    q.prepare(QStringLiteral("SELECT count(*) FROM (SELECT min(time) AS first FROM answers "
                             "GROUP BY card) WHERE first >= ? AND first < ?"));
    // The range runs from this local midnight up to but not including the next, taken from the
    // calendar so that days of 23 or 25 hours come out right. A card first answered yesterday and
    // again today is not counted, since its earliest time lies before the range.
    q.addBindValue(day.startOfDay().toMSecsSinceEpoch());
    q.addBindValue(day.addDays(1).startOfDay().toMSecsSinceEpoch());
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

int ProgressStore::due_count(qint64 now) const {
    if (!m_impl)
        return 0;
    QSqlQuery q = m_impl->query();
    // A card due at exactly `now` counts as due, the same limit as in due_words(), so the two
    // agree.
    q.prepare(QStringLiteral("SELECT count(*) FROM cards WHERE due <= ?"));
    q.addBindValue(now);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

std::vector<DueWord> ProgressStore::due_words(qint64 now) const {
    std::vector<DueWord> words;
    if (!m_impl)
        return words;
    QSqlQuery q = m_impl->query();
    q.setForwardOnly(true);
    // The longest overdue come first, and the id settles equal times so that the order is the same
    // on each call.
    q.prepare(QStringLiteral("SELECT b.name, c.headword, c.line, c.due FROM cards c "
                             "JOIN books b ON b.id = c.book WHERE c.due <= ? "
                             "ORDER BY c.due, c.id"));
    q.addBindValue(now);
    if (!q.exec())
        return words;
    while (q.next())
        words.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toLongLong()});
    return words;
}

std::optional<qint64> ProgressStore::next_due() const {
    if (!m_impl)
        return std::nullopt;
    QSqlQuery q = m_impl->query();
    // min() over an empty table still returns a row, holding NULL, so next() alone would not show
    // that there are no cards. The time returned may already be past.
    if (!q.exec(QStringLiteral("SELECT min(due) FROM cards")) || !q.next() || q.isNull(0))
        return std::nullopt;
    return q.value(0).toLongLong();
}

long long ProgressStore::answer_count() const {
    if (!m_impl)
        return 0;
    QSqlQuery q = m_impl->query();
    return q.exec(QStringLiteral("SELECT count(*) FROM answers")) && q.next()
               ? q.value(0).toLongLong()
               : 0;
}

// Gives the Julian day number of the local date, the same number the version 2 migration computes
// in SQL. With local time at UTC, time 0 gives 2440588 here, and 2440587.5 + 0.5 there. The two
// must agree, or old and new answers of one day would fall into different rows.
qint64 local_day(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).date().toJulianDay();
}

// Gathers each figure with a query of its own and no transaction around them. A query that fails
// leaves its figure at the default and the rest are still filled in.
Statistics ProgressStore::statistics(qint64 now) const {
    Statistics st;
    if (!m_impl)
        return st;
    QSqlQuery q = m_impl->query();
    q.setForwardOnly(true);
    // A comparison in SQLite is 1 or 0, so summing it counts the cards for which it holds. The
    // inner join leaves out books without cards.
    if (q.exec(QStringLiteral("SELECT b.name, count(*), sum(c.phase = %1), sum(c.stability > %2) "
                              "FROM cards c JOIN books b ON b.id = c.book GROUP BY c.book "
                              "ORDER BY b.name")
                   .arg(int(CardPhase::review))
                   .arg(held_stability_days))) {
        while (q.next())
            st.books.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                                q.value(3).toInt()});
    }

    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    q.prepare(QStringLiteral("SELECT count(*) FROM cards WHERE due >= ? AND due < ?"));
    for (int d = 0; d < due_days_shown; ++d) {
        // The first day has no lower limit, so overdue cards are counted under today. Each later
        // day runs from its midnight up to the next, so no card falls into two days.
        const qint64 from = d == 0 ? std::numeric_limits<qint64>::min()
                                   : today.addDays(d).startOfDay().toMSecsSinceEpoch();
        const qint64 to = today.addDays(d + 1).startOfDay().toMSecsSinceEpoch();
        q.addBindValue(from);
        q.addBindValue(to);
        if (q.exec() && q.next())
            st.due_by_day[std::size_t(d)] = q.value(0).toInt();
    }
    st.due_now = due_count(now);

    const qint64 today_day = today.toJulianDay();
    // Each day is laid out with its date beforehand, today last, because the table has no row for
    // a day without answers and such days should still appear.
    st.answer_days.resize(answer_days_shown);
    for (int i = 0; i < answer_days_shown; ++i)
        st.answer_days[std::size_t(i)].day = today.addDays(i - answer_days_shown + 1);
    q.prepare(QStringLiteral("SELECT day, answers, right FROM days WHERE day > ? AND day <= ?"));
    q.addBindValue(today_day - answer_days_shown);
    q.addBindValue(today_day);
    if (q.exec()) {
        while (q.next()) {
            // The query's limits keep this index in range. With 30 days shown and today as day
            // 1000, it selects days 971 to 1000, and the index runs from 0 to 29.
            const qint64 i = q.value(0).toLongLong() - (today_day - answer_days_shown + 1);
            DayFigures& f = st.answer_days[std::size_t(i)];
            f.answers = q.value(1).toInt();
            f.right = q.value(2).toInt();
        }
    }
    // The streak runs back from today, or from yesterday while today has no answer yet.
    q.prepare(QStringLiteral("SELECT day FROM days WHERE day <= ? AND answers > 0 "
                             "ORDER BY day DESC"));
    q.addBindValue(today_day);
    if (q.exec()) {
        // The days come newest first. With today as day 100 and answers on 99, 98 and 96, day 99
        // is accepted because the streak is still 0, 98 is the day expected next, and 96 is not
        // 97, so the streak is 2.
        qint64 expected = today_day;
        while (q.next()) {
            const qint64 day = q.value(0).toLongLong();
            if (day == expected || (st.streak == 0 && day == today_day - 1)) {
                ++st.streak;
                expected = day - 1;
            } else {
                break;
            }
        }
    }
    // total() gives 0 for an empty table where sum() would give NULL. Adding up the days avoids
    // counting the whole log.
    if (q.exec(QStringLiteral("SELECT total(answers) FROM days")) && q.next())
        st.answers = q.value(0).toLongLong();
    // Misses are counted per card over the whole log, so later right answers do not lower them,
    // and one headword with two lines can appear twice.
    if (q.exec(QStringLiteral("SELECT b.name, c.headword, count(*) AS misses FROM answers a "
                              "JOIN cards c ON c.id = a.card JOIN books b ON b.id = c.book "
                              "WHERE a.right = 0 GROUP BY a.card HAVING misses >= %1 "
                              "ORDER BY misses DESC, c.headword")
                   .arg(hard_word_misses))) {
        while (q.next())
            st.hard_words.push_back(
                {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
    }
    return st;
}

} // namespace progress
