#include "cli/piece_worker.h"

#include "cli/cli.h"
#include "cli/interrupt.h"
#include "cli/piece_protocol.h"
#include "cli/report.h"
#include "speech/export.h"
#include "speech/voice.h"

#include <QCommandLineParser>

#include <cstdio>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace cli {
namespace {

// The voice's output thread writes audio and words while the main thread reports an end.
std::mutex report_mutex;

bool put(const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
}

void report(const PieceLine& line) {
    std::lock_guard lock(report_mutex);
    put(encode(line));
    std::fflush(stdout);
}

void report_failure(PieceLine::Kind kind, const QString& message) {
    PieceLine line;
    line.kind = kind;
    line.message = message;
    report(line);
}

// A piece's audio and words onto stdout as they are rendered.
class PieceStream final : public speech::AudioStream {
public:
    explicit PieceStream(int format_type) : AudioStream(speech::AudioFormat(format_type)) {}

    bool accepts_format_change() const override { return false; }

    speech::Status begin(const speech::AudioFormat&, speech::StreamEvents& events,
                         const std::atomic<bool>&, speech::AudioFormat& actual) override {
        m_events = &events;
        events.start(0);
        actual = Format();
        return speech::Status::success();
    }
    speech::Status write(const char* data, qint64 bytes) override {
        PieceLine header;
        header.kind = PieceLine::Kind::audio;
        header.audio_bytes = bytes;
        std::lock_guard lock(report_mutex);
        put(encode(header));
        if (std::fwrite(data, 1, size_t(bytes), stdout) != size_t(bytes)) {
            note_failure();
            return m_handed_on;
        }
        m_bytes += bytes;
        return speech::Status::success();
    }
    void word(qint64 frame, int character_position, int length) override {
        PieceLine line;
        line.kind = PieceLine::Kind::word;
        line.word = {frame, character_position, length};
        std::lock_guard lock(report_mutex);
        put(encode(line));
    }
    void end(bool) override {
        if (m_events)
            m_events->end(m_bytes);
        m_events = nullptr;
    }
    // Whether everything reached the pipe.
    speech::Status finish() {
        std::lock_guard lock(report_mutex);
        if (std::fflush(stdout) != 0)
            note_failure();
        return m_handed_on;
    }

private:
    // The first failure is kept.
    void note_failure() {
        if (m_handed_on)
            m_handed_on = speech::Status::failure(
                QStringLiteral("the audio could not be handed on"), speech::Status::Kind::io);
    }

    speech::StreamEvents* m_events = nullptr;
    speech::Status m_handed_on; // success while all audio so far went out
    qint64 m_bytes = 0;
};

struct WorkerOptions {
    QString voice_id;
    int rate = 0;
    int volume = 100;
    int format_type = 0;
    bool mandarin = true;
};

std::optional<WorkerOptions> parse(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption voice_id(QStringLiteral("voice-id"), {}, QStringLiteral("ID"));
    const QCommandLineOption rate(QStringLiteral("rate"), {}, QStringLiteral("R"));
    const QCommandLineOption volume(QStringLiteral("volume"), {}, QStringLiteral("V"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("TYPE"));
    const QCommandLineOption mandarin(QStringLiteral("mandarin"), {}, QStringLiteral("0|1"));
    parser.addOptions({voice_id, rate, volume, format, mandarin});
    if (!parser.parse(args) || !parser.isSet(format))
        return std::nullopt;
    return WorkerOptions{parser.value(voice_id), parser.value(rate).toInt(),
                         parser.value(volume).toInt(), parser.value(format).toInt(),
                         parser.value(mandarin) != QLatin1String("0")};
}

// A voice on a null stream with the parent's voice, rate and volume.
std::unique_ptr<speech::Voice> make_voice(const WorkerOptions& options, speech::Status& status) {
    std::unique_ptr<speech::Voice> voice = speech::Voice::create(
        speech::make_speech_synthesizer(), &status, std::make_shared<speech::NullStream>());
    if (!voice)
        return nullptr;
    status =
        speech::Status::failure(QStringLiteral("There is no voice \"%1\".").arg(options.voice_id),
                                speech::Status::Kind::usage);
    for (const speech::VoiceToken& t : voice->GetVoices()) {
        if (t.Id() == options.voice_id)
            status = voice->setVoice(t);
    }
    if (!status)
        return nullptr;
    voice->setRate(options.rate);
    voice->setVolume(options.volume);
    voice->setMandarinForChinese(options.mandarin);
    return voice;
}

} // namespace

int render_pieces(const QStringList& args) {
    ignore_interrupts(); // Ctrl-C reaches the whole process group; the parent decides
#ifdef F_SETPIPE_SZ
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20); // fewer wake-ups of the parent
#endif
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    const std::optional<WorkerOptions> options = parse(args);
    if (!options) {
        print_error(QStringLiteral("render-pieces is run by the program itself."));
        return exit_usage;
    }
    speech::Status status;
    const std::unique_ptr<speech::Voice> voice = make_voice(*options, status);
    if (!voice) {
        report_failure(PieceLine::Kind::speech_failed, status.message);
        return exit_failed;
    }
    char header[64];
    while (std::fgets(header, sizeof header, stdin)) {
        const std::optional<qint64> bytes = decode_piece_header(QByteArray(header));
        if (!bytes)
            return exit_usage;
        QByteArray utf8(qsizetype(*bytes), Qt::Uninitialized);
        if (std::fread(utf8.data(), 1, size_t(*bytes), stdin) != size_t(*bytes))
            return exit_usage;
        speech::ExportTarget target;
        auto stream = std::make_shared<PieceStream>(options->format_type);
        target.stream = stream;
        status = speech::render_to_file(*voice, QString::fromUtf8(utf8), target);
        const speech::Status handed_on = stream->finish();
        if (!status) {
            report_failure(PieceLine::Kind::speech_failed, status.message);
            return exit_failed;
        }
        if (!handed_on) {
            report_failure(PieceLine::Kind::hand_on_failed, handed_on.message);
            return exit_failed;
        }
        report(PieceLine{});
    }
    return exit_ok;
}

} // namespace cli
