/*
 * Checks how the text of a word book becomes the parallel lists of headwords, phonetics and
 * meanings, and how the lines that do not fit are reported. Most tests pass a text to book_intake,
 * which fills a WordBook and returns an IntakeReport, then compare the two: entries up to
 * word_total on one side, counts and line numbers of what was left out on the other. Further tests
 * cover the variant that keeps the current book when a text has no words, the splitter Spara_YEC
 * called directly on prepared lines, and the message built from a report.
 */
#include "tests/wordbook/tests.h"
#include "wordbook/splitter.h"

#include <QTest>

#include <memory>

using namespace wordbook;

namespace {

// A book of `count` well-formed lines "<prefix><i>[2]n.<i>", each ended by CR LF.
QString numbered_book(const QString& prefix, int count) {
    QString text;
    // The two arg calls are chained, so the prefix must hold no % followed by a digit, or the
    // index would be filled in there. With prefix "long" and i = 7 the line is "long7[2]n.7".
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1%2[2]n.%2\r\n").arg(prefix).arg(i);
    return text;
}

} // namespace

// Qt Test fills the rows from the slot with the _data suffix before it runs the slot of the same
// name, so the two names must stay paired. The tests that need a WordBook make their own, and no
// state passes from one row to the next.
class SplitterTest final : public QObject {
    Q_OBJECT
private slots:
    void intake_data();
    void intake();
    void shorter_book_keeps_older_entries();
    void intake_from_own_fields();
    void line_ends_data();
    void line_ends();
    void text_without_words_leaves_the_book_data();
    void text_without_words_leaves_the_book();
    void capacity_limit();
    void left_out_line_numbers_data();
    void left_out_line_numbers();
    void splitter_stays_within_lines_and_lists_data();
    void splitter_stays_within_lines_and_lists();
    void message_data();
    void message();
};

void SplitterTest::intake_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QStringList>("en");
    QTest::addColumn<QStringList>("yb");
    QTest::addColumn<QStringList>("cn");

    // The full-width semicolon splits the senses and turns into CR LF inside the meaning, while
    // the full-width comma stays. The phonetic is stored in its font form, not as the book writes
    // it.
    QTest::newRow("worked example")
        << QStringLiteral("abandon[2'b9nd2n]vt.丢弃；放弃，抛弃\r\n") << 0 << QStringList{"abandon"}
        << QStringList{"[5bAnd[n"} << QStringList{QStringLiteral("vt.丢弃\r\n放弃，抛弃")};
    // A line counts as a word only once its line end is seen. Here "c[3]z" becomes the last entry
    // of book_lines and is not counted as skipped.
    QTest::newRow("no final CR LF: last line is not a word")
        << QStringLiteral("a[1]x\r\nb[2]y\r\nc[3]z") << 0 << QStringList{"a", "b"}
        << QStringList{"B", "["} << QStringList{"x", "y"};
    QTest::newRow("empty text") << QString() << 0 << QStringList{} << QStringList{}
                                << QStringList{};
    QTest::newRow("empty brackets") << QStringLiteral("to disagree about[]对…意见不一\r\n") << 0
                                    << QStringList{"to disagree about"} << QStringList{""}
                                    << QStringList{QStringLiteral("对…意见不一")};
    QTest::newRow("leading bracket: no headword, a bad line")
        << QStringLiteral("[2]n.x\r\n") << 1 << QStringList{} << QStringList{} << QStringList{};
    // A headword of spaces and tabs alone is as bad as none, so both middle lines are skipped. The
    // words around them still get neighbouring entries, 0 and 1.
    QTest::newRow("only a phonetic, between words")
        << QStringLiteral("a[]x\r\n[only]phonetic\r\n \t[2]n.y\r\nb[]z\r\n") << 2
        << QStringList{"a", "b"} << QStringList{"", ""} << QStringList{"x", "z"};
    QTest::newRow("trailing bracket: empty meaning")
        << QStringLiteral("go[g2u]\r\n") << 0 << QStringList{"go"} << QStringList{"g[u"}
        << QStringList{""};
    // Each semicolon gives its own CR LF; an empty sense between two of them is kept as an empty
    // line.
    QTest::newRow("two semicolons in a row")
        << QStringLiteral("x[]a；；b\r\n") << 0 << QStringList{"x"} << QStringList{""}
        << QStringList{"a\r\n\r\nb"};
    QTest::newRow("ASCII semicolon is not a sense break")
        << QStringLiteral("x[]a;b\r\n") << 0 << QStringList{"x"} << QStringList{""}
        << QStringList{"a;b"};
    // The first opening bracket and the first closing bracket after it decide the split: x, then
    // 1, then all the rest, with its brackets.
    QTest::newRow("later brackets stay in the meaning")
        << QStringLiteral("x[1]n.y[z]w]\r\n") << 0 << QStringList{"x"} << QStringList{"B"}
        << QStringList{"n.y[z]w]"};
    QTest::newRow("full-width brackets are ordinary")
        << QStringLiteral("x［y］[2]n.［z］\r\n") << 0 << QStringList{QStringLiteral("x［y］")}
        << QStringList{"["} << QStringList{QStringLiteral("n.［z］")};
    // The CR LF at the end makes this a CR LF text, so the single CR and LF stay inside the
    // headword and the meaning.
    QTest::newRow("lone CR and LF are ordinary characters")
        << QStringLiteral("a\rb[]c\nd\r\n") << 0 << QStringList{"a\rb"} << QStringList{""}
        << QStringList{"c\nd"};
    // Three ways to be malformed: no bracket at all, a closing bracket only before the opening
    // one, and an opening bracket that is never closed.
    QTest::newRow("malformed lines are skipped")
        << QStringLiteral("a[]x\r\nno brackets\r\nb]c[d\r\nopen[only\r\nc[]z\r\n") << 3
        << QStringList{"a", "c"} << QStringList{"", ""} << QStringList{"x", "z"};
    // Blank here includes lines of spaces and tabs. They add neither an entry nor a skipped line.
    QTest::newRow("blank lines are dropped silently")
        << QStringLiteral("a[]x\r\n\r\n \t\r\nb[]y\r\n") << 0 << QStringList{"a", "b"}
        << QStringList{"", ""} << QStringList{"x", "y"};
}

