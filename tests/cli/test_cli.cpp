// The command line as a user runs it: the real binary, its exit status, the first line it
// prints on stderr and the WAV files it writes.

#include "speech/audio_format.h"
#include "tests/cli/program.h"
#include "tests/cli/wav_header.h"
#include "tests/speech/probe_audio.h"
#include "tests/speech/sound_server.h"
#include "wordbook/catalogue.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace cli_test;

namespace {

// ASCII throughout and 55 characters long with its line break, so characters and bytes agree;
// progress_only_on_a_terminal takes the total of its progress bar from this size.
const QString hello = QStringLiteral("Hello world. This is a short test of the command line.\n");
// The same words with Chinese in them, to tell the decoders apart.
const QString mixed = QStringLiteral("The word 中文 means Chinese. It is spoken here.\n");

// An existing file is emptied first, and a short write counts as failure. The file is flushed and
// closed as f goes out of scope, so a program started after the call can read the bytes.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// WriteBom puts the byte order mark in front: FF FE for Utf16LE, FE FF for Utf16BE. The two UTF-16
// fixtures thus start with the mark of their byte order.
QByteArray encoded(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

// Runs the real binary in a child process for each check and judges it by exit status, stderr,
// stdout and the files it leaves. QtTest calls initTestCase first to fill one shared folder with
// input texts and word books, then the other tests in the order they are declared. The tests share
// that folder as working directory and as home for settings, so a new test needs output names that
// no other test uses or counts.
class CliTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest calls this slot before command_lines to fill the table, then calls command_lines once
    // for each row. The pairing is by name alone, so a test and its table have to be renamed
    // together.
    void command_lines_data();
    void command_lines();
    void messages_follow_the_locale_data();
    void messages_follow_the_locale();
    void through_targets_data();
    void through_targets();
    void failure_keeps_the_old_file();
    void stale_temporary_files_go();
    void voice_name_escaped();
    void standard_input_errors_data();
    void standard_input_errors();
    void undecodable_names_are_refused_data();
    void undecodable_names_are_refused();
    void encodings_give_the_same_audio_data();
    void rate_changes_the_length();
    void mandarin_reads_the_chinese();
    void compressed_output_data();
    void compressed_output();
    void help_shows_every_command_with_an_example();
    void define_went_is_go();
    void define_answers_data();
    void define_answers();
    void formats_lists_every_type();
    void json_holds_what_the_tables_show();
    void progress_only_on_a_terminal();
    void play_reaches_a_sound_server();
    void interrupt_keeps_a_valid_file_data();
    void interrupt_keeps_a_valid_file();
    void early_interrupt_names_only_a_playable_file_data();
    void early_interrupt_names_only_a_playable_file();
    void reader_gone_ends_the_speech();

private:
    // Takes relative names only: QTemporaryDir::filePath warns and gives an empty string for an
    // absolute one.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Made when the test object is made and removed with all it holds when the object goes.
    // run_program also keeps the program's settings and data under it, so what one run stores
    // there is seen by later runs.
    QTemporaryDir m_dir;
};

// A failure here keeps QtTest from running the tests at all, so they may take the fixture files
// for granted.
void CliTest::initTestCase() {
    // With VT_PROGRAM unset, program() is empty and this fails at once with a clear message,
    // instead of a failed start in test after test.
    QVERIFY2(QFileInfo(program()).isExecutable(), "VT_PROGRAM names no program");
    QVERIFY(m_dir.isValid());
    QVERIFY(write_file(path("hello.txt"), hello.toUtf8()));
    QVERIFY(write_file(path("mixed-utf8.txt"), mixed.toUtf8()));
    // The three bytes are the UTF-8 byte order mark; the text after them is the same as in
    // mixed-utf8.txt.
    QVERIFY(write_file(path("mixed-bom.txt"), "\xEF\xBB\xBF" + mixed.toUtf8()));
    QVERIFY(write_file(path("mixed-utf16le.txt"), encoded(QStringConverter::Utf16LE, mixed)));
    QVERIFY(write_file(path("mixed-utf16be.txt"), encoded(QStringConverter::Utf16BE, mixed)));
    // "中文" in the Chinese code page.
    QVERIFY(write_file(path("mixed-gbk.txt"),
                       "The word \xD6\xD0\xCE\xC4 means Chinese. It is spoken here.\n"));
    // Two well-formed entries with Windows line ends. The bytes after "vt." and "a." are Chinese
    // in GBK and are not valid UTF-8, which is why the rows on this book can expect the encoding
    // "GBK/GB18030" and two words.
    QVERIFY(write_file(path("book.txt"), "abandon[2'b9nd2n]vt.\xB6\xAA\xC6\xFA\r\n"
                                         "able['eibl]a.\xC4\xDC\r\n"));
    QVERIFY(write_file(path("bad-book.txt"), "a[]x\r\nno brackets here\r\n\r\nb]c[\r\nc[]z\r\n"));
    QByteArray full;
    for (int i = 0; i < 10003; ++i)
        full += "w" + QByteArray::number(i) + "[2]n.\r\n";
    QVERIFY(write_file(path("full-book.txt"), full));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    QString sentences; // long enough for worker processes
    for (int i = 0; i < 400; ++i)
        sentences += QStringLiteral("Sentence number %1 is here. ").arg(i);
    QVERIFY(write_file(path("long.txt"), sentences.toUtf8()));
}

// Each row: arguments ("%D" is the fixture folder), standard input, a limit on file size in
// KiB (0: none), then the exit status, a pattern for stderr's first line ("" : stderr empty),
// a pattern standard output must match, and the WAV file expected (or "") with its rate, bits,
// channels and a range for its length in seconds.
void CliTest::command_lines_data() {
    // A row has to stream its values in this order and with these exact types, since QtTest
    // matches them to the columns by position. The helpers below split the twelve columns between
    // them.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("file_blocks");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("wav");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("min_seconds");
    QTest::addColumn<double>("max_seconds");

    // Fills the first six columns, with empty standard input and no limit on file size, and
    // returns the row still open. It has to be wrapped in none(), which adds the other six.
    auto row = [](const char* name, QStringList args, int status, QString error = {},
                  QString output = {}) -> QTestData& {
        return QTest::newRow(name) << args << QByteArray() << 0 << status << error << output;
    };
    // A run that must succeed: status 0, nothing on stderr and no check of standard output. The
    // short test texts have to come out between 1 and 10 seconds long, wide enough for different
    // voices and rates.
    auto wav = [](const char* name, QStringList args, QString file, int rate, int bits,
                  int channels, QByteArray input = {}) {
        QTest::newRow(name) << args << input << 0 << 0 << QString() << QString() << file << rate
                            << bits << channels << 1.0 << 10.0;
    };
    // Completes a row that expects no WAV file. The empty name makes command_lines return before
    // it reads the zeros that follow.
    auto none = [](QTestData& data) { data << QString() << 0 << 0 << 0 << 0.0 << 0.0; };

    wav("default format is 44.1 kHz 16-bit stereo", {"speak", "-o", "%D/a.wav", "%D/hello.txt"},
        "a.wav", 44100, 16, 2);
    // No FILE argument at all: the text then comes from standard input, as it does for "-" in the
    // next row.
    wav("format by type, text on stdin", {"speak", "--format", "4", "-o", "%D/b.wav"}, "b.wav",
        8000, 8, 1, hello.toUtf8());
    wav("format by name in any case, stdin as -",
        {"speak", "--format", "saft22khz16bitmono", "-o", "%D/c.wav", "-"}, "c.wav", 22050, 16, 1,
        hello.toUtf8());
    // Format 39 is also the upper end of the range; a row further down has 40 refused.
    wav("voice B, rate, volume, 48 kHz 16-bit stereo",
        {"speak", "--voice", "B", "--rate", "3", "--volume", "40", "--format", "39", "-o",
         "%D/d.wav", "%D/hello.txt"},
        "d.wav", 48000, 16, 2);
    wav("voice by engine id",
        {"speak", "--voice", "espeak-ng:gmw/en", "-o", "%D/e.wav", "%D/hello.txt"}, "e.wav", 44100,
        16, 2);
    // The voice's name is given in lower case, so this row also holds the lookup to ignoring case.
    wav("voice by name",
        {"speak", "--voice", "english (great britain), male", "--format", "5", "-o", "%D/f.wav",
         "%D/hello.txt"},
        "f.wav", 8000, 8, 2);

    // Paced on the real-time clock, but nothing reached a device: a failure, said in one line.
    none(row("play with no device fails", {"speak", "--play", "%D/hello.txt"}, 1,
             "^vocab-trainer: no sound device: nothing was heard$"));
    // B may stand lines below A (festival's voice after flite's).
    none(row("voices mark A and B", {"voices"}, 0, {}, "\\bA\\n[\\s\\S]*\\bB\\n|\\bA B\\n"));
    none(row("version", {"--version"}, 0, {}, "^vocab-trainer \\d+\\.\\d+\\.\\d+\\n$"));
    none(row("clean book", {"check-book", "%D/book.txt"}, 0, {},
             "Encoding: GBK/GB18030\\nWords: 2\\nCapacity reached: no.*\\nLines left out: 0"));
    // Status 1 with an empty stderr: lines left out are a result of the check, reported on
    // standard output. Status 2 is for a book that could not be read or a wrong command line.
    none(row("book with lines left out", {"check-book", "%D/bad-book.txt"}, 1, {},
             "Words: 2\\n.*\\nLines left out: 2\\n  line 2: not of the form.*\\n  line 4: "));
    // The pattern runs on to the end of the output, so a third line reported as left out would
    // fail the row.
    none(row("book past capacity", {"check-book", "%D/full-book.txt"}, 1, {},
             "Words: 10001\\nCapacity reached: yes.*\\nLines left out: 2\\n  line 10002: past "
             "the capacity\\n  line 10003: past the capacity\\n$"));

    // From here on most rows are refusals with status 2. They can share the name x.wav because
    // none of them is expected to write it.
    none(row("missing text file", {"speak", "-o", "%D/x.wav", "%D/nothing.txt"}, 2,
             "^vocab-trainer: The file \".*nothing.txt\" could not be read: it does not exist"));
    none(row("folder as text file", {"speak", "-o", "%D/x.wav", "%D/folder"}, 2,
             "^vocab-trainer: The file .* could not be read: it is a folder"));
    // The pattern ends at the missing folder, so the message has to name the folder and not the
    // file that was to go into it.
    none(row("output folder missing", {"speak", "-o", "%D/no/x.wav", "%D/hello.txt"}, 2,
             "^vocab-trainer: The folder .*/no does not exist\\.$"));
    none(row("output is a folder", {"speak", "-o", "%D/folder", "%D/hello.txt"}, 2,
             "^vocab-trainer: .*folder is a folder, not a file\\.$"));
    none(row("neither -o nor --play", {"speak", "%D/hello.txt"}, 2,
             "^vocab-trainer: speak needs either -o OUT or --play\\."));
    none(row("both -o and --play", {"speak", "--play", "-o", "%D/x.wav", "%D/hello.txt"}, 2,
             "^vocab-trainer: speak needs either"));
    none(row("two text files", {"speak", "-o", "%D/x.wav", "%D/hello.txt", "%D/hello.txt"}, 2,
             "^vocab-trainer: speak takes one text file"));
    none(row("rate out of range", {"speak", "--rate", "11", "-o", "%D/x.wav", "%D/hello.txt"}, 2,
             "^vocab-trainer: --rate takes a whole number from -10 to 10"));
    none(row("volume not a number", {"speak", "--volume", "loud", "--play", "%D/hello.txt"}, 2,
             "^vocab-trainer: --volume takes"));
    // No text is given here and standard input is empty, so the complaint has to be about the
    // format and not about the text.
    none(row("format type out of range", {"speak", "--format", "40", "-o", "%D/x.wav"}, 2,
             "^vocab-trainer: There is no format \"40\""));
    none(row("no such voice", {"speak", "--voice", "C", "-o", "%D/x.wav", "%D/hello.txt"}, 2,
             "^vocab-trainer: There is no voice \"C\""));
    none(row("empty voice", {"speak", "--voice", "", "-o", "%D/x.wav", "%D/hello.txt"}, 2,
             "^vocab-trainer: --voice needs a voice's name or id, or A or B"));
    // The value is two spaces, joined with "=" so that it stays part of the option. It has to be
    // refused like the empty value above and not looked up as a voice.
    none(row("blank voice", {"speak", "--voice=  ", "-o", "%D/x.wav", "%D/hello.txt"}, 2,
             "^vocab-trainer: --voice needs"));
    // Quoted as every message of the program quotes: "--loud", not 'loud'.
    none(row("unknown option", {"speak", "--loud", "-o", "%D/x.wav"}, 2,
             "^vocab-trainer: Unknown option \"--loud\"\\."));
    none(row("unknown short option", {"check-book", "-z", "%D/book.txt"}, 2,
             "^vocab-trainer: Unknown option \"-z\"\\."));
    // The option stands last, so there is nothing left on the command line for it to take as its
    // value.
    none(row("missing value", {"speak", "-o", "%D/x.wav", "--rate"}, 2,
             "^vocab-trainer: Missing value after \"--rate\"\\."));
    none(row("speak's help under the program's name", {"speak", "--help"}, 0, {},
             "^Usage: vocab-trainer speak \\[options\\] \\[FILE\\|-\\]\\n"));
    // The words are joined by \s+ because the help text is wrapped into a column, and a line break
    // with its indent may fall between any two of them.
    none(row(
        "speak's help names the compressed kinds", {"speak", "--help"}, 0, {},
        "-o, --output <OUT> +Writes\\s+the\\s+sound\\s+to\\s+OUT:\\s+a\\s+WAV\\s+file,\\s+or\\s+"
        "MP3,\\s+Ogg\\s+Vorbis,\\s+Opus\\s+or\\s+FLAC"));
    none(row("stats' help under the program's name", {"stats", "--help"}, 0, {},
             "^Usage: vocab-trainer stats \\[options\\]"));
    none(row("unknown command", {"read", "%D/hello.txt"}, 2,
             "^vocab-trainer: Unknown command \"read\"\\."));
    none(row("unknown top-level option", {"--quiet"}, 2, "^vocab-trainer: Unknown option"));
    none(row("formats takes no arguments", {"formats", "x"}, 2,
             "^vocab-trainer: formats takes no arguments"));
    // ZK_1 comes first, then two books whose names are left open, then CET_6: four built-in books.
    // The pattern ends in two spaces and a visible character, so the wordlib folder has to list at
    // least one book.
    none(row("books: the built-in ones and the wordlib folder", {"books"}, 0, {},
             "Built-in books:\\n  ZK_1 .*\\n.*\\n.*\\n  CET_6 .*\\nExternal books in .*wordlib:\\n "
             " \\S"));
    // Results as JSON, and quiet runs.
    none(row("formats as JSON", {"formats", "--json"}, 0, {},
             "^\\[\\n    \\{\\n        \"bits\": 8,\\n        \"channels\": 1,\\n        "
             "\"name\": \"SAFT8kHz8BitMono\",\\n        \"rate\": 8000,\\n        \"type\": 4\\n"));
    // The JSON patterns count on the keys coming in alphabetical order, as QJsonObject keeps them:
    // "defaults", "id", "name". A new key that sorts between two of these would break the match.
    none(row("voices as JSON", {"voices", "--json"}, 0, {},
             "\"defaults\": \\[\\n\\s+\"A\"\\n\\s+\\],\\n\\s+\"id\": \"\\S+\",\\n\\s+\"name\": "));
    // A dot does not match a line break in these patterns, so [\s\S]* is what carries the match
    // from the book's entry over the following lines to the folder's key.
    none(row("books as JSON", {"books", "--json"}, 0, {},
             "\"entry\": \"CET_6\",\\n\\s+\"title\": \"大学英语六级词汇\",\\n\\s+\"words\": "
             "2089\\n[\\s\\S]*"
             "\"external_folder\": \".*wordlib\""));
    // An empty array is printed over two lines, hence the \n and \s* between its brackets.
    none(row("book as JSON", {"check-book", "--json", "%D/book.txt"}, 0, {},
             "\"encoding\": \"GBK/GB18030\",\\n\\s+\"left_out\": \\[\\n\\s*\\],\\n\\s+"
             "\"lines_left_out\": 0,\\n\\s+\"words\": 2\\n"));
    // The status stays 1 as without --json, so a script can go by the status whichever form it
    // asks for.
    none(row("book with lines left out as JSON", {"check-book", "--json", "%D/bad-book.txt"}, 1, {},
             "\"line\": 2,\\n\\s+\"reason\": \"not-an-entry\"[\\s\\S]*\"line\": 4,"));
    // The output pattern has to be "^$" here: an empty pattern would make command_lines skip
    // standard output altogether, and a run that printed the whole table would pass.
    none(row("quiet check-book: the status alone", {"check-book", "-q", "%D/bad-book.txt"}, 1, {},
             "^$"));
    // --quiet silences results, not errors: the one line on stderr and status 2 stay.
    none(row("quiet check-book of a missing book still tells",
             {"check-book", "--quiet", "%D/nothing.txt"}, 2,
             "^vocab-trainer: The file .* could not be read"));
    none(row("voices takes no arguments", {"voices", "--json", "x"}, 2,
             "^vocab-trainer: voices takes no arguments"));
    none(row("JSON is not an option of speak", {"speak", "--json", "-o", "%D/x.wav"}, 2,
             "^vocab-trainer: Unknown option \"--json\"\\."));
    none(row("missing book", {"check-book", "%D/nothing.txt"}, 2,
             "^vocab-trainer: The file .* could not be read"));
    none(row("check-book without a file", {"check-book"}, 2,
             "^vocab-trainer: check-book takes one word-book file"));

    // 100 KiB of room: the file fills it within the first second of speech.
    QTest::newRow("full disk is a failure")
        << QStringList{"speak", "--jobs", "1", "-o", "%D/full.wav", "%D/hello.txt"} << QByteArray()
        << 100 << 1 << "^vocab-trainer: Writing .*full.wav failed: File too large" << QString()
        << QString() << 0 << 0 << 0 << 0.0 << 0.0;
    // The limit on file size is inherited by the workers, so it holds for the files they write as
    // well as for the joined one. The pattern therefore stops at "failed" and leaves the reason
    // open. On a machine with fewer than three cores, command_lines lowers the number of jobs.
    QTest::newRow("full disk is a failure with worker processes")
        << QStringList{"speak", "--jobs", "3", "-o", "%D/fullp.wav", "%D/long.txt"} << QByteArray()
        << 1000 << 1 << "^vocab-trainer: Writing .*fullp.wav failed" << QString() << QString() << 0
        << 0 << 0 << 0.0 << 0.0;
    // Opened, it takes nothing: a failed write (1), not a name that cannot be opened (2).
    QTest::newRow("a device with no room is a failed write")
        << QStringList{"speak", "-o", "/dev/full", "%D/hello.txt"} << QByteArray() << 0 << 1
        << "^vocab-trainer: .*/dev/full.*: no space" << QString() << QString() << 0 << 0 << 0 << 0.0
        << 0.0;
    // 400 sentences of six words and a number.
    // clang-format off
    QTest::newRow("worker processes for a long text")
        << QStringList{"speak", "--jobs", "3", "--format", "SAFT16kHz8BitStereo", "-o", "%D/w.wav",
                       "%D/long.txt"}
        << QByteArray() << 0 << 0 << QString() << QString() << "w.wav" << 16000 << 8 << 2 << 500.0
        << 2000.0;
    // clang-format on
}

// The command line's messages are Chinese where the window's are (any locale but an English
// one), English in an English one; what --json prints keeps its keys.
void CliTest::messages_follow_the_locale_data() {
    // Given to the program over the en_US.UTF-8 that isolated_environment sets.
    QTest::addColumn<QString>("locale"); // LC_MESSAGES
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");  // stderr's first line
    QTest::addColumn<QString>("output"); // a pattern standard output must match
    // C is no English locale by the rule above, so the message is Chinese although no language was
    // asked for.
    QTest::newRow("C: an unknown option")
        << "C.UTF-8" << QStringList{"speak", "--loud"} << 2
        << "^vocab-trainer: 未知选项“--loud”。请参看“vocab-trainer --help”。$" << QString();
    QTest::newRow("zh_CN: bad usage")
        << "zh_CN.UTF-8" << QStringList{"speak", "%D/hello.txt"} << 2
        << "^vocab-trainer: speak 需要 -o OUT 或 --play 二者之一。" << QString();
    QTest::newRow("zh_CN: a missing file, from the module below")
        << "zh_CN.UTF-8" << QStringList{"check-book", "%D/nothing.txt"} << 2
        << "^vocab-trainer: 无法读取文件“.*nothing.txt”：它不存在。$" << QString();
    // en_GB and not the en_US of the other tests, so that the language decides and not one
    // particular locale name.
    QTest::newRow("en_GB: English")
        << "en_GB.UTF-8" << QStringList{"speak", "--loud"} << 2
        << "^vocab-trainer: Unknown option \"--loud\"\\. Try" << QString();
    QTest::newRow("zh_CN: JSON keys")
        << "zh_CN.UTF-8" << QStringList{"formats", "--json"} << 0 << QString()
        << "\"bits\": 8,\\n +\"channels\": 1,\\n +\"name\": \"SAFT8kHz8BitMono\"";
    // Only the key is looked for. The statistics come from the data folder inside the fixture,
    // which may well hold no answers.
    QTest::newRow("zh_CN: statistics' JSON keys") << "zh_CN.UTF-8" << QStringList{"stats", "--json"}
                                                  << 0 << QString() << "\"answer_days\": \\[";
}

void CliTest::messages_follow_the_locale() {
    QFETCH(QString, locale);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, output);
    args.replaceInStrings(QStringLiteral("%D"), m_dir.path());
    // run_program applies these settings after isolated_environment, which has removed LC_ALL;
    // were LC_ALL still set, it would win over LC_MESSAGES and every row would run in the same
    // language.
    const Run r = run_program(m_dir.path(), args, {}, 0, {QStringLiteral("LC_MESSAGES=") + locale});
    QVERIFY(r.finished);
    // Decoded as UTF-8 outright, because each locale in the table is a UTF-8 one, whatever locale
    // the test itself runs in.
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(r.status == status, qPrintable(err));
    if (error.isEmpty())
        QVERIFY2(r.err.isEmpty(), qPrintable(err));
    else
        QVERIFY2(QRegularExpression(error)
                     .match(QString::fromUtf8(r.err).section(QLatin1Char('\n'), 0, 0))
                     .hasMatch(),
                 qPrintable(err));
    if (!output.isEmpty())
        QVERIFY2(QRegularExpression(output).match(QString::fromUtf8(r.out)).hasMatch(),
                 qPrintable(QString::fromUtf8(r.out).left(400)));
}

