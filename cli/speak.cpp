#include "cli/speak.h"

#include "cli/cli.h"
#include "cli/interrupt.h"
#include "cli/machine.h"
#include "cli/parallel.h"
#include "cli/piece_folder.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "speech/default_voices.h"
#include "speech/export.h"
#include "state/system_error.h"
#include "text/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace cli {
namespace {

bool standard_input_closed = false;

// Standard input in pieces, so that a read error is told with its reason instead of passing
// as an empty text.
text::TextResult read_standard_input() {
    if (standard_input_closed)
        return text::TextResult::failure(QStringLiteral("Standard input is closed."));
    QByteArray bytes;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return text::TextResult::failure(QStringLiteral("Standard input could not be read: %1.")
                                                 .arg(system_error_text(errno)));
        if (got == 0)
            break;
        bytes.append(buffer.data(), got);
        if (bytes.size() > text::max_text_file_bytes)
            return text::TextResult::failure(
                QStringLiteral("Standard input is larger than 256 MB."));
    }
    return text::TextResult::success(text::decode_text(bytes));
}

text::TextResult read_input(const QString& name) {
    if (!name.isEmpty() && name != QLatin1String("-"))
        return text::read_text_file(name);
    return read_standard_input();
}

// Standard output, a FIFO or a device is written through by this process alone, as one stream.
bool written_through(const QString& output) {
    if (output == QLatin1String("-"))
        return true;
    const QFileInfo info(output);
    return info.exists() && !info.isFile() && !info.isDir();
}

// Where the file would go must be a folder this process may write into.
Status output_folder_ok(const QString& path) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    const QString folder_name = QDir::toNativeSeparators(folder.filePath());
    if (!folder.isDir())
        return Status::failure(QStringLiteral("The folder %1 does not exist.").arg(folder_name),
                               Status::Kind::io);
    if (!folder.isWritable())
        return Status::failure(QStringLiteral("The folder %1 cannot be written.").arg(folder_name),
                               Status::Kind::io);
    if (info.isDir())
        return Status::failure(
            QStringLiteral("%1 is a folder, not a file.").arg(QDir::toNativeSeparators(path)),
            Status::Kind::io);
    return Status::success();
}

// The voice the settings name, or why there is none.
Status choose_voice(speech::Voice& voice, const QString& name, speech::VoiceToken& chosen) {
    const speech::VoiceTokens voices = voice.GetVoices();
    if (voices.Count() == 0)
        return Status::failure(QStringLiteral("No voice is installed."), Status::Kind::engine);
    const std::optional<int> found = find_voice(voices, name);
    if (!found)
        return Status::failure(
            QStringLiteral("There is no voice \"%1\"; \"vocab-trainer voices\" lists them.")
                .arg(name),
            Status::Kind::usage);
    chosen = voices.Item(*found);
    return voice.setVoice(chosen);
}

// The one-process path: the voice renders the whole text into the file or the device.
int speak_plain(speech::Voice& voice, const QString& text, const SpeakSettings& settings) {
    std::shared_ptr<speech::DeviceStream> device;
    speech::ExportTarget target;
    target.path = settings.output;
    target.format_type = settings.format_type;
    target.kind = settings.kind;
    if (settings.output == QLatin1String("-")) {
        target.path = QStringLiteral("standard output");
        target.descriptor = STDOUT_FILENO;
    }
    if (settings.output.isEmpty()) {
        device = std::make_shared<speech::DeviceStream>();
        device->Format().setType(settings.format_type);
        target.stream = device;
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
    if (!status)
        return report_failure(status);
    if (interrupted || interrupt_signal() != 0) {
        if (!status.message.isEmpty())
            print_error(status.message); // where what was spoken was kept
        return exit_interrupted;
    }
    // Paced on the clock without a sound server: played, but not heard.
    if (device && device->ended_unheard()) {
        print_error(QStringLiteral("no sound device: nothing was heard"));
        return exit_failed;
    }
    return exit_ok;
}

} // namespace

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

int speak(const SpeakSettings& settings) {
    if (!settings.output.isEmpty() && !written_through(settings.output)) {
        if (const Status folder = output_folder_ok(settings.output); !folder)
            return report_failure(folder);
    }
    const text::TextResult input = read_input(settings.input);
    if (!input)
        return report_failure(input);

    speech::Status status;
    // Created on a null stream, so that a file export never opens the sound system.
    std::unique_ptr<speech::Voice> voice = speech::Voice::create(
        speech::make_speech_synthesizer(), &status, std::make_shared<speech::NullStream>());
    if (!voice)
        return report_failure(status);
    speech::VoiceToken token;
    if (const Status chose = choose_voice(*voice, settings.voice, token); !chose)
        return report_failure(chose);
    voice->setRate(settings.rate);
    voice->setVolume(settings.volume);
    voice->setMandarinForChinese(settings.mandarin);

    catch_interrupts();
    // The pieces of a parallel export that was killed, whichever way this one goes.
    if (!settings.output.isEmpty() && !written_through(settings.output))
        remove_stale_piece_folders(QFileInfo(settings.output).absolutePath());
    if (!settings.output.isEmpty() && settings.jobs > 1 && !written_through(settings.output) &&
        input.text.size() >= parallel_min_characters) {
        SpeakSettings parallel = settings;
        parallel.jobs = workers_that_fit(settings.jobs);
        if (parallel.jobs > 1) {
            voice.reset(); // the workers have engines of their own
            return speak_parallel(input.text, token.Id(), parallel);
        }
    }
    return speak_plain(*voice, input.text, settings);
}

} // namespace cli
