// The word locator: engine positions to whole words, whole characters, or nothing.

#include "speech/word_locator.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QtTest>

#include <climits>

using namespace speech;

namespace {

// Whether UTF-16 position `at` lies between the two halves of a surrogate pair.
bool splits_a_pair(const QString& text, qsizetype at) {
    // The bounds checks come first because positions 0 and size() are boundaries, and at(at - 1)
    // or at(at) would be out of range there. Both halves must be present: a stray surrogate is not
    // a pair and counts as a code point of its own.
    return at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() &&
           text.at(at).isLowSurrogate();
}

// The UTF-16 position of each code point: code point k (1-based) starts at [k - 1].
std::vector<qsizetype> code_point_starts(const QString& text) {
    std::vector<qsizetype> starts;
    // Only the low half of a real pair is skipped. "ab 😀" gives starts 0, 1, 2 and 3; unit 4 is
    // the emoji's second half and gets no entry.
    for (qsizetype at = 0; at < text.size(); ++at)
        if (!splits_a_pair(text, at))
            starts.push_back(at);
    return starts;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like a test with _data appended fills
// that test's table. The two names must be renamed together, or the test loses its rows.
class TestWordLocator final : public QObject {
    Q_OBJECT
private slots:
    void positions_outside_the_text_are_dropped_data();
    void positions_outside_the_text_are_dropped();
    void words_and_characters_data();
    void words_and_characters();
    void selections_hold_whole_code_points();
    void far_into_long_texts_data();
    void far_into_long_texts();
};

void TestWordLocator::positions_outside_the_text_are_dropped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code_point");
    const QString text = QStringLiteral("ab 😀"); // four code points in five units
    // One less than INT_MIN does not fit an int, so the range check has to come before any
    // conversion to a 0-based index.
    QTest::newRow("INT_MIN") << text << INT_MIN;
    QTest::newRow("negative") << text << -1;
    QTest::newRow("zero") << text << 0;
    // Five equals the length in UTF-16 units, so a locator that counted units instead of code
    // points would accept it.
    QTest::newRow("one past the end") << text << 5;
    QTest::newRow("INT_MAX") << text << INT_MAX;
    QTest::newRow("empty text") << QString() << 1;
}

void TestWordLocator::positions_outside_the_text_are_dropped() {
    QFETCH(QString, text);
    QFETCH(int, code_point);
    const WordLocator locator(text);
    QVERIFY(!locator.locate(code_point));
}

void TestWordLocator::words_and_characters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code_point");
    QTest::addColumn<QString>("selected"); // empty: nothing

    // Marks are 1-based: 1 is the "h", and 9 in the next row is the "r" of "world".
    QTest::newRow("first word") << QStringLiteral("hello world") << 1 << "hello";
    QTest::newRow("inside a word") << QStringLiteral("hello world") << 9 << "world";
    QTest::newRow("on a space") << QStringLiteral("hello world") << 6 << QString();
    QTest::newRow("hyphenated") << QStringLiteral("a well-known fact") << 3 << "well-known";
    // Ideographs are letters to Qt as well, yet each one is selected alone and not as a run.
    QTest::newRow("ideograph") << QStringLiteral("你好") << 2 << QStringLiteral("好");
    QTest::newRow("emoji after an emoji") << QStringLiteral("😀😀 ok") << 2 << QStringLiteral("😀");
    // The mark counts code points but the span counts units: the "o" is code point 4 and starts at
    // unit 5, behind two emoji of two units each.
    QTest::newRow("word after emoji") << QStringLiteral("😀😀 ok") << 4 << "ok";
    // Mark 4 is the second regional indicator, at unit 4. The selection has to reach back to unit
    // 2 to hold the whole flag.
    QTest::newRow("flag from its second half")
        << QStringLiteral("a 🇨🇳 b") << 4 << QStringLiteral("🇨🇳");
    QTest::newRow("emoji with a skin tone")
        << QStringLiteral("x 👍🏽") << 3 << QStringLiteral("👍🏽");
    QTest::newRow("punctuation") << QStringLiteral("(Yes!)") << 1 << "(";
    // Thai and Indic text has boundaries of its own, which fell inside a following pair.
    QTest::newRow("emoji after Thai") << QStringLiteral("\u0E33😀") << 2 << QStringLiteral("😀");
    QTest::newRow("emoji after Devanagari")
        << QStringLiteral("\u0915\u094D😀") << 3 << QStringLiteral("😀");
    QTest::newRow("unpaired high surrogate")
        << QStringLiteral("a ") + QChar(0xD800) + QStringLiteral(" b") << 3
        << QString(QChar(0xD800));
}

void TestWordLocator::words_and_characters() {
    QFETCH(QString, text);
    QFETCH(int, code_point);
    QFETCH(QString, selected);
    const std::optional<WordSpan> span = WordLocator(text).locate(code_point);
    // An empty expectation calls for no span at all; a span of length zero would fail here.
    QCOMPARE(span.has_value(), !selected.isEmpty());
    if (span)
        QCOMPARE(text.mid(span->position, span->length), selected);
}