void SplitterTest::intake() {
    QFETCH(QString, text);
    QFETCH(int, skipped);
    QFETCH(QStringList, en);
    QFETCH(QStringList, yb);
    QFETCH(QStringList, cn);

    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, text);

    QCOMPARE(state->word_total, en.size());
    QCOMPARE(report.words, en.size());
    QCOMPARE(report.skipped_lines, skipped);
    QCOMPARE(report.over_capacity, 0);
    // book_lines holds the words, then the text after the last CR LF.
    QCOMPARE(state->book_lines.size(), en.size() + 1);
    // Works out the expected rest from the text itself. For "a[1]x\r\nb[2]y\r\nc[3]z" the last CR
    // LF is at 12, so the rest starts at 14 and is "c[3]z". This holds for CR LF texts and for
    // texts without any line end; rows that end lines with a lone LF or CR belong in
    // line_ends_data, where the rest is given by hand.
    const qsizetype last_end = text.lastIndexOf(u"\r\n");
    QCOMPARE(state->book_lines.last(), last_end < 0 ? text : text.mid(last_end + 2));
    for (qsizetype i = 0; i < en.size(); ++i) {
        QCOMPARE(state->en_list[i], en[i]);
        QCOMPARE(state->yb_list[i], yb[i]);
        QCOMPARE(state->cn_list[i], cn[i]);
    }
}

// The intake overwrites entries from the front and does not clear those behind. After 1000 words
// and then 100, entries 0 to 99 are new, 100 to 999 still hold the longer book, and 1000 was never
// filled. Code that reads the lists must therefore stop at word_total and not at the first empty
// entry.
void SplitterTest::shorter_book_keeps_older_entries() {
    auto state = std::make_unique<WordBook>();
    book_intake(*state, numbered_book(QStringLiteral("long"), 1000));
    const IntakeReport report = book_intake(*state, numbered_book(QStringLiteral("short"), 100));

    QCOMPARE(report.words, 100);
    QCOMPARE(state->word_total, 100);
    QCOMPARE(state->en_list[0], QStringLiteral("short0"));
    QCOMPARE(state->en_list[99], QStringLiteral("short99"));
    QCOMPARE(state->en_list[100], QStringLiteral("long100"));
    QCOMPARE(state->cn_list[999], QStringLiteral("n.999"));
    QCOMPARE(state->yb_list[999], QStringLiteral("["));
    QVERIFY(state->en_list[1000].isEmpty());
}

