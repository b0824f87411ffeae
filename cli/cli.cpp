/*
 * Turns the program's arguments into one command and the command's outcome into an exit code.
 * wants_command_line decides from the first argument whether the command line is meant at all; run
 * then creates the application object, checks the raw argument bytes, takes the command's name off
 * the list and passes the rest to a function that sets up its own parser. For speak the parsed
 * options become a SpeakSettings, handed on only after all checks have passed. Mistakes travel
 * back as return values through usage_error and report_failure to exit_status, where kinds of
 * failure become numbers.
 */
#include "cli/cli.h"

#include "cli/check_book.h"
#include "cli/define.h"
#include "cli/machine.h"
#include "cli/parallel.h"
#include "cli/report.h"
#include "cli/speak.h"
#include "cli/stats.h"
#include "speech/default_voices.h"
#include "speech/voice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace cli {
namespace {

// Written out by run with fputs and not as a format string, so a percent sign here would need no
// doubling. The text is kept by hand: a new command or exit status has to be added here as well as
// in run or exit_status.
const char* const help_text = R"(Usage: vocab-trainer [COMMAND [OPTIONS] [ARGUMENTS]]
Without a command the window opens.

Commands:
  speak [-q] [--voice NAME|A|B] [--rate R] [--volume V] [--format TYPE|NAME] [--jobs N]
        [--no-mandarin] (-o OUT | --play) [FILE|-]
      Speaks a text file (or standard input) into a WAV, MP3, Ogg Vorbis, Opus or FLAC
      file (by --format or OUT's extension) or onto the sound device.
      The text may be UTF-8, UTF-16 with a byte-order mark, or GBK/GB18030. Chinese
      characters are read by the Mandarin voice unless --no-mandarin is given.
        vocab-trainer speak --voice B -o chapter1.wav chapter1.txt
        echo "Hello, world." | vocab-trainer speak --play
  voices [--json]
      Lists the voices in list order; A and B mark the default voices.
        vocab-trainer voices
  formats [--json]
      Lists the 36 WAV formats: type, name, rate, bits, channels.
        vocab-trainer formats --json
  check-book [--json] [-q] FILE
      Loads a word book as the program does: words, encoding, lines left out, capacity.
        vocab-trainer check-book wordlib/mybook.txt
  books [--json]
      Lists the built-in word books and the external ones in the wordlib folder.
        vocab-trainer books
  stats [--json] [--at TIME]
      Prints the study statistics: words seen, in review and held per book, the words due
      in the coming days, the answers of the last 30 days with the share right, the streak.
        vocab-trainer stats --json
  define [--json] WORD...
      Looks a word up: its base forms ("went": go), its lines in every word book and
      WordNet's English senses with examples (from the package wordnet-base).
        vocab-trainer define went --json

Options:
  -h, --help     Shows this help; "vocab-trainer speak --help" shows the options of speak.
  -v, --version  Shows the version.
  --reset-settings
                 Opens the window with the default settings, forgetting the saved ones.
  --new-instance
                 Opens another window even while one runs; without it, a start while the
                 trainer runs brings that window to the front and ends.

Exit status: 0 done; 1 the speech failed, writing the output failed (a full disk, a reader
that went away), a word book lost lines, or define found nothing; 2 bad usage, a file that
cannot be read, or an output that cannot be opened; 130 stopped by Ctrl-C.
)";

// Prints the message with a pointer to the help and returns the exit code for bad usage, so a
// caller can write "return usage_error(...)". The added hint begins with a space, so messages
// should end with their full stop and no space.
int usage_error(const QString& message) {
    return report_failure(Status::failure(
        message + QCoreApplication::translate("cli", " Try \"vocab-trainer --help\"."),
        Status::Kind::usage));
}

// Creates a voice just to ask it for its tokens; nothing is spoken here. The order of the tokens
// gives the printed numbers, which start at 1.
int voices_command(bool json) {
    speech::Status status;
    const std::unique_ptr<speech::Voice> voice = speech::Voice::create(
        speech::make_speech_synthesizer(), &status, std::make_shared<speech::NullStream>());
    // A null voice means creation failed, and the reason is then in status, which create fills
    // through the pointer.
    if (!voice)
        return report_failure(status);
    const speech::VoiceTokens tokens = voice->GetVoices();
    // Asks find_voice for the names "A" and "B", so the marks in the list agree with what that
    // lookup answers. Either may come back empty.
    const std::optional<int> a = find_voice(tokens, QStringLiteral("A"));
    const std::optional<int> b = find_voice(tokens, QStringLiteral("B"));
    // Columns as wide as their longest entry.
    int name_width = 40, id_width = 22;
    // The starting widths of 40 and 22 are minimums. If the longest name has 45 characters, its
    // column becomes 45 wide and the columns after it stay aligned.
    for (const speech::VoiceToken& t : tokens) {
        name_width = std::max(name_width, int(t.GetDescription(0).size()));
        id_width = std::max(id_width, int(t.Id().size()));
    }
    QJsonArray list;
    for (int i = 0; i < tokens.Count(); ++i) {
        // An empty optional never equals an int, so a missing default simply leaves no mark. The
        // two tests are independent: if both defaults fall on one voice, it is marked "A B".
        QStringList marks;
        if (a == i)
            marks << QStringLiteral("A");
        if (b == i)
            marks << QStringLiteral("B");
        if (json) {
            list.append(QJsonObject{{"number", i + 1},
                                    {"name", tokens.Item(i).GetDescription(0)},
                                    {"id", tokens.Item(i).Id()},
                                    {"defaults", QJsonArray::fromStringList(marks)}});
            // In JSON mode the rows are collected and printed once after the loop, so the output
            // is a single array.
            continue;
        }
        QString line = QStringLiteral("%1  %2 %3 %4")
                           .arg(i + 1, 2)
                           .arg(tokens.Item(i).GetDescription(0), -name_width)
                           .arg(tokens.Item(i).Id(), -id_width)
                           .arg(marks.join(QLatin1Char(' ')));
        // A voice without marks would otherwise end in the padding of its id column and the
        // separating space.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        print_line(line);
    }
    if (json)
        print_json(QJsonDocument(list));
    // No voices at all counts as a failure, even though with JSON an empty array has already been
    // printed.
    return tokens.Count() > 0 ? exit_ok : exit_failed;
}

int formats_command(bool json) {
    if (json) {
        QJsonArray list;
        for (const speech::AudioFormatType& f : speech::audio_format_types())
            list.append(QJsonObject{{"type", f.type},
                                    {"name", QLatin1String(f.name)},
                                    {"rate", f.sample_rate},
                                    {"bits", f.bits},
                                    {"channels", f.channels}});
        print_json(QJsonDocument(list));
        return exit_ok;
    }
    print_line(QStringLiteral("type  name                   rate   bits  channels"));
    // The widths here must match the header above: 4, 22, 5, 4 and 8 columns with the same gaps.
    // The type column takes 4 and its gap 2, so the name starts at column 6 counted from 0; 22 for
    // the name and 1 space put the rate at column 29, where the header has "rate".
    for (const speech::AudioFormatType& f : speech::audio_format_types())
        print_line(QStringLiteral("%1  %2 %3  %4  %5")
                       .arg(f.type, 4)
                       .arg(QLatin1String(f.name), -22)
                       .arg(f.sample_rate, 5)
                       .arg(f.bits, 4)
                       .arg(f.channels, 8));
    return exit_ok;
}

// One option object, built on the first call, serves both to register the option and to ask the
// parser for it later, so the two cannot drift apart in name.
const QCommandLineOption& json_option() {
    static const QCommandLineOption option(QStringLiteral("json"),
                                           QStringLiteral("Prints the result as JSON (UTF-8)."));
    return option;
}

// Used by speak. check-book defines its own -q, because there the flag silences the result itself
// and the help text has to say so.
const QCommandLineOption& quiet_option() {
    static const QCommandLineOption option(
        {QStringLiteral("q"), QStringLiteral("quiet")},
        QStringLiteral("Prints no progress bar or notes on standard error."));
    return option;
}

// Converts the help to the system's encoding, since fputs writes plain bytes. The command's name
// is passed on to command_help, as the parser was given the arguments without it.
void print_help(QCommandLineParser& parser, const QString& command) {
    std::fputs(command_help(parser, command).toLocal8Bit().constData(), stdout);
}

// The options of speak, with their help texts.
struct SpeakOptions {
    // Registered as an ordinary option, so speak_command decides when to print the help and
    // returns a status, where the parser's built-in handling would end the process.
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows these options.")};
    // Has no default value in the parser: an absent option reads as an empty string, and
    // read_speak_settings uses isSet to tell that from an empty name typed by the user.
    const QCommandLineOption voice{
        QStringLiteral("voice"),
        QStringLiteral("A voice's name or id from \"vocab-trainer voices\", or A or B, the "
                       "default voices (default: A)."),
        QStringLiteral("NAME")};
    // The default is given as text because option values are strings; without --rate the "0"
    // passes through the same conversion and range check as a typed value. Volume works alike with
    // "100".
    const QCommandLineOption rate{QStringLiteral("rate"),
                                  QStringLiteral("Speed from -10 to 10 (default: 0)."),
                                  QStringLiteral("R"), QStringLiteral("0")};
    const QCommandLineOption volume{QStringLiteral("volume"),
                                    QStringLiteral("Volume from 0 to 100 (default: 100)."),
                                    QStringLiteral("V"), QStringLiteral("100")};
    // The default's name is looked up from default_format_type, so the help follows a change of
    // that constant. The lookup result is dereferenced unchecked, which requires the constant to
    // be a type in the format table.
    const QCommandLineOption format{
        QStringLiteral("format"),
        QStringLiteral("WAV format: type 4..39 or name from \"vocab-trainer formats\" "
                       "(default: %1); or mp3, ogg, opus or flac for a compressed file, which "
                       "-o NAME.mp3 (.ogg, .opus, .flac) also chooses.")
            .arg(QLatin1String(speech::audio_format_type(speech::default_format_type)->name)),
        QStringLiteral("TYPE|NAME")};
    const QCommandLineOption output{
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Writes the sound to OUT: a WAV file, or MP3, Ogg Vorbis, Opus or FLAC by "
                       "--format or OUT's extension; - is standard output."),
        QStringLiteral("OUT")};
    const QCommandLineOption play{QStringLiteral("play"),
                                  QStringLiteral("Plays on the sound device instead.")};
    // Has no default here, since the number of cores is known only at run time;
    // read_speak_settings fills it in.
    const QCommandLineOption jobs{
        QStringLiteral("jobs"),
        QStringLiteral("Worker processes for a long text into a file (default: the number of "
                       "cores; 1: one process)."),
        QStringLiteral("N")};
    const QCommandLineOption no_mandarin{
        QStringLiteral("no-mandarin"),
        QStringLiteral("Reads Chinese characters in the chosen voice too, not in the Mandarin "
                       "voice.")};
};

