// The reader's sentences: where they end, and which one a caret means.

#include "speech/sentences.h"

#include <QtTest>

using namespace speech;

namespace {

// Checks how a text is cut into sentences, which sentence a caret position refers to, and how
// sentences are grouped into pieces for reading. Qt Test runs each _data slot before the slot of
// the same name, which then runs once per row, so column names and types must match the QFETCH
// lines. Sentences and pieces are half-open ranges into the text. They are compared as slices
// joined with bars, so a failure shows where the cuts fell. The caret tests first split the text
// and then pass that list with the caret to each lookup.
QString describe(QStringView text, const std::vector<Sentence>& sentences) {
    QStringList parts;
    for (const Sentence& s : sentences)
        parts << text.sliced(s.from, s.to - s.from).toString();
    return parts.join(u'|');
}

} // namespace

class TestSentences final : public QObject {
    Q_OBJECT
private slots:
    void sentences_data();
    void sentences();
    void caret_places_data();
    void caret_places();
    void reading_pieces_data();
    void reading_pieces();
};

void TestSentences::sentences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sentences");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only white space") << QStringLiteral(" \r\n\t ") << QString();
    QTest::newRow("three ends") << QStringLiteral("One. Two! Three? ")
                                << QStringLiteral("One.|Two!|Three?");
    QTest::newRow("no end mark") << QStringLiteral("  a title  ") << QStringLiteral("a title");
    // A capital after the period is not enough to end a sentence: "Mr." and "Dr." both stand
    // before one.
    QTest::newRow("titles") << QStringLiteral("Mr. Smith met Dr. Lee. They spoke.")
                            << QStringLiteral("Mr. Smith met Dr. Lee.|They spoke.");
    QTest::newRow("dotted letters") << QStringLiteral("The U.S. is big. So is the U.K.")
                                    << QStringLiteral("The U.S. is big.|So is the U.K.");
    QTest::newRow("e.g. and etc.")
        << QStringLiteral("Fruit, e.g. apples, pears etc. are good. Eat them.")
        << QStringLiteral("Fruit, e.g. apples, pears etc. are good.|Eat them.");
    QTest::newRow("an initial") << QStringLiteral("J. K. Rowling wrote it. Yes.")
                                << QStringLiteral("J. K. Rowling wrote it.|Yes.");
    QTest::newRow("decimals") << QStringLiteral("It costs 3.50 dollars. Pi is 3.14.")
                              << QStringLiteral("It costs 3.50 dollars.|Pi is 3.14.");
    QTest::newRow("a number ends one") << QStringLiteral("I was born in 1990. Now I work.")
                                       << QStringLiteral("I was born in 1990.|Now I work.");
    // A run such as "?!" is one end, and a closing quote stays with the sentence it closes. The
    // end mark inside the last quote does not cut, because "he asked" carries the sentence on.
    QTest::newRow("closing quote and ?!")
        << QStringLiteral("He said \"Stop!\" Then?! \u201CWhy?\u201D he asked.")
        << QStringLiteral("He said \"Stop!\"|Then?!|\u201CWhy?\u201D he asked.");
    // An ellipsis cuts even before a lower-case word, unlike "etc." above.
    QTest::newRow("ellipsis") << QStringLiteral("Wait... what.") << QStringLiteral("Wait...|what.");
    QTest::newRow("web address") << QStringLiteral("See example.com now. Ok")
                                 << QStringLiteral("See example.com now.|Ok");
    // Chinese end marks cut with no white space after them, so one range's end can equal the next
    // one's start.
    QTest::newRow("Chinese ends") << QStringLiteral("你好。我很好！你呢？好")
                                  << QStringLiteral("你好。|我很好！|你呢？|好");
    QTest::newRow("Chinese with a closing quote")
        << QStringLiteral("他说：\u201C走吧。\u201D我们走了。")
        << QStringLiteral("他说：\u201C走吧。\u201D|我们走了。");
    QTest::newRow("mixed") << QStringLiteral("你好, world. Hello, 世界。")
                           << QStringLiteral("你好, world.|Hello, 世界。");
    // A line end closes a sentence that has no end mark. Blank lines give no sentence, and
    // indentation stays outside the range.
    QTest::newRow("line ends, CR LF and blank lines")
        << QStringLiteral("apple 苹果\r\nbanana\r\n\r\n  pear. plum\n")
        << QStringLiteral("apple 苹果|banana|pear.|plum");
}

