// Book intake and decoding speed: CET-4 and a full 10,001-word book through the intake, a 10 MB
// GBK file through the decoder, 50 MB of random bytes from disk to the word lists, and a 255 MB
// book of one line (no words: the current book stays) with the peak memory it takes.

#include "text/text_file.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

using namespace wordbook;

namespace {

// The entry must name a built-in book: the lookup's result is dereferenced with no check.
QString book_text(QStringView entry) {
    return builtin_book_text(*find_builtin_book(entry)).text;
}

// The built-in books joined and repeated until the text holds exactly `words` lines.
QString book_of(int words) {
    // Joined once up front, so the loop below only searches and copies; a book's last line stays
    // separate from the next book's first only through its own CR LF.
    QString all;
    for (const BuiltinBook& book : builtin_books())
        all += builtin_book_text(book).text;
    QString text;
    qsizetype pos = 0;
    for (int i = 0; i < words; ++i) {
        // Wraps to the start when no CR LF is left. With "a\r\nb\r\n" and three words, the slices
        // are 0 to 3 and 3 to 6, then the search from 6 finds nothing and the third slice is 0 to
        // 3 again. Text after the last CR LF is never copied.
        qsizetype end = all.indexOf(u"\r\n", pos);
        if (end < 0) {
            pos = 0;
            end = all.indexOf(u"\r\n");
        }
        // The two extra characters keep the CR LF, which separates this line from the next one in
        // the result.
        text += QStringView(all).sliced(pos, end + 2 - pos);
        pos = end + 2;
    }
    return text;
}

void run_intake(benchmark::State& bench, const QString& text) {
    // One book serves the whole loop, so only the first pass meets empty lists; building it inside
    // the loop would measure what run_first_intake measures.
    auto state = std::make_unique<WordBook>();
    for (auto _ : bench) {
        IntakeReport report = book_intake(*state, text);
        // Keeps the optimizer from dropping a report that nothing else reads.
        benchmark::DoNotOptimize(report);
    }
    bench.counters["words"] = state->word_total;
}

// The first load into empty lists (start-up, or a book longer than any before).
void run_first_intake(benchmark::State& bench, const QString& text) {
    for (auto _ : bench) {
        // Building the book is kept off the clock, so the figure holds the intake into new lists
        // and not their construction.
        bench.PauseTiming();
        auto state = std::make_unique<WordBook>();
        bench.ResumeTiming();
        IntakeReport report = book_intake(*state, text);
        benchmark::DoNotOptimize(report);
        bench.PauseTiming();
        // Freed by hand while the clock is stopped; left to the end of the scope, the destructor
        // would run in timed code.
        state.reset();
        bench.ResumeTiming();
    }
}

// The same or a same-sized book again: the lists' storage is reused.
void BM_intake_cet4(benchmark::State& bench) {
    run_intake(bench, book_text(u"CET_4"));
}

void BM_intake_cet4_first(benchmark::State& bench) {
    run_first_intake(bench, book_text(u"CET_4"));
}

void BM_intake_10001_words_first(benchmark::State& bench) {
    // As many lines as the lists can hold and not one more, so no line is turned away for
    // capacity. The text is built before the timed loop starts.
    run_first_intake(bench, book_of(word_list_capacity));
}

void BM_intake_10001_words(benchmark::State& bench) {
    run_intake(bench, book_of(word_list_capacity));
}

void BM_decode_gbk_10mb(benchmark::State& bench) {
    const QByteArray cet6 = QStringEncoder("GBK")(book_text(u"CET_6"));
    QByteArray bytes;
    while (bytes.size() < 10 * 1000 * 1000)
        bytes += cet6;
    // Whole copies overshoot the size, and the cut brings it to exactly 10,000,000 bytes. It may
    // split a two-byte character, leaving half of one at the end.
    bytes.truncate(10 * 1000 * 1000);
    for (auto _ : bench) {
        QString text = text::decode_text(bytes);
        benchmark::DoNotOptimize(text);
    }
    bench.SetBytesProcessed(bench.iterations() * bytes.size());
}

void BM_load_random_50mb(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random.txt"));
    {
        // Left unfilled because the generator overwrites all of it: 50,000,000 / 4 = 12,500,000
        // values of four bytes, with no remainder.
        QByteArray bytes(50 * 1000 * 1000, Qt::Uninitialized);
        // The fixed seed gives the same bytes on every run, so results can be compared.
        QRandomGenerator random(7);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile file(path);
        // The enclosing block closes the file and frees the buffer before anything is timed.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            bench.SkipWithError("cannot write the random file");
            return;
        }
    }
    auto state = std::make_unique<WordBook>();
    for (auto _ : bench) {
        // Reading sits inside the loop, so the time covers file access and decoding as well as the
        // intake.
        const text::TextResult read = text::read_text_file(path);
        IntakeReport report = book_intake(*state, read.text);
        benchmark::DoNotOptimize(report);
    }
    bench.counters["words"] = state->word_total;
}

// The process's peak resident memory so far, in MB.
double peak_rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        // The kernel's high-water mark in kB, which does not fall when memory is freed; 2048 gives
        // 2.0. Without this key the function returns 0.
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
    }
    return 0;
}

void BM_load_single_line_255mb(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one-line.txt"));
    constexpr qsizetype size = 255LL * 1024 * 1024;
    {
        QFile file(path);
        // No line break in the piece, and 255 pieces of 1 MiB make up the size exactly, so the
        // file is a single line.
        const QByteArray piece(1 << 20, 'x');
        if (!file.open(QIODevice::WriteOnly)) {
            bench.SkipWithError("cannot write the file");
            return;
        }
        for (qsizetype written = 0; written < size; written += piece.size())
            file.write(piece);
    }
    auto book = std::make_unique<WordBook>();
    // A real book goes in first, so that words_kept can show whether it outlived the wordless
    // file.
    book_intake(*book, book_text(u"ZK_2"));
    const double before = peak_rss_mb();
    for (auto _ : bench) {
        const text::TextResult read = text::read_text_file(path);
        IntakeReport report = book_intake_unless_empty(*book, read.text);
        benchmark::DoNotOptimize(report);
    }
    bench.counters["words_kept"] = book->word_total;
    bench.counters["peak_MB"] = peak_rss_mb();
    // Growth counts only what rises above the highest point the process had reached before,
    // earlier benchmarks included: a peak of 300 MB before and 900 MB after gives 600.
    bench.counters["peak_growth_MB"] = peak_rss_mb() - before;
    bench.counters["file_MB"] = double(size) / (1024 * 1024);
}

} // namespace

BENCHMARK(BM_intake_cet4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_intake_10001_words)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_intake_cet4_first)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_intake_10001_words_first)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_decode_gbk_10mb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_random_50mb)->Unit(benchmark::kMillisecond);
// One pass is enough for a high-water mark, which repeats of the same work would not make clearer.
BENCHMARK(BM_load_single_line_255mb)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
