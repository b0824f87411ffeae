// Dictation's rules: which headwords it asks, how a typed answer is judged, how a wrong one is
// laid over the headword, and its question and judgement on the records.

#include "study/answer_judge.h"
#include "study/dictation.h"
#include "study/question_builders.h"
#include "study/quiz_modes.h"
#include "tests/study/scripted_random_source.h"

#include <QTest>

using namespace study;

namespace {

// One object serves as the book, the toggles and the quiz state at once, so a call given {s, s, s}
// works on a single record and the tests can read back from s what the call wrote.
struct Desk : WordBook, DisplayToggles, QuizState {};

// A book of the given headwords, meanings "c<i>", phonetics "y<i>".
Desk book(const QStringList& headwords) {
    Desk s;
    // Just the given words are filled in. The index in "y<i>" and "c<i>" lets a test tell from the
    // shown text alone which word was asked.
    for (int i = 0; i < headwords.size(); ++i) {
        s.en_list[std::size_t(i)] = headwords[i];
        s.yb_list[std::size_t(i)] = QStringLiteral("y%1").arg(i);
        s.cn_list[std::size_t(i)] = QStringLiteral("c%1").arg(i);
    }
    s.word_total = qint16(headwords.size());
    s.show_yb = true;
    s.pronounce_on = false; // dictation speaks regardless
    return s;
}

// The middle of word i's interval among n equal ones, so float rounding cannot push the draw into
// a neighbour: pick(3, 5) is 0.7, and 0.7 * 5 = 3.5 selects word 3.
float pick(int i, int n) {
    return float((i + 0.5) / n);
}

// The typed row, with the columns that differ in brackets: "rec[i]ve".
QString marked(const std::vector<SpellingCell>& cells, bool typed_side) {
    // Builds one side of the alignment as text. Called once per side with the same cells, it gives
    // two rows whose columns line up.
    QString out;
    for (const SpellingCell& c : cells) {
        // A null character means this side has no letter in the column. It is written as "_" so
        // that a gap stays visible in the expected strings.
        const QChar ch = typed_side ? c.typed : c.expected;
        const QString shown = ch.isNull() ? QStringLiteral("_") : QString(ch);
        // The + operators bind tighter than ?:, so the brackets belong to the differing case alone
        // and a matching column adds just its character.
        out += c.same ? shown : QStringLiteral("[") + shown + QStringLiteral("]");
    }
    return out;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data supplies.
// The slots without such a partner run once and set up their own records.
class TestDictation final : public QObject {
    Q_OBJECT
private slots:
    void judgement_data();
    void judgement();
    void typeable_headwords_data();
    void typeable_headwords();
    void marks_data();
    void marks();
    void question_asks_only_typeable_words_data();
    void question_asks_only_typeable_words();
    void question_without_typeable_words();
    void typed_answer_counts_like_a_choice();
    void fifth_mode_row();
};

// The rows fix how far an answer may stray: case, outer and repeated spaces, hyphen against space,
// and the shape of the apostrophe are forgiven, while a missing, extra or changed letter is not.
void TestDictation::judgement_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<bool>("right");

    QTest::newRow("same") << "apple"
                          << "apple" << true;
    QTest::newRow("case ignored") << "APPLE"
                                  << "apple" << true;
    QTest::newRow("headword capitalised") << "monday"
                                          << "Monday" << true;
    QTest::newRow("spaces at the ends") << "  apple \t"
                                        << "apple" << true;
    QTest::newRow("run of spaces is one") << "ice   cream"
                                          << "ice cream" << true;
    QTest::newRow("hyphen typed as space") << "ice cream"
                                           << "ice-cream" << true;
    QTest::newRow("space typed as hyphen") << "ice-cream"
                                           << "ice cream" << true;
    // The hyphen together with the spaces around it counts as one separator, so "well - known" and
    // "well-known" compare equal.
    QTest::newRow("hyphen and spaces around it") << "well - known"
                                                 << "well-known" << true;
    QTest::newRow("straight for curly apostrophe") << "don't"
                                                   << "don\u2019t" << true;
    QTest::newRow("curly for straight apostrophe") << "don\u2019t"
                                                   << "don't" << true;
    // The two apostrophe shapes stand for each other, but the apostrophe itself is part of the
    // spelling and cannot be dropped.
    QTest::newRow("apostrophe left out") << "dont"
                                         << "don't" << false;
    QTest::newRow("missing letter") << "aple"
                                    << "apple" << false;
    QTest::newRow("extra letter") << "applle"
                                  << "apple" << false;
    QTest::newRow("wrong letter") << "appla"
                                  << "apple" << false;
    // Spaces are folded, not removed: a separator where the headword has none splits the word and
    // makes the answer wrong.
    QTest::newRow("space inside a word") << "app le"
                                         << "apple" << false;
    QTest::newRow("empty") << ""
                           << "apple" << false;
    QTest::newRow("only spaces") << "   "
                                 << "apple" << false;
    QTest::newRow("Han in the answer") << "苹果"
                                       << "apple" << false;
    // The correct word is in there, but the characters after it still count, so finding the
    // headword inside the answer is not enough.
    QTest::newRow("Han beside the word") << "apple苹果"
                                         << "apple" << false;
}

void TestDictation::judgement() {
    QFETCH(QString, typed);
    QFETCH(QString, headword);
    QFETCH(bool, right);
    QCOMPARE(spelled_right(typed, headword), right);
}

// These rows pin the length limit from both sides, 40 accepted and 41 refused, and show that one
// Han character rules out a headword even beside Latin letters.
void TestDictation::typeable_headwords_data() {
    QTest::addColumn<QString>("headword");
    QTest::addColumn<bool>("typeable");

    QTest::newRow("word") << "abandon" << true;
    QTest::newRow("phrase with hyphen and apostrophe") << "mother-in-law's" << true;
    QTest::newRow("40 characters") << QString(40, u'a') << true;
    QTest::newRow("41 characters") << QString(41, u'a') << false;
    QTest::newRow("Han character") << "T恤" << false;
    QTest::newRow("Han only") << "苹果" << false;
    // U+20000 lies beyond the 16-bit range, so QString stores it as two surrogate units. A test of
    // single units against the basic Han block would not recognise it.
    QTest::newRow("Extension B ideograph") << QString::fromUcs4(U"a\U00020000") << false;
    QTest::newRow("no letters") << "..." << false;
    QTest::newRow("empty") << "" << false;
}

void TestDictation::typeable_headwords() {
    QFETCH(QString, headword);
    QFETCH(bool, typeable);
    // The study:: prefix is needed because the fetched column is a local variable named typeable,
    // which hides the function.
    QCOMPARE(study::typeable(headword), typeable);
}

void TestDictation::marks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("typed_row");
    QTest::addColumn<QString>("headword_row");

