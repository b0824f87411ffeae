#include "tests/wordbook/tests.h"
#include "wordbook/splitter.h"
#include "wordbook/text_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

using namespace wordbook;

namespace {

QByteArray utf16(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TextFileTest final : public QObject {
    Q_OBJECT
private slots:
    void decoding_data();
    void decoding();
    void utf8_validity_data();
    void utf8_validity();
    void book_file_data();
    void book_file();
    void sample_books_data();
    void sample_books();
    void unreadable_data();
    void unreadable();
    void random_bytes();
};

void TextFileTest::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("go[g2u]v.") << "go[g2u]v.";
    QTest::newRow("GBK") << QByteArray("x[]\xB6\xAA\xC6\xFA\xA3\xBB\xB7\xC5")
                         << QStringLiteral("x[]丢弃；放");
    QTest::newRow("GBK euro byte") << QByteArray("\x80 1") << QStringLiteral("€ 1");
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
    QTest::newRow("invalid bytes become replacement characters")
        << QByteArray("a\xFF"
                      "b\x81"
                      " c\xD6")
        << QStringLiteral("a\uFFFDb\uFFFD c\uFFFD");
    QTest::newRow("lead byte before a digit that starts no sequence")
        << QByteArray("\x81\x30z") << QStringLiteral("\uFFFD0z");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TextFileTest::decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decode_text(bytes), text);
}

void TextFileTest::utf8_validity_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("overlong two-byte") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("cut short") << QByteArray("ab\xE4\xB8") << false;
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
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(read.error.isEmpty());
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
    const QString copy = QDir(QStringLiteral(VT_BUILD_WORDLIB_DIR)).filePath(name);
    const TextResult read = read_text_file(copy);
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(!read.text.contains(QChar::ReplacementCharacter));
    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, read.text);
    QVERIFY(report.clean());
    QCOMPARE(state->word_total, read.text.count(u"\r\n"));
    QVERIFY(state->word_total > 1000);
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
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(write_file(path, "a[]b\r\n"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == u"device") {
        path = QStringLiteral("/dev/null");
    }

    const TextResult read = read_text_file(path);
    QVERIFY(!read.ok);
    QVERIFY(read.text.isEmpty());
    QVERIFY2(read.error.contains(QDir::toNativeSeparators(path)), qPrintable(read.error));
    QVERIFY2(read.error.contains(reason), qPrintable(read.error));
}

void TextFileTest::random_bytes() {
    QRandomGenerator random(3);
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString text = decode_text(bytes);
    QVERIFY(!text.isEmpty());
    QVERIFY(text.size() <= bytes.size());
    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, text);
    QCOMPARE(int(state->word_total), report.words);
    QVERIFY(report.words + report.lines_left_out() <= text.count(u"\r\n"));
}

int run_text_file_tests(int argc, char** argv) {
    TextFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_text_file.moc"