// Runs one row of the table and checks from the outside in: that the run ended, its status,
// stderr, stdout and then the WAV file. A failed check leaves the function, so the first message
// shown is the one nearest the cause.
void CliTest::command_lines() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, file_blocks);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, output);
    QFETCH(QString, wav);

    // Replaces "%D" wherever it stands within an argument. The patterns are not treated this way,
    // so they match the folder with ".*".
    args.replaceInStrings(QStringLiteral("%D"), m_dir.path());
    // An empty input still closes the program's standard input at once, so a row that reads it by
    // mistake sees an empty text instead of waiting.
    const Run r = run_program(m_dir.path(), with_jobs_capped(args), input, file_blocks);
    QVERIFY(r.finished);
    const QString err = QString::fromLocal8Bit(r.err);
    // The status is checked before the text of stderr, and stderr is put into the message, so that
    // a run that failed unexpectedly shows its own reason.
    QVERIFY2(r.status == status,
             qPrintable(QStringLiteral("status %1, stderr: %2").arg(r.status).arg(err)));
    if (error.isEmpty()) {
        QVERIFY2(r.err.isEmpty(), qPrintable(err));
    } else {
        QVERIFY2(QRegularExpression(error).match(r.first_error_line()).hasMatch(), qPrintable(err));
        // One plain line, no trace.
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
    }
    // An empty pattern means that standard output is not looked at, not that it must be empty.
    if (!output.isEmpty()) {
        const QString out = QString::fromLocal8Bit(r.out);
        QVERIFY2(QRegularExpression(output).match(out).hasMatch(), qPrintable(out));
    }
    // Rows without a WAV file carry zeros in the remaining columns, which must not be compared
    // with anything.
    if (wav.isEmpty())
        return;
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(double, min_seconds);
    QFETCH(double, max_seconds);
    const WavHeader h = read_wav_header(path(wav));
    QVERIFY2(h.ok, qPrintable(h.problem));
    QCOMPARE(h.rate, rate);
    QCOMPARE(h.bits, bits);
    QCOMPARE(h.channels, channels);
    // The length tells a file with speech in it from one that has a proper header and little or no
    // sound.
    QVERIFY2(h.seconds() >= min_seconds && h.seconds() <= max_seconds,
             qPrintable(QString::number(h.seconds())));
}