    // Two marks would also suffice with "i" as an extra letter and a gap later on. The row settles
    // that tie: letters are paired column by column, with no gap.
    QTest::newRow("swapped letters") << "recieve"
                                     << "receive"
                                     << "rec[i][e]ve"
                                     << "rec[e][i]ve";
    // Either "p" of the headword could be the missing one at equal cost. The expected rows match
    // the first and put the gap at the second.
    QTest::newRow("missing letter") << "aple"
                                    << "apple"
                                    << "ap[_]le"
                                    << "ap[p]le";
    QTest::newRow("extra letter") << "applle"
                                  << "apple"
                                  << "appl[l]e"
                                  << "appl[_]e";
    // Outer spaces are gone, the double space has become one, and that space matches the hyphen.
    // The rows still show the typed capitals and the headword's own hyphen, so folding affects the
    // comparison, not the letters displayed.
    QTest::newRow("case and spaces are not marked") << "  ICE  creem "
                                                    << "ice-cream"
                                                    << "ICE cre[e]m"
                                                    << "ice-cre[a]m";
    QTest::newRow("empty answer") << ""
                                  << "cat"
                                  << "[_][_][_]"
                                  << "[c][a][t]";
    // The one typed character is paired with "c" as a wrong letter, and gaps fill the two columns
    // left over.
    QTest::newRow("Han typed") << "猫"
                               << "cat"
                               << "[猫][_][_]"
                               << "[c][a][t]";
}

void TestDictation::marks() {
    QFETCH(QString, typed);
    QFETCH(QString, headword);
    QFETCH(QString, typed_row);
    QFETCH(QString, headword_row);
    // Both rows come from one call, so a column marked on one side is marked on the other as well.
    const std::vector<SpellingCell> cells = spelling_marks(typed, headword);
    QCOMPARE(marked(cells, true), typed_row);
    QCOMPARE(marked(cells, false), headword_row);
}

// Only headwords that can be typed are asked; the meaning is the prompt, the word is spoken
// and logged, the buttons stay empty.
void TestDictation::question_asks_only_typeable_words_data() {
    QTest::addColumn<QList<float>>("draws");
    QTest::addColumn<int>("word");

    // The book: 0 Han, 1 apple, 2 over 40 characters, 3 ice-cream, 4 Han.
    QTest::newRow("typeable word drawn") << QList<float>{pick(3, 5)} << 3;
    // The first draw runs over the whole book, 0.1 * 5 giving word 0. The second runs over the two
    // typeable words, 0.75 * 2 giving place 1 in {1, 3}, which is word 3.
    QTest::newRow("Han word drawn: again among apple and ice-cream")
        << QList<float>{pick(0, 5), pick(1, 2)} << 3;
    // Here 0.5 * 5 gives word 2, too long to type, and then 0.25 * 2 gives place 0 in {1, 3},
    // which is word 1.
    QTest::newRow("long word drawn: again") << QList<float>{pick(2, 5), pick(0, 2)} << 1;
}

