#include "cli/speak.h"

#include "cli/cli.h"
#include "cli/interrupt.h"
#include "cli/parallel.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "speech/default_voices.h"
#include "speech/export.h"
#include "text/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace cli {
namespace {

struct Input {
    bool ok = false;
    QString text;
};

bool standard_input_closed = false;

// Standard input in pieces, so that a read error is told with its reason instead of passing
// as an empty text.
Input read_standard_input() {
    if (standard_input_closed) {
        print_error(QStringLiteral("Standard input is closed."));
        return {};
    }
    QByteArray bytes;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            print_error(QStringLiteral("Standard input could not be read: %1.")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return {};
        }
        if (got == 0)
            break;
        bytes.append(buffer.data(), got);
        if (bytes.size() > text::max_text_file_bytes) {
            print_error(QStringLiteral("Standard input is larger than 256 MB."));
            return {};
        }
    }
    return {true, text::decode_text(bytes)};
}

Input read_input(const QString& name) {
    if (name.isEmpty() || name == QLatin1String("-"))
        return read_standard_input();
    const text::TextResult read = text::read_text_file(name);
    if (!read) {
        print_error(read.message);
        return {};
    }
    return {true, read.text};
}

// Where the file would go must be a folder this process may write into.
bool output_folder_ok(const QString& path) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir()) {
        print_error(QStringLiteral("The folder %1 does not exist.")
                        .arg(QDir::toNativeSeparators(folder.filePath())));
        return false;
    }
    if (!folder.isWritable()) {
        print_error(QStringLiteral("The folder %1 cannot be written.")
                        .arg(QDir::toNativeSeparators(folder.filePath())));
        return false;
    }
    if (info.isDir()) {
        print_error(
            QStringLiteral("%1 is a folder, not a file.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// The one-process path: the voice renders the whole text into the file or the device.
int speak_plain(speech::Voice& voice, const QString& text, const SpeakSettings& settings) {
    speech::ExportTarget target;
    target.path = settings.output;
    target.format_type = settings.format_type;
    if (settings.output == QLatin1String("-")) {
        target.path = QStringLiteral("standard output");
        target.descriptor = STDOUT_FILENO;
    }
    if (settings.output.isEmpty()) {
        target.stream = std::make_shared<speech::DeviceStream>();
        target.stream->Format().setType(settings.format_type);
    }
    ProgressBar bar(text.size(), stderr);
    bool interrupted = false;
    const speech::Status status = speech::render_to_file(
        voice, text, target,
        [&](int done) {
            QCoreApplication::processEvents();
            bar.update(done);
        },
        [&] { return interrupted = interrupt_signal() != 0; });
    if (status && !interrupted)
        bar.update(text.size());
    bar.finish();
    if (!status) {
        print_error(status.message);
        return status.kind == speech::Status::Kind::io ? exit_usage : exit_failed;
    }
    if (interrupted || interrupt_signal() != 0) {
        if (!status.message.isEmpty())
            print_error(status.message); // where what was spoken was kept
        return exit_interrupted;
    }
    return exit_ok;
}

} // namespace

void guard_standard_streams() {
    // A closed descriptor 0 would be taken by the next file the process opens, and read as the
    // text; /dev/null holds its place, and the reading says it was closed.
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF) {
        standard_input_closed = true;
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null > STDIN_FILENO)
            ::close(null);
    }
}

std::optional<int> find_format(const QString& type_or_name) {
    bool number = false;
    const int type = type_or_name.toInt(&number);
    for (const speech::AudioFormatType& f : speech::audio_format_types()) {
        if (number ? f.type == type
                   : type_or_name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.type;
    }
    return std::nullopt;
}

std::optional<int> find_voice(const speech::VoiceTokens& voices, const QString& name) {
    if (voices.Count() == 0)
        return std::nullopt;
    if (name.isEmpty() || name == QLatin1String("A") || name == QLatin1String("B")) {
        QStringList entries;
        for (const speech::VoiceToken& t : voices)
            entries << t.GetDescription(0);
        const speech::DefaultVoices defaults = speech::default_voice_positions(entries);
        return name == QLatin1String("B") ? defaults.b : defaults.a;
    }
    for (int i = 0; i < voices.Count(); ++i) {
        const speech::VoiceToken& t = voices.Item(i);
        if (t.GetDescription(0).compare(name, Qt::CaseInsensitive) == 0 ||
            t.Id().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

// Standard output, a FIFO or a device is written through by this process alone, as one stream.
bool written_through(const QString& output) {
    if (output == QLatin1String("-"))
        return true;
    const QFileInfo info(output);
    return info.exists() && !info.isFile() && !info.isDir();
}

int speak(const SpeakSettings& settings) {
    if (!settings.output.isEmpty() && !written_through(settings.output) &&
        !output_folder_ok(settings.output))
        return exit_usage;
    const Input input = read_input(settings.input);
    if (!input.ok)
        return exit_usage;

    speech::Status status;
    // Created on a null stream, so that a file export never opens the sound system.
    std::unique_ptr<speech::Voice> voice = speech::Voice::create(
        speech::make_speech_synthesizer(), &status, std::make_shared<speech::NullStream>());
    if (!voice) {
        print_error(status.message);
        return exit_failed;
    }
    const std::optional<int> chosen = find_voice(voice->GetVoices(), settings.voice);
    if (!chosen) {
        print_error(voice->GetVoices().Count() == 0
                        ? QStringLiteral("No voice is installed.")
                        : QStringLiteral("There is no voice \"%1\"; \"vocab-trainer voices\" "
                                         "lists them.")
                              .arg(settings.voice));
        return voice->GetVoices().Count() == 0 ? exit_failed : exit_usage;
    }
    const speech::VoiceToken token = voice->GetVoices().Item(*chosen);
    if (const speech::Status chose = voice->setVoice(token); !chose) {
        print_error(chose.message);
        return exit_failed;
    }
    voice->setRate(settings.rate);
    voice->setVolume(settings.volume);
    voice->setMandarinForChinese(settings.mandarin);

    catch_interrupts();
    if (!settings.output.isEmpty() && settings.jobs > 1 && !written_through(settings.output) &&
        input.text.size() >= parallel_min_characters) {
        voice.reset(); // the workers have engines of their own
        return speak_parallel(input.text, token.Id(), settings);
    }
    return speak_plain(*voice, input.text, settings);
}

} // namespace cli
