/*
 * Checks the two steps of a phonetic: cover_yb turns book notation into font characters, and
 * yb_display_ipa turns those into IPA. Each row holds all three forms. The second step starts from
 * the expected font text, so its result is judged against the table alone.
 */
#include "tests/wordbook/tests.h"
#include "wordbook/phonetic.h"

#include <QTest>

using namespace wordbook;

class PhoneticTest final : public QObject {
    Q_OBJECT
private slots:
    void transcoding_data();
    void transcoding();
};

void PhoneticTest::transcoding_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("ipa");

    QTest::newRow("worked example") << "2'b9nd2n"
                                    << "[5bAnd[n" << QStringLiteral("əˈbændən");
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("two variants") << "'9bs2nt, 2b'sent"
                                  << "5Abs[nt7 [b5sent" << QStringLiteral("ˈæbsəntˌ əbˈsent");
    // Digits and marks overlap: 5 becomes T, but the stress mark ' becomes 5. Replacing marks
    // first and digits afterwards would turn that new 5 into T as well.
    QTest::newRow("digits and stress marks stay apart") << "5'7,"
                                                        << "T5V7" << QStringLiteral("ðˈʒˌ");
    // The same trap with brackets: [ becomes a space, while 2 becomes [.
    QTest::newRow("every table row") << "[]/0123456789',"
                                     << "  ZRB[QWTFVNA57" << QStringLiteral("  ɛɔɑəʌθðʃʒŋæˈˌ");
    QTest::newRow("upper-case letters unchanged") << "ABFNQRTVWZ"
                                                  << "ABFNQRTVWZ" << QStringLiteral("æɑʃŋʌɔðʒθɛ");
    QTest::newRow("length mark, parentheses, hyphen") << "i:(2)-"
                                                      << "i:([)-" << QStringLiteral("iː(ə)-");
    QTest::newRow("non-ASCII passes through")
        << QStringLiteral("ə2") << QStringLiteral("ə[") << QStringLiteral("əə");
}

void PhoneticTest::transcoding() {
    QFETCH(QString, book);
    QFETCH(QString, font);
    QFETCH(QString, ipa);

    // cover_yb changes its argument and also returns the result, so both are compared.
    QString in_place = book;
    const QString returned = cover_yb(in_place);
    QCOMPARE(returned, font);
    QCOMPARE(in_place, font);
    QCOMPARE(yb_display_ipa(font), ipa);
}

int run_phonetic_tests(int argc, char** argv) {
    PhoneticTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_phonetic.moc"
