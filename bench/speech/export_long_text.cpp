// Exports COPIES copies of the GNU GPL 3 to a SAFT44kHz16BitStereo file through Voice, with
// the voice's events taken on this thread the way the window takes them during an export
// (a 20 ms wait, then the event loop for up to 20 ms). Prints one line of key=value pairs:
// seconds, audio seconds, file bytes, word events and this process's peak RSS.
// Usage: export_long_text COPIES OUT.wav [TYPE]   (TYPE: a format type, 35 by default)

#include "bench/gpl_text.h"
#include "speech/voice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <sys/resource.h>

using namespace speech;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s COPIES OUT.wav [TYPE]\n", argv[0]);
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

    Status status;
    auto voice = Voice::create(make_espeak_synthesizer(), &status, std::make_shared<NullStream>());
    if (!voice) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message));
        return 1;
    }
    for (const VoiceToken& t : voice->GetVoices())
        if (t.GetDescription() == QLatin1String("English (America), male"))
            voice->setVoice(t).ignore_failure(); // a token of its own list

    // What the window keeps of each event while it exports.
    qint64 words = 0, done = 0, ends = 0;
    QObject::connect(voice.get(), &Voice::Word, [&](int, qint64, int at, int length) {
        ++words;
        done = at + length;
    });
    QObject::connect(voice.get(), &Voice::EndStream, [&](int, qint64) { ++ends; });

    QElapsedTimer clock;
    clock.start();
    auto file = std::make_shared<FileStream>();
    file->Format().setType(argc == 4 ? std::atoi(argv[3]) : default_format_type);
    if (const Status opened = file->Open(out); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.message));
        return 1;
    }
    voice->setAllowAudioOutputFormatChangesOnNextSet(false);
    voice->setAudioOutputStream(file).ignore_failure(); // taking a stream cannot fail
    if (const Status spoken = voice->Speak(text, SVSFlagsAsync); !spoken) {
        std::fprintf(stderr, "%s\n", qPrintable(spoken.message));
        return 1;
    }
    while (!voice->WaitUntilDone(20))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const Status closed = file->Close();
    while (ends == 0 && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!closed) {
        std::fprintf(stderr, "%s\n", qPrintable(closed.message));
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const qint64 bytes = QFileInfo(out).size();
    const AudioFormat& f = file->Format();
    std::printf("seconds=%.3f audio_s=%.1f bytes=%lld words=%lld progress=%lld/%lld "
                "peak_rss_mb=%.1f\n",
                seconds, double(bytes - 44) / (f.sample_rate() * f.block_align()),
                static_cast<long long>(bytes), static_cast<long long>(words),
                static_cast<long long>(done), static_cast<long long>(text.size()),
                double(usage.ru_maxrss) / 1024.0);
    return 0;
}