// The settings the options ask for; a usage error when one is out of range.
int read_speak_settings(const QCommandLineParser& parser, const SpeakOptions& o,
                        SpeakSettings& settings) {
    // Checks run in order and stop at the first mistake, so one message is printed per run. The
    // settings may be half filled when this returns an error, and the caller must not use them
    // then.
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usage_error(QCoreApplication::translate("cli", "speak takes one text file, not %1.")
                               .arg(files.size()));
    // Without a file the input keeps the value SpeakSettings starts with. A single "-" counts as a
    // positional argument for the parser and arrives here as it is.
    if (!files.isEmpty())
        settings.input = files.first();
    // The two flags are equal both when neither is given and when both are, so one comparison
    // rejects both cases.
    if (parser.isSet(o.output) == parser.isSet(o.play))
        return usage_error(
            QCoreApplication::translate("cli", "speak needs either -o OUT or --play."));
    settings.output = parser.value(o.output);
    // With --play the output is empty by design; only an -o given with an empty value is a
    // mistake.
    if (parser.isSet(o.output) && settings.output.isEmpty())
        return usage_error(QCoreApplication::translate("cli", "-o needs a file name."));
    settings.voice = parser.value(o.voice);
    // A name of nothing but spaces is refused too, but the stored value is not trimmed.
    if (parser.isSet(o.voice) && settings.voice.trimmed().isEmpty())
        return usage_error(QStringLiteral("--voice needs a voice's name or id, or A or B; "
                                          "\"vocab-trainer voices\" lists them."));
    settings.mandarin = !parser.isSet(o.no_mandarin);
    bool ok = false;
    settings.rate = parser.value(o.rate).toInt(&ok);
    // toInt returns 0 when it fails, and 0 is a valid rate, so the range check alone would accept
    // "fast" or "1.5"; ok is what catches them.
    if (!ok || settings.rate < speech::min_rate || settings.rate > speech::max_rate)
        return usage_error(
            QCoreApplication::translate("cli", "--rate takes a whole number from -10 to 10."));
    settings.volume = parser.value(o.volume).toInt(&ok);
    // Here ok is set anew by the second toInt, so nothing carries over from the rate.
    if (!ok || settings.volume < speech::min_volume || settings.volume > speech::max_volume)
        return usage_error(
            QCoreApplication::translate("cli", "--volume takes a whole number from 0 to 100."));
    // Empty both when --format is absent and when its value is not the name of a file kind; the
    // branches below tell the two apart with isSet.
    const std::optional<speech::FileKind> named_kind =
        parser.isSet(o.format) ? speech::file_kind_named(parser.value(o.format)) : std::nullopt;
    // The name's extension is applied first and a kind named by --format afterwards, so the option
    // wins: "-o a.mp3 --format ogg" ends as Ogg. Swapping the two steps would let the extension
    // override the option.
    if (const auto by_name = speech::file_kind_of_path(settings.output); by_name)
        settings.kind = *by_name;
    if (named_kind) {
        settings.kind = *named_kind;
    } else if (parser.isSet(o.format)) {
        // A value that names no file kind must be a WAV type or name. It sets format_type alone;
        // kind stays as the path or the initial settings left it.
        const std::optional<int> type = find_format(parser.value(o.format));
        if (!type)
            return usage_error(
                QCoreApplication::translate("cli", "There is no format \"%1\"; \"vocab-trainer "
                                                   "formats\" lists them.")
                    .arg(parser.value(o.format)));
        settings.format_type = *type;
    }
    // The core count is both the default number of workers and the upper limit for --jobs.
    const int cores = usable_cores();
    settings.jobs = cores;
    if (parser.isSet(o.jobs)) {
        settings.jobs = parser.value(o.jobs).toInt(&ok);
        // Zero, negative numbers and text that is no number end here, so jobs is at least 1
        // whenever --jobs is accepted.
        if (!ok || settings.jobs < 1)
            return usage_error(
                QCoreApplication::translate("cli", "--jobs takes a whole number from 1."));
        // More workers than cores only share them, each with an engine's memory.
        if (settings.jobs > cores) {
            // A note and not an error: with "--jobs 16" on 4 usable cores the message names both
            // numbers and the run goes on with 4. The second argument fills both places marked %2.
            print_error(QCoreApplication::translate(
                            "cli", "--jobs %1 is more than the %2 cores this process may "
                                   "use; %2 workers are used.")
                            .arg(settings.jobs)
                            .arg(cores));
            settings.jobs = cores;
        }
    }
    return exit_ok;
}

