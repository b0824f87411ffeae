// The word locator over long texts: the cost of one word mark must not grow with the text. The
// text is the GNU GPL 3 as Debian ships it (35 KB), repeated up to 1 MB; the marks are every
// word start, punctuation and symbols included, as the engine reports them.

#include "speech/word_locator.h"

#include <QFile>

#include <benchmark/benchmark.h>

using namespace speech;

namespace {

QString text_of(qsizetype bytes) {
    QFile f(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    const QString gpl = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    if (gpl.isEmpty())
        return {};
    QString text;
    while (text.size() < bytes)
        text += gpl;
    text.truncate(bytes);
    return text;
}

// 1-based code points of every start of a run of non-space characters.
std::vector<int> word_marks(const QString& text) {
    std::vector<int> marks;
    bool space = true;
    for (int i = 0; i < text.size(); ++i) {
        const bool here = text.at(i).isSpace();
        if (space && !here)
            marks.push_back(i + 1);
        space = here;
    }
    return marks;
}

void BM_LocateEveryMark(benchmark::State& state) {
    const QString text = text_of(state.range(0));
    if (text.isEmpty()) {
        state.SkipWithError("GPL-3 text not found");
        return;
    }
    const std::vector<int> marks = word_marks(text);
    for (auto _ : state) {
        const WordLocator locator(text);
        for (const int mark : marks)
            benchmark::DoNotOptimize(locator.locate(mark));
    }
    // Seconds per mark, the locator's set-up included.
    state.counters["per_mark"] =
        benchmark::Counter(double(marks.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    state.counters["marks"] = double(marks.size());
}

} // namespace

BENCHMARK(BM_LocateEveryMark)
    ->Arg(35 * 1024)
    ->Arg(300 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