// A book may be taken in from a line of its own book_lines, which the intake overwrites.
void SplitterTest::intake_from_own_fields() {
    auto state = std::make_unique<WordBook>();
    QCOMPARE(book_intake(*state, numbered_book(QStringLiteral("a"), 3)).words, 3);
    QCOMPARE(state->en_list[2], QStringLiteral("a2"));
    // The last word line is kept whole and split into all three lists.
    QCOMPARE(state->book_lines[2], QStringLiteral("a2[2]n.2"));
    QCOMPARE(state->cn_list[2], QStringLiteral("n.2"));

    // The whole text of 40 lines sits in entry 0, the place where the first word line will be
    // stored. Finding b39 at the end shows that the text stayed readable while book_lines was
    // refilled.
    state->book_lines = {numbered_book(QStringLiteral("b"), 40)};
    QCOMPARE(book_intake(*state, state->book_lines[0]).words, 40);
    QCOMPARE(state->en_list[39], QStringLiteral("b39"));
    QCOMPARE(state->cn_list[0], QStringLiteral("n.0"));
}

// A text without any CR LF ends its lines at LF and at CR; one CR LF makes the lone ones
// ordinary characters again. Overlong lines are left out and counted, an overlong rest dropped.
void SplitterTest::line_ends_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("en");
    QTest::addColumn<QStringList>("cn");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("long_lines");
    QTest::addColumn<QString>("rest"); // the last entry of book_lines

    const QString y64k(max_line_length - 3, u'y'); // "b[]" and these: exactly at the limit
    QTest::newRow("LF") << QStringLiteral("a[1]x\nb[2]y\n") << QStringList{"a", "b"}
                        << QStringList{"x", "y"} << 0 << 0 << QString();
    QTest::newRow("CR") << QStringLiteral("a[1]x\rb[2]y\r") << QStringList{"a", "b"}
                        << QStringList{"x", "y"} << 0 << 0 << QString();
    QTest::newRow("LF, last line without one")
        << QStringLiteral("a[]x\nb[]y") << QStringList{"a"} << QStringList{"x"} << 0 << 0
        << QStringLiteral("b[]y");
    // LF and CR both end a line here, even in one text. Of the six lines two are blank and
    // dropped, "junk" is skipped, and three are words.
    QTest::newRow("LF and CR mixed, blank and malformed lines")
        << QStringLiteral("a[]x\n\n \rb[]y\rjunk\nc[]z\n") << QStringList{"a", "b", "c"}
        << QStringList{"x", "y", "z"} << 1 << 0 << QString();
    QTest::newRow("one CR LF: lone LF and CR stay in their line")
        << QStringLiteral("a[]x\nb\r\nc[]z\rw\r\n") << QStringList{"a", "c"}
        << QStringList{"x\nb", "z\rw"} << 0 << 0 << QString();
    QTest::newRow("line at the length limit is a word")
        << QStringLiteral("b[]") + y64k + QStringLiteral("\r\n") << QStringList{"b"}
        << QStringList{y64k} << 0 << 0 << QString();
    // The b line is one character over the limit. The next has no brackets either, but counts as
    // long and not as skipped: length is judged before form, so a line is counted once.
    QTest::newRow("longer lines are left out")
        << QStringLiteral("a[]x\r\nb[]") + y64k + QStringLiteral("y\r\n") + y64k + y64k +
               QStringLiteral("\r\nc[]z\r\n")
        << QStringList{"a", "c"} << QStringList{"x", "z"} << 0 << 2 << QString();
    // The rest has no line end, so it is not a line and does not count as a long one. It is
    // replaced by an empty entry, which keeps book_lines one longer than the word count.
    QTest::newRow("overlong rest is not kept")
        << QStringLiteral("a[]x\n") + y64k + y64k << QStringList{"a"} << QStringList{"x"} << 0 << 0
        << QString();
}

void SplitterTest::line_ends() {
    QFETCH(QString, text);
    QFETCH(QStringList, en);
    QFETCH(QStringList, cn);
    QFETCH(int, skipped);
    QFETCH(int, long_lines);
    QFETCH(QString, rest);

    auto book = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*book, text);
    QCOMPARE(report.words, en.size());
    QCOMPARE(book->word_total, en.size());
    QCOMPARE(report.skipped_lines, skipped);
    QCOMPARE(report.long_lines, long_lines);
    QCOMPARE(report.lines_left_out(), skipped + long_lines);
    // Lines left out do not stay in book_lines, so entry i there belongs to entry i of the lists.
    // The one extra entry is the rest.
    QCOMPARE(book->book_lines.size(), en.size() + 1);
    QCOMPARE(book->book_lines.last(), rest);
    for (qsizetype i = 0; i < en.size(); ++i) {
        QCOMPARE(book->en_list[i], en[i]);
        QCOMPARE(book->cn_list[i], cn[i]);
    }
}