// Takes the program's name followed by speak's own arguments; the parser skips the first entry as
// the program, so a list without it would lose a real argument.
int speak_command(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Speaks a text file, or standard input, into a WAV, MP3, Ogg Vorbis, "
                       "Opus or FLAC file, or onto the sound device."));
    const SpeakOptions o;
    parser.addOptions({o.help, quiet_option(), o.voice, o.rate, o.volume, o.format, o.output,
                       o.play, o.jobs, o.no_mandarin});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The text; - or nothing: standard input."),
                                 QStringLiteral("[FILE|-]"));
    // parse reports a mistake by returning false, whereas process would print and exit by itself;
    // this way the error takes the common path and gets its exit code from exit_status.
    if (!parser.parse(args))
        return usage_error(parser_error(parser));
    // Asked before the settings are read, because "speak --help" has neither -o nor --play and
    // would be refused there.
    if (parser.isSet(o.help)) {
        print_help(parser, QStringLiteral("speak"));
        return exit_ok;
    }
    // Set ahead of read_speak_settings and speak, so the flag is already in place when either of
    // them runs.
    set_quiet(parser.isSet(quiet_option()));
    SpeakSettings settings;
    // Any value but exit_ok has already been reported to the user, so it is returned without
    // another message.
    if (const int read = read_speak_settings(parser, o, settings); read != exit_ok)
        return read;
    return speak(settings);
}