void CliTest::through_targets_data() {
    // Steers the branches of through_targets by its exact words. "lonely fifo" ends in "fifo" and
    // so gets a FIFO made, but is not equal to "fifo" and so gets no reader.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("standard output") << "stdout" << 0 << QString();
    QTest::newRow("a link to /dev/null") << "link" << 0 << QString();
    QTest::newRow("a character device") << "device" << 0 << QString();
    QTest::newRow("a FIFO with a reader") << "fifo" << 0 << QString();
    QTest::newRow("a FIFO without a reader")
        << "lonely fifo" << 2 << "could not be written: no program reads from it";
}

// What is not a regular file is written through, never replaced by one; nothing waits on a
// FIFO that no program reads.
void CliTest::through_targets() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, error);
    // Each kind gets a folder of its own from its last word: "fifo" gives through-fifo and "lonely
    // fifo" gives through-fifo-lonely. The search for leftover temporary files at the end then
    // sees this run's files only.
    const QString dir = path(QStringLiteral("through-") + kind.section(u' ', -1) +
                             (kind.startsWith(u"lonely") ? "-lonely" : ""));
    QVERIFY(QDir().mkpath(dir));
    const QString out = dir + QStringLiteral("/out.wav");
    const QByteArray out_bytes = QFile::encodeName(out);
    QProcess reader;
    QString heard; // where the audio should arrive, for a WAV check
    if (kind == u"link") {
        // A program that renamed a finished file over its target would replace this link with a
        // regular file; the isSymLink() check at the end would show it.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), out));
    } else if (kind == u"device") {
        // Device 1:3 is the null device on Linux. Making a node takes a privilege that an ordinary
        // user lacks, hence the skip.
        if (::mknod(out_bytes.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("no right to make a device node here");
    } else if (kind.endsWith(u"fifo")) {
        // Opening a FIFO for writing waits by default until someone opens it for reading. The case
        // without a reader tests that the program gives up with an error instead.
        QCOMPARE(::mkfifo(out_bytes.constData(), 0600), 0);
        if (kind == u"fifo") {
            heard = dir + QStringLiteral("/heard.wav");
            // The shell opens the FIFO: an open by this process would wait for the writer.
            reader.start(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("exec cat <\"$0\" >\"$1\""), out, heard});
            QVERIFY(reader.waitForStarted(5000));
            // Until the reader waits in its open, a writer would find nobody reading.
            QFile wchan(QStringLiteral("/proc/%1/wchan").arg(reader.processId()));
            QElapsedTimer waited;
            waited.start();
            // The place where the process sleeps is read anew from /proc on each pass until it
            // names the FIFO's open. After 5 seconds the loop stops looking and the run goes ahead
            // regardless.
            while (waited.elapsed() < 5000 &&
                   !(wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("fifo"))) {
                // QFile refuses to open a file that is open already, so it is closed before the
                // next pass.
                wchan.close();
                QThread::msleep(10);
            }
        }
    }
    // A run left waiting on the FIFO is ended at the bound and fails here.
    const Run r = run_program(
        m_dir.path(),
        {"speak", "-o", kind == u"stdout" ? QStringLiteral("-") : out, path("hello.txt")}, {}, 0,
        {}, 30000);
    QVERIFY(r.finished);
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + u' ' + r.err));
    if (error.isEmpty())
        QVERIFY2(r.err.isEmpty(), r.err.constData());
    else
        QVERIFY2(r.first_error_line().contains(error), r.err.constData());
    // Saved to a file so that the check below can treat captured output just like what the FIFO's
    // reader wrote.
    if (kind == u"stdout") {
        heard = dir + QStringLiteral("/stdout.wav");
        QVERIFY(write_file(heard, r.out));
    }
    // cat ends when the program closes its end of the FIFO, and only then is heard.wav complete.
    // Kinds without a reader never started the process and skip the wait.
    if (reader.state() != QProcess::NotRunning)
        QVERIFY(reader.waitForFinished(10000));
    if (!heard.isEmpty()) {
        QFile f(heard);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Bytes 0 to 3 and 8 to 15 are the fixed tags of a WAV file. The size between them is not
        // compared: a writer cannot go back in a pipe to fill it in after the sound is known.
        QVERIFY2(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ",
                 bytes.left(16).constData());
        QVERIFY(bytes.size() > 44100 * 4); // more than a second of 44.1 kHz 16-bit stereo
    }
    // Nothing was put in the target's place, and no temporary file is left.
    const QFileInfo after(out);
    // A link has to be still a link. The device and both FIFOs have to be there and not be regular
    // files, which is what a replaced target would have become.
    if (kind == u"link")
        QVERIFY(after.isSymLink() && QFileInfo(QStringLiteral("/dev/null")).exists());
    else if (kind != u"stdout")
        QVERIFY(after.exists() && !after.isFile());
    // Hidden files are listed too, as a temporary name that starts with a dot would otherwise go
    // unnoticed.
    QCOMPARE(QDir(dir).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

// A failed export leaves the file that was there, and no temporary file.
void CliTest::failure_keeps_the_old_file() {
    const QString dir = path(QStringLiteral("keep"));
    QVERIFY(QDir().mkpath(dir));
    const QString keep = dir + QStringLiteral("/keep.wav");
    // The old file is a real export made without a limit, so the second run meets just what a user
    // who exports twice would have there.
    const Run first = run_program(m_dir.path(), {"speak", "-o", keep, path("hello.txt")});
    QVERIFY2(first.status == 0, first.err.constData());
    QFile f(keep);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // Closed so that the later open goes by name again. A descriptor kept open would go on showing
    // the old contents even if another file had been renamed into place.
    f.close();
    // 100 KiB of room: the long text does not fit.
    const Run r =
        run_program(m_dir.path(), {"speak", "--jobs", "1", "-o", keep, path("long.txt")}, {}, 100);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.first_error_line().contains(u"File too large"), r.err.constData());
    // Read only after the failed run has ended, so this is what the run left under the target's
    // name.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The folder is compared as a whole, so a leftover under any name fails the test, not just one
    // that ends in ".part".
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.wav"});
}

