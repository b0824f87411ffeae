// One look-up with its base forms, over the built-in books, the wordlib books (VT_WORDLIB, if
// given) and WordNet's database: the time of each (goal: 20 ms at most) and the memory the
// look-up adds, the resident size after the books are indexed and a few thousand words were
// looked up against the size before (goal: 10 MB at most).

#include "lookup/lookup.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// A line of /proc/self/status in MB: RssAnon is the memory the process holds, RssFile the
// pages of mapped files (the database's, among them) that are resident now; the system takes
// those back when it needs the room.
double status_mb(const char* which) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == which) {
            status >> kb;
            break;
        }
        status.ignore(1 << 16, '\n');
    }
    return double(kb) / 1024.0;
}

const lookup::Lookup& the_lookup() {
    static const std::unique_ptr<lookup::Lookup> made = [] {
        const QString wordlib = qEnvironmentVariable("VT_WORDLIB");
        return std::make_unique<lookup::Lookup>(lookup::program_books(wordlib, {}, {}));
    }();
    return *made;
}

void look_up(benchmark::State& state, const char* word) {
    const lookup::Lookup& l = the_lookup();
    const QString text = QString::fromUtf8(word);
    std::size_t found = 0;
    for (auto _ : state) {
        const lookup::LookupResult r = l.look_up(text);
        found = r.entries.size() + r.senses.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["entries_and_senses"] = double(found);
}

BENCHMARK_CAPTURE(look_up, went, "went")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(look_up, running, "running")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(look_up, better, "better")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(look_up, gave_up, "gave up")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(look_up, break_, "break")->Unit(benchmark::kMillisecond); // 60 senses
BENCHMARK_CAPTURE(look_up, nowhere, "qzxvbn")->Unit(benchmark::kMillisecond);

// What the first look-up of a run waits for: reading and indexing the books, mapping the
// database.
void build(benchmark::State& state) {
    for (auto _ : state) {
        const lookup::Lookup l(lookup::program_books(qEnvironmentVariable("VT_WORDLIB"), {}, {}));
        benchmark::DoNotOptimize(l.has_wordnet());
    }
}
BENCHMARK(build)->Unit(benchmark::kMillisecond);

// Building the look-up (indexing the books, mapping the database), then 100 look-ups as a
// long reading session might make, then every headword of the built-in books (about 9,300):
// what each adds to the process.
void memory_added(benchmark::State& state) {
    QStringList words;
    for (const lookup::BookSource& book : lookup::program_books({}, {}, {})) {
        for (const QString& line : book.lines)
            words << line.section(u'[', 0, 0);
    }
    for (auto _ : state) {
        const double anon = status_mb("RssAnon:");
        const double file = status_mb("RssFile:");
        const lookup::Lookup l(lookup::program_books(qEnvironmentVariable("VT_WORDLIB"), {}, {}));
        state.counters["built_anon_mb"] = status_mb("RssAnon:") - anon;
        std::size_t senses = 0;
        for (qsizetype i = 0; i < words.size(); ++i) {
            senses += l.look_up(words[i]).senses.size();
            if (i == 99) {
                state.counters["100_anon_mb"] = status_mb("RssAnon:") - anon;
                state.counters["100_mapped_mb"] = status_mb("RssFile:") - file;
            }
        }
        benchmark::DoNotOptimize(senses);
        state.counters["all_anon_mb"] = status_mb("RssAnon:") - anon;
        state.counters["all_mapped_mb"] = status_mb("RssFile:") - file;
    }
}
BENCHMARK(memory_added)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