// Follows the same order as speak_command: parse, help, then the arguments. The flags go on to
// check_book as plain booleans, so that function knows nothing of the parser.
int check_book_command(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loads a word book as the program does and prints its words, encoding, "
                       "the lines left out and whether the capacity was reached."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows these options."));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("Prints nothing: the exit status tells."));
    parser.addOptions({help, json_option(), quiet});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The word book."));
    if (!parser.parse(args))
        return usage_error(parser_error(parser));
    if (parser.isSet(help)) {
        print_help(parser, QStringLiteral("check-book"));
        return exit_ok;
    }
    // Exactly one file is accepted: none and two lead to the same message. Since help was handled
    // above, "check-book --help" needs no file.
    if (parser.positionalArguments().size() != 1)
        return usage_error(
            QCoreApplication::translate("cli", "check-book takes one word-book file."));
    return check_book(parser.positionalArguments().first(), parser.isSet(json_option()),
                      parser.isSet(quiet));
}

// voices, formats, books: no arguments; a table, or JSON with --json.
int listing_command(const QString& name, const QString& description, const QStringList& args,
                    int (*command)(bool json)) {
    // The function passed in receives nothing but the JSON flag and its return value becomes the
    // exit status. A command that needs arguments or further options cannot go through here and
    // needs its own function, as check-book has.
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows these options."));
    parser.addOptions({help, json_option()});
    if (!parser.parse(args))
        return usage_error(parser_error(parser));
    if (parser.isSet(help)) {
        print_help(parser, name);
        return exit_ok;
    }
    // Stray words are refused, so "voices A" ends as bad usage and does not pass for a filtered
    // list.
    if (!parser.positionalArguments().isEmpty())
        return usage_error(QCoreApplication::translate("cli", "%1 takes no arguments.").arg(name));
    return command(parser.isSet(json_option()));
}