void SplitterTest::text_without_words_leaves_the_book_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("long_lines");

    QTest::newRow("empty") << QString() << 0 << 0;
    QTest::newRow("blank lines") << QStringLiteral("\r\n \r\n\t\r\n") << 0 << 0;
    QTest::newRow("blank LF lines") << QStringLiteral("\n\n  \n") << 0 << 0;
    // Well formed but without a line end, so it gives no word and the report has nothing to count.
    QTest::newRow("one line without a line end") << QStringLiteral("a[]x") << 0 << 0;
    QTest::newRow("malformed lines") << QStringLiteral("no brackets\nb]c[d\n") << 2 << 0;
    // The brackets push this line three characters over the limit. Its form is good, yet it is the
    // only line, so the text has no words.
    QTest::newRow("one overlong line")
        << QStringLiteral("a[]") + QString(max_line_length, u'x') + QStringLiteral("\r\n") << 0
        << 1;
}

void SplitterTest::text_without_words_leaves_the_book() {
    QFETCH(QString, text);
    QFETCH(int, skipped);
    QFETCH(int, long_lines);
    auto book = std::make_unique<WordBook>();
    book_intake(*book, numbered_book(QStringLiteral("old"), 5));
    // Six entries: the five old lines and the empty rest after the last CR LF. The whole list must
    // come back unchanged, not only the word count.
    const QStringList lines = book->book_lines;

    // The book stays as it was, but the report still describes the refused text, so the caller can
    // say why nothing was loaded.
    const IntakeReport report = book_intake_unless_empty(*book, text);
    QCOMPARE(report.words, 0);
    QCOMPARE(report.skipped_lines, skipped);
    QCOMPARE(report.long_lines, long_lines);
    QCOMPARE(book->word_total, 5);
    QCOMPARE(book->book_lines, lines);
    QCOMPARE(book->en_list[4], QStringLiteral("old4"));

    // A text with a word is taken in as book_intake does.
    const IntakeReport taken = book_intake_unless_empty(*book, QStringLiteral("\nn[]w\n"));
    QCOMPARE(taken.words, 1);
    QCOMPARE(book->word_total, 1);
    QCOMPARE(book->en_list[0], QStringLiteral("n"));
}

void SplitterTest::capacity_limit() {
    auto state = std::make_unique<WordBook>();
    const QString text = numbered_book(QStringLiteral("w"), word_list_capacity) +
                         QStringLiteral("broken line\r\n") +
                         numbered_book(QStringLiteral("extra"), 2);
    const IntakeReport report = book_intake(*state, text);

    QCOMPARE(state->word_total, word_list_capacity);
    QCOMPARE(report.words, word_list_capacity);
    QCOMPARE(report.skipped_lines, 1);
    QCOMPARE(report.over_capacity, 2);
    QVERIFY(report.capacity_reached());
    QCOMPARE(state->en_list[word_list_capacity - 1], QStringLiteral("w10000"));
    QCOMPARE(report.left_out.size(), 3u);
    QCOMPARE(report.left_out[0].line, word_list_capacity + 1);
    // A malformed line after the lists are full is still reported as malformed; only lines that
    // would have been words count as over capacity.
    QCOMPARE(report.left_out[0].reason, LeftOutLine::Malformed);
    QCOMPARE(report.left_out[1].line, word_list_capacity + 2);
    QCOMPARE(report.left_out[1].reason, LeftOutLine::OverCapacity);
    QCOMPARE(report.left_out[2].line, word_list_capacity + 3);

    // Exactly full is a clean load.
    const IntakeReport full = book_intake(*state, numbered_book(QStringLiteral("f"), 10001));
    QVERIFY(full.clean());
    QVERIFY(!full.capacity_reached());
}

// Line numbers count every CR LF line, blank ones too, the way an editor shows them.
void SplitterTest::left_out_line_numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("malformed between words")
        << QStringLiteral("a[]x\r\nno brackets\r\nb]c[d\r\nc[]z\r\n") << QList<int>{2, 3};
    QTest::newRow("blank lines are counted, not reported")
        << QStringLiteral("\r\n\r\nbad\r\n \r\na[]x\r\nworse\r\n") << QList<int>{3, 6};
    QTest::newRow("a lone CR or LF does not end a line")
        << QStringLiteral("a\rb\nc\r\nd[]e\r\nf\r\n") << QList<int>{1, 3};
    QTest::newRow("without any CR LF every LF ends a line")
        << QStringLiteral("a[]x\nbad\nb[]y\n\nworse\n") << QList<int>{2, 5};
    // "no end" has no brackets, but without a line end it is neither numbered nor reported.
    QTest::newRow("the text after the last CR LF is no line")
        << QStringLiteral("a[]x\r\nno end") << QList<int>{};
}