// A temporary file that a killed run left beside the target goes with the next export there;
// one a running export holds stays.
void CliTest::stale_temporary_files_go() {
    // Three leftovers lie beside the target out.wav: one that nobody holds, one that is locked and
    // one that belongs to another target. Only the first may go.
    const QString dir = path(QStringLiteral("stale"));
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(write_file(dir + "/out.wav.0123abcd.part", "left by a killed run"));
    QVERIFY(write_file(dir + "/out.wav.4567cdef.part", "held by a running export"));
    // The lock belongs to this open of the file and lasts until held is destroyed at the end of
    // the test, so it is in place during the whole run. The program opens the file separately and
    // so meets the lock as it would another process's.
    QFile held(dir + "/out.wav.4567cdef.part");
    QVERIFY(held.open(QIODevice::ReadOnly));
    // LOCK_NB makes a lock that cannot be had fail the test at once instead of blocking it.
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    QVERIFY(write_file(dir + "/other.wav.89abcdef.part", "another target's"));
    const Run r = run_program(m_dir.path(), {"speak", "-o", dir + "/out.wav", path("hello.txt")});
    QVERIFY2(r.status == 0, r.err.constData());
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // out.wav.0123abcd.part is gone and out.wav is new. other.wav.89abcdef.part has the same form
    // but does not start with this target's name, so it stays although nobody locks it.
    QCOMPARE(left, (QStringList{"other.wav.89abcdef.part", "out.wav", "out.wav.4567cdef.part"}));
}

// A voice name's control characters do not reach the terminal as they are.
void CliTest::voice_name_escaped() {
    // The name holds a sequence that sets a terminal's title and one that turns its text red. No
    // voice is called that, so the error message has to quote it.
    const Run r = run_program(m_dir.path(), {"speak", "--voice", "\x1b]0;title\x07\x1b[31mred",
                                             "-o", path("x.wav"), path("hello.txt")});
    QCOMPARE(r.status, 2);
    // Two checks are needed: the raw bytes must be absent, and the next line wants them spelled
    // out, so that a message which merely dropped them fails as well.
    QVERIFY2(!r.err.contains('\x1b') && !r.err.contains('\x07'), r.err.constData());
    QVERIFY2(r.err.contains("\\x1b]0;title\\x07\\x1b[31mred"), r.err.constData());
}

void CliTest::standard_input_errors_data() {
    QTest::addColumn<QString>("redirect"); // of the shell that starts the program
    QTest::addColumn<QString>("error");
    // The shell can open a folder for reading, so the program does start; it is the first read
    // that fails, and the reason has to reach the message.
    QTest::newRow("a folder") << "< \"$D/folder\""
                              << "Standard input could not be read: .+";
    // The shell closes descriptor 0, so the program starts without a standard input at all.
    QTest::newRow("closed") << "<&-"
                            << "Standard input is closed\\.";
}

// A standard input that cannot be read is an error with its reason, not an empty text.
void CliTest::standard_input_errors() {
    // A shell is run in the program's place because the redirection has to be set up before the
    // program starts. exec hands the shell's process over, so the status seen is the program's
    // own.
    QFETCH(QString, redirect);
    QFETCH(QString, error);
    const Run r = run_program(
        m_dir.path(),
        {QStringLiteral("-c"),
         QStringLiteral("exec \"$P\" speak -o \"$D/stdin.wav\" - ") + redirect},
        {}, 0, {"P=" + program(), "D=" + m_dir.path()}, 120000, QStringLiteral("/bin/sh"));
    QVERIFY(r.finished);
    QVERIFY2(r.status == 2, qPrintable(QString::number(r.status) + r.err));
    QVERIFY2(QRegularExpression(QStringLiteral("^vocab-trainer: ") + error + u'$')
                 .match(r.first_error_line())
                 .hasMatch(),
             r.err.constData());
    // The input is found unreadable without leaving an output file behind, not even an empty one.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("stdin.wav"))));
}

