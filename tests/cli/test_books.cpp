// "vocab-trainer books" lists the word files of its wordlib folder as a terminal can show them:
// a name with control characters or a line break, or with bytes that are not text, is listed
// escaped, none is left out. The program is copied into a folder of its own, so that the
// wordlib folder beside it is the test's.

#include "tests/cli/program.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace cli_test;

class TestBooks final : public QObject {
    Q_OBJECT
private slots:
    void names_shown_escaped();
};

void TestBooks::names_shown_escaped() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin/wordlib")));
    const QString copy = dir.filePath(QStringLiteral("bin/vocab-trainer"));
    QVERIFY(QFile::copy(program(), copy));
    const QByteArray wordlib = QFile::encodeName(dir.filePath(QStringLiteral("bin/wordlib")));
    // Raw bytes as names: one of them is no UTF-8, which Qt cannot name.
    const QList<QByteArray> names{"ctl\x01\x1b[31mred.txt", "two\nlines.txt", "bad\xff\xfename.txt",
                                  "\xe5\xa5\xbd.txt", "plain.txt"};
    for (const QByteArray& name : names) {
        const int fd = ::open((wordlib + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    const QString shown[] = {
        QStringLiteral("bad\\xff\\xfename.txt"), QStringLiteral("ctl\\x01\\x1b[31mred.txt"),
        QStringLiteral("plain.txt"), QStringLiteral("two\\x0alines.txt"), QStringLiteral("好.txt")};

    const Run r = run_program(dir.path(), {QStringLiteral("books")}, {}, 0, {}, 60000, copy);
    const Run json = run_program(dir.path(), {QStringLiteral("books"), QStringLiteral("--json")},
                                 {}, 0, {}, 60000, copy);
    // A folder cannot remove a name it cannot read.
    for (const QByteArray& name : names)
        ::unlink((wordlib + '/' + name).constData());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QVERIFY2(!r.out.contains('\x1b') && !r.out.contains('\x01'), r.out.constData());
    const QString out = QString::fromUtf8(r.out);
    const QString listing = out.section(QStringLiteral("External books in "), 1);
    QStringList lines = listing.split(u'\n', Qt::SkipEmptyParts).mid(1);
    QCOMPARE(lines.size(), std::size(shown));
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], QStringLiteral("  ") + shown[i]);

    QCOMPARE(json.status, 0);
    const QJsonArray external = QJsonDocument::fromJson(json.out).object()["external"].toArray();
    QCOMPARE(external.size(), names.size());
    QVERIFY(external.contains(QStringLiteral("two\nlines.txt"))); // JSON escapes it itself
    QVERIFY(external.contains(QStringLiteral("bad\\xff\\xfename.txt")));
    QVERIFY(external.contains(QStringLiteral("好.txt")));
}

QTEST_GUILESS_MAIN(TestBooks)
#include "test_books.moc"
