// The progress store's goals on this machine's disk: one answer recorded (card update, log row,
// commit in WAL) within 2 ms at the median; the due count over 100,000 cards and 1,000,000
// logged answers within 20 ms, the statistics window's figures within 200 ms; at most 80 bytes
// of file per logged answer.

#include "progress/progress_store.h"
#include "study/memory_schedule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

// A day in milliseconds, the unit of every time here: 24 × 3,600 × 1,000 = 86,400,000.
constexpr qint64 day = 86'400'000;
// A fixed present instead of the system clock, so the dates written and the due count do not
// depend on the day of the run.
const qint64 now = 1'780'000'000'000;

// On the disk of the working folder, not in a memory file system.
QTemporaryDir& folder() {
    // Made on the first call and removed with its contents at exit. BigFile's constructor calls
    // folder(), so this directory is finished first and destroyed last, after the big file's
    // store.
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-progress-XXXXXX"));
    return dir;
}

qint64 file_bytes(const QString& path) {
    qint64 total = 0;
    // In WAL mode recent commits may still stand in the "-wal" file, so both are added. A missing
    // file counts as 0 bytes, which lets the same sum serve after a close.
    for (const char* suffix : {"", "-wal"})
        total += QFileInfo(path + QString::fromLatin1(suffix)).size();
    return total;
}

// Builds the i-th answer by cycling through the words, so a word comes back every `words` answers,
// and every fifth answer is wrong. With i = 2003 and words = 2000 it gives word3, mode 4, right.
progress::Answer answer_for(int i, int words, qint64 t) {
    const int w = i % words;
    return {t,
            QStringLiteral("CET_4"),
            QStringLiteral("word%1").arg(w),
            QStringLiteral("word%1[w%1]meaning of word %1").arg(w),
            1 + i % 4,
            i % 5 != 0,
            1800};
}

void record_answer(benchmark::State& state) {
    const QString path = folder().filePath(QStringLiteral("record.sqlite"));
    progress::ProgressStore store(path);
    if (!store.open_at(now).ok) {
        state.SkipWithError("cannot open");
        return;
    }
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        // Built before the clock starts, so making the strings stays out of the median. Answers
        // lie 5 s apart, and a word returns after 2,000 × 5 s = 10,000 s.
        const progress::Answer a = answer_for(i, 2000, now + qint64(i) * 5000);
        const auto start = std::chrono::steady_clock::now();
        const Status s = store.record(a, [&](const MemoryCard& c) {
            return study::review(c, study::rating_for(a.right), a.time);
        });
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!s) {
            state.SkipWithError(qPrintable(s.message));
            return;
        }
        ++i;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    // With the 5,000 fixed iterations this reads index 4750 of the sorted times, and the median
    // index 2500. A failed record returns earlier, so the list is never empty here.
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    // Counted while the store is open, and used again for the figure taken after the close.
    const long long answers = store.answer_count();
    state.counters["wal_bytes_per_answer"] = double(file_bytes(path)) / double(answers);
    // The last connection's close folds the journal into the file and removes it.
    store.close();
    state.counters["bytes_per_answer"] = double(file_bytes(path)) / double(answers);
}
BENCHMARK(record_answer)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// The file's size per logged answer after a month at about 670 answers a day over 2,000 words
// (state.range(0) answers per word), every answer recorded as the window records it.
void file_per_answer(benchmark::State& state) {
    const int words = 2000;
    const int answers = words * int(state.range(0));
    double bytes = 0;
    for (auto _ : state) {
        const QString path =
            folder().filePath(QStringLiteral("month-%1.sqlite").arg(state.range(0)));
        // A file left by an earlier call in the same process would add its rows to the size.
        QFile::remove(path);
        progress::ProgressStore store(path);
        if (!store.open_at(now).ok) {
            state.SkipWithError("cannot open");
            return;
        }
        for (int i = 0; i < answers; ++i) {
            // Spreads the answers evenly over 30 days: 20,000 answers lie 129,600 ms apart, 6,000
            // answers 432,000 ms.
            const progress::Answer a = answer_for(i, words, now + qint64(i) * (30 * day / answers));
            if (!store.record(a, [&](const MemoryCard& c) {
                    return study::review(c, study::rating_for(a.right), a.time);
                }))
                state.SkipWithError("cannot record");
        }
        // The size is read after the close, so that it is the file's own and not that of a journal
        // still to be folded in.
        store.close();
        bytes = double(file_bytes(path)) / double(answers);
    }
    state.counters["bytes_per_answer"] = bytes;
}
BENCHMARK(file_per_answer)->Arg(3)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// 100,000 cards over four books and 1,000,000 answers over 60 days, written once in bulk.
struct BigFile {
    QString path = folder().filePath(QStringLiteral("big.sqlite"));
    // Stays null when a step of the constructor that opens the store fails; the benchmarks test it
    // before they measure.
    std::unique_ptr<progress::ProgressStore> store;