void CliTest::undecodable_names_are_refused_data() {
    // A shell script: $B is a name with bytes that are not UTF-8, made by printf; the script
    // removes what it made, since a folder cannot remove a name it cannot read.
    QTest::addColumn<QString>("script");
    // A piece of a regular expression: the four backslashes of the literal are two in the pattern,
    // which match the one backslash printed, as in bad\xff\xfename.wav.
    QTest::addColumn<QString>("shown");
    // printf turns the octal \377 and \376 into the bytes FF and FE. The script keeps the
    // program's status in s, since the rm that follows would otherwise set the status the test
    // sees.
    QTest::newRow("output file")
        << "B=$(printf 'bad\\377\\376name.wav'); \"$P\" speak -o \"$D/$B\" "
           "\"$D/hello.txt\"; s=$?; rm -f \"$D/$B\"; exit $s"
        << "bad\\\\xff\\\\xfename.wav";
    // Here the undecodable name is that of a file which exists and holds text, so a message that
    // it is missing would be wrong.
    QTest::newRow("text file")
        << "B=$(printf 'in\\377.txt'); printf 'Hello.' > \"$D/$B\"; \"$P\" "
           "speak -o \"$D/undecodable.wav\" \"$D/$B\"; s=$?; rm -f \"$D/$B\"; "
           "exit $s"
        << "in\\\\xff.txt";
}

// A name whose bytes do not read as text is refused with the bytes shown, instead of writing a
// file of another name or calling an existing file missing.
void CliTest::undecodable_names_are_refused() {
    QFETCH(QString, script);
    QFETCH(QString, shown);
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    // The program's path and the folder go in as the variables P and D, so the script can quote
    // them as "$P" and "$D" whatever characters they contain.
    const Run r =
        run_program(m_dir.path(), {QStringLiteral("-c"), script}, {}, 0,
                    {"P=" + program(), "D=" + m_dir.path()}, 120000, QStringLiteral("/bin/sh"));
    QVERIFY(r.finished);
    QVERIFY2(r.status == 2, qPrintable(QString::number(r.status) + r.err));
    QVERIFY2(QRegularExpression(QStringLiteral("^vocab-trainer: The argument \".*") + shown +
                                QStringLiteral("\" is not text in this system's encoding"))
                 .match(r.first_error_line())
                 .hasMatch(),
             r.err.constData());
    // Nothing written, under the name or under one with U+FFFD in it.
    QCOMPARE(QDir(m_dir.path()).entryList({"bad?name.wav", "in?.txt", "undecodable*"}, QDir::Files),
             QStringList());
}

// Every way the reader decodes a file gives the very same speech.
void CliTest::encodings_give_the_same_audio_data() {
    const QStringList files{"mixed-utf8.txt", "mixed-bom.txt", "mixed-utf16le.txt",
                            "mixed-utf16be.txt", "mixed-gbk.txt"};
    QByteArray reference;
    for (const QString& file : files) {
        const QString out = path(file + ".wav");
        const Run r = run_program(m_dir.path(), {"speak", "--format", "22", "-o", out, path(file)});
        QVERIFY(r.finished);
        QVERIFY2(r.status == 0, r.err.constData());
        const QByteArray data = wav_data(out);
        QVERIFY2(!data.isEmpty(), qPrintable(file));
        if (reference.isEmpty())
            reference = data;
        QVERIFY2(data == reference, qPrintable(file));
    }
    // And the Chinese is read as Chinese: without it the speech is shorter.
    QVERIFY(write_file(path("english.txt"), "The word means Chinese. It is spoken here.\n"));
    const Run r = run_program(
        m_dir.path(), {"speak", "--format", "22", "-o", path("english.wav"), path("english.txt")});
    QCOMPARE(r.status, 0);
    QVERIFY(wav_data(path("english.wav")).size() < reference.size());
}

// At 175 x 3^-1 the slow run speaks about 58 words a minute and at 175 x 3 the fast one 525, a
// ratio of 9. The check asks for more than 3, which leaves room for pauses that do not shrink with
// the rate.
void CliTest::rate_changes_the_length() {
    const Run slow = run_program(m_dir.path(), {"speak", "--rate", "-10", "--format", "22", "-o",
                                                path("slow.wav"), path("hello.txt")});
    const Run fast = run_program(m_dir.path(), {"speak", "--rate", "10", "--format", "22", "-o",
                                                path("fast.wav"), path("hello.txt")});
    QCOMPARE(slow.status, 0);
    QCOMPARE(fast.status, 0);
    // 175 x 3^-1 against 175 x 3 words per minute.
    QVERIFY(read_wav_header(path("slow.wav")).seconds() >
            3 * read_wav_header(path("fast.wav")).seconds());
}

// The Chinese of a mixed text is read by the Mandarin voice unless --no-mandarin; an English
// text is the same file either way.
void CliTest::mandarin_reads_the_chinese() {
    // A failed run gives an empty array, so the isEmpty() checks below catch it before any sizes
    // are compared.
    auto speak = [&](const QString& in, const QString& out, bool mandarin) {
        QStringList args{"speak", "--format", "22", "-o", path(out), path(in)};
        if (!mandarin)
            args.insert(1, QStringLiteral("--no-mandarin"));
        // Position 1 is right after "speak", as the option belongs to that command.
        const Run r = run_program(m_dir.path(), args);
        return r.status == 0 ? wav_data(path(out)) : QByteArray();
    };
    const QByteArray with = speak(QStringLiteral("mixed-utf8.txt"), QStringLiteral("m1.wav"), true);
    const QByteArray without =
        speak(QStringLiteral("mixed-utf8.txt"), QStringLiteral("m0.wav"), false);
    // Without this check a failed second run would count as size 0 and make the comparison below
    // pass.
    QVERIFY(!with.isEmpty() && !without.isEmpty());
    // voice A passes over Chinese characters; the Mandarin voice says them.
    QVERIFY2(with.size() > without.size() + 22050 * 2 / 4,
             qPrintable(QStringLiteral("%1 / %2").arg(with.size()).arg(without.size())));
    // Checked for being empty first: two failed runs would give two equal empty arrays and pass
    // the comparison.
    const QByteArray english = speak(QStringLiteral("hello.txt"), QStringLiteral("e1.wav"), true);
    QVERIFY(!english.isEmpty());
    QCOMPARE(speak(QStringLiteral("hello.txt"), QStringLiteral("e0.wav"), false), english);
}

// -o NAME.mp3 (.ogg, .opus, .flac) or --format chooses the kind; the file is as long as the
// WAV of the same text, also when worker processes render the pieces and the joined PCM is
// encoded once.
void CliTest::compressed_output_data() {
    // Put between "speak" and "-o"; a --jobs value among them is lowered to the cores at hand.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("rate");
    QTest::newRow("MP3 by its extension") << QStringList{} << "a.mp3"
                                          << "hello.txt"
                                          << "mp3" << 22050;
    QTest::newRow("Ogg Vorbis by its extension") << QStringList{} << "a.ogg"
                                                 << "hello.txt"
                                                 << "vorbis" << 22050;
    // The extension .bin names no kind of sound file, so only --format can have chosen Opus here.
    QTest::newRow("Opus by --format") << QStringList{"--format", "opus"} << "a.bin"
                                      << "hello.txt"
                                      << "opus" << 48000;
    // Both ways at once: the extension chooses FLAC, and the number names a WAV format from which
    // the sampling rate is taken.
    QTest::newRow("FLAC at the WAV format's rate") << QStringList{"--format", "22"} << "a.flac"
                                                   << "hello.txt"
                                                   << "flac" << 22050;
    QTest::newRow("MP3 joined from worker processes") << QStringList{"--jobs", "3"} << "p.mp3"
                                                      << "long.txt"
                                                      << "mp3" << 22050;
    // In capitals, so that a kind's name is held to being matched in any case, like a WAV format's
    // name.
    QTest::newRow("Opus joined from worker processes")
        << QStringList{"--jobs", "3", "--format", "OPUS"} << "p.opus"
        << "long.txt"
        << "opus" << 48000;
}

