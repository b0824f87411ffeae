/*
 * Checks the conversions between three spellings of a phonetic: the books' ASCII code, the font
 * characters and IPA. One test sends a book spelling through cover_yb to the font form, then that
 * form through yb_display_ipa to IPA. The other goes from IPA back to the book code with
 * ipa_to_yb. Both are driven by tables: the slot ending in _data fills the rows, and Qt Test calls
 * its partner once for each row.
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
    void from_ipa_data();
    void from_ipa();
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
    // Some outputs are also inputs: ' becomes 5 while 5 becomes T. Each character may be mapped
    // only once; replacing every ' and then every 5 would give TTV7 here.
    QTest::newRow("digits and stress marks stay apart") << "5'7,"
                                                        << "T5V7" << QStringLiteral("ðˈʒˌ");
    QTest::newRow("every table row") << "[]/0123456789',"
                                     << "  ZRB[QWTFVNA57" << QStringLiteral("  ɛɔɑəʌθðʃʒŋæˈˌ");
    // These capitals are already font characters, so cover_yb leaves them alone and only the
    // display step changes them.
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

    // cover_yb rewrites its argument and also returns the result, so both are compared.
    QString in_place = book;
    const QString returned = cover_yb(in_place);
    QCOMPARE(returned, font);
    QCOMPARE(in_place, font);
    QCOMPARE(yb_display_ipa(font), ipa);
}

// The speech engine's IPA (these are its transcriptions) in the books' code, as the books write
// the same words.
void PhoneticTest::from_ipa_data() {
    QTest::addColumn<QString>("ipa");
    QTest::addColumn<QString>("book");
    // The mark stands before the vowel in the IPA but before the syllable in the book code, so it
    // moves back over the b.
    QTest::newRow("abandon: stress before its syllable, a as in cat") << "ɐbˈandən"
                                                                      << "2'b9nd2n";
    QTest::newRow("study: two consonants at the start") << "stˈʌdi"
                                                        << "'st3di";
    // A word of one syllable loses its mark. The diphthong counts as one vowel, and its a stays a,
    // while the lone a of abandon becomes 9.
    QTest::newRow("child: affricate and diphthong, one syllable") << "tʃˈaɪld"
                                                                  << "t6aild";
    QTest::newRow("bird: long vowel") << "bˈɜːd"
                                      << "b2:d";
    QTest::newRow("go: secondary stress dropped on one syllable") << "ɡˌəʊ"
                                                                  << "g2u";
    QTest::newRow("education: both stresses") << "ˌɛdʒuːkˈeɪʃən"
                                              << ",ed7u:'kei62n";
    QTest::newRow("thought") << "θˈɔːt"
                             << "40:t";
    // Of the consonants n, s and t before the stressed vowel, only st moves behind the mark.
    QTest::newRow("install: one consonant stays behind") << "ɪnstˈɔːl"
                                                         << "in'st0:l";
    QTest::newRow("judge") << "dʒˈʌdʒ"
                           << "d73d7";
    QTest::newRow("father: stress at the start") << "fˈɑːðə"
                                                 << "'f1:52";
    QTest::newRow("care: centring diphthong") << "kˈeə"
                                              << "ke2";
    // Syllables are counted for each word apart, so both marks go.
    QTest::newRow("two words") << "ɡˈɪv ˈʌp"
                               << "giv 3p";
    QTest::newRow("marks the code has no letter for") << "bˈʌʔn̩"
                                                      << "b3n";
    QTest::newRow("empty") << ""
                           << "";
}

void PhoneticTest::from_ipa() {
    QFETCH(QString, ipa);
    QFETCH(QString, book);
    QCOMPARE(ipa_to_yb(ipa), book);
}

int run_phonetic_tests(int argc, char** argv) {
    PhoneticTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_phonetic.moc"
