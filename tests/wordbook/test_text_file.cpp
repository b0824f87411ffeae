/*
 * Checks how the bytes of a book file become text, and how a path that cannot be read is reported.
 * Byte rows go straight to decode_text or is_valid_utf8; file rows go through read_text_file, and
 * several pass the text on to book_intake to see that the words arrive. Where a row encodes its
 * own text, Qt's converters do it, so the expected reading does not come from the decoder being
 * checked. The build has to define VT_WORDLIB_DIR and VT_BUILD_WORDLIB_DIR, and the POSIX calls
 * and /proc paths tie the tests to Linux.
 */
#include "tests/wordbook/tests.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"
#include "wordbook/text_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace wordbook;

namespace {

// The byte order mark written in front is what tells the two UTF-16 orders apart when the bytes
// are read back.
QByteArray utf16(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

// A short write counts as a failure. The file is closed when the QFile goes out of scope, so a
// reader that opens the path afterwards finds the bytes written out.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns an empty array when the text has a character that GBK lacks. encoder(text) converts only
// when it is assigned to the byte array, so hasError() must be asked after that line.
QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

// The code-page reading of bytes, as the decoder makes it when nothing else fits.
QString gbk_reading(const QByteArray& bytes) {
    return QStringDecoder("GBK")(bytes);
}

// read_text_file on another thread, waited for at most 10 s. A read that is still blocked then
// is released by opening the path for writing (a FIFO's reader then sees its end).
std::optional<TextResult> bounded_read(const QString& path) {
    // The thread is detached and may outlive this call, so it shares ownership of the promise and
    // has its own copy of the path. A promise on the stack would be gone by the time a late read
    // sets it.
    auto result = std::make_shared<std::promise<TextResult>>();
    std::future<TextResult> done = result->get_future();
    std::thread([path, result] { result->set_value(read_text_file(path)); }).detach();
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return done.get();
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of blocking this
    // thread too. O_TRUNC is not given, so an ordinary file at that path would keep its contents.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // Gives the released read time to finish before the caller removes its temporary folder. The
    // answer stays nullopt even if it does finish, because a read that needed help counts as
    // blocked.
    done.wait_for(std::chrono::seconds(10));
    return std::nullopt;
}

// Lines of a text, each with its CR LF: one short book per line.
QStringList one_line_books(const QString& text) {
    QStringList books;
    // A text that ends in CR LF would otherwise leave an empty last part and so a book of just a
    // line end.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        books << line + QStringLiteral("\r\n");
    return books;
}

// Returns an empty string when the sample cannot be opened, which the caller has to check. The
// text is chosen without decode_text, since it serves as the expected result for that function.
QString sample_text(const QString& name) {
    QFile file(QDir(QStringLiteral(VT_WORDLIB_DIR)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return is_valid_utf8(bytes) ? QString::fromUtf8(bytes) : gbk_reading(bytes);
}

} // namespace

class TextFileTest final : public QObject {
    Q_OBJECT
private slots:
    void decoding_data();
    void decoding();
    void ambiguous_bytes_data();
    void ambiguous_bytes();
    void books_read_as_written_data();
    void books_read_as_written();
    void utf8_validity_data();
    void utf8_validity();
    void book_file_data();
    void book_file();
    void sample_books_data();
    void sample_books();
    void unreadable_data();
    void unreadable();
    void file_of_unknown_size();
    void random_bytes();
};

void TextFileTest::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("go[g2u]v.") << "go[g2u]v.";
    QTest::newRow("GBK") << QByteArray("x[]\xB6\xAA\xC6\xFA\xA3\xBB\xB7\xC5")
                         << QStringLiteral("x[]丢弃；放");
    QTest::newRow("GBK euro byte") << QByteArray("\x80 1") << QStringLiteral("€ 1");
    // Two bytes for the first character, then four each for the next two, then ASCII. The emoji
    // lies above U+FFFF and takes two QChars, so the text has five.
    QTest::newRow("GB18030 four-byte sequences")
        << QByteArray("\xD6\xD0\x81\x30\x84\x36\x94\x39\xFC\x36!") << QStringLiteral("中¥😀!");
    QTest::newRow("UTF-8 without BOM")
        << QByteArray("\xE4\xB8\xAD\xE6\x96\x87") << QStringLiteral("中文");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF"
                                                  "a[]\xE4\xB8\xAD")
                                    << QStringLiteral("a[]中");
    QTest::newRow("UTF-16 LE with BOM")
        << utf16(QStringConverter::Utf16LE, "a[]中\r\n") << QStringLiteral("a[]中\r\n");
    QTest::newRow("UTF-16 BE with BOM")
        << utf16(QStringConverter::Utf16BE, "a[]中\r\n") << QStringLiteral("a[]中\r\n");
    // The length is given because the bytes contain zeros, at the first of which a plain literal
    // would end. The literal is split before b because b is a hex digit and would join the escape
    // in front of it.
    QTest::newRow("UTF-16 LE unpaired high surrogate") << QByteArray("\xFF\xFE"
                                                                     "a\0\x00\xD8"
                                                                     "b\0",
                                                                     8)
                                                       << QStringLiteral("a\uFFFDb");
    // DC00 has no high surrogate before it and is replaced alone. The following D83D DE00 is a
    // proper pair and must survive, so decoding has to pick up again at the very next unit.
    QTest::newRow("UTF-16 BE unpaired low surrogate, then a pair")
        << QByteArray("\xFE\xFF\xDC\x00\xD8\x3D\xDE\x00", 8) << QStringLiteral("\uFFFD😀");
    // The units are DC00, D800 and D800. None forms a pair, so each gives a replacement character
    // of its own.
    QTest::newRow("UTF-16 LE surrogates in the wrong order, high one at the end")
        << QByteArray("\xFF\xFE\x00\xDC\x00\xD8\x00\xD8", 8)
        << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    // A bad byte costs only itself: the space after 0x81 is no trail byte and is kept, and 0xD6 at
    // the end has nothing to pair with.
    QTest::newRow("invalid bytes become replacement characters")
        << QByteArray("a\xFF"
                      "b\x81"
                      " c\xD6")
        << QStringLiteral("a\uFFFDb\uFFFD c\uFFFD");
    // 0x81 0x30 could open a four-byte sequence, but z cannot continue it. Only the lead byte is
    // replaced, and the digit is read again as itself.
    QTest::newRow("lead byte before a digit that starts no sequence")
        << QByteArray("\x81\x30z") << QStringLiteral("\uFFFD0z");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TextFileTest::decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decode_text(bytes), text);
}

