// Exports COPIES copies of the GNU GPL 3 the way a learner does: the text in the reader's box,
// TXT2WAV clicked, the save dialog answered, on the offscreen window with its own progress
// window and the espeak-ng US English voice. A 1 ms timer on the window's thread measures
// the longest time the thread did not run its event loop, from the click until the export's
// events have been handled. Prints one line of key=value pairs.
// Usage: export_from_window COPIES OUT.wav

#include "app/form1.h"
#include "app/speech_panel.h"
#include "bench/gpl_text.h"
#include "tests/app/fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COPIES OUT.wav\n", argv[0]);
        return 2;
    }
    const int copies = std::atoi(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const std::optional<QString> gpl = gpl_text(copies);
    if (!gpl) {
        std::fprintf(stderr, "GPL-3 text not found\n");
        return 2;
    }
    const QString& text = *gpl;

    // The run's settings, review book and progress stay out of the user's folders.
    QTemporaryDir home;
    Services services;
    services.settings_path = home.filePath(QStringLiteral("vocab-trainer.conf"));
    services.review_book_path = home.filePath(QStringLiteral("review.txt"));
    services.progress_path = home.filePath(QStringLiteral("progress.sqlite"));
    services.reset_settings = true;
    auto dialog = std::make_unique<ScriptedFileDialog>();
    auto box = std::make_unique<RecordingMessageBox>();
    ScriptedFileDialog& save = *dialog;
    RecordingMessageBox& boxes = *box;
    services.ComDlg = std::move(dialog);
    services.MsgBox = std::move(box);
    services.create_voice = [](speech::Status* status) {
        return speech::Voice::create(speech::make_espeak_synthesizer(), status);
    };
    Form1 form(std::move(services));
    if (const Status loaded = form.Load(); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.message));
        return 1;
    }
    form.show();
    const Controls& c = form.controls();
    form.study_loop().pause(); // no browse words during the measurement
    speech::Voice* voice = form.voice();
    for (const speech::VoiceToken& t : voice->GetVoices())
        if (t.GetDescription() == QLatin1String("English (America), male"))
            voice->setVoice(t).ignore_failure(); // a token of its own list
    c.MainTxtBox->setText(text);
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    double click_s = 0, settled_s = 0;
    qint64 last_beat = 0, longest_stall_ms = 0, longest_stall_end_ms = 0;
    bool measuring = false;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (!measuring)
            return;
        const qint64 now = clock.elapsed();
        if (now - last_beat > longest_stall_ms) {
            longest_stall_ms = now - last_beat;
            longest_stall_end_ms = now;
        }
        last_beat = now;
    });
    beat.start();
    bool ended = false;
    QObject::connect(voice, &speech::Voice::EndStream, [&](int, qint64) { ended = true; });

    QTimer::singleShot(0, [&] {
        save.pick(out);
        measuring = true;
        clock.start();
        c.txt2wav->click();
        click_s = double(clock.nsecsElapsed()) / 1e9;
    });
    // Until the export's end has been handled, then a little longer for what follows it.
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < 1800000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (click_s > 0 && ended && !form.speech_state().speaking) {
            if (settled_s == 0)
                settled_s = double(clock.nsecsElapsed()) / 1e9;
            if (clock.elapsed() > qint64(settled_s * 1000) + 300)
                break;
        }
    }
    const QString said = boxes.shown.empty() ? QStringLiteral("none") : boxes.shown.back().prompt;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("seconds=%.3f settled_s=%.3f longest_stall_ms=%lld (ending %.3f s after the click) "
                "bytes=%lld box=\"%s\" "
                "peak_rss_mb=%.1f\n",
                click_s, settled_s, static_cast<long long>(longest_stall_ms),
                double(longest_stall_end_ms) / 1000, static_cast<long long>(QFileInfo(out).size()),
                qPrintable(said), double(usage.ru_maxrss) / 1024.0);
    return settled_s > 0 ? 0 : 1;
}