// Compares a compressed export with a WAV export of the same text by length, codec, rate and
// channels. The samples themselves are not compared, since most of these codecs do not keep them
// exactly.
void CliTest::compressed_output() {
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, codec);
    QFETCH(int, rate);
    // Named after the text, for example reference-long.txt.wav, and made by the first row that
    // needs it. Later rows with the same text reuse it and save a long rendering.
    const QString reference = QStringLiteral("reference-") + text + QStringLiteral(".wav");
    if (!QFileInfo::exists(path(reference))) {
        const Run r = run_program(m_dir.path(), {"speak", "-o", path(reference), path(text)});
        QVERIFY2(r.status == 0, r.err.constData());
    }
    // The reference is made with the default format and the default number of jobs, so a row with
    // --jobs 3 also shows that joining the pieces neither loses nor repeats any sound.
    const Run r = run_program(m_dir.path(), QStringList{"speak"} + with_jobs_capped(options) +
                                                QStringList{"-o", path(file), path(text)});
    QVERIFY2(r.status == 0, r.err.constData());
    const speech_test::AudioProbe wav = speech_test::probe_audio(path(reference));
    const speech_test::AudioProbe out = speech_test::probe_audio(path(file));
    QVERIFY(wav.ok && out.ok);
    QCOMPARE(out.codec, codec);
    QCOMPARE(out.rate, rate);
    // One channel in every row, although the reference WAV is stereo by default.
    QCOMPARE(out.channels, 1);
    // Encoders work in whole frames, so the length cannot match to the sample: an MP3 frame at
    // 22,050 Hz holds 576 samples, about 26 ms. A tenth of a second covers that, while a lost
    // sentence would still show.
    QVERIFY2(std::abs(out.seconds - wav.seconds) < 0.1,
             qPrintable(QStringLiteral("%1 s against %2 s").arg(out.seconds).arg(wav.seconds)));
}

