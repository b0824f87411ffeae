// Speak to first sample heard: one word is spoken on the default audio device again and again,
// and each time the delay from Speak() to the word's event is taken. The event fires when the
// sound server's own clock says the word's first sample was played, so the delay holds the
// engine, the stream's opening and the server's buffer.
//
// Usage: first_heard [RUNS]. Run with a sound server (first_heard.sh starts private ones).

#include "speech/device_stream.h"
#include "speech/voice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace speech;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    Status status;
    auto voice = Voice::create(make_espeak_synthesizer(), &status);
    if (!voice) {
        std::printf("no voice: %s\n", qPrintable(status.message));
        return 1;
    }
    auto device = std::dynamic_pointer_cast<DeviceStream>(voice->AudioOutputStream());
    QElapsedTimer clock;
    qint64 word_at = -1;
    int ended = 0;
    QObject::connect(voice.get(), &Voice::Word, voice.get(),
                     [&](int, qint64, int, int) { word_at = clock.nsecsElapsed(); });
    QObject::connect(voice.get(), &Voice::EndStream, voice.get(), [&](int, qint64) { ++ended; });
    std::vector<double> ms;
    int unheard = 0;
    for (int i = 0; i <= runs; ++i) { // the first run is the warm-up
        word_at = -1;
        const int before = ended;
        clock.start();
        if (!voice->Speak(QStringLiteral("hello"), SVSFlagsAsync))
            return 1;
        QElapsedTimer guard;
        guard.start();
        while (ended == before && guard.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!device->heard_on_device())
            ++unheard;
        if (i > 0 && word_at >= 0)
            ms.push_back(double(word_at) / 1e6);
        QThread::msleep(300);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("first heard: no word event\n");
        return 1;
    }
    std::printf("first heard: %zu runs, median %.1f ms, p90 %.1f ms, min %.1f ms, max %.1f ms, "
                "%d not on a device\n",
                ms.size(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.front(), ms.back(),
                unheard);
    return ms[ms.size() / 2] <= 60.0 && unheard == 0 ? 0 : 1;
}
