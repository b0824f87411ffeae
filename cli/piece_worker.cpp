#include "cli/piece_worker.h"

#include "cli/cli.h"
#include "cli/interrupt.h"
#include "cli/piece_protocol.h"
#include "cli/report.h"
#include "speech/export.h"
#include "speech/synthesizer.h"
#include "speech/voice.h"
#include "state/system_error.h"

#include <QCommandLineParser>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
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

// Audio gathered before it goes into the piece's file: the engine hands over a few
// kilobytes at a time, and a write and a report for each would cost more than the copy.
constexpr size_t audio_batch_bytes = size_t(256) << 10;

// A piece's audio into its file, its words and progress onto stdout, as they are rendered.
class PieceStream final : public speech::AudioStream {
public:
    PieceStream(int format_type, int fd) : AudioStream(speech::AudioFormat(format_type)), m_fd(fd) {
        m_batch.reserve(audio_batch_bytes);
    }

    bool accepts_format_change() const override { return false; }

    speech::Status begin(const speech::AudioFormat&, speech::StreamEvents& events,
                         const std::atomic<bool>&, speech::AudioFormat& actual) override {
        m_events = &events;
        events.start(0);
        actual = Format();
        return speech::Status::success();
    }
    speech::Status write(const char* data, qint64 bytes) override {
        m_batch.insert(m_batch.end(), data, data + bytes);
        m_bytes += bytes;
        if (m_batch.size() >= audio_batch_bytes)
            flush();
        return m_written;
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
    // Whether all the audio is in the file, which is then closed.
    speech::Status finish() {
        flush();
        if (::close(m_fd) != 0)
            note_failure(errno);
        m_fd = -1;
        return m_written;
    }

private:
    // The batch into the file, and a report of it: the parent sees the worker live at least
    // once a batch.
    void flush() {
        const char* data = m_batch.data();
        const size_t bytes = m_batch.size();
        for (size_t done = 0; done < bytes && m_written;) {
            const ssize_t n = ::write(m_fd, data + done, bytes - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                note_failure(n < 0 ? errno : ENOSPC);
            else
                done += size_t(n);
        }
        m_batch.clear();
        if (!m_written || bytes == 0)
            return;
        PieceLine header;
        header.kind = PieceLine::Kind::audio;
        header.audio_bytes = qint64(bytes);
        std::lock_guard lock(report_mutex);
        put(encode(header));
        std::fflush(stdout);
    }
    // The first failure is kept.
    void note_failure(int error) {
        if (m_written)
            m_written = speech::Status::failure(system_error_text(error), speech::Status::Kind::io);
    }

    int m_fd;
    speech::StreamEvents* m_events = nullptr;
    speech::Status m_written; // success while all audio so far went into the file
    qint64 m_bytes = 0;
    std::vector<char> m_batch;
};

// The audio of an empty text, which is none.
class NoAudio final : public speech::SynthesisSink {
public:
    bool audio(std::span<const qint16>, std::span<const speech::WordMark>) override { return true; }
};

struct WorkerOptions {
    QString voice_id;
    int rate = 0;
    int volume = 100;
    int format_type = 0; // 0: not a WAV format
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
    // Pieces are PCM in one of the WAV formats, whatever the joined file becomes.
    bool number = false;
    int type = parser.value(format).toInt(&number);
    if (!number || !speech::audio_format_type(type))
        type = 0;
    return WorkerOptions{parser.value(voice_id), parser.value(rate).toInt(),
                         parser.value(volume).toInt(), type,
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

namespace {

// Reads a piece's text as it comes: a length the stream does not hold allocates nothing.
std::optional<QByteArray> read_text(qint64 bytes) {
    QByteArray utf8;
    while (utf8.size() < bytes) {
        char block[1 << 16];
        const size_t want = size_t(std::min<qint64>(bytes - utf8.size(), qint64(sizeof block)));
        const size_t got = std::fread(block, 1, want, stdin);
        if (got == 0)
            return std::nullopt;
        utf8.append(block, qsizetype(got));
    }
    return utf8;
}

// One piece into its file, in a process of its own: an exit status, the failure reported.
int render_piece(const WorkerOptions& options, const QString& text, const QString& file) {
    speech::Status status;
    const std::unique_ptr<speech::Voice> voice = make_voice(options, status);
    if (!voice) {
        report_failure(PieceLine::Kind::speech_failed, status.message);
        return exit_failed;
    }
    // Not truncated: the parent made it empty, takes only the bytes reported from its start,
    // and a file truncated to nothing is written out to the disk as soon as it is closed.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        report_failure(PieceLine::Kind::hand_on_failed,
                       QStringLiteral("%1: %2").arg(file, system_error_text(errno)));
        return exit_failed;
    }
    speech::ExportTarget target;
    auto stream = std::make_shared<PieceStream>(options.format_type, fd);
    target.stream = stream;
    status = speech::render_to_file(*voice, text, target);
    const speech::Status written = stream->finish();
    if (!status) {
        report_failure(PieceLine::Kind::speech_failed, status.message);
        return exit_failed;
    }
    if (!written) {
        report_failure(PieceLine::Kind::hand_on_failed, written.message);
        return exit_failed;
    }
    return exit_ok;
}

// The piece in a child of this process, which has loaded the engines and spoken nothing: an
// engine that spoke before carries its state into the next text (espeak-ng's pause at the end
// differs), so every piece starts from the state a fresh process has, without its start-up.
int render_in_child(const WorkerOptions& options, const QString& text, const QString& file) {
    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        report_failure(
            PieceLine::Kind::speech_failed,
            QStringLiteral("A piece could not be started: %1").arg(system_error_text(errno)));
        return exit_failed;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // ended with the worker, even when stopped
        if (getppid() != parent)
            _exit(exit_failed);
        const int code = render_piece(options, text, file);
        std::fflush(stdout);
        _exit(code); // the worker's exit handlers are not this process's
    }
    int wstatus = 0;
    while (waitpid(child, &wstatus, 0) < 0) {
        if (errno != EINTR) {
            report_failure(PieceLine::Kind::speech_failed,
                           QStringLiteral("A piece was lost: %1").arg(system_error_text(errno)));
            return exit_failed;
        }
    }
    if (WIFSIGNALED(wstatus)) {
        report_failure(
            PieceLine::Kind::speech_failed,
            QStringLiteral("Rendering a piece ended with signal %1.").arg(WTERMSIG(wstatus)));
        return exit_failed;
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : exit_failed;
}

} // namespace

int render_pieces(const QStringList& args) {
    ignore_interrupts(); // Ctrl-C reaches the whole process group; the parent decides
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    const std::optional<WorkerOptions> options = parse(args);
    if (!options) {
        print_error(QStringLiteral("render-pieces is run by the program itself."));
        return exit_usage;
    }
    if (options->format_type == 0) {
        print_error(QStringLiteral("render-pieces: --format takes a WAV format type, %1 to %2.")
                        .arg(speech::first_pcm_format_type)
                        .arg(speech::last_pcm_format_type));
        return exit_usage;
    }
    // The engines load once, here, on this thread: no thread runs yet when a piece's process
    // is forked. The voice and rate are set by speaking an empty text, which loads them (a
    // voice's dictionary is read and parsed) and makes no sound, so that every piece starts
    // from the state a fresh process reaches once it has loaded them.
    {
        const std::unique_ptr<speech::Synthesizer> engines = speech::make_speech_synthesizer();
        const speech::Status loaded = engines->open();
        if (!loaded) {
            report_failure(PieceLine::Kind::speech_failed, loaded.message);
            return exit_failed;
        }
        if (engines->select_voice(options->voice_id) && engines->set_rate(options->rate)) {
            NoAudio none;
            engines->synthesize(QString(), none).ignore_failure(); // a piece reports its own
        }
    }
    char header[1 << 14]; // a file name of PATH_MAX bytes, in hexadecimal
    while (std::fgets(header, sizeof header, stdin)) {
        const std::optional<PieceHeader> piece = decode_piece_header(QByteArray(header));
        if (!piece || piece->file.isEmpty()) {
            print_error(QStringLiteral("render-pieces: a piece header is not understood."));
            return exit_usage;
        }
        const std::optional<QByteArray> utf8 = read_text(piece->bytes);
        if (!utf8) {
            print_error(QStringLiteral("render-pieces: a piece ended early."));
            return exit_usage;
        }
        const int rendered = render_in_child(*options, QString::fromUtf8(*utf8), piece->file);
        if (rendered != exit_ok)
            return rendered;
        report(PieceLine{});
    }
    return exit_ok;
}

} // namespace cli