// Bytes that are valid both as UTF-8 and in the Chinese code page: the reading that is text wins.
void TextFileTest::ambiguous_bytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const auto gbk_row = [](const char* name, const QString& text) {
        QTest::newRow(name) << gbk(text) << text;
    };
    const auto utf8_row = [](const char* name, const QString& text) {
        QTest::newRow(name) << text.toUtf8() << text;
    };
    // In GBK the two characters are CA B2 C3 B4, which is also valid UTF-8 for ʲô. Validity alone
    // would therefore choose the wrong reading.
    gbk_row("GBK pron.什么", QStringLiteral("pron.什么"));
    gbk_row("GBK one-word book", QStringLiteral("what[w0t]pron.什么\r\n"));
    // The opposite case: é is C3 A9, which GBK reads as the single character 茅.
    utf8_row("UTF-8 accented word", QStringLiteral("café"));
    utf8_row("UTF-8 accented words", QStringLiteral("naïve résumé, Müller"));
    utf8_row("UTF-8 Cyrillic", QStringLiteral("Привет мир"));
    utf8_row("UTF-8 Greek", QStringLiteral("καλημέρα"));
    utf8_row("UTF-8 signs", QStringLiteral("5 °C ± 2, 3 × 4"));
    utf8_row("UTF-8 Chinese", QStringLiteral("中文"));
}

void TextFileTest::ambiguous_bytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // This and the next check guard the table: a row that is valid in only one encoding would pass
    // without testing the choice.
    QVERIFY(is_valid_utf8(bytes));
    QVERIFY(!gbk_reading(bytes).contains(QChar::ReplacementCharacter));
    QCOMPARE(decode_text(bytes), text);
}

