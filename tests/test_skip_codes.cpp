// A script test that can skip says so: ctest counts it as skipped only when the test names the
// code the script exits with (77, SKIP_RETURN_CODE). Every test whose command runs a script
// that may exit 77 has that property, and no script tells of a skip and exits 0 instead.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QByteArray script_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool may_skip(const QByteArray& script) {
    return QRegularExpression(QStringLiteral("\\bexit 77\\b"))
        .match(QString::fromUtf8(script))
        .hasMatch();
}

} // namespace

class TestSkipCodes final : public QObject {
    Q_OBJECT
private slots:
    void skipping_scripts_name_their_code();
    void no_skip_passes();
};

void TestSkipCodes::skipping_scripts_name_their_code() {
    QProcess ctest;
    ctest.setWorkingDirectory(QStringLiteral(VT_BUILD_DIR));
    ctest.start(QStringLiteral(VT_CTEST), {QStringLiteral("--show-only=json-v1")});
    QVERIFY(ctest.waitForFinished(60000));
    QCOMPARE(ctest.exitCode(), 0);
    const QJsonArray tests =
        QJsonDocument::fromJson(ctest.readAllStandardOutput()).object()["tests"].toArray();
    QVERIFY(tests.size() > 20);
    int scripts = 0;
    QStringList missing;
    for (const QJsonValue& t : tests) {
        const QJsonObject test = t.toObject();
        bool skips = false;
        for (const QJsonValue& word : test["command"].toArray()) {
            const QString arg = word.toString();
            if (arg.endsWith(QLatin1String(".sh"))) {
                ++scripts;
                skips = skips || may_skip(script_text(arg));
            }
        }
        if (!skips)
            continue;
        bool named = false;
        for (const QJsonValue& p : test["properties"].toArray()) {
            const QJsonObject property = p.toObject();
            named = named || (property["name"].toString() == u"SKIP_RETURN_CODE" &&
                              property["value"].toInt() == 77);
        }
        if (!named)
            missing << test["name"].toString();
    }
    QVERIFY(scripts > 5);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

// "SKIP" then "exit 0" would count a test that never ran as passed.
void TestSkipCodes::no_skip_passes() {
    QStringList found;
    const QRegularExpression skip_then_pass(QStringLiteral("SKIP[^\\n]*exit 0\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString& list :
         {QStringLiteral(VT_SOURCE_DIR "/tests"), QStringLiteral(VT_SOURCE_DIR "/scripts")}) {
        QProcess find;
        find.start(QStringLiteral("find"), {list, QStringLiteral("-name"), QStringLiteral("*.sh")});
        QVERIFY(find.waitForFinished(30000));
        for (const QString& path :
             QString::fromUtf8(find.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            if (skip_then_pass.match(QString::fromUtf8(script_text(path))).hasMatch())
                found << path;
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u' ')));
}

QTEST_GUILESS_MAIN(TestSkipCodes)
#include "test_skip_codes.moc"
