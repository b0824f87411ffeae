// The worker's lines: every line the worker writes decodes to what was encoded, and lines it
// never writes are refused rather than read as something else.

#include "cli/piece_protocol.h"

#include <QTest>

using cli::PieceLine;
using Kind = PieceLine::Kind;

// Test rows hold whole PieceLine values in QVariant, so addColumn and QFETCH need the type
// declared to the meta-type system, at global scope and ahead of their first use.
Q_DECLARE_METATYPE(PieceLine)

namespace {

// Fields a row leaves out are zero or empty, so a row names just what its kind carries.
PieceLine line(Kind kind, qint64 bytes = 0, cli::WordLine word = {}, QString message = {}) {
    PieceLine l;
    l.kind = kind;
    l.audio_bytes = bytes;
    l.word = word;
    l.message = std::move(message);
    return l;
}

} // namespace

// Qt Test runs each test slot once per row of the table its _data twin fills. Worker lines are
// encoded and then decoded, malformed ones go to the decoder alone, and piece headers are decoded
// and encoded again.
class PieceProtocolTest final : public QObject {
    Q_OBJECT
private slots:
    void round_trip_data();
    void round_trip();
    void malformed_data();
    void malformed();
    void piece_header_data();
    void piece_header();
};

// What is sent and what is received are separate columns because a message does not always come
// back unchanged: its line breaks turn into spaces.
void PieceProtocolTest::round_trip_data() {
    QTest::addColumn<PieceLine>("sent");
    QTest::addColumn<QByteArray>("wire"); // the line as it crosses the pipe
    QTest::addColumn<PieceLine>("received");
    const PieceLine failed = line(Kind::speech_failed, 0, {}, QStringLiteral("no voice \"x\""));
    QTest::newRow("audio") << line(Kind::audio, 4096) << QByteArray("a 4096\n")
                           << line(Kind::audio, 4096);
    QTest::newRow("empty audio") << line(Kind::audio, 0) << QByteArray("a 0\n")
                                 << line(Kind::audio, 0);
    // In 32 bits this size would wrap to 705032704, so both directions have to keep 64.
    QTest::newRow("audio past 4 GiB")
        << line(Kind::audio, 5'000'000'000) << QByteArray("a 5000000000\n")
        << line(Kind::audio, 5'000'000'000);
    QTest::newRow("word") << line(Kind::word, 0, {123456789012, 7, 5})
                          << QByteArray("w 123456789012 7 5\n")
                          << line(Kind::word, 0, {123456789012, 7, 5});
    QTest::newRow("done") << line(Kind::done) << QByteArray("d\n") << line(Kind::done);
    QTest::newRow("speech failed") << failed << QByteArray("e no voice \"x\"\n") << failed;
    QTest::newRow("hand-on failed, Chinese")
        << line(Kind::hand_on_failed, 0, {}, QStringLiteral("管道已关闭"))
        << QByteArray("x ") + QStringLiteral("管道已关闭").toUtf8() + '\n'
        << line(Kind::hand_on_failed, 0, {}, QStringLiteral("管道已关闭"));
    // The space after the letter stays even with no message behind it; a bare "e" is refused in
    // malformed_data.
    QTest::newRow("empty message")
        << line(Kind::speech_failed) << QByteArray("e \n") << line(Kind::speech_failed);
    // Each line-break character becomes one space, so "\r\n" leaves two.
    QTest::newRow("line breaks in a message stay on one line")
        << line(Kind::speech_failed, 0, {}, QStringLiteral("one\ntwo\r\nthree"))
        << QByteArray("e one two  three\n")
        << line(Kind::speech_failed, 0, {}, QStringLiteral("one two  three"));
}

void PieceProtocolTest::round_trip() {
    QFETCH(PieceLine, sent);
    QFETCH(QByteArray, wire);
    QFETCH(PieceLine, received);
    const QByteArray encoded = cli::encode(sent);
    // Comparing the exact bytes catches an encoder and a decoder that are wrong in the same way,
    // which the round trip alone would pass.
    QCOMPARE(encoded, wire);
    QCOMPARE(encoded.count('\n'), 1);
    // The decoder takes a line without its '\n', so that last byte is cut off first.
    const std::optional<PieceLine> decoded = cli::decode(encoded.chopped(1));
    QVERIFY(decoded);
    QVERIFY(*decoded == received);
}

void PieceProtocolTest::malformed_data() {
    QTest::addColumn<QByteArray>("line"); // without its '\n'
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unknown letter") << QByteArray("q 1");
    QTest::newRow("audio without a size") << QByteArray("a");
    QTest::newRow("audio size not a number") << QByteArray("a lots");
    QTest::newRow("negative audio size") << QByteArray("a -5");
    QTest::newRow("audio with two sizes") << QByteArray("a 1 2");
    // Number parsers often skip leading white space; here the second space must make the line
    // invalid.
    QTest::newRow("audio size with a space before") << QByteArray("a  5");
    QTest::newRow("word with two numbers") << QByteArray("w 1 2");
    // Five fields counting the letter, one more than a word line has.
    QTest::newRow("word with five") << QByteArray("w 1 2 3 4");
    QTest::newRow("word frame not a number") << QByteArray("w x 2 3");
    // 3000000000 fits 64 bits but not int: parsed wide and then narrowed, it would turn into
    // -1294967296.
    QTest::newRow("word character past int") << QByteArray("w 1 3000000000 3");
    QTest::newRow("negative word length") << QByteArray("w 1 2 -3");
    QTest::newRow("done with more") << QByteArray("d 1");
    QTest::newRow("error without its space") << QByteArray("e");
    // Looking at the first letter alone would take this for an error line.
    QTest::newRow("error letter run on") << QByteArray("eek");
    QTest::newRow("piece header from the other side") << QByteArray("piece 10");
}

void PieceProtocolTest::malformed() {
    QFETCH(QByteArray, line);
    QVERIFY(!cli::decode(line));
}

void PieceProtocolTest::piece_header_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint64>("bytes"); // -1: refused
    QTest::addColumn<QString>("file");
    // The name holds a space, which separates fields, a line break, which ends the header, and
    // characters outside ASCII.
    const QString odd = QStringLiteral("/tmp/a b\nc/片段 .vocab-trainer-x");
    QTest::newRow("as encoded") << cli::encode_piece_header(8123) << qint64(8123) << QString();
    QTest::newRow("empty piece") << cli::encode_piece_header(0) << qint64(0) << QString();
    QTest::newRow("without its line end") << QByteArray("piece 17") << qint64(17) << QString();
    QTest::newRow("negative") << QByteArray("piece -1\n") << qint64(-1) << QString();
    QTest::newRow("not a number") << QByteArray("piece many\n") << qint64(-1) << QString();
    QTest::newRow("a worker's line") << QByteArray("a 10\n") << qint64(-1) << QString();
    // The file's name crosses as hexadecimal: spaces and line breaks in it stay on one line.
    QTest::newRow("with its file") << cli::encode_piece_header(5, odd) << qint64(5) << odd;
    // QByteArray::fromHex skips characters that are not hexadecimal digits, so relying on it alone
    // would give a wrong name instead of a refusal.
    QTest::newRow("file name not hexadecimal")
        << QByteArray("piece 5 /tmp/x\n") << qint64(-1) << QString();
    // Both 61 and 62 are valid hexadecimal, so the extra field is the sole reason to refuse.
    QTest::newRow("more fields") << QByteArray("piece 5 61 62\n") << qint64(-1) << QString();
    // A length no text of the program reaches is refused before anything is allocated.
    QTest::newRow("the longest piece")
        << cli::encode_piece_header(cli::max_piece_bytes) << cli::max_piece_bytes << QString();
    // Together with the row before, this fixes the limit as inclusive.
    QTest::newRow("past the longest piece")
        << cli::encode_piece_header(cli::max_piece_bytes + 1) << qint64(-1) << QString();
    QTest::newRow("past 64 bits") << QByteArray("piece 99999999999999999999 61\n") << qint64(-1)
                                  << QString();
}

void PieceProtocolTest::piece_header() {
    QFETCH(QByteArray, header);
    QFETCH(qint64, bytes);
    QFETCH(QString, file);
    const std::optional<cli::PieceHeader> decoded = cli::decode_piece_header(header);
    // A refused header counts as -1, which lets one column hold both the expected length and the
    // refusal.
    QCOMPARE(decoded ? decoded->bytes : -1, bytes);
    if (decoded) {
        QCOMPARE(decoded->file, file);
        // Encoding the decoded values again must give a single line, also for the name with a line
        // break in it and for the header that came without its line end.
        QCOMPARE(cli::encode_piece_header(decoded->bytes, decoded->file).count('\n'), 1);
    }
}

QTEST_GUILESS_MAIN(PieceProtocolTest)
#include "test_piece_protocol.moc"
