// The text decoder and file reader: byte-order marks, UTF-8, the Chinese code page and the
// guess between them, well-formed UTF-8, and files that cannot be read.

#include "tests/text/encodings.h"
#include "text/text_file.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace text;

namespace {

// read_text_file on another thread, waited for at most 10 s. A read that is still blocked then
// is released by opening the path for writing (a FIFO's reader then sees its end).
std::optional<TextResult> bounded_read(const QString& path) {
    // The detached thread holds its own share of the promise, so set_value still has a live object
    // to write to when this function gave up and returned long before.
    auto result = std::make_shared<std::promise<TextResult>>();
    std::future<TextResult> done = result->get_future();
    // Detached because a join would wait for the very read that may be stuck, and destroying a
    // joinable std::thread ends the process.
    std::thread([path, result] { result->set_value(read_text_file(path)); }).detach();
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return done.get();
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of blocking here
    // too. There is no O_CREAT, so a path that is gone stays gone.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // Gives the released thread time to finish. Its result is dropped even if it comes now: a read
    // that had to be released counts as one that did not return.
    done.wait_for(std::chrono::seconds(10));
    return std::nullopt;
}

} // namespace

// Qt Test calls the slot named with _data first, then the slot of the same name once per row;
// file_of_unknown_size has no rows and runs once. The column names and types must match the QFETCH
// lines.
class TextFileTest final : public QObject {
    Q_OBJECT
private slots:
    void decoding_data();
    void decoding();
    void ambiguous_bytes_data();
    void ambiguous_bytes();
    void encoding_taken_data();
    void encoding_taken();
    void text_or_not_data();
    void text_or_not();
    void utf8_validity_data();
    void utf8_validity();
    void unreadable_data();
    void unreadable();
    void file_of_unknown_size();
};

void TextFileTest::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("go[g2u]v.") << "go[g2u]v.";
    // B6 can only continue a UTF-8 sequence, never start one, so these bytes are not UTF-8 and
    // pair off as B6AA, C6FA, A3BB, B7C5.
    QTest::newRow("GBK") << QByteArray("x[]\xB6\xAA\xC6\xFA\xA3\xBB\xB7\xC5")
                         << QStringLiteral("x[]丢弃；放");
    QTest::newRow("GBK euro byte") << QByteArray("\x80 1") << QStringLiteral("€ 1");
    // D6D0 is a two-byte code. 94 39 FC 36 is a four-byte one: counted from 90 30 81 30 = U+10000
    // it lies 4 * 12600 + 9 * 1260 + 123 * 10 + 6 = 62976 = 0xF600 further on, which gives
    // U+1F600.
    QTest::newRow("GB18030 four-byte sequences")
        << QByteArray("\xD6\xD0\x81\x30\x84\x36\x94\x39\xFC\x36!") << QStringLiteral("中¥😀!");
    QTest::newRow("UTF-8 without BOM")
        << QByteArray("\xE4\xB8\xAD\xE6\x96\x87") << QStringLiteral("中文");
    // The literal is split because a hex escape takes every hex digit that follows: "\xBFa" would
    // be one escape. The same holds for the other split literals here.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF"
                                                  "a[]\xE4\xB8\xAD")
                                    << QStringLiteral("a[]中");
    QTest::newRow("UTF-16 LE with BOM")
        << utf16(QStringConverter::Utf16LE, "a[]中\r\n") << QStringLiteral("a[]中\r\n");
    QTest::newRow("UTF-16 BE with BOM")
        << utf16(QStringConverter::Utf16BE, "a[]中\r\n") << QStringLiteral("a[]中\r\n");
    // The length is given because the bytes hold NULs, at which the plain constructor would stop.
    // D800 is followed by "b", not by a low surrogate: it alone is replaced and "b" is kept.
    QTest::newRow("UTF-16 LE unpaired high surrogate") << QByteArray("\xFF\xFE"
                                                                     "a\0\x00\xD8"
                                                                     "b\0",
                                                                     8)
                                                       << QStringLiteral("a\uFFFDb");
    QTest::newRow("UTF-16 BE unpaired low surrogate, then a pair")
        << QByteArray("\xFE\xFF\xDC\x00\xD8\x3D\xDE\x00", 8) << QStringLiteral("\uFFFD😀");
    // The units are DC00, D800, D800. No high one stands directly before a low one, so each
    // becomes its own replacement character.
    QTest::newRow("UTF-16 LE surrogates in the wrong order, high one at the end")
        << QByteArray("\xFF\xFE\x00\xDC\x00\xD8\x00\xD8", 8)
        << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("invalid bytes become replacement characters")
        << QByteArray("a\xFF"
                      "b\x81"
                      " c\xD6")
        << QStringLiteral("a\uFFFDb\uFFFD c\uFFFD");
    // 81 30 could open a four-byte code, but the third byte would have to be 81 to FE and "z" is
    // 7A. Only the lead byte is replaced; the digit must not be swallowed with it.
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

    // gbk() gives no bytes for text it cannot encode; such a row then fails the comparison rather
    // than passing unnoticed.
    const auto gbk_row = [](const char* name, const QString& text) {
        QTest::newRow(name) << gbk(text) << text;
    };
    const auto utf8_row = [](const char* name, const QString& text) {
        QTest::newRow(name) << text.toUtf8() << text;
    };
    // 什么 is CA B2 C3 B4 in GBK, which is also well-formed UTF-8 for U+02B2 U+00F4.
    gbk_row("GBK pron.什么", QStringLiteral("pron.什么"));
    gbk_row("GBK one-word book", QStringLiteral("what[w0t]pron.什么\r\n"));
    utf8_row("UTF-8 accented word", QStringLiteral("café"));
    utf8_row("UTF-8 accented words", QStringLiteral("naïve résumé, Müller"));
    utf8_row("UTF-8 Cyrillic", QStringLiteral("Привет мир"));
    utf8_row("UTF-8 Greek", QStringLiteral("καλημέρα"));
    utf8_row("UTF-8 signs", QStringLiteral("5 °C ± 2, 3 × 4"));
    // Two characters make six bytes, which also split into three two-byte codes. One character
    // alone, three bytes, would leave a lead byte without its partner and no ambiguity.
    utf8_row("UTF-8 Chinese", QStringLiteral("中文"));
}

