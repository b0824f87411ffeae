// Word books through the text reader and the intake: real books in both encodings read as
// written, whole files in every encoding give the same words, the sample books load whole.

#include "tests/text/encodings.h"
#include "tests/wordbook/tests.h"
#include "text/text_file.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace wordbook;
using text::decode_text;
using text::encoding_name;
using text::is_valid_utf8;
using text::read_text_file;
using text::TextResult;

namespace {

// Lines of a text, each with its CR LF: one short book per line.
QStringList one_line_books(const QString& text) {
    QStringList books;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        books << line + QStringLiteral("\r\n");
    return books;
}

QString sample_text(const QString& name) {
    QFile file(QDir(QStringLiteral(VT_WORDLIB_DIR)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return is_valid_utf8(bytes) ? QString::fromUtf8(bytes) : gbk_reading(bytes);
}

} // namespace

class BookFileTest final : public QObject {
    Q_OBJECT
private slots:
    void books_read_as_written_data();
    void books_read_as_written();
    void book_file_data();
    void book_file();
    void sample_books_data();
    void sample_books();
    void random_bytes();
    void damaged_book_file_data();
    void damaged_book_file();
    void random_file_is_refused();
    void repository_files_data();
    void repository_files();
};

// Real books, whole and line by line, in both encodings: every line whose bytes are valid in
// both reads as it was written. Most such lines are short GBK ones.
void BookFileTest::books_read_as_written_data() {
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<bool>("as_gbk");
    QTest::addColumn<int>("min_ambiguous");

    const QString gbk_sample = sample_text(QStringLiteral("考研英语词汇.txt"));
    const QString utf8_sample = sample_text(QStringLiteral("高中英语词汇.txt"));
    QVERIFY(!gbk_sample.isEmpty() && !utf8_sample.isEmpty());
    QString builtin;
    for (const BuiltinBook& book : builtin_books())
        builtin += builtin_book_text(book).text;
    // Every two-byte character of the code page whose bytes are also a UTF-8 sequence, but for
    // the few that UTF-8 reads as a sign (a no-break space, "×"), which is as likely there.
    QStringList characters;
    for (int lead = 0xC2; lead <= 0xDF; ++lead) {
        for (int trail = 0x80; trail <= 0xBF; ++trail) {
            const QByteArray bytes = QByteArray(1, char(lead)) + char(trail);
            const QString c = gbk_reading(bytes);
            const char16_t sign = QString::fromUtf8(bytes).at(0).unicode();
            if (c.size() == 1 && c.at(0).script() == QChar::Script_Han &&
                !(sign >= 0xA0 && sign <= 0xBF) && sign != 0xD7 && sign != 0xF7)
                characters << QStringLiteral("pron.%1\r\n").arg(c);
        }
    }

    QTest::newRow("GBK sample book") << QStringList{gbk_sample} << true << 0;
    QTest::newRow("UTF-8 sample book") << QStringList{utf8_sample} << false << 0;
    QTest::newRow("GBK sample lines") << one_line_books(gbk_sample) << true << 1;
    QTest::newRow("UTF-8 sample lines") << one_line_books(utf8_sample) << false << 0;
    QTest::newRow("built-in lines in GBK") << one_line_books(builtin) << true << 10;
    QTest::newRow("built-in lines in UTF-8") << one_line_books(builtin) << false << 0;
    QTest::newRow("GBK characters that are UTF-8 sequences") << characters << true << 1000;
}

void BookFileTest::books_read_as_written() {
    QFETCH(QStringList, books);
    QFETCH(bool, as_gbk);
    QFETCH(int, min_ambiguous);
    int ambiguous = 0;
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
    QVERIFY2(ambiguous >= min_ambiguous, qPrintable(QString::number(ambiguous)));
}

// Whole files through the reader and the intake: every encoding yields the same words.
void BookFileTest::book_file_data() {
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
    // As an editor saves "Unicode" without a mark: a zero in every other byte.
    QTest::newRow("UTF-16 LE without BOM")
        << utf16(QStringConverter::Utf16LE, book).sliced(2) << "UTF-16LE";
    QTest::newRow("UTF-16 BE without BOM")
        << utf16(QStringConverter::Utf16BE, book).sliced(2) << "UTF-16BE";
}

void BookFileTest::book_file() {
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

void BookFileTest::sample_books_data() {
    QTest::addColumn<QString>("name");
    const QDir samples(QStringLiteral(VT_WORDLIB_DIR));
    const QStringList names = samples.entryList({QStringLiteral("*.txt")}, QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

// The sample books are copied beside the program and load completely, whatever their encoding.
void BookFileTest::sample_books() {
    QFETCH(QString, name);
    const QString copy = QDir(QStringLiteral(VT_BUILD_WORDLIB_DIR)).filePath(name);
    const TextResult read = read_text_file(copy);
    QVERIFY2(read.ok, qPrintable(read.message));
    QVERIFY(!read.text.contains(QChar::ReplacementCharacter));
    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, read.text);
    QVERIFY(report.clean());
    QCOMPARE(state->word_total, read.text.count(u"\r\n"));
    QVERIFY(state->word_total > 1000);
}

void BookFileTest::random_bytes() {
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

// A sample book with a few bytes broken in it keeps its encoding; the lines holding them are
// left out and counted, the rest loads.
void BookFileTest::damaged_book_file_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QList<int>>("bad_lines");

    QFile utf8_file(
        QDir(QStringLiteral(VT_WORDLIB_DIR)).filePath(QStringLiteral("高中英语词汇.txt")));
    QFile gbk_file(
        QDir(QStringLiteral(VT_WORDLIB_DIR)).filePath(QStringLiteral("考研英语词汇.txt")));
    QVERIFY(utf8_file.open(QIODevice::ReadOnly) && gbk_file.open(QIODevice::ReadOnly));
    const QByteArray utf8 = utf8_file.readAll(), gbk_bytes = gbk_file.readAll();
    // The byte `stray` put at the end of each of `lines` (numbered from 1).
    auto broken = [](QByteArray bytes, const QList<int>& lines, char stray) {
        for (qsizetype i = qsizetype(lines.size()) - 1; i >= 0; --i) {
            qsizetype end = -2;
            for (int n = 0; n < lines[i]; ++n)
                end = bytes.indexOf("\r\n", end + 2);
            bytes.insert(end, stray);
        }
        return bytes;
    };
    QTest::newRow("UTF-8, one 0x80 byte")
        << broken(utf8, {10}, '\x80') << "UTF-8" << QList<int>{10};
    QTest::newRow("UTF-8, three bad bytes")
        << broken(utf8, {2, 500, 1001}, '\xFF') << "UTF-8" << QList<int>{2, 500, 1001};
    QTest::newRow("GBK, one bad byte")
        << broken(gbk_bytes, {7}, '\xFF') << "GBK/GB18030" << QList<int>{7};
}

void BookFileTest::damaged_book_file() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QList<int>, bad_lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.txt"));
    QVERIFY(write_file(path, bytes));

    const TextResult read = read_text_file(path);
    QVERIFY2(read.ok, qPrintable(read.message));
    QCOMPARE(encoding_name(read.encoding), encoding);
    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, read.text);
    QCOMPARE(report.undecodable_lines, bad_lines.size());
    QCOMPARE(report.lines_left_out(), bad_lines.size());
    QList<int> left_out;
    for (const LeftOutLine& l : report.left_out) {
        QCOMPARE(l.reason, LeftOutLine::Undecodable);
        left_out << l.line;
    }
    QCOMPARE(left_out, bad_lines);
    QCOMPARE(report.words, read.text.count(u"\r\n") - bad_lines.size());
    for (int i = 0; i < report.words; ++i)
        QVERIFY(!state->cn_list[i].contains(QChar::ReplacementCharacter));
    QVERIFY2(intake_message(report).contains(QStringLiteral("not text in the file's encoding")),
             qPrintable(intake_message(report)));
}

// Bytes that are no text in any encoding are not a book of garbage words.
void BookFileTest::random_file_is_refused() {
    QRandomGenerator random(7);
    QByteArray bytes(3 << 20, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.txt"));
    QVERIFY(write_file(path, bytes));
    const TextResult read = read_text_file(path);
    QVERIFY(!read.ok);
    QVERIFY(read.text.isEmpty());
    QVERIFY2(read.message.contains(QStringLiteral("it is not a text file")) &&
                 read.message.contains(QDir::toNativeSeparators(path)),
             qPrintable(read.message));
}

void BookFileTest::repository_files_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("compiled"); // the resource built from it, if any
    QTest::addColumn<bool>("utf8");
    for (int id = 101; id <= 111; ++id) {
        const QString name = QStringLiteral("%1.txt").arg(id);
        QTest::newRow(qPrintable(name)) << QDir(QStringLiteral(VT_WORDBOOK_DIR)).filePath(name)
                                        << QStringLiteral(":/wordbooks/") + name << true;
    }
    QTest::newRow("GB18030 sample")
        << QDir(QStringLiteral(VT_WORDLIB_DIR)).filePath(QStringLiteral("考研英语词汇.txt"))
        << QString() << false;
    QTest::newRow("UTF-8 sample")
        << QDir(QStringLiteral(VT_WORDLIB_DIR)).filePath(QStringLiteral("高中英语词汇.txt"))
        << QString() << true;
}

// The books in the source tree are as they were written: CR LF on every line (some lack the last),
// the code page kept (a checkout that converts line ends or re-encodes would change every book),
// and the program compiles in exactly those bytes.
void BookFileTest::repository_files() {
    QFETCH(QString, path);
    QFETCH(QString, compiled);
    QFETCH(bool, utf8);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 1000); // not a pointer file or a stub
    QVERIFY(bytes.count("\r\n") > 10);
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(is_valid_utf8(bytes), utf8);
    if (!compiled.isEmpty()) {
        QFile resource(compiled);
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QVERIFY(resource.readAll() == bytes);
    }
    if (path.endsWith(QLatin1String("/101.txt")))
        QVERIFY(
            bytes.startsWith(QStringLiteral("abandon[2'b9nd2n]vt.丢弃；放弃，抛弃\r\n").toUtf8()));
}

int run_book_file_tests(int argc, char** argv) {
    BookFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_book_files.moc"