// Library chatter (a sound server that is not there, say) is not for the user; VT_DEBUG=1
// shows it.
void quiet_messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The variable is read once, at the first message, and kept for the rest of the process.
    // Unset, or set to something that is no number, it counts as 0.
    static const bool debug = qEnvironmentVariableIntValue("VT_DEBUG") != 0;
    // Critical and fatal messages get through without the variable; debug, info and warning
    // messages are dropped. What is shown goes to standard error, so it cannot mix with JSON on
    // standard output.
    if (debug || type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// Looks the failure's kind up in a small table, so the meaning of the exit codes is settled in one
// place: io gives exit_usage, for example, while engine and data give exit_failed.
int exit_status(const Status& status) {
    struct KindExit {
        Status::Kind kind;
        int exit;
    };
    // A file that cannot be read or written is the user's to fix, as bad usage is; a failure
    // while speaking (a full disk included) and a book that lost lines are failures of the run.
    static constexpr KindExit table[] = {
        {Status::Kind::none, exit_ok},     {Status::Kind::usage, exit_usage},
        {Status::Kind::io, exit_usage},    {Status::Kind::engine, exit_failed},
        {Status::Kind::data, exit_failed},
    };
    // A successful status returns before the table is searched, whatever its kind field holds.
    if (status)
        return exit_ok;
    for (const KindExit& row : table) {
        if (row.kind == status.kind)
            return row.exit;
    }
    // Reached by a failure whose kind has no row, such as one added later to Status::Kind; it
    // still ends as a failure and never as 0.
    return exit_failed;
}

// Prints the message and maps the same status to its exit code, so the text and the number cannot
// disagree. Callers return its result directly and should not print the message themselves.
int report_failure(const Status& failure) {
    print_error(failure.message);
    return exit_status(failure);
}

// Tells whether run should handle the arguments. It works on the raw argv, so it can be asked
// before any application object exists. A plain start without arguments gives false.
bool wants_command_line(int argc, char** argv) {
    if (argc < 2)
        return false;
    // The window's own options, and Qt's, open the window; anything else is a command (or a
    // mistake the command line explains).
    static const char* const window_options[] = {"--reset-settings", "--new-instance", "-platform",
                                                 "-style",           "-reverse",       "-display",
                                                 "-qwindowgeometry", "-geometry",      "-session"};
    // The first argument alone decides: "--new-instance speak" is a start of the window, while
    // "speak --new-instance" is a command whose parser then sees the option.
    const QByteArray first(argv[1]);
    for (const char* option : window_options) {
        // Whole strings are compared, so a word that merely begins like a window option is still
        // taken as a command. "--help" is not in the list and therefore reaches run.
        if (first == option)
            return false;
    }
    return true;
}

namespace {

// The first argument whose bytes do not read as text in the system's encoding, shown with its
// other bytes as \xNN; empty when every argument reads. Qt takes the command line as text and
// puts U+FFFD for such bytes, so a file name holding them would name another file, or none.
QString undecodable_argument(int argc, char** argv) {
    // Starts at 1, since the program's own path is not an argument the user can correct.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        // An argument reads as text if decoding and encoding it again gives the same bytes. In a
        // UTF-8 system "caf" followed by the single byte E9 fails, because the replacement
        // character encodes to other bytes.
        if (QFile::encodeName(QFile::decodeName(raw)) == raw)
            continue;
        QString shown;
        for (const char byte : raw) {
            // char may be signed, and E9 would then be a negative number; the cast keeps it at 233
            // for the comparison and the hexadecimal form.
            const auto b = static_cast<unsigned char>(byte);
            // Printable ASCII, 20 to 7E, stays as it is and other bytes become two padded hex
            // digits: 0A turns into \x0a, and the example above into caf\xe9. Once an argument has
            // failed, its valid non-ASCII letters are shown as bytes too.
            shown += b >= 0x20 && b < 0x7F ? QString(QChar(b))
                                           : QStringLiteral("\\x%1").arg(b, 2, 16, QChar(u'0'));
        }
        return shown;
    }
    return {};
}

} // namespace