void TextFileTest::ambiguous_bytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // These two checks guard the rows themselves: bytes that fit only one of the encodings would
    // not test the guess.
    QVERIFY(is_valid_utf8(bytes));
    QVERIFY(!gbk_reading(bytes).contains(QChar::ReplacementCharacter));
    QCOMPARE(decode_text(bytes), text);
}

// Which encoding a whole text is read in when its bytes leave a doubt.
void TextFileTest::encoding_taken_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");

    QString lines;
    for (int i = 0; i < 20; ++i)
        lines += QStringLiteral("word%1[w2:d]n.单词；字\r\n").arg(i);
    QByteArray stray = lines.toUtf8();
    // A lone 80 after a complete character is a continuation byte with nothing to continue. The
    // line end is looked up separately in bytes and in characters, since the offsets differ.
    stray.insert(stray.indexOf("\r\n"), '\x80');
    QString with_replacement = lines;
    with_replacement.insert(with_replacement.indexOf(u"\r\n"), QChar::ReplacementCharacter);
    QTest::newRow("UTF-8 with a stray byte") << stray << TextEncoding::Utf8 << with_replacement;
    QTest::newRow("GBK stays GBK") << gbk(lines) << TextEncoding::Chinese << lines;
    QByteArray gbk_stray = gbk(lines);
    // FF here, not 80, because the code page reads 80 as the euro sign and nothing would be
    // replaced.
    gbk_stray.insert(gbk_stray.indexOf("\r\n"), '\xFF');
    QTest::newRow("GBK with a stray byte stays GBK")
        << gbk_stray << TextEncoding::Chinese << with_replacement;
    // utf16() writes a byte-order mark; sliced(2) takes it off again.
    QTest::newRow("UTF-16 LE without BOM")
        << utf16(QStringConverter::Utf16LE, lines).sliced(2) << TextEncoding::Utf16LE << lines;
    QTest::newRow("UTF-16 BE without BOM")
        << utf16(QStringConverter::Utf16BE, lines).sliced(2) << TextEncoding::Utf16BE << lines;
    // Harder than the lines above: of 48 bytes only 12 are zero, 11 as high bytes of ASCII
    // characters and one as the low byte of 一 (U+4E00), on the opposite side.
    const QString chinese = QStringLiteral("你好, world: 一二三四五六七八九十。\r\n");
    QTest::newRow("UTF-16 LE without BOM, Chinese text")
        << utf16(QStringConverter::Utf16LE, chinese).sliced(2) << TextEncoding::Utf16LE << chinese;
    // The 16 bytes include the literal's own closing NUL. The NULs lie at offsets 2, 5, 10 and 15,
    // two even and two odd, so they favour neither byte order.
    QTest::newRow("ASCII with a few NUL bytes is not UTF-16")
        << QByteArray("ab\0cd\0efgh\0ijkl", 16) << TextEncoding::Utf8
        << QString::fromLatin1("ab\0cd\0efgh\0ijkl", 16);
}