// Texts of letters, marks, joiners, emoji, ideographs and stray surrogates: every mark selects
// a non-empty run of whole code points that holds the marked one.
void TestWordLocator::selections_hold_whole_code_points() {
    // Three units hold a surrogate pair and its terminating zero. The stray surrogates are given
    // in braces, and the rest of their arrays is filled with zeros.
    const char16_t pieces[][3] = {
        u"a",          u"Z",          u" ",      u"\n",     u"-",     u"'",          u".",
        u"1",          u"\u0301",     u"\u200D", u"\uFE0F", u"你",    u"\U0001F600", u"\U0001F3FD",
        u"\U0001F1E8", u"\U0001F1F3", {0xD800},  {0xDC00},  {0xDBFF}, u"!",          u"\u3002",
        u"\u0E33",     u"\u0915",     u"\u094D", u"\uAC00",
    };
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    QRandomGenerator random(16);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The upper bound is exclusive: a text has 1 to 11 pieces.
        const int length = random.bounded(1, 12);
        for (int i = 0; i < length; ++i)
            text += QString::fromUtf16(pieces[random.bounded(int(std::size(pieces)))]);
        const WordLocator locator(text);
        // The starts are taken from the finished text, not from the pieces, since 0xD800 followed
        // by 0xDC00 joins into one code point.
        const std::vector<qsizetype> starts = code_point_starts(text);
        for (int code_point = 1; code_point <= int(starts.size()); ++code_point) {
            const qsizetype at = starts[size_t(code_point - 1)];
            const std::optional<WordSpan> span = locator.locate(code_point);
            // Selecting nothing is allowed here, as a space does; this test judges only the spans
            // that are returned.
            if (!span)
                continue;
            // The text is shown as the hex bytes of its units, because stray surrogates and
            // joiners would not be readable in a message.
            const QString where =
                QStringLiteral("text %1, code point %2")
                    .arg(QString::fromLatin1(
                        QByteArray::fromRawData(reinterpret_cast<const char*>(text.utf16()),
                                                text.size() * 2)
                            .toHex()))
                    .arg(code_point);
            QVERIFY2(span->length > 0, qPrintable(where));
            QVERIFY2(span->position >= 0 && span->position <= at, qPrintable(where));
            QVERIFY2(span->position + span->length <= text.size(), qPrintable(where));
            // The end is exclusive, so it must lie beyond the marked unit. For an emoji at unit 3
            // of five, length 2 ends at 5 and passes, while length 1 would end at 4, inside the
            // pair.
            QVERIFY2(span->position + span->length > at, qPrintable(where));
            QVERIFY2(!splits_a_pair(text, span->position), qPrintable(where));
            QVERIFY2(!splits_a_pair(text, span->position + span->length), qPrintable(where));
        }
        QVERIFY(!locator.locate(int(starts.size()) + 1));
    }
}

void TestWordLocator::far_into_long_texts_data() {
    QTest::addColumn<QString>("text");
    auto random_text = [](std::initializer_list<const char16_t*> pieces, int count) {
        // The generator is seeded inside the lambda, so each row's text depends only on its own
        // pieces and count.
        QRandomGenerator random(29);
        const std::vector<const char16_t*> from(pieces);
        QString text;
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf16(from[size_t(random.bounded(int(from.size())))]);
        return text;
    };
    QTest::newRow("emoji, flags and words")
        << random_text({u" ", u"\n", u"!", u"\u3002", u"\u4F60", u"ab", u"Word", u"\U0001F600",
                        u"\U0001F3FD", u"\u200D", u"\U0001F1E8", u"\U0001F1F3"},
                       20000);
    QTest::newRow("Chinese") << random_text({u"\u4F60", u"\u597D", u"\u3002", u"\uFF0C"}, 20000);
    // The run has 83 indicators, and they pair up from its start: the last one stands alone.
    // Pairing that began at an odd place in the run would select the wrong halves.
    QTest::newRow("a long run of flags")
        << QStringLiteral("x ") + QStringLiteral("\U0001F1E8\U0001F1F3").repeated(41) +
               QStringLiteral("\U0001F1E8 y");
    // Nothing separates a skin-toned thumb from the family that follows it, so the boundary
    // between them has to be found without the help of a space.
    QTest::newRow("emoji sequences after a long word")
        << QStringLiteral("a").repeated(300) +
               QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F44D\U0001F3FD")
                   .repeated(50);
}

// Far into a long text, past many surrogate pairs: a letter selects its run of letters, and
// any other character the user-perceived character that Qt finds over the whole text.
void TestWordLocator::far_into_long_texts() {
    QFETCH(QString, text);
    const WordLocator locator(text);
    QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, text);
    // The ASCII limit keeps ideographs out of letter runs. The range check lets the loops below
    // probe position -1 and the position after the last unit.
    auto letter = [&](qsizetype at) {
        return at >= 0 && at < text.size() && text.at(at).isLetter() &&
               text.at(at).unicode() < 0x80;
    };
    const std::vector<qsizetype> starts = code_point_starts(text);
    for (int code_point = 1; code_point <= int(starts.size()); ++code_point) {
        const qsizetype at = starts[size_t(code_point - 1)];
        const std::optional<WordSpan> span = locator.locate(code_point);
        const QChar c = text.at(at);
        if (c.isSpace()) {
            QVERIFY(!span);
            continue;
        }
        qsizetype start = at, end = at + 1;
        if (letter(at)) {
            while (letter(start - 1))
                --start;
            while (letter(end))
                ++end;
        } else {
            // A mark inside a character is first moved back to its start. With a joiner after
            // "ab", the mark on the joiner is no boundary, so the expected selection begins at the
            // "b" and ends after the joiner.
            whole.setPosition(at);
            start = whole.isAtBoundary() ? at : whole.toPreviousBoundary();
            whole.setPosition(start);
            end = whole.toNextBoundary();
        }
        const QString where = QStringLiteral("code point %1 at %2").arg(code_point).arg(at);
        QVERIFY2(span, qPrintable(where));
        QCOMPARE(text.mid(span->position, span->length), text.mid(start, end - start));
        // Equal text is not enough, because the same emoji or word occurs many times in these
        // texts; the position shows that the right one was chosen.
        QCOMPARE(span->position, int(start));
    }
}

// This main function creates a QCoreApplication, so the test needs no display. The moc file is
// included below it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWordLocator)
#include "test_word_locator.moc"