void CliTest::help_shows_every_command_with_an_example() {
    const Run r = run_program(m_dir.path(), {"--help"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    const QString help = QString::fromLocal8Bit(r.out);
    for (const char* command : {"speak", "voices", "formats", "check-book", "books", "define"}) {
        // The indents tell two places apart: two spaces after a line break is the entry in the
        // list of commands, four spaces and the program's name is an example of its use.
        QVERIFY2(help.contains(QStringLiteral("\n  %1").arg(QLatin1String(command))), command);
        QVERIFY2(help.contains(QStringLiteral("    vocab-trainer %1").arg(QLatin1String(command))),
                 command);
    }
    for (const char* option : {"--voice", "--rate", "--volume", "--format", "-o", "--play"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // --jobs is looked for in the help of speak itself, while the options above have to be in the
    // program's general help.
    const Run speak_help = run_program(m_dir.path(), {"speak", "--help"});
    QCOMPARE(speak_help.status, 0);
    QVERIFY(speak_help.out.contains("--jobs"));
}

// The irregular past finds its base form, its Chinese meaning in a built-in book, and
// WordNet's senses with an example.
void CliTest::define_went_is_go() {
    // The test reads no database itself; it looks for this one file to tell whether the package is
    // there, since the base form, senses and examples asked for below depend on it.
    if (!QFile::exists(QStringLiteral("/usr/share/wordnet/index.verb")))
        QSKIP("WordNet's database (wordnet-base) is not installed");
    const Run r = run_program(m_dir.path(), {"define", "went", "--json"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o["word"].toString(), QString("went"));
    QVERIFY(o["forms"].toArray().contains(QJsonValue("go")));
    bool builtin = false;
    // The three conditions have to hold for one and the same entry: headword "go", a book that the
    // built-in catalogue knows, and a meaning with the Chinese character. Matches spread over
    // several entries do not count.
    for (const QJsonValue& e : o["entries"].toArray()) {
        const QJsonObject entry = e.toObject();
        builtin = builtin || (entry["headword"] == QJsonValue("go") &&
                              wordbook::find_builtin_book(entry["book"].toString()) &&
                              entry["meaning"].toString().contains(QString("去")));
    }
    QVERIFY2(builtin, r.out.constData());
    bool example = false;
    for (const QJsonValue& s : o["senses"].toArray()) {
        const QJsonObject sense = s.toObject();
        // Each sense has to belong to the base form; one sense listed under another lemma fails
        // the test. Examples are asked of at least one sense only, as not every sense has them.
        QCOMPARE(sense["lemma"].toString(), QString("go"));
        QVERIFY(!sense["definition"].toString().isEmpty());
        example = example || !sense["examples"].toArray().isEmpty();
    }
    QVERIFY(example);
    QVERIFY(!o.contains("note"));
}

// Each row: arguments, whether WordNet is hidden, the exit status, a pattern for standard
// error's first line ("": empty) and one for standard output.
void CliTest::define_answers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("no_wordnet");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("output");
    QTest::newRow("no word") << QStringList{"define"} << false << 2 << "takes a word"
                             << "";
    // "--" ends the options, so the comma is taken as the word. Nothing is left of it to look up,
    // and the answer is the same as for no word at all.
    QTest::newRow("punctuation only")
        << QStringList{"define", "--", ","} << false << 2 << "takes a word"
        << "";
    // Status 1 means looked up and not found, as against 2 for a command line without a word.
    QTest::newRow("in no book, not in WordNet")
        << QStringList{"define", "qzxvbn"} << false << 1
        << "\"qzxvbn\" is in no word book and not in WordNet"
        << "";
    // The one row where the run succeeds and stderr is still not empty: the books answer on
    // standard output with status 0, and the note about WordNet goes to stderr.
    QTest::newRow("without WordNet, the books answer and the note says why")
        << QStringList{"define", "studies"} << true << 0 << "wordnet-base"
        << "^studies: study\nstudy \\[ˈstʌdi\\] ";
    // The counterpart of the row above: "studies" can be led back to "study" without WordNet, but
    // "went" cannot be led back to "go", so here the missing database costs the answer.
    QTest::newRow("without WordNet, an irregular form is not found")
        << QStringList{"define", "went"} << true << 1 << "no word book; WordNet's database"
        << "";
}

void CliTest::define_answers() {
    QFETCH(QStringList, args);
    QFETCH(bool, no_wordnet);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, output);
    // Rows that hide WordNet run on any machine; the others are skipped where it is not installed.
    if (!no_wordnet && !QFile::exists(QStringLiteral("/usr/share/wordnet/index.verb")))
        QSKIP("WordNet's database (wordnet-base) is not installed");
    // The folder no-wordnet is never made, so the program finds no database there even where one
    // is installed. The other rows name the usual folder outright, so that a value inherited from
    // the caller's environment cannot change them.
    const QStringList env{no_wordnet ? "VT_WORDNET_DIR=" + m_dir.path() + "/no-wordnet"
                                     : QString("VT_WORDNET_DIR=/usr/share/wordnet")};
    const Run r = run_program(m_dir.path(), args, {}, 0, env);
    const QString err = QString::fromLocal8Bit(r.err);
    QVERIFY2(r.status == status,
             qPrintable(QStringLiteral("status %1: %2").arg(r.status).arg(err)));
    if (error.isEmpty())
        QVERIFY2(r.err.isEmpty(), qPrintable(err));
    else
        QVERIFY2(QRegularExpression(error).match(r.first_error_line()).hasMatch(), qPrintable(err));
    const QString out = QString::fromLocal8Bit(r.out);
    // An empty pattern matches any output, so rows that leave it empty are judged by status and
    // stderr alone.
    QVERIFY2(QRegularExpression(output).match(out).hasMatch(), qPrintable(out));
}

void CliTest::formats_lists_every_type() {
    const Run r = run_program(m_dir.path(), {"formats"});
    QCOMPARE(r.status, 0);
    // The first line is the table's heading, hence the 1 added to the count and to each index
    // below.
    const QStringList lines = QString::fromLocal8Bit(r.out).split('\n', Qt::SkipEmptyParts);
    const auto types = speech::audio_format_types();
    QCOMPARE(lines.size(), qsizetype(types.size()) + 1);
    for (size_t i = 0; i < types.size(); ++i) {
        // Splitting at runs of spaces makes the check independent of the column widths; it needs
        // names without spaces in them.
        const QStringList fields = lines[qsizetype(i) + 1].split(' ', Qt::SkipEmptyParts);
        QCOMPARE(fields,
                 (QStringList{QString::number(types[i].type), QLatin1String(types[i].name),
                              QString::number(types[i].sample_rate), QString::number(types[i].bits),
                              QString::number(types[i].channels)}));
    }
}

// On a terminal (here the one `script` gives it) the bar counts up to the whole text.
// Every JSON result parses, and names what the table of the same command lists.
void CliTest::json_holds_what_the_tables_show() {
    // The exit status is not looked at, because check-book rightly ends with 1 for the overfull
    // book below. If the output does not parse, a warning names the command, and the empty
    // document returned fails the checks on sizes and values.
    auto json = [&](const QStringList& args) {
        const Run r = run_program(m_dir.path(), args);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(r.out, &error);
        if (error.error != QJsonParseError::NoError)
            qWarning("%s: %s", qPrintable(args.join(' ')), qPrintable(error.errorString()));
        return document;
    };
    auto table = [&](const QStringList& args) {
        return QString::fromUtf8(run_program(m_dir.path(), args).out);
    };

    const QJsonArray formats = json({"formats", "--json"}).array();
    // Rows of command_lines_data use the types 4 and 39 and see 40 refused; 39 - 4 + 1 = 36.
    QCOMPARE(formats.size(), 36);
    const QString format_table = table({"formats"});
    // For type 4 the pattern becomes \b4  SAFT8kHz8BitMono +8000 +8 +1\n. The \b keeps it from
    // matching the last digit of type 14.
    for (const QJsonValue& f : formats)
        QVERIFY(format_table.contains(QRegularExpression(QStringLiteral("\\b%1  %2 +%3 +%4 +%5\\n")
                                                             .arg(f["type"].toInt())
                                                             .arg(f["name"].toString())
                                                             .arg(f["rate"].toInt())
                                                             .arg(f["bits"].toInt())
                                                             .arg(f["channels"].toInt()))));

    const QJsonArray voices = json({"voices", "--json"}).array();
    const QStringList voice_lines = table({"voices"}).split('\n', Qt::SkipEmptyParts);
    // The table of voices has no heading, unlike that of formats, so lines and JSON entries
    // correspond one to one and in the same order.
    QCOMPARE(voices.size(), voice_lines.size());
    QStringList defaults;
    for (qsizetype i = 0; i < voices.size(); ++i) {
        // Voices are numbered from 1, in the order listed.
        QCOMPARE(voices[i]["number"].toInt(), i + 1);
        QVERIFY(voice_lines[i].contains(voices[i]["name"].toString()));
        QVERIFY(voice_lines[i].contains(voices[i]["id"].toString()));
        for (const QJsonValue& d : voices[i]["defaults"].toArray())
            defaults << d.toString();
    }
    // Sorted because the voice for B may be listed before the one for A. The comparison then also
    // shows that each letter is given exactly once.
    defaults.sort();
    QCOMPARE(defaults, (QStringList{"A", "B"}));

    const QJsonObject books = json({"books", "--json"}).object();
    QCOMPARE(books["builtin"].toArray().size(), 4);
    const QString book_table = table({"books"});
    for (const QJsonValue& b : books["builtin"].toArray())
        QVERIFY(book_table.contains(b["title"].toString()));
    for (const QJsonValue& name : books["external"].toArray())
        QVERIFY(book_table.contains(QStringLiteral("  ") + name.toString() + '\n'));

    const QJsonObject full = json({"check-book", "--json", path("full-book.txt")}).object();
    QCOMPARE(full["words"].toInt(), 10001);
    QVERIFY(full["capacity_reached"].toBool());
    QCOMPARE(full["lines_left_out"].toInt(), 2);
    QCOMPARE(full["left_out"].toArray().at(0)["reason"].toString(),
             QStringLiteral("over-capacity"));
}

void CliTest::progress_only_on_a_terminal() {
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script(1) is not installed");
    // The single quotes are for the shell that script starts. stderr is joined to standard output,
    // so that whatever the program shows comes back through the one stream read below.
    const QString command = QStringLiteral("'%1' speak -o '%2' '%3' 2>&1")
                                .arg(program(), path("tty.wav"), path("hello.txt"));
    QProcess p;
    p.setProcessEnvironment(isolated_environment(m_dir.path()));
    // -e makes script end with the status of its command, so exitCode() is the program's. -q keeps
    // script's own messages out of the output, -f flushes it as it comes, and the recording itself
    // goes to /dev/null.
    p.start(QStringLiteral("script"),
            {QStringLiteral("-qfec"), command, QStringLiteral("/dev/null")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString shown = QString::fromLocal8Bit(p.readAllStandardOutput());
    // 55 characters, so the last state of the bar has to read "]  55/55 characters  0:00 left".
    const qsizetype total = hello.size();
    QVERIFY2(shown.contains(QStringLiteral("]  %1/%1 characters  0:00 left").arg(total)),
             qPrintable(shown));
    QVERIFY(shown.contains(QLatin1Char('\r')));
    QVERIFY(read_wav_header(path("tty.wav")).ok);

    // -q: nothing on the terminal, the same file.
    QProcess quiet;
    quiet.setProcessEnvironment(isolated_environment(m_dir.path()));
    quiet.start(QStringLiteral("script"),
                {QStringLiteral("-qfec"),
                 QStringLiteral("'%1' speak -q -o '%2' '%3' 2>&1")
                     .arg(program(), path("quiet.wav"), path("hello.txt")),
                 QStringLiteral("/dev/null")});
    QVERIFY(quiet.waitForFinished(60000));
    QCOMPARE(quiet.exitCode(), 0);
    // Compared with nothing at all, so a single control character sent to the terminal would fail
    // it.
    QCOMPARE(quiet.readAllStandardOutput(), QByteArray());
    QVERIFY(read_wav_header(path("quiet.wav")).ok);
}

// --play on a real (private) sound server: the speech shows up there as a playback stream.
void CliTest::play_reaches_a_sound_server() {
    if (!speech_test::SoundServer::installed())
        QSKIP("pulseaudio is not installed");
    // No keep-alive player: every stream on the server is the program's. Its processes end by
    // themselves even if this test dies.
    speech_test::SoundServer server(120, false);
    QVERIFY2(server.start(), "the private sound server did not start");
    // The server's environment and not isolated_environment(), which points the program at a
    // socket that does not exist. The two folders set next keep the user's own settings and data
    // out of the run.
    QProcessEnvironment env = server.environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), server.folder() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), server.folder() + QStringLiteral("/data"));
    auto streams = [&] { return server.playback_streams(); };
    QElapsedTimer clock;
    clock.start();
    // A negative count means that the server could not be asked yet. The wait ends when it
    // answers, when it stops running or after 10 seconds.
    while (streams() < 0 && clock.elapsed() < 10000 && server.running())
        QThread::msleep(50);
    // The count has to start from 0, so that a stream seen later can only be the program's.
    QVERIFY2(streams() == 0, "the private sound server did not start");

    QProcess player;
    player.setProcessEnvironment(env);
    player.start(program(), {"speak", "--play", path("hello.txt")});
    QVERIFY(player.waitForStarted(10000));
    int most = 0;
    // The streams are sampled while the program runs, since its stream is gone once it ends; the
    // highest count is kept.
    while (player.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        most = std::max(most, streams());
        // Waits up to 50 ms between samples and also lets QProcess notice the end of the program,
        // without which state() would not change in this loop.
        player.waitForFinished(50);
    }
    QVERIFY(player.state() == QProcess::NotRunning || player.waitForFinished(30000));
    // Stopped before the checks below, since a failed check leaves the function at once.
    server.stop();
    QCOMPARE(player.exitCode(), 0);
    QCOMPARE(player.readAllStandardError(), QByteArray());
    QVERIFY2(most >= 1, "no playback stream reached the server");
}

void CliTest::interrupt_keeps_a_valid_file_data() {
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<bool>("existing"); // a file is at the path already
    QTest::addColumn<QString>("kind");  // the extension
    QTest::newRow("one process") << "1" << false << "wav";
    QTest::newRow("worker processes") << "4" << false << "wav";
    QTest::newRow("one process, over a file") << "1" << true << "wav";
    QTest::newRow("worker processes, over a file") << "4" << true << "wav";
    QTest::newRow("MP3, one process") << "1" << false << "mp3";
    QTest::newRow("Opus, worker processes, over a file") << "4" << true << "opus";
}

// Ctrl-C in the middle of a long text: exit status 130 and a WAV file of what was rendered.
void CliTest::interrupt_keeps_a_valid_file() {
    QFETCH(QString, jobs);
    QFETCH(bool, existing);
    QFETCH(QString, kind);
    QFile gpl(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    if (!gpl.open(QIODevice::ReadOnly))
        QSKIP("no GPL-3 text to speak");
    // Four copies make the text long enough for the program to be still at work when the interrupt
    // arrives.
    QVERIFY(write_file(path("gpl.txt"), gpl.readAll().repeated(4)));
    // For example interrupted-4-over.opus: each row has its own name, so the searches by name
    // below do not pick up another row's files.
    const QString out =
        path(QStringLiteral("interrupted-%1%2.%3").arg(jobs, existing ? "-over" : "", kind));
    const QByteArray before = "an older file that a stop leaves alone";
    if (existing)
        QVERIFY(write_file(out, before));
    QProcess p;
    p.setProcessEnvironment(isolated_environment(m_dir.path()));
    // The namespace is spelled out because the fetched column jobs hides the function of the same
    // name. The number is lowered to the cores at hand, while the file name keeps the row's own.
    p.start(program(),
            {"speak", "--jobs", cli_test::jobs(jobs.toInt()), "-o", out, path("gpl.txt")});
    QVERIFY(p.waitForStarted(10000));
    // Once speech is being written (into the file's stand-in until it is closed), stop it.
    const QString name = QFileInfo(out).fileName();
    // The pattern asks for a dot after the full name, so the older file at the target is not
    // counted, only files such as NAME.something beside it. Their sizes are added up, however many
    // there are.
    auto written = [&] {
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(m_dir.path()).entryInfoList({name + ".*"}, QDir::Files))
            bytes += f.size();
        return bytes;
    };
    QElapsedTimer clock;
    clock.start();
    // A compressed file grows some fifty times slower.
    const qint64 enough = kind == QLatin1String("wav") ? 1000000 : 20000;
    // In the default format a second takes 44100 x 4 = 176,400 bytes, so a million bytes are about
    // 5.7 seconds of speech. The interrupt thus falls well after the first audio.
    while (written() < enough && clock.elapsed() < 60000 && p.state() == QProcess::Running)
        QThread::msleep(20);
    QVERIFY(p.state() == QProcess::Running);
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // The program has to catch the signal, finish its file and exit by itself. Being ended by the
    // signal would be a crash exit to QProcess, and the file would be left unfinished.
    QVERIFY2(p.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("ended by a signal; stderr: ") + err));
    // 128 + 2, the status by which shells report a program stopped by SIGINT.
    QCOMPARE(p.exitCode(), 130);
    // The file to examine below: the target itself, or the one put beside it when an older file is
    // in the way.
    QString kept = out;
    if (existing) {
        // The older file stays; what was spoken is beside it, and the message says where.
        QFile older(out);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), before);
        // The kept file ends in the target's own extension, so a player still recognises it, for
        // example interrupted-1-over.wav.*.stopped.wav.
        const QStringList beside =
            QDir(m_dir.path()).entryList({name + ".*.stopped." + kind}, QDir::Files);
        QCOMPARE(beside.size(), 1);
        kept = path(beside[0]);
        QVERIFY2(err.contains(beside[0]), qPrintable(err));
    } else {
        // With nothing at the path before, the speech is where the user asked for it, so there is
        // nothing to tell.
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }
    if (kind == QLatin1String("wav")) {
        // The sizes in a WAV header are known only at the end, so a readable header with data
        // behind it shows that the file was closed properly after the interrupt.
        const WavHeader h = read_wav_header(kept);
        QVERIFY2(h.ok, qPrintable(h.problem));
        QVERIFY(h.data_bytes > 0);
    } else { // what was spoken plays
        const speech_test::AudioProbe probe = speech_test::probe_audio(kept);
        QVERIFY2(probe.ok && probe.seconds > 1, qPrintable(kept));
        // Works because the extension and the codec have the same name for these two kinds. A row
        // with "ogg" would need "vorbis" here.
        QCOMPARE(probe.codec, kind); // "mp3", "opus"
    }
    // Whatever was written under a temporary name has been renamed or removed by the time the
    // program ends.
    QCOMPARE(QDir(m_dir.path()).entryList({name + "*.part"}, QDir::Files), QStringList());
}