void SplitterTest::left_out_line_numbers() {
    QFETCH(QString, text);
    QFETCH(QList<int>, lines);
    auto state = std::make_unique<WordBook>();
    const IntakeReport report = book_intake(*state, text);
    QList<int> got;
    // The numbers are collected in the order of the report, so the comparison also demands that
    // left_out runs in file order.
    for (const LeftOutLine& l : report.left_out) {
        QCOMPARE(l.reason, LeftOutLine::Malformed);
        got << l.line;
    }
    QCOMPARE(got, lines);
    QCOMPARE(report.skipped_lines, lines.size());
}

// Spara_YEC on its own trusts word_total only as far as there are lines and list entries.
void SplitterTest::splitter_stays_within_lines_and_lists_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("word_total");
    QTest::addColumn<int>("filled");

    // The smallest of three numbers decides how many entries are filled: the lines, word_total and
    // the capacity of the lists. Each row makes a different one the smallest; in the last, 33000
    // lines is past 32767, the largest 16-bit signed value.
    QTest::newRow("more words than lines") << 5 << 9 << 5;
    QTest::newRow("more words than the lists hold") << 12000 << 12000 << word_list_capacity;
    QTest::newRow("more lines than a 16-bit count") << 33000 << 10 << 10;
}

void SplitterTest::splitter_stays_within_lines_and_lists() {
    QFETCH(int, lines);
    QFETCH(int, word_total);
    QFETCH(int, filled);
    auto state = std::make_unique<WordBook>();
    for (int i = 0; i < lines; ++i)
        state->book_lines.append(QStringLiteral("w%1[]n.").arg(i));
    // The cast limits the rows: a word_total above 32767 would arrive here as a negative number.
    // Large line counts are fine, as they go only into the loop above.
    state->word_total = qint16(word_total);
    Spara_YEC(*state);
    QCOMPARE(state->en_list.size(), std::size_t(word_list_capacity));
    QCOMPARE(state->en_list[filled - 1], QStringLiteral("w%1").arg(filled - 1));
    // With full lists, filled is one past the last entry, so there is nothing behind it to look
    // at.
    if (filled < word_list_capacity)
        QVERIFY(state->en_list[filled].isEmpty());
}

void SplitterTest::message_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<int>("over");
    QTest::addColumn<int>("long_lines");
    QTest::addColumn<QString>("expected");

    QTest::newRow("clean") << 12 << 0 << 0 << 0 << QString();
    // With nothing left out there is no reason to give, so the message explains the form of a line
    // instead. The next row gives reasons and drops that sentence.
    QTest::newRow("no words")
        << 0 << 0 << 0 << 0
        << QStringLiteral("The file holds no words, so the current book stays. Each line of a "
                          "word book reads word[phonetic]meaning.");
    // Each reason is a sentence of its own with its own singular or plural: "2 lines were", "1
    // line was". Reasons with a count of 0 are not mentioned.
    QTest::newRow("no words, lines left out")
        << 0 << 2 << 0 << 1
        << QStringLiteral("The file holds no words, so the current book stays. 2 lines were left "
                          "out because they are not of the form word[phonetic]meaning. 1 line was "
                          "left out because it is longer than 65536 characters.");
    QTest::newRow("one skipped")
        << 1 << 1 << 0 << 0
        << QStringLiteral("Loaded 1 word. 1 line was left out because it is not of the form "
                          "word[phonetic]meaning.");
    // Malformed lines are named before words over capacity, and those are called "more" words
    // because they come on top of the loaded ones.
    QTest::newRow("skipped and over capacity")
        << 10001 << 3 << 1 << 0
        << QStringLiteral("Loaded 10001 words. 3 lines were left out because they are not of "
                          "the form word[phonetic]meaning. 1 more word was left out: a word book "
                          "holds at most 10001 words.");
}

void SplitterTest::message() {
    QFETCH(int, words);
    QFETCH(int, skipped);
    QFETCH(int, over);
    QFETCH(int, long_lines);
    QFETCH(QString, expected);
    // Only the counts are set and left_out stays empty, so the text has to be built from the
    // counts and not from the list of lines.
    IntakeReport report;
    report.words = words;
    report.skipped_lines = skipped;
    report.over_capacity = over;
    report.long_lines = long_lines;
    QCOMPARE(intake_message(report), expected);
}

int run_splitter_tests(int argc, char** argv) {
    SplitterTest test;
    // Hands on the result of qExec, which is 0 only if every test passed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_splitter.moc"
