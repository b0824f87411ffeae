#include "speech/export.h"

#include "speech/file_stream.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace speech {
namespace {

// Purged speech stops within an engine chunk; this only bounds a stuck device.
constexpr int stop_wait_ms = 10000;

// Silence in the stream's format, written while the voice is idle.
Status write_silence(AudioStream& stream, int ms) {
    const AudioFormat& format = stream.Format();
    const qint64 frames = qint64(format.sample_rate()) * ms / 1000;
    // 8-bit samples are unsigned: their silence is the middle value.
    const QByteArray block(qsizetype(frames * format.block_align()),
                           format.bits() == 8 ? char(0x80) : char(0));
    return block.isEmpty() ? Status::success() : stream.write(block.constData(), block.size());
}

// A rendering on the voice's own thread (the command line) takes the voice's word events
// itself, so that they tell the progress: only the voice's posted events, nothing else of the
// thread's. On another thread (the window's export) the voice's thread delivers them.
void deliver_words(Voice& voice) {
    if (QThread::currentThread() == voice.thread())
        QCoreApplication::sendPostedEvents(&voice);
}

// Swaps the output for stream, speaks and waits; the voice is back on its own stream after.
Status render(Voice& voice, const std::vector<SpokenPart>& parts,
              const std::shared_ptr<AudioStream>& stream, const Progress& progress,
              const ShouldStop& should_stop, bool* was_stopped = nullptr,
              FileStream* file = nullptr) {
    // The word events arrive on the voice's thread, which need not be this one: the counts are
    // shared with the handler, which may still run once this returns.
    struct Counts {
        std::atomic<int> stream_number = 0;
        std::atomic<int> before = 0; // characters of the parts already spoken
        std::atomic<int> done = 0;
    };
    const auto counts = std::make_shared<Counts>();
    const QMetaObject::Connection words =
        QObject::connect(&voice, &Voice::Word, &voice, [counts](int n, qint64, int at, int length) {
            if (n == counts->stream_number.load())
                counts->done = counts->before.load() + at + length;
        });
    const std::shared_ptr<AudioStream> previous = voice.AudioOutputStream();
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    Status status = voice.setAudioOutputStream(stream);
    bool stopped = false;
    bool failed = false; // the file took no more; Close tells why
    for (const SpokenPart& part : parts) {
        if (!status || stopped)
            break;
        int number = 0;
        status = voice.Speak(part.text, SVSFlagsAsync, &number);
        counts->stream_number = number;
        while (status && !voice.WaitUntilDone(export_slice_ms)) {
            deliver_words(voice);
            if (progress)
                progress(counts->done.load());
            // A file that takes no more (a reader gone, a full disk) ends the speech now:
            // the engine would render the rest of the text for nothing.
            const bool write_failed = file && file->write_failed();
            if (write_failed || (should_stop && should_stop())) {
                if (file)
                    file->abandon(); // a write waiting on a slow reader gives up
                // Stopping cannot fail in a way the caller would answer differently.
                voice.Speak(QString(), SVSFPurgeBeforeSpeak).ignore_failure();
                voice.WaitUntilDone(stop_wait_ms);
                stopped = !write_failed;
                failed = write_failed;
                break;
            }
        }
        if (failed)
            break;
        counts->before += int(part.text.size());
        counts->done = counts->before.load();
        if (status && !stopped && part.silence_ms > 0)
            status = write_silence(*stream, part.silence_ms);
    }
    deliver_words(voice);
    QObject::disconnect(words);
    // Back to the stream the voice had, in the format it had, so that words, the reader and
    // the format list go on reaching it.
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    voice.setAudioOutputStream(previous).ignore_failure(); // taking a stream cannot fail
    if (was_stopped)
        *was_stopped = stopped;
    return status;
}

} // namespace

Status render_to_file(Voice& voice, const QString& text, const ExportTarget& target,
                      const Progress& progress, const ShouldStop& should_stop) {
    return render_to_file(voice, std::vector<SpokenPart>{{text, 0}}, target, progress, should_stop);
}

Status render_to_file(Voice& voice, const std::vector<SpokenPart>& parts,
                      const ExportTarget& target, const Progress& progress,
                      const ShouldStop& should_stop) {
    if (target.stream)
        return render(voice, parts, target.stream, progress, should_stop);
    auto file = std::make_shared<FileStream>();
    file->setKind(target.kind);
    file->Format().setType(render_format_type(target.kind, target.format_type));
    const Status opened = target.descriptor >= 0
                              ? file->OpenDescriptor(target.descriptor, target.path)
                              : file->Open(target.path);
    if (!opened)
        return opened;
    bool stopped = false;
    const Status spoken = render(voice, parts, file, progress, should_stop, &stopped, file.get());
    // Closed in every case, so what was rendered is a whole file where it is kept.
    const Status closed = file->Close(!spoken   ? FileStream::Ending::Failed
                                      : stopped ? FileStream::Ending::Stopped
                                                : FileStream::Ending::Whole);
    // Once the file is open, a failure is the rendering's, whatever its cause (a full disk
    // included).
    if (!spoken)
        return Status::failure(
            QCoreApplication::translate("speech", "The file %1 could not be written: %2")
                .arg(target.path, spoken.message),
            Status::Kind::engine);
    if (!closed)
        return Status::failure(closed.message, Status::Kind::engine);
    if (const QString kept = file->kept_beside(); !kept.isEmpty()) {
        Status told = Status::success();
        told.message = kept_beside_message(target.path, kept);
        return told;
    }
    return closed;
}

QString kept_beside_message(const QString& path, const QString& kept) {
    return QCoreApplication::translate("speech",
                                       "Stopped: %1 was left as it was; what was spoken is in %2.")
        .arg(path, kept);
}

} // namespace speech