void CliTest::early_interrupt_names_only_a_playable_file_data() {
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("after_ms"); // from the moment the output's stand-in is there
    // Three kinds, two numbers of jobs and two delays make 12 rows, named like "mp3, --jobs 1, 0
    // ms".
    for (const char* kind : {"mp3", "flac", "ogg"}) {
        for (const char* jobs : {"1", "4"}) {
            // 0 aims at the moment before any audio has reached the encoder, 150 at the first
            // audio after it.
            for (const int after : {0, 150}) {
                QTest::addRow("%s, --jobs %s, %d ms", kind, jobs, after)
                    << QString::fromLatin1(jobs) << QString::fromLatin1(kind) << after;
            }
        }
    }
}

// Ctrl-C before or just after the first audio, over an older file: what the message names as
// what was spoken is a file a player reads, or nothing is kept and nothing named (an encoder
// given no audio leaves an empty file).
void CliTest::early_interrupt_names_only_a_playable_file() {
    QFETCH(QString, jobs);
    QFETCH(QString, kind);
    QFETCH(int, after_ms);
    QFile gpl(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    if (!gpl.open(QIODevice::ReadOnly))
        QSKIP("no GPL-3 text to speak");
    // Written by the first row and shared by the others, which only read it.
    if (!QFileInfo::exists(path("gpl-early.txt")))
        QVERIFY(write_file(path("gpl-early.txt"), gpl.readAll().repeated(2)));
    // Jobs, delay, then the kind twice, as in early-1-150-mp3.mp3; the extension makes the program
    // choose the encoder.
    const QString name =
        QStringLiteral("early-%1-%2-%3.%4").arg(jobs).arg(after_ms).arg(kind, kind);
    QVERIFY(write_file(path(name), "an older file"));
    QProcess p;
    p.setProcessEnvironment(isolated_environment(m_dir.path()));
    p.start(program(), {"speak", "--jobs", cli_test::jobs(jobs.toInt()), "-o", path(name),
                        path("gpl-early.txt")});
    QVERIFY(p.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    // Tells that the output has been opened: its temporary file lies beside the target as
    // NAME.something.part.
    auto stand_in = [&] {
        return !QDir(m_dir.path()).entryList({name + ".*.part"}, QDir::Files).isEmpty();
    };
    // Looks every millisecond, unlike the 20 of the test above, because with a delay of 0 the
    // signal has to follow the opening closely.
    while (!stand_in() && clock.elapsed() < 30000 && p.state() == QProcess::Running)
        QThread::msleep(1);
    QThread::msleep(after_ms);
    QVERIFY(p.state() == QProcess::Running);
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 130);
    const QStringList beside =
        QDir(m_dir.path()).entryList({name + ".*.stopped." + kind}, QDir::Files);
    // Both outcomes are right, as it depends on timing whether any audio was there to keep; more
    // than one kept file is not.
    QVERIFY(beside.size() <= 1);
    if (beside.isEmpty()) {
        // With nothing kept, the message must not point the user to a file that is not there.
        QVERIFY2(!err.contains(".stopped."), qPrintable(err));
    } else {
        QVERIFY2(err.contains(beside[0]), qPrintable(err));
        const speech_test::AudioProbe probe = speech_test::probe_audio(path(beside[0]));
        // Any length above zero will do, since the run may have been stopped within its first
        // moments of audio.
        QVERIFY2(probe.ok && probe.seconds > 0,
                 qPrintable(beside[0] +
                            QStringLiteral(" of %1 bytes").arg(QFileInfo(path(beside[0])).size())));
    }
    QFile older(path(name));
    QVERIFY(older.open(QIODevice::ReadOnly));
    // The older file has to survive in both outcomes, whether something was kept beside it or not.
    QCOMPARE(older.readAll(), QByteArray("an older file"));
    QCOMPARE(QDir(m_dir.path()).entryList({name + "*.part"}, QDir::Files), QStringList());
}

// A reader that goes away (`speak -o - | head -c 1000`) is a failed write: the speech ends at
// once, with status 1, instead of rendering the rest of a long text for nothing.
void CliTest::reader_gone_ends_the_speech() {
    QFile gpl(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    if (!gpl.open(QIODevice::ReadOnly))
        QSKIP("no GPL-3 text to speak");
    // Some 80 s of speech on a core; the bound below is a fraction of it.
    QVERIFY(write_file(path("gpl-pipe.txt"), gpl.readAll().repeated(8)));
    QProcess p;
    p.setProcessEnvironment(isolated_environment(m_dir.path()));
    // Runs in the child before bash is started. The child becomes the leader of a group whose
    // number is its own process id, and the programs it starts belong to that group.
    p.setChildProcessModifier([] { ::setpgid(0, 0); }); // a group of its own, to end it whole
    // bash and not sh, because PIPESTATUS is a bash array. Its first element is the status of the
    // program; the status of the pipeline as a whole would be that of head.
    p.start(QStringLiteral("bash"),
            {"-c", "\"$0\" speak -o - \"$1\" | head -c 1000 >/dev/null; echo ${PIPESTATUS[0]}",
             program(), path("gpl-pipe.txt")});
    QVERIFY(p.waitForStarted(10000));
    // The bound is the test proper: a program that went on rendering after head had gone would
    // still be busy by then.
    const bool finished = p.waitForFinished(15000);
    // The negative number sends the signal to the whole group. Ending bash alone would leave the
    // program and its workers running on after the test.
    if (!finished) {
        ::kill(-pid_t(p.processId()), SIGKILL);
        p.kill();
        p.waitForFinished(5000);
    }
    // Checked only after the clean-up above, since a failure here leaves the function.
    QVERIFY2(finished, "the speech ran on after its reader went away");
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // The line echoed by bash. A program ended by the broken pipe's signal would show 141, that is
    // 128 + 13, so 1 means that it saw the failed write and reported it itself.
    QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("1"));
    QVERIFY2(err.contains("standard output") && err.contains("broken pipe", Qt::CaseInsensitive),
             qPrintable(err));
}

// Sets up a QCoreApplication only, so the test needs no display. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CliTest)
#include "test_cli.moc"