void TextFileTest::encoding_taken() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    // Starts at a value that no row expects, so a decoder that leaves it unset fails.
    TextEncoding taken = TextEncoding::Utf8Bom;
    QCOMPARE(decode_text(bytes, &taken), text);
    QCOMPARE(taken, encoding);
}

void TextFileTest::text_or_not_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("text");
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same noise in every run. The count is in 32-bit words: 65536 / 4 =
    // 16384 fill the whole uninitialised array.
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QByteArray elf("\x7F"
                   "ELF\x02\x01\x01",
                   7);
    elf += QByteArray(4000, '\0') + QByteArray("main\0_start\0", 12) + QByteArray(2000, '\x01');
    QByteArray tabs_and_feeds("a\tb\fc\r\nd\ve\n");
    QTest::newRow("random bytes") << noise << false;
    QTest::newRow("a program") << elf << false;
    QTest::newRow("tabs, form feeds, line ends") << tabs_and_feeds.repeated(100) << true;
    // One control character in 615 bytes must not turn a book away.
    QTest::newRow("a few control characters")
        << (QByteArray("word[w2:d]n.\x01\r\n") + QByteArray("plain[p]a.\r\n").repeated(50)) << true;
    QTest::newRow("empty") << QByteArray() << true;
}

void TextFileTest::text_or_not() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, text);
    QCOMPARE(looks_like_text(decode_text(bytes)), text);
}

void TextFileTest::utf8_validity_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true;
    // C0 AF and, below, E0 80 AF both spell 2F, which fits in one byte; UTF-8 allows only the
    // shortest form.
    QTest::newRow("overlong two-byte") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // Decodes to U+110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("cut short") << QByteArray("ab\xE4\xB8") << false;
    QTest::newRow("GBK text") << QByteArray("\xD6\xD0\xCE\xC4") << false;
}

void TextFileTest::utf8_validity() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(is_valid_utf8(bytes), valid);
}

void TextFileTest::unreadable_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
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
    // The words carry the limit as a number, so they must change together with
    // max_text_file_bytes.
    QTest::newRow("too large") << "large"
                               << "it is larger than 256 MB";
}

void TextFileTest::unreadable() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("book.txt"));
    // "gone" has no branch: the path is simply never created.
    if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("book.txt")));
    } else if (kind == u"locked") {
        // Permission bits do not stop root, so the read would succeed; only this row is skipped.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(write_file(path, "a[]b\r\n"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == u"device") {
        path = QStringLiteral("/dev/null");
    } else if (kind == u"fifo") {
        // Nothing ever writes to it: an open or a read that waits would wait for ever.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"large") {
        // resize sets the length, one byte over the limit, without writing the data. The file
        // closes at the end of this block, before the read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(max_text_file_bytes + 1));
    }

    // Every kind goes through the bounded read, so a blocked one fails its row instead of hanging
    // the run.
    const std::optional<TextResult> done = bounded_read(path);
    QVERIFY2(done, "the read did not return");
    const TextResult& read = *done;
    QVERIFY(!read.ok);
    QVERIFY(read.text.isEmpty());
    QVERIFY2(read.message.contains(QDir::toNativeSeparators(path)), qPrintable(read.message));
    QVERIFY2(read.message.contains(reason), qPrintable(read.message));
}

// Files under /proc say they are empty; the read goes by what it gets.
void TextFileTest::file_of_unknown_size() {
    const TextResult read = read_text_file(QStringLiteral("/proc/self/status"));
    QVERIFY2(read.ok, qPrintable(read.message));
    QVERIFY(read.text.startsWith(QStringLiteral("Name:")));
}

QTEST_GUILESS_MAIN(TextFileTest)
#include "test_text_file.moc"
