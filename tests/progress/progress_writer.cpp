// One of two processes answering at once: records N answers over ten words into the file.
// Arguments: FILE N NAME.

#include "progress/progress_store.h"

#include <QCoreApplication>

#include <cstdio>

// Takes one progress file from opening to N recorded answers, each handed to the store before the
// next is made. It ends with status 2 for a wrong number of arguments, 1 when the file does not
// open or an answer is not recorded, and 0 once all are in.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    progress::ProgressStore store(args[1]);
    const qint64 t0 = 1'772'441'200'000;
    if (const auto opened = store.open_at(t0); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.message));
        return 1;
    }
    const int n = args[2].toInt();
    for (int i = 0; i < n; ++i) {
        const progress::Answer a{t0 + i,
                                 QStringLiteral("CET_4"),
                                 QStringLiteral("w%1").arg(i % 10),
                                 QStringLiteral("w[x]m"),
                                 1,
                                 i % 3 != 0,
                                 800};
        // Counts up from the card the store passes in, so the final reps show whether another
        // process's answer was overwritten.
        const Status s = store.record(a, [&](const MemoryCard& c) {
            MemoryCard next = c;
            ++next.reps;
            next.due = t0 + i;
            return next;
        });
        if (!s) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[3]), qPrintable(s.message));
            return 1;
        }
    }
    return 0;
}