// Real books, whole and line by line, in both encodings: every line whose bytes are valid in
// both reads as it was written. Most such lines are short GBK ones.
void TextFileTest::books_read_as_written_data() {
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<bool>("as_gbk");
    QTest::addColumn<int>("min_ambiguous");

    const QString gbk_sample = sample_text(QStringLiteral("考研英语词汇.txt"));
    const QString utf8_sample = sample_text(QStringLiteral("高中英语词汇.txt"));
    // Without the samples the rows below would hold nothing to compare, so a missing file has to
    // fail here.
    QVERIFY(!gbk_sample.isEmpty() && !utf8_sample.isEmpty());
    QString builtin;
    for (const BuiltinBook& book : builtin_books())
        builtin += builtin_book_text(book).text;
    // Every two-byte character of the code page whose bytes are also a UTF-8 sequence, but for
    // the few that UTF-8 reads as a sign (a no-break space, "×"), which is as likely there.
    QStringList characters;
    // These two ranges cover the valid two-byte UTF-8 sequences, 30 leads times 64 trails or 1920
    // pairs. C0 and C1 are left out because they would only start overlong forms.
    for (int lead = 0xC2; lead <= 0xDF; ++lead) {
        for (int trail = 0x80; trail <= 0xBF; ++trail) {
            const QByteArray bytes = QByteArray(1, char(lead)) + char(trail);
            const QString c = gbk_reading(bytes);
            const char16_t sign = QString::fromUtf8(bytes).at(0).unicode();
            // Keeps a pair only if GBK reads it as one Han character. C3 97, for example, is
            // dropped because UTF-8 reads it as U+00D7, the multiplication sign.
            if (c.size() == 1 && c.at(0).script() == QChar::Script_Han &&
                !(sign >= 0xA0 && sign <= 0xBF) && sign != 0xD7 && sign != 0xF7)
                characters << QStringLiteral("pron.%1\r\n").arg(c);
        }
    }

    // A whole book is one entry here and need not be ambiguous, so the minimum is 0. The rows of
    // single lines and characters are the ones that must supply ambiguous cases.
    QTest::newRow("GBK sample book") << QStringList{gbk_sample} << true << 0;
    QTest::newRow("UTF-8 sample book") << QStringList{utf8_sample} << false << 0;
    QTest::newRow("GBK sample lines") << one_line_books(gbk_sample) << true << 1;
    QTest::newRow("UTF-8 sample lines") << one_line_books(utf8_sample) << false << 0;
    QTest::newRow("built-in lines in GBK") << one_line_books(builtin) << true << 10;
    QTest::newRow("built-in lines in UTF-8") << one_line_books(builtin) << false << 0;
    QTest::newRow("GBK characters that are UTF-8 sequences") << characters << true << 1000;
}

void TextFileTest::books_read_as_written() {
    QFETCH(QStringList, books);
    QFETCH(bool, as_gbk);
    QFETCH(int, min_ambiguous);
    int ambiguous = 0;
    // Wrong readings are collected instead of stopping at the first, so a failure shows their
    // number and up to five examples.
    QStringList wrong;
    for (const QString& book : books) {
        const QByteArray bytes = as_gbk ? gbk(book) : book.toUtf8();
        if (bytes.isEmpty())
            continue; // a character the code page lacks
        if (is_valid_utf8(bytes) && !gbk_reading(bytes).contains(QChar::ReplacementCharacter))
            ++ambiguous;
        if (decode_text(bytes) != book)
            wrong << book;
    }
    QVERIFY2(wrong.isEmpty(),
             qPrintable(QString::number(wrong.size()) + QStringLiteral(" wrong: ") +
                        wrong.mid(0, 5).join(QLatin1Char('|'))));
    // Guards the data: if changed samples no longer held enough lines that are valid in both
    // encodings, the comparison above would pass while proving little.
    QVERIFY2(ambiguous >= min_ambiguous, qPrintable(QString::number(ambiguous)));
}

void TextFileTest::utf8_validity_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true;
    // These two bytes would give U+002F, the slash, which must be written as one byte. The next
    // row spells the same character in three.
    QTest::newRow("overlong two-byte") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << false;
    // Decodes to U+D800, a surrogate, which UTF-8 may not carry.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // The value would be U+110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("cut short") << QByteArray("ab\xE4\xB8") << false;
    // 0xD6 announces a two-byte sequence, but 0xD0 is not in the range 80 to BF that a second byte
    // needs.
    QTest::newRow("GBK text") << QByteArray("\xD6\xD0\xCE\xC4") << false;
}

void TextFileTest::utf8_validity() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(is_valid_utf8(bytes), valid);
}

// Whole files through the reader and the intake: every encoding yields the same words.
void TextFileTest::book_file_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");

    const QString book = QStringLiteral("abandon[2'b9nd2n]vt.丢弃；放弃\r\nable['eibl]a.能\r\n");
    // These bytes are written out by hand, so the row does not rest on the gbk helper. Its text is
    // the same as in the other rows.
    QTest::newRow("GBK") << QByteArray("abandon[2'b9nd2n]vt.\xB6\xAA\xC6\xFA\xA3\xBB\xB7\xC5\xC6"
                                       "\xFA\r\nable['eibl]a.\xC4\xDC\r\n")
                         << "GBK/GB18030";
    QTest::newRow("UTF-8") << book.toUtf8() << "UTF-8";
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF") + book.toUtf8() << "UTF-8 with BOM";
    QTest::newRow("UTF-16 LE") << utf16(QStringConverter::Utf16LE, book) << "UTF-16LE";
    QTest::newRow("UTF-16 BE") << utf16(QStringConverter::Utf16BE, book) << "UTF-16BE";
}