// The order of the steps matters: the message handler comes before the application object, so
// messages from its construction are filtered too, and the argument check comes before any command
// looks at a file name.
int run(int argc, char** argv, const std::function<void(QCoreApplication&)>& prepare) {
    guard_standard_streams();
    qInstallMessageHandler(quiet_messages);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vocab-trainer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VT_VERSION));
    // An empty std::function is allowed and skipped, as calling one would throw. The callback runs
    // when the application's name and version are set but before the arguments are examined.
    if (prepare)
        prepare(app);
    // Looks at argv itself, because in QCoreApplication::arguments the bytes have already become
    // text and the loss could no longer be seen.
    if (const QString bad = undecodable_argument(argc, argv); !bad.isEmpty())
        return usage_error(
            QCoreApplication::translate("cli", "The argument \"%1\" is not text in this system's "
                                               "encoding; give the file a name that is.")
                .arg(bad));
    QStringList args = QCoreApplication::arguments();
    // value gives an empty string when the index is missing, where the index operator would not.
    // For "vocab-trainer speak -o a.wav t.txt" the command is "speak", and the list handed on
    // becomes the program, "-o", "a.wav" and "t.txt".
    const QString command = args.value(1);
    args.removeAt(1); // each command's parser sees the program and the command's own arguments
    // Matches the first argument alone, so "speak --help" passes by here and shows the options of
    // speak.
    if (command == QLatin1String("-h") || command == QLatin1String("--help") ||
        command == QLatin1String("help")) {
        std::fputs(help_text, stdout);
        return exit_ok;
    }
    if (command == QLatin1String("-v") || command == QLatin1String("--version")) {
        print_line(QStringLiteral("vocab-trainer %1").arg(QCoreApplication::applicationVersion()));
        return exit_ok;
    }
    if (command == QLatin1String("speak"))
        return speak_command(args);
    // The three listings share one function and differ in the description and the function pointer
    // they pass. The command's name is passed too, for the help and the error text.
    if (command == QLatin1String("voices"))
        return listing_command(
            command,
            QStringLiteral("Lists the voices in list order; A and B mark the default voices."),
            args, voices_command);
    if (command == QLatin1String("formats"))
        return listing_command(
            command, QStringLiteral("Lists the 36 WAV formats: type, name, rate, bits, channels."),
            args, formats_command);
    if (command == QLatin1String("books"))
        return listing_command(
            command,
            QStringLiteral(
                "Lists the built-in word books and the external ones in the wordlib folder."),
            args, list_books);
    if (command == QLatin1String("check-book"))
        return check_book_command(args);
    if (command == QLatin1String("stats"))
        return stats_command(args);
    if (command == QLatin1String("define"))
        return define_command(args);
    // Compared with a constant and not a literal, so this branch follows whatever name is defined
    // for it. The command is not described in help_text, and it stands before the test for a
    // leading dash, so its name is recognised whatever character it starts with.
    if (command == QLatin1String(render_piece_command))
        return render_pieces(args);
    // By now all known words have been tried, so a leading dash only chooses the wording: "--jsn"
    // is called an unknown option, "spaek" an unknown command. Both end with the exit code for bad
    // usage.
    if (command.startsWith(QLatin1Char('-')))
        return usage_error(
            QCoreApplication::translate("cli", "Unknown option \"%1\".").arg(command));
    return usage_error(QCoreApplication::translate("cli", "Unknown command \"%1\".").arg(command));
}

} // namespace cli
