// The reader's memory with a long text: the offscreen window with the program's own voices
// (no sound device here: the null device paces the speech in real time), the text put in the
// reader's box, Speak clicked, the resident size sampled while it speaks and after Stop.
// The window gives back its unused memory once a minute, as the program's does. Prints one line
// of key=value pairs, sizes in MB.
// Usage: reader_memory MEGABYTES SPEAK_SECONDS

#include "app/form1.h"
#include "app/memory_trim.h"
#include "bench/gpl_text.h"
#include "tests/app/fakes.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double rss_mb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// Runs the event loop for ms, returning the highest sample, taken every 50 ms.
double run_for(int ms) {
    double top = rss_mb();
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] { top = std::max(top, rss_mb()); });
    sample.start(50);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return std::max(top, rss_mb());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    give_back_large_blocks_at_once(); // as the program starts
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MEGABYTES SPEAK_SECONDS\n", argv[0]);
        return 2;
    }
    const double megabytes = std::atof(argv[1]);
    const int speak_ms = std::atoi(argv[2]) * 1000;

    // The run's settings, review book and progress stay out of the user's folders.
    QTemporaryDir home;
    Services services;
    services.settings_path = home.filePath(QStringLiteral("vocab-trainer.conf"));
    services.review_book_path = home.filePath(QStringLiteral("review.txt"));
    services.progress_path = home.filePath(QStringLiteral("progress.sqlite"));
    services.reset_settings = true;
    services.ComDlg = std::make_unique<ScriptedFileDialog>();
    services.MsgBox = std::make_unique<RecordingMessageBox>();
    Form1 form(std::move(services));
    if (const Status loaded = form.Load(); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.message));
        return 1;
    }
    form.show();
    release_unused_memory_every(&app, 60000); // as the program does
    form.study_loop().pause();                // no browse words during the measurement
    const Controls& c = form.controls();
    const std::optional<QString> gpl = gpl_text(1);
    if (!gpl || gpl->isEmpty()) {
        std::fprintf(stderr, "GPL-3 text not found\n");
        return 2;
    }
    const int copies = std::max(1, int(megabytes * 1e6 / double(gpl->size())));
    run_for(1000);
    release_unused_memory(); // as the program does once a minute
    const double idle = run_for(1000);

    // The learner's text, as the box takes it from the clipboard; the bench's copy goes.
    c.MainTxtBox->setText(gpl->repeated(copies));
    const double text_mb = double(gpl->size()) * copies * 2 / 1e6; // UTF-16
    const double loaded = run_for(2000);

    c.SpeakBtn->click();
    // The highest sample of each 10 s, to show a trend apart from the start's peak.
    double speaking = 0;
    QStringList tens;
    for (int done = 0; done < speak_ms; done += 10000) {
        const double top = run_for(std::min(10000, speak_ms - done));
        speaking = std::max(speaking, top);
        tens << QString::number(top, 'f', 1);
    }
    const bool spoke = form.speech_state().speaking;
    c.SpeakBtn->click(); // Stop
    const double after = run_for(3000);
    release_unused_memory();
    const double trimmed = run_for(1000);

    std::printf("text_utf16_mb=%.1f idle=%.1f loaded=%.1f speaking_peak=%.1f after_stop=%.1f "
                "after_trim=%.1f goal_at_most=%.1f spoke=%s each_10s=%s\n",
                text_mb, idle, loaded, speaking, after, trimmed, idle + 2 * text_mb,
                spoke ? "yes" : "no", qPrintable(tens.join(u',')));
    return spoke ? 0 : 1;
}