void TextFileTest::book_file() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.txt"));
    QVERIFY(write_file(path, bytes));

    const TextResult read = read_text_file(path);
    QVERIFY2(read.ok, qPrintable(read.message));
    QVERIFY(read.message.isEmpty());
    QCOMPARE(encoding_name(read.encoding), encoding);
    auto state = std::make_unique<WordBook>();
    QVERIFY(book_intake(*state, read.text).clean());
    QCOMPARE(state->word_total, 2);
    QCOMPARE(state->en_list[0], QStringLiteral("abandon"));
    QCOMPARE(state->cn_list[0], QStringLiteral("vt.丢弃\r\n放弃"));
    QCOMPARE(state->en_list[1], QStringLiteral("able"));
    QCOMPARE(state->cn_list[1], QStringLiteral("a.能"));
}

void TextFileTest::sample_books_data() {
    QTest::addColumn<QString>("name");
    const QDir samples(QStringLiteral(VT_WORDLIB_DIR));
    const QStringList names = samples.entryList({QStringLiteral("*.txt")}, QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

// The sample books are copied beside the program and load completely, whatever their encoding.
void TextFileTest::sample_books() {
    QFETCH(QString, name);
    // The names come from the source folder but the files are read from the build folder, so a
    // sample that was not copied fails by name.
    const QString copy = QDir(QStringLiteral(VT_BUILD_WORDLIB_DIR)).filePath(name);
    const TextResult read = read_text_file(copy);
    QVERIFY2(read.ok, qPrintable(read.message));
    QVERIFY(!read.text.contains(QChar::ReplacementCharacter));
    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, read.text);
    QVERIFY(report.clean());
    // clean() says nothing about blank lines, which are dropped without a count. Comparing with
    // the number of CR LFs would reveal one.
    QCOMPARE(state->word_total, read.text.count(u"\r\n"));
    // Catches a sample that was cut down to a few lines, which could still load without a
    // complaint.
    QVERIFY(state->word_total > 1000);
}

void TextFileTest::unreadable_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // No branch of the test handles this kind, so the file is simply not created.
    QTest::newRow("gone") << "gone"
                          << "it no longer exists";
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
    QTest::newRow("no permission") << "locked"
                                   << "you have no permission to read it";
    QTest::newRow("device") << "device"
                            << "it is not a regular file";
    QTest::newRow("FIFO") << "fifo"
                          << "it is not a regular file";
    QTest::newRow("too large") << "large"
                               << "it is larger than 256 MB";
}

void TextFileTest::unreadable() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("book.txt"));
    if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("book.txt")));
    } else if (kind == u"locked") {
        // Permission bits do not stop root from reading, so the expected failure would not happen.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(write_file(path, "a[]b\r\n"));
        // Leaves the owner only the right to write, after the contents are already in place.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == u"device") {
        // Uses an existing device, since making one takes special rights. The temporary path is
        // not used in this case.
        path = QStringLiteral("/dev/null");
    } else if (kind == u"fifo") {
        // Nothing ever writes to it: an open or a read that waits would wait for ever.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"large") {
        QFile file(path);
        // One byte above the limit. resize only sets the length, so 256 MB of data need not be
        // written.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(max_text_file_bytes + 1));
    }

    const std::optional<TextResult> done = bounded_read(path);
    // Must come before the optional is dereferenced: it is empty when the read was still blocked
    // after 10 seconds.
    QVERIFY2(done, "the read did not return");
    const TextResult& read = *done;
    QVERIFY(!read.ok);
    QVERIFY(read.text.isEmpty());
    // The message shows the path in the platform's own form, so the expected path is converted in
    // the same way.
    QVERIFY2(read.message.contains(QDir::toNativeSeparators(path)), qPrintable(read.message));
    QVERIFY2(read.message.contains(reason), qPrintable(read.message));
}

// Files under /proc say they are empty; the read goes by what it gets.
void TextFileTest::file_of_unknown_size() {
    const TextResult read = read_text_file(QStringLiteral("/proc/self/status"));
    QVERIFY2(read.ok, qPrintable(read.message));
    QVERIFY(read.text.startsWith(QStringLiteral("Name:")));
}

void TextFileTest::random_bytes() {
    // The seed is fixed, so each run decodes the same bytes and a failure can be repeated.
    QRandomGenerator random(3);
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    // Fills the megabyte as 262144 words of four bytes. The size is a multiple of 4, so none of
    // the uninitialized bytes remain.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString text = decode_text(bytes);
    QVERIFY(!text.isEmpty());
    // Decoding must not make text longer than its bytes: a four-byte sequence gives at most two
    // QChars, and shorter ones give no more than one per byte.
    QVERIFY(text.size() <= bytes.size());
    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, text);
    QCOMPARE(int(state->word_total), report.words);
    // This is an upper bound and not an equality, because blank lines are in neither count. It
    // counts CR LF pairs only and so relies on the text having some; about 16 are to be expected
    // in 2^20 random bytes.
    QVERIFY(report.words + report.lines_left_out() <= text.count(u"\r\n"));
}

int run_text_file_tests(int argc, char** argv) {
    TextFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_text_file.moc"
