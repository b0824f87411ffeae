// The README's statistics screenshot: a scripted month of answers written into a private data
// folder (never the real time: the month ends at a fixed instant), then the 学习统计 window of
// a window loaded on that folder. Run it through scripts/screenshots.sh.
// Usage: shoot_statistics <folder>

#include "app/font_aliases.h"
#include "app/form1.h"
#include "app/translations.h"
#include "progress/progress_store.h"
#include "study/memory_schedule.h"
#include "wordbook/catalogue.h"
#include "wordbook/review_book.h"
#include "wordbook/splitter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <random>

namespace {

constexpr qint64 minute = 60'000;
constexpr qint64 day = 86'400'000;

struct Learner {
    progress::ProgressStore& store;
    std::mt19937 random;
    std::map<QString, MemoryCard> cards; // what the store holds, by book and headword

    // One answer: right with the chance the schedule gives the word (0.6 for a new one).
    void answer(const QString& book, const QString& line, qint64 t) {
        const QString headword = wordbook::headword_of(line).toString();
        MemoryCard& card = cards[book + u'\n' + headword];
        double chance = 0.6;
        if (card.reps > 0) {
            const double days = double(t - card.last_review) / double(day);
            chance =
                days < 1 ? 0.85 : study::fsrs::retrievability(std::floor(days), card.stability);
        }
        const bool right = std::uniform_real_distribution<double>(0, 1)(random) < chance;
        const progress::Answer a{
            t, book, headword, line, 1 + int(random() % 4), right, 1500 + int(random() % 4000)};
        if (store.record(a, [&](const MemoryCard& c) {
                return study::review(c, study::rating_for(right), t);
            }))
            card = *store.card(book, headword);
    }
};

QStringList book_lines(const char* entry) {
    WordBook book;
    const text::TextResult text =
        wordbook::builtin_book_text(*wordbook::find_builtin_book(QString::fromLatin1(entry)));
    wordbook::book_intake(book, text.text); // the built-in books are clean
    return book.book_lines.mid(0, book.word_total);
}

// Thirty days up to `end`: each evening the words due, then new ones; two days missed.
void write_month(progress::ProgressStore& store, qint64 end) {
    Learner learner{store, std::mt19937(2026), {}};
    const QStringList cet4 = book_lines("CET_4");
    const QStringList zk2 = book_lines("ZK_2");
    int next_cet4 = 0, next_zk2 = 0;
    for (int d = 29; d >= 0; --d) {
        if (d == 21 || d == 12)
            continue; // days without study
        qint64 t = end - qint64(d) * day - 2 * 3'600'000;
        for (const progress::DueWord& w : store.due_words(t)) {
            learner.answer(w.book, w.line, t);
            t += 20'000;
        }
        for (int n = 0; n < 25; ++n, t += 25'000)
            learner.answer("CET_4", cet4[next_cet4++], t);
        if (d % 3 == 0) {
            for (int n = 0; n < 10; ++n, t += 25'000)
                learner.answer("ZK_2", zk2[next_zk2++], t);
        }
        // The misses come back after their step, the same evening.
        t += 12 * minute;
        for (const progress::DueWord& w : store.due_words(t)) {
            learner.answer(w.book, w.line, t);
            t += 20'000;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("TZ", "UTC");
    load_font_aliases();
    QApplication app(argc, argv);
    // The captions in Chinese, as a learner sees them.
    install_translation(app, translation_dirs(QCoreApplication::applicationDirPath()), false);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shoot_statistics <folder>\n");
        return 2;
    }
    const qint64 end = QDateTime(QDate(2026, 3, 31), QTime(21, 0), Qt::UTC).toMSecsSinceEpoch();
    QTemporaryDir home;
    const QString progress_path = home.filePath(QStringLiteral("vocab-trainer/progress.sqlite"));
    {
        progress::ProgressStore store(progress_path);
        if (!store.open_at(end)) {
            std::fprintf(stderr, "cannot write the month's answers\n");
            return 1;
        }
        write_month(store, end);
    }
    Services services;
    services.settings_path = home.filePath(QStringLiteral("vocab-trainer.conf"));
    services.review_book_path = home.filePath(QStringLiteral("review.txt"));
    services.progress_path = progress_path;
    services.clock = std::make_shared<study::ManualClock>(end);
    Form1 form(std::move(services));
    if (const Status loaded = form.Load(); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.message));
        return 1;
    }
    form.study_stats_Click();
    StatsWindow* stats = form.stats_window();
    stats->move(40, 20);
    if (!QTest::qWaitForWindowExposed(stats))
        std::fprintf(stderr, "the window did not show\n");
    QTest::qWait(500);
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath("statistics.png");
    if (!stats->grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    form.Unload();
    return 0;
}