    // Works in three steps: a ProgressStore creates the tables and goes out of scope, a plain SQL
    // connection fills them, and a new store opens the result for the benchmarks.
    BigFile() {
        {
            progress::ProgressStore schema(path);
            if (!schema.open_at(now).ok)
                return;
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bulk");
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            q.exec("PRAGMA journal_mode=WAL");
            // One transaction for all the rows; otherwise each of the 1,100,000 inserts would be a
            // commit of its own.
            q.exec("BEGIN");
            for (const char* book : {"ZK_1", "ZK_2", "CET_4", "CET_6"})
                q.exec(QStringLiteral("INSERT INTO books(name) VALUES('%1')").arg(book));
            // The fixed seed gives the same cards on each run with the same standard library.
            std::mt19937 random(7);
            q.prepare("INSERT INTO cards(book, headword, line, stability, difficulty, due, "
                      "last_review, reps, lapses, phase) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (int c = 0; c < 100'000; ++c) {
                const double s = std::uniform_real_distribution<double>(0.3, 80)(random);
                const qint64 last =
                    now - qint64(std::uniform_real_distribution<double>(0, 60)(random) * day);
                // Books are referred to by the numbers 1 to 4, which relies on the four rows
                // inserted above being numbered from 1. Values are bound by position, so their
                // order must follow the column list.
                q.addBindValue(1 + c % 4);
                q.addBindValue(QStringLiteral("word%1").arg(c));
                q.addBindValue(QStringLiteral("word%1[w%1]meaning of word %1").arg(c));
                q.addBindValue(s);
                q.addBindValue(5.0);
                // Due the rounded stability in days after the last review: 10.4 with a review 15
                // days ago falls due 5 days before now, while 0.3 rounds to 0 and is due at once.
                q.addBindValue(last + qint64(std::round(s) * double(day)));
                q.addBindValue(last);
                q.addBindValue(10);
                q.addBindValue(1);
                q.addBindValue(2);
                q.exec();
            }
            q.prepare("INSERT INTO answers(time, card, mode, right, ms) VALUES(?, ?, ?, ?, ?)");
            for (int a = 0; a < 1'000'000; ++a) {
                // One answer every 5,184 ms, from 60 days ago up to 5,184 ms before now.
                q.addBindValue(now - 60 * day + qint64(a) * (60 * day / 1'000'000));
                // Goes through the cards ten times, which agrees with the 10 bound for reps above.
                // As 100,000 divides by 4 and 5, a card has the same mode and result each time.
                q.addBindValue(1 + a % 100'000);
                q.addBindValue(1 + a % 4);
                q.addBindValue(a % 5 != 0 ? 1 : 0);
                q.addBindValue(1000 + a % 3000);
                q.exec();
            }
            // The bulk inserts bypass ProgressStore::record, so the daily totals are summed here.
            // A Julian day turns at noon, so local midnight ends in .5 and adding 0.5 gives a
            // whole number: 2000-01-01 becomes 2451545.
            q.exec("INSERT INTO days(day, answers, right) SELECT CAST(julianday(date(time / "
                   "1000, 'unixepoch', 'localtime')) + 0.5 AS INTEGER), count(*), sum(right) "
                   "FROM answers GROUP BY 1");
            q.exec("COMMIT");
            // Moves the journal into the main file and cuts it to zero length, so the benchmarks
            // do not begin with a huge journal. It has to follow the commit.
            q.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            db.close();
        }
        // Qt wants no QSqlDatabase or QSqlQuery left on a connection being removed, hence the
        // inner scope around db and q.
        QSqlDatabase::removeDatabase("bulk");
        store = std::make_unique<progress::ProgressStore>(path);
        if (!store->open_at(now).ok)
            store.reset();
    }
};

// Builds the file on first use and shares it afterwards. The benchmarks call this before their
// timed loops, so the long build is not measured, and a run filtered to others never pays for it.
BigFile& big() {
    static BigFile file;
    return file;
}

void due_count(benchmark::State& state) {
    if (!big().store) {
        state.SkipWithError("no file");
        return;
    }
    int due = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(due = big().store->due_count(now));
    state.counters["due"] = due;
    state.counters["bytes_per_answer"] =
        double(file_bytes(big().path)) / double(big().store->answer_count());
}
BENCHMARK(due_count)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void statistics(benchmark::State& state) {
    if (!big().store) {
        state.SkipWithError("no file");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(big().store->statistics(now));
}
BENCHMARK(statistics)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Start-up's open of the same file: its quick check, the journal mode, the schema version.
void open_file(benchmark::State& state) {
    if (!big().store) {
        state.SkipWithError("no file");
        return;
    }
    for (auto _ : state) {
        // Construction, opening and the destructor at the end of the pass are all timed, while the
        // shared store object stays alive beside this one.
        progress::ProgressStore store(big().path);
        if (!store.open_at(now).ok)
            state.SkipWithError("cannot open");
    }
}
BENCHMARK(open_file)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    // Qt's SQL drivers are plugins and need an application object before a database is opened.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
