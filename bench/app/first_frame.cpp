// Start-up to the first painted frame. Prints the wall clock (ns since the epoch) once the first
// frame of the window was painted, then ends; startup.sh takes the time from just before it ran.
//   first_frame bare       a bare Qt window
//   first_frame app        the program's window, started as the program starts it
//   first_frame fill FILE N   N logged answers over 5,000 words into the progress file FILE

#include "app/font_aliases.h"
#include "app/form1.h"
#include "app/pictures.h"
#include "app/session_platform.h"
#include "app/translations.h"
#include "app/window_system.h"
#include "progress/progress_store.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

// Prints the time once the first paint of the watched window was done, and quits.
class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("%lld\n",
                            static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool m_seen = false;
};

int bare(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 120);
    FirstPaint watch;
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}

// As the program's start_app.
int program(int argc, char** argv) {
    load_font_aliases();
    choose_session_platform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vocab-trainer"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vocab Trainer"));
    QApplication::setWindowIcon(heart_icon());
    QApplication::setQuitOnLastWindowClosed(false);
    install_translation(app, translation_dirs(QCoreApplication::applicationDirPath()),
                        english_locale());
    wsys::init_common_controls_ex({});
    Form1 form1{Services{}};
    FirstPaint watch;
    form1.installEventFilter(&watch);
    if (const Status loaded = form1.Load(); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.message));
        return 1;
    }
    form1.show();
    return app.exec();
}

int fill(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    progress::ProgressStore store(args.value(2));
    const qint64 t0 = 1'700'000'000'000;
    if (const auto opened = store.open_at(t0); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.message));
        return 1;
    }
    const int n = args.value(3).toInt();
    for (int i = 0; i < n; ++i) {
        const progress::Answer a{t0 + qint64(i) * 1000,
                                 QStringLiteral("CET_4"),
                                 QStringLiteral("w%1").arg(i % 5000),
                                 QStringLiteral("w%1[w]n. 词").arg(i % 5000),
                                 1,
                                 i % 3 != 0,
                                 1500};
        const Status s = store.record(a, [&](const MemoryCard& c) {
            MemoryCard next = c;
            ++next.reps;
            next.due = a.time + 86'400'000;
            next.last_review = a.time;
            return next;
        });
        if (!s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.message));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "bare")
        return bare(argc, argv);
    if (mode == "app")
        return program(argc, argv);
    if (mode == "fill" && argc == 4)
        return fill(argc, argv);
    std::fprintf(stderr, "usage: first_frame bare|app|fill FILE N\n");
    return 2;
}
