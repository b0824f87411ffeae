// The spread of the study timer's intervals: 50 ticks of Timer1 at the browse interval, beside a
// coarse Qt timer of the same interval running in the same event loop.
//   bench_timer [interval_ms]   (default 2000; other arguments are ignored)

#include "app/form_controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int intervals = 50;

struct Spread {
    std::vector<double> ms;
    QElapsedTimer clock;
    void tick() {
        if (clock.isValid())
            ms.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
    }
    void print(const char* name, int interval) const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        std::printf("%-14s n=%zu  min %.1f  median %.1f  max %.1f ms  (interval %d ms, "
                    "early by up to %.1f %%)\n",
                    name, s.size(), s.front(), s[s.size() / 2], s.back(), interval,
                    std::max(0.0, (interval - s.front()) * 100.0 / interval));
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int interval = 2000;
    if (argc > 1 && argv[1][0] != '-')
        interval = std::max(1, std::atoi(argv[1]));

    Spread precise, coarse;
    FormTimer timer1;
    QObject::connect(&timer1, &FormTimer::Timer, [&] { precise.tick(); });
    QTimer plain;
    plain.setTimerType(Qt::CoarseTimer);
    QObject::connect(&plain, &QTimer::timeout, [&] { coarse.tick(); });

    QObject::connect(&timer1, &FormTimer::Timer, &app, [&] {
        if (precise.ms.size() >= intervals && coarse.ms.size() >= intervals)
            app.quit();
    });
    precise.tick();
    coarse.tick();
    timer1.setInterval(interval);
    timer1.setEnabled(true);
    plain.start(interval);
    app.exec();
    precise.print("Timer1", interval);
    coarse.print("coarse QTimer", interval);
    return 0;
}