void TestDictation::question_asks_only_typeable_words() {
    QFETCH(QList<float>, draws);
    QFETCH(int, word);
    Desk s = book({"苹果", "apple", QString(41, u'x'), "ice-cream", "T恤"});
    s.slot_order = {4, 3, 2, 1};
    ScriptedRandomSource random({draws.begin(), draws.end()});
    const Question q = DC_Test5({s, s, s}, random);
    QVERIFY(q.asked);
    QVERIFY(q.typed);
    QVERIFY(!q.nothing_typeable);
    QCOMPARE(q.cur_word, qint16(word));
    QCOMPARE(s.cur_word, qint16(word));
    QCOMPARE(q.display.yb, QString());
    QCOMPARE(q.display.en, QString());
    QCOMPARE(q.display.cn, QStringLiteral("c%1").arg(word));
    QCOMPARE(q.spoken, std::optional<QString>(s.en_list[std::size_t(word)]));
    QCOMPARE(q.log_line, s.en_list[std::size_t(word)] + QStringLiteral(";\r\n"));
    for (const QString& a : q.answers)
        QVERIFY(a.isEmpty());
    QCOMPARE(random.reseeds(), 1);
    // No overrun means that one draw settled the first row and that no more than two were needed
    // in the others: the second draw is made among typeable words, so it cannot fail again.
    QCOMPARE(random.overruns(), std::size_t(0));

    // A placed first draw (the due words' order) asks its word.
    ScriptedRandomSource inner;
    // The inner source has no script, so the word must come from the placed draw. s.cur_word
    // already holds this word from the question above, and it is asked again all the same.
    PlacedFirstDraw placed(inner, qint16(word), s.word_total);
    QCOMPARE(DC_Test5({s, s, s}, placed).cur_word, qint16(word));
}

void TestDictation::question_without_typeable_words() {
    Desk han = book({"苹果", "香蕉"});
    // Set to something other than the first word, so that an unwanted write of 0 would show up
    // below.
    han.cur_word = 1;
    ScriptedRandomSource random;
    const Question q = DC_Test5({han, han, han}, random);
    QVERIFY(!q.asked);
    QVERIFY(q.nothing_typeable);
    QVERIFY(!q.spoken);
    QVERIFY(q.log_line.isEmpty());
    QCOMPARE(han.cur_word, qint16(1)); // nothing written
    // The refusal comes before the first draw, so the random sequence is left where it was.
    QCOMPARE(random.drawn(), std::size_t(0));

    // An empty book is too small, as for the other modes.
    Desk empty = book({});
    // Two refusals are told apart: nothing_typeable stays false here, and the notice about too few
    // words is shown instead.
    const Question none = DC_Test5({empty, empty, empty}, random);
    QVERIFY(!none.asked);
    QVERIFY(!none.nothing_typeable);
    QCOMPARE(none.display.cn, too_few_words_notice);
}

// A typed answer counts, pauses and reveals as a click does; a wrong one carries its marks.
void TestDictation::typed_answer_counts_like_a_choice() {
    Desk s = book({"apple", "pear"});
    s.cur_word = 0;
    const Judgement right = judge_typed({s, s, s}, QStringLiteral(" Apple "));
    QVERIFY(right.right);
    QCOMPARE(right.interval_ms, right_pause_ms);
    QVERIFY(right.marks.empty());
    QCOMPARE(s.right_count, qint16(1));
    // Progress is answers given against words in the book: one answer for two words is 50.
    QCOMPARE(right.progress, 50);

    // The same record is used again, so the counts carry over: one right out of two answers scores
    // 50%, and two answers for two words bring progress to 100.
    const Judgement wrong = judge_typed({s, s, s}, QStringLiteral("aple"));
    QVERIFY(!wrong.right);
    QCOMPARE(wrong.interval_ms, wrong_pause_ms);
    QCOMPARE(s.wrong_count, qint16(1));
    QCOMPARE(wrong.reveal_yb, std::optional<QString>(QStringLiteral("y0")));
    QCOMPARE(wrong.reveal_en, QStringLiteral("apple"));
    QCOMPARE(wrong.reveal_cn, QStringLiteral("c0"));
    QCOMPARE(wrong.score, QStringLiteral(" 50%"));
    QCOMPARE(wrong.progress, 100);
    QCOMPARE(marked(wrong.marks, true), QStringLiteral("ap[_]le"));
}

void TestDictation::fifth_mode_row() {
    const QuizMode& m = selected_quiz_mode({false, false, false, false, true});
    QCOMPARE(m.option, 5);
    QCOMPARE(m.caption, QStringLiteral("听写"));
    // Casting both function pointers to void* gives QCOMPARE two plain pointers to compare.
    QCOMPARE(reinterpret_cast<void*>(m.build), reinterpret_cast<void*>(&DC_Test5));
    QVERIFY(m.typed);
    // Stopping one short of the end relies on dictation being the last row of the table. The rows
    // before it must be answered by buttons.
    for (std::size_t i = 0; i + 1 < quiz_mode_count; ++i)
        QVERIFY(!quiz_modes()[i].typed);
}

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDictation)
#include "test_dictation.moc"
