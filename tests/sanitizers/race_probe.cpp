// Checks the race detector's set-up itself: a functor handed to another thread through Qt's
// queue is ordered after what the poster did before posting (no report), a blocking call's
// caller sees what the functor did (no report), and a write after the post still races with
// the functor's read (a report). The last keeps the hand-off annotations from hiding races.

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <semaphore>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    QCoreApplication app(argc, argv);
    QThread thread;
    thread.start();
    QObject home;
    home.moveToThread(&thread);

    int value = 0;
    int seen = 0;
    std::binary_semaphore ran(0);
    const char* mode = argv[1];
    if (std::strcmp(mode, "queued") == 0) {
        value = 1;
        QMetaObject::invokeMethod(
            &home,
            [&] {
                seen = value;
                ran.release();
            },
            Qt::QueuedConnection);
        ran.acquire();
    } else if (std::strcmp(mode, "blocking") == 0) {
        QMetaObject::invokeMethod(
            &home, [&] { value = 2; }, Qt::BlockingQueuedConnection);
        seen = value;
    } else if (std::strcmp(mode, "write-after-post") == 0) {
        // The read waits for the write on a relaxed flag, which orders nothing for the
        // detector: were the read first, the event loop's own wake-up could order the two and
        // hide the race on a busy machine.
        std::atomic<bool> written{false};
        QMetaObject::invokeMethod(
            &home,
            [&] {
                while (!written.load(std::memory_order_relaxed))
                    std::this_thread::yield();
                seen = value;
                ran.release();
            },
            Qt::QueuedConnection);
        value = 3; // not ordered with the read above: a race
        written.store(true, std::memory_order_relaxed);
        ran.acquire();
    } else {
        return 2;
    }
    thread.quit();
    thread.wait();
    std::printf("seen %d\n", seen);
    return 0;
}