void TestSentences::sentences() {
    QFETCH(QString, text);
    QFETCH(QString, sentences);
    const std::vector<Sentence> got = split_sentences(text);
    QCOMPARE(describe(text, got), sentences);
    // Gaps are allowed, since white space between sentences belongs to none; overlaps are not.
    for (size_t i = 1; i < got.size(); ++i)
        QVERIFY(got[i].from >= got[i - 1].to);
}

// "One. Two. Three." has sentences [0,4) [5,9) [10,16).
void TestSentences::caret_places_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("start"); // reading_start
    const QString three = QStringLiteral("One. Two. Three.");
    // A sentence starting exactly at the caret counts as next, so here next is 0. Previous stays
    // at 0 when nothing lies before.
    QTest::newRow("at the start") << three << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("inside the first") << three << 2 << 0 << 1 << 0 << 0;
    QTest::newRow("at the first's end") << three << 4 << 0 << 1 << 0 << 0;
    QTest::newRow("at the second's start") << three << 5 << 1 << 1 << 0 << 5;
    QTest::newRow("inside the second") << three << 7 << 1 << 2 << 0 << 5;
    QTest::newRow("at the second's end") << three << 9 << 1 << 2 << 0 << 5;
    QTest::newRow("inside the last") << three << 12 << 2 << -1 << 1 << 10;
    // At the end of the last sentence reading starts over from 0, while at the second's end, caret
    // 9, it still starts at 5.
    QTest::newRow("at the text's end") << three << 16 << 2 << -1 << 1 << 0;
    // The ranges are [0,4) and [8,12), so caret 6 touches neither and the sentence after the gap
    // is current.
    QTest::newRow("between, in white space")
        << QStringLiteral("One.    Two.") << 6 << 1 << 1 << 0 << 8;
    // Caret 11 is past the last sentence's end at 9, so that sentence is both current and
    // previous.
    QTest::newRow("trailing white space")
        << QStringLiteral("One. Two.  \n") << 11 << 1 << -1 << 1 << 0;
    // With no sentences the three lookups give -1, but the reading start is still a usable
    // position, 0.
    QTest::newRow("no sentence") << QStringLiteral("   ") << 1 << -1 << -1 << -1 << 0;
}

void TestSentences::caret_places() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, current);
    QFETCH(int, next);
    QFETCH(int, previous);
    QFETCH(int, start);
    const std::vector<Sentence> s = split_sentences(text);
    QCOMPARE(current_sentence(s, caret), current);
    QCOMPARE(next_sentence(s, caret), next);
    QCOMPARE(previous_sentence(s, caret), previous);
    QCOMPARE(int(reading_start(s, caret)), start);
}

// Pieces shown as the sentences are, each piece between bars, its white space kept.
void TestSentences::reading_pieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("pieces");
    const QString three = QStringLiteral("One. Two. Three.");
    QTest::newRow("short: one piece") << three << 16 << three;
    QTest::newRow("two sentences a piece") << three << 9 << QStringLiteral("One. Two.| Three.");
    // White space before a sentence counts towards its piece: " Two." is exactly 5. " Three." is 7
    // and still stays whole, as the limit never cuts a sentence.
    QTest::newRow("a sentence a piece") << three << 5 << QStringLiteral("One.| Two.| Three.");
    QTest::newRow("a sentence longer than a piece")
        << QStringLiteral("A long sentence here. Ok.") << 5
        << QStringLiteral("A long sentence here.| Ok.");
    // The last piece is 6 long against a limit of 4, because trailing white space joins it rather
    // than forming a piece of its own.
    QTest::newRow("lines, trailing white space kept")
        << QStringLiteral("ab\r\ncd\r\nef  ") << 4 << QStringLiteral("ab|\r\ncd|\r\nef  ");
    QTest::newRow("white space first")
        << QStringLiteral("   One. Two.") << 8 << QStringLiteral("   One.| Two.");
    QTest::newRow("empty") << QString() << 4 << QString();
}

void TestSentences::reading_pieces() {
    QFETCH(QString, text);
    QFETCH(int, most);
    QFETCH(QString, pieces);
    // The qualifier is needed: inside this class the plain name finds the test slot, which takes
    // no arguments.
    const std::vector<Sentence> got = speech::reading_pieces(text, most);
    QStringList shown;
    qsizetype at = 0;
    for (const Sentence& p : got) {
        QCOMPARE(p.from, at); // in order, nothing left out
        QVERIFY(p.to > p.from);
        shown << text.sliced(p.from, p.to - p.from);
        at = p.to;
    }
    // Catches a lost tail, which the loop cannot see; for empty text it holds with no pieces.
    QCOMPARE(at, text.size());
    QCOMPARE(shown.join(u'|'), pieces);
}

QTEST_GUILESS_MAIN(TestSentences)
#include "test_sentences.moc"
