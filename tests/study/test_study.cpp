/*
 * Checks the random draw, the browse step, the four multiple-choice question builders, the judging
 * of a clicked answer and the table that selects a mode. The tests that need a record fill a Desk
 * with numbered words and pass it as the three parts a study call takes. They then compare both
 * the returned result and what was written back to the Desk. Questions and browse steps get their
 * randomness from a scripted source, so the order and number of draws are part of what is tested:
 * a builder that draws once more or in another order fails here.
 */
#include "study/answer_judge.h"
#include "study/browse_step.h"
#include "study/question_builders.h"
#include "study/quiz_modes.h"
#include "tests/study/scripted_random_source.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace study;

namespace {

// Everything a study step reads or writes, in one place for the tests.
struct Desk : WordBook, DisplayToggles, QuizState {};

// A book of n words: headword "w<i>", phonetic "y<i>", meaning "c<i>". Entries beyond the book
// hold "stale" text, as a longer earlier book would leave them.
Desk book(int n) {
    Desk s;
    // The whole capacity is filled, not just the book. A step that reads past word_total then
    // returns text with "stale" in it instead of an empty string that could pass unnoticed.
    for (int i = 0; i < word_list_capacity; ++i) {
        const QString tag = i < n ? QString::number(i) : QStringLiteral("stale");
        s.en_list[i] = QStringLiteral("w") + tag;
        s.yb_list[i] = QStringLiteral("y") + tag;
        s.cn_list[i] = QStringLiteral("c") + tag;
    }
    s.word_total = static_cast<qint16>(n);
    // Both toggles start on; tests about silence or a hidden phonetic line switch them off
    // themselves.
    s.show_yb = true;
    s.pronounce_on = true;
    return s;
}

// The r that draws word i of n (the middle of its interval).
float pick(int i, int n) {
    // Half a step in from either border, so rounding to float cannot change the word: pick(7, 20)
    // is 0.375, and 0.375 * 20 = 7.5 selects word 7.
    return static_cast<float>((i + 0.5) / n);
}
// The rotation code k has four values, 0 to 3, drawn like a word from a book of four: pick_k(1) is
// 0.375, and 0.375 * 4 = 1.5 gives 1.
float pick_k(int k) {
    return pick(k, 4);
}

// The largest float a source may return, since its range excludes 1. It is the hardest case for
// the upper bound of a draw.
const float below_one = std::nextafter(1.0f, 0.0f);

// Modes are numbered from 1 and the table from 0, hence the shift. The mode must be at least 1, or
// the index wraps round to a huge value.
QuestionBuilder builder(int mode) {
    return quiz_modes()[static_cast<std::size_t>(mode - 1)].build;
}

// Tells which text the buttons carry: meanings in modes 1 and 4, headwords in modes 2 and 3. The
// same split separates the builders that draw their wrong choices from those that take the words
// following the asked one.
bool chinese_answers(int mode) {
    return mode == 1 || mode == 4;
}

// A bare brace list cannot stand to the right of <<, so this gives it the type the "script" column
// is declared with.
QList<float> draws(std::initializer_list<float> r) {
    return QList<float>(r);
}

} // namespace

// Each slot ending in _data supplies the rows for the slot named before that ending, and the
// column names there must match the QFETCH names. The slots for the clock source and for browsing
// without words have no rows and run once.
class TestStudy final : public QObject {
    Q_OBJECT

private slots:
    void draw_index_data();
    void draw_index();
    void clock_source_stays_in_range();
    void browse_step_data();
    void browse_step();
    void browse_without_words();
    void rotation_data();
    void rotation();
    void prompt_and_speech_data();
    void prompt_and_speech();
    void redraw_while_equal_to_cur_word_data();
    void redraw_while_equal_to_cur_word();
    void small_books_data();
    void small_books();
    void judge_data();
    void judge();
    void quiz_mode_table_data();
    void quiz_mode_table();
};

void TestStudy::draw_index_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("index");
    QTest::newRow("zero draws the first word") << 500 << 0.0f << 0;
    // 500 * 0.99999994 is about 499.99997, which must be cut down to 499; rounding to nearest
    // would give 500, one past the last word.
    QTest::newRow("largest r draws the last word") << 500 << below_one << 499;
    // 32767 is the most words a qint16 total can hold, so this row tests the tightest margin
    // between the product and the total.
    QTest::newRow("largest r, largest book") << 32767 << below_one << 32766;
    QTest::newRow("middle of the default book") << 1082 << 0.5f << 541;
    // 10 * 0.7f is 6.99999988 exactly, but 7 once rounded to single precision.
    QTest::newRow("product kept in double precision") << 10 << 0.7f << 6;
    QTest::newRow("one-word book") << 1 << below_one << 0;
}

void TestStudy::draw_index() {
    QFETCH(int, total);
    QFETCH(float, r);
    QFETCH(int, index);
    // The study:: prefix is required: inside this member function the plain name draw_index finds
    // the test slot itself.
    QCOMPARE(study::draw_index(static_cast<qint16>(total), r), index);
}

// The real source cannot be compared with fixed values, so its range is sampled instead: 50
// reseeds with 200 draws after each, 10,000 values in all.
void TestStudy::clock_source_stays_in_range() {
    ClockRandomSource source;
    for (int step = 0; step < 50; ++step) {
        source.reseed();
        for (int i = 0; i < 200; ++i) {
            const float r = source.next();
            // The upper bound is strict because r = 1 would give an index equal to the total. Ten
            // digits in the message are enough to tell the largest float below 1 from 1 itself.
            QVERIFY2(r >= 0.0f && r < 1.0f, qPrintable(QString::number(double(r), 'g', 10)));
            QVERIFY(study::draw_index(32767, r) < 32767);
        }
    }
}

// The second draw picks one of seven colour pairs the way the first picks a word: pick(3, 7) is
// 0.5, and 0.5 * 7 = 3.5 gives pair 3. The u suffix on the colours matches the uint columns, as Qt
// Test insists on the declared type.
void TestStudy::browse_step_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("show_yb");
    QTest::addColumn<float>("word_r");
    QTest::addColumn<float>("colour_r");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("colour_index");
    QTest::addColumn<uint>("en_colour");
    QTest::addColumn<uint>("cn_colour");
    QTest::newRow("first word, first pair")
        << 20 << true << 0.0f << 0.0f << 0 << 0 << 0x8080FFu << 0xFFFFFFu;
    QTest::newRow("last word, last pair")
        << 20 << true << below_one << below_one << 19 << 6 << 0xFFFFFFu << 0x8080FFu;
    QTest::newRow("phonetic line off")
        << 20 << false << pick(7, 20) << pick(3, 7) << 7 << 3 << 0xFF8000u << 0x80FFFFu;
    // With a single word, any r below 1 gives index 0, so 0.9 still draws the one word there is.
    QTest::newRow("one-word book")
        << 1 << true << 0.9f << pick(2, 7) << 0 << 2 << 0x00FF80u << 0x4080FFu;
    QTest::newRow("pair 5") << 20 << true << pick(11, 20) << pick(5, 7) << 11 << 5 << 0xFF8080u
                            << 0x008000u;
}

void TestStudy::browse_step() {
    QFETCH(int, total);
    QFETCH(bool, show_yb);
    QFETCH(float, word_r);
    QFETCH(float, colour_r);
    QFETCH(int, word);
    QFETCH(int, colour_index);
    QFETCH(uint, en_colour);
    QFETCH(uint, cn_colour);

    Desk s = book(total);
    s.show_yb = show_yb;
    s.pronounce_on = false; // browse mode speaks regardless
    // The order matters: the first value picks the word, the second the colour pair. Swapped, the
    // rows with two different values would show another word.
    ScriptedRandomSource random({word_r, colour_r});
    const BrowseStep step = DC_Test_auto({s, s, s}, random);

    QCOMPARE(random.reseeds(), 1);
    QCOMPARE(random.drawn(), std::size_t(2));
    QVERIFY(step.has_word);
    // The word is both returned in the step and stored in the record, and the two must agree.
    QCOMPARE(s.cur_word, word);
    QCOMPARE(step.word, word);
    const QString n = QString::number(word);
    QCOMPARE(step.display.yb, show_yb ? QStringLiteral("y") + n : QString());
    QCOMPARE(step.display.en, QStringLiteral("w") + n);
    QCOMPARE(step.display.cn, QStringLiteral("c") + n);
    QCOMPARE(step.colour_index, colour_index);
    QCOMPARE(step.colours.en, en_colour);
    QCOMPARE(step.colours.cn, cn_colour);
    QCOMPARE(step.spoken, std::optional<QString>(QStringLiteral("w") + n));
}

void TestStudy::browse_without_words() {
    Desk s = book(0);
    // A recognisable old value: the check at the end shows that a step without words leaves the
    // current word alone.
    s.cur_word = 5;
    ScriptedRandomSource random({0.5f, 0.5f});
    const BrowseStep step = DC_Test_auto({s, s, s}, random);
    QVERIFY(!step.has_word);
    // Every entry of this empty book holds "stale" text, so empty lines prove that no entry was
    // read for display.
    QVERIFY(step.display.yb.isEmpty() && step.display.en.isEmpty() && step.display.cn.isEmpty());
    QVERIFY(!step.spoken.has_value());
    QCOMPARE(s.cur_word, qint16(5));
    QCOMPARE(random.drawn(), std::size_t(0));
}

// Before the rotation slot 1 holds the asked word and slots 2 to 4 the wrong choices. Turning them
// k + 1 places to the left decides which button gets the right answer.
void TestStudy::rotation_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<float>>("script");
    QTest::addColumn<QList<int>>("on_buttons"); // words on answer1..answer4
    QTest::addColumn<int>("k");

    // Mode 1 and 4: word 3, then choices 5, 7, 9, then k.
    const auto random_choices = [](int k) {
        return draws({pick(3, 10), pick(5, 10), pick(7, 10), pick(9, 10), pick_k(k)});
    };
    // One step to the left turns {3, 5, 7, 9} into {5, 7, 9, 3}, so the asked word leaves the
    // front and lands on the last button.
    QTest::newRow("mode 1, k 0: right word on answer4")
        << 1 << 10 << random_choices(0) << QList<int>{5, 7, 9, 3} << 0;
    QTest::newRow("mode 1, k 1: right word on answer3")
        << 1 << 10 << random_choices(1) << QList<int>{7, 9, 3, 5} << 1;
    QTest::newRow("mode 1, k 2: right word on answer2")
        << 1 << 10 << random_choices(2) << QList<int>{9, 3, 5, 7} << 2;
    // Four steps are a full turn, so k = 3 leaves the slots as they were filled and the right
    // answer on answer1.
    QTest::newRow("mode 1, k 3: slots back in place")
        << 1 << 10 << random_choices(3) << QList<int>{3, 5, 7, 9} << 3;
    QTest::newRow("mode 4, k 1") << 4 << 10 << random_choices(1) << QList<int>{7, 9, 3, 5} << 1;

    // Modes 2 and 3 draw only the word and k; the choices are the words that follow it.
    QTest::newRow("mode 2, w 4, k 1")
        << 2 << 10 << draws({pick(4, 10), pick_k(1)}) << QList<int>{6, 7, 4, 5} << 1;
    // The block is 4, 5, 6, 7, and k = 1 turns it two places to the left, giving 6, 7, 4, 5.
    QTest::newRow("mode 3, w 4, k 1")
        << 3 << 10 << draws({pick(4, 10), pick_k(1)}) << QList<int>{6, 7, 4, 5} << 1;
    // The block starting at word 9 continues at the front of the book as 0, 1, 2, and the full
    // turn of k = 3 keeps that order.
    QTest::newRow("mode 2, last word wraps to the start")
        << 2 << 10 << draws({pick(9, 10), pick_k(3)}) << QList<int>{9, 0, 1, 2} << 3;
    QTest::newRow("mode 2, second to last word")
        << 2 << 10 << draws({pick(8, 10), pick_k(0)}) << QList<int>{9, 0, 1, 8} << 0;
    // Word 7 takes 8, 9 and then 0 as its choices; three steps to the left put 0 first and the
    // asked word on answer2.
    QTest::newRow("mode 3, third to last word")
        << 3 << 10 << draws({pick(7, 10), pick_k(2)}) << QList<int>{0, 7, 8, 9} << 2;
    // The smallest book these modes accept: the block from word 2 is 2, 3, 0, 1, so every word
    // appears exactly once.
    QTest::newRow("mode 3, four-word book")
        << 3 << 4 << draws({pick(2, 4), pick_k(0)}) << QList<int>{3, 0, 1, 2} << 0;
}

void TestStudy::rotation() {
    QFETCH(int, mode);
    QFETCH(int, total);
    QFETCH(QList<float>, script);
    QFETCH(QList<int>, on_buttons);
    QFETCH(int, k);

    Desk s = book(total);
    ScriptedRandomSource random(std::vector<float>(script.begin(), script.end()));
    // The builder receives the one Desk as book, toggles and quiz state, and what it stores there
    // is compared with the returned question further down.
    const Question q = builder(mode)({s, s, s}, random);

    QVERIFY(q.asked);
    QCOMPARE(random.drawn(), std::size_t(script.size())); // exactly the draws of the mode
    QCOMPARE(q.k, quint8(k));
    // k + 1 rotation steps: the word in slot 1 before the rotation (the asked word) ends up
    // k + 1 places to the left, and for the block modes every slot follows it in book order.
    for (std::size_t b = 0; b < 4; ++b) {
        // The inner % 4 walks round the four slots and the outer % total wraps at the end of the
        // book. With word 9 of 10 and k = 0, button 0 gives (9 + 1) % 10 = 0.
        if (!chinese_answers(mode))
            QCOMPARE(int(q.slot_order[b]), (q.cur_word + int(b + std::size_t(k) + 1) % 4) % total);
    }
    // The index counts from 0, so k = 0 means index 3, which is answer4, and k = 3 means index 0,
    // which is answer1.
    const std::size_t right_button = static_cast<std::size_t>(3 - k); // code k is answer(4-k)
    QCOMPARE(q.slot_order[right_button], q.cur_word);
    // The slots and the word must also reach the record: judging a click later reads the current
    // word from there, not from the question.
    QCOMPARE(s.slot_order, q.slot_order);
    QCOMPARE(s.cur_word, q.cur_word);
    for (std::size_t b = 0; b < 4; ++b) {
        QCOMPARE(int(q.slot_order[b]), on_buttons[qsizetype(b)]);
        const QString n = QString::number(on_buttons[qsizetype(b)]);
        // Slots hold word numbers while the buttons hold text, so this checks that the text was
        // taken after the rotation and from the right list.
        QCOMPARE(q.answers[b],
                 (chinese_answers(mode) ? QStringLiteral("c") : QStringLiteral("w")) + n);
    }
}

// The rows separate what the toggles control from what the mode fixes. The phonetic line appears
// in mode 1 alone and follows show_yb there; pronounce_on decides about speech in modes 1 and 2
// but has no say in modes 3 and 4.
void TestStudy::prompt_and_speech_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("show_yb");
    QTest::addColumn<bool>("pronounce_on");
    QTest::addColumn<QString>("yb");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("cn");
    QTest::addColumn<bool>("speaks");

    QTest::newRow("mode 1 shows phonetic and headword") << 1 << true << true << "y2"
                                                        << "w2"
                                                        << "" << true;
    QTest::newRow("mode 1 without phonetic line, silent") << 1 << false << false << ""
                                                          << "w2"
                                                          << "" << false;
    // The phonetic line stays empty although show_yb is on, since it would give away the headword
    // being asked for.
    QTest::newRow("mode 2 shows the meaning") << 2 << true << true << ""
                                              << ""
                                              << "c2" << true;
    QTest::newRow("mode 2 silent without pronunciation") << 2 << true << false << ""
                                                         << ""
                                                         << "c2" << false;
    QTest::newRow("mode 3 shows nothing, speaks anyway") << 3 << true << false << ""
                                                         << ""
                                                         << "" << true;
    QTest::newRow("mode 4 shows nothing, speaks anyway") << 4 << true << false << ""
                                                         << ""
                                                         << "" << true;
    QTest::newRow("mode 4 with pronunciation") << 4 << false << true << ""
                                               << ""
                                               << "" << true;
}

void TestStudy::prompt_and_speech() {
    QFETCH(int, mode);
    QFETCH(bool, show_yb);
    QFETCH(bool, pronounce_on);
    QFETCH(QString, yb);
    QFETCH(QString, en);
    QFETCH(QString, cn);
    QFETCH(bool, speaks);

    Desk s = book(6);
    s.show_yb = show_yb;
    s.pronounce_on = pronounce_on;
    // Modes 1 and 4 use all five values. Modes 2 and 3 take the first for the word and the second
    // as k, so one script serves the four modes and word 2 is asked in each.
    ScriptedRandomSource random({pick(2, 6), pick(0, 6), pick(1, 6), pick(5, 6), pick_k(2)});
    const Question q = builder(mode)({s, s, s}, random);

    QCOMPARE(random.reseeds(), 1);
    QCOMPARE(q.cur_word, qint16(2));
    QCOMPARE(q.display.yb, yb);
    QCOMPARE(q.display.en, en);
    QCOMPARE(q.display.cn, cn);
    QCOMPARE(q.spoken, speaks ? std::optional<QString>(QStringLiteral("w2")) : std::nullopt);
    QCOMPARE(q.log_line, QStringLiteral("w2;\r\n")); // one line per question, in every mode
}

void TestStudy::redraw_while_equal_to_cur_word_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<float>>("script");
    QTest::addColumn<QList<int>>("on_buttons");

    // Word 3; slot 2 draws 3, 3, 6; slot 3 draws 3, 1; slot 4 draws 1 (a repeat is allowed).
    const QList<float> script = draws({pick(3, 10), pick(3, 10), pick(3, 10), pick(6, 10),
                                       pick(3, 10), pick(1, 10), pick(1, 10), pick_k(3)});
    // k = 3 leaves the slots in place, so the expected list reads in the order of drawing. Word 1
    // appears twice because a new choice is compared with the asked word, not with the other
    // choices.
    QTest::newRow("mode 1") << 1 << 10 << script << QList<int>{3, 6, 1, 1};
    QTest::newRow("mode 4") << 4 << 10 << script << QList<int>{3, 6, 1, 1};
    // Two words: every wrong button shows the other word.
    const QList<float> two = draws({pick(1, 2), pick(1, 2), pick(0, 2), pick(1, 2), pick(1, 2),
                                    pick(0, 2), pick(0, 2), pick_k(3)});
    // Word 1 is asked. Slot 2 draws 1 and then 0, slot 3 draws 1, 1 and then 0, and slot 4 draws 0
    // at once, which with the word and k makes eight values.
    QTest::newRow("mode 1, two-word book") << 1 << 2 << two << QList<int>{1, 0, 0, 0};
    QTest::newRow("mode 4, two-word book") << 4 << 2 << two << QList<int>{1, 0, 0, 0};
}

void TestStudy::redraw_while_equal_to_cur_word() {
    QFETCH(int, mode);
    QFETCH(int, total);
    QFETCH(QList<float>, script);
    QFETCH(QList<int>, on_buttons);

    Desk s = book(total);
    ScriptedRandomSource random(std::vector<float>(script.begin(), script.end()));
    const Question q = builder(mode)({s, s, s}, random);
    // Each rejected draw uses up one value, so an equal count shows that redrawing happened
    // exactly as often as scripted and stopped at the first different word.
    QCOMPARE(random.drawn(), std::size_t(script.size()));
    QCOMPARE(random.overruns(), std::size_t(0));
    QCOMPARE(q.k, quint8(3));
    for (std::size_t b = 0; b < 4; ++b)
        QCOMPARE(int(q.slot_order[b]), on_buttons[qsizetype(b)]);
}

// The minimum differs by mode. Modes 1 and 4 need two words, one to ask and one other for the
// wrong buttons; modes 2 and 3 need four, because their block would otherwise meet the asked word
// again.
void TestStudy::small_books_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("asked");
    QTest::newRow("mode 1, no words") << 1 << 0 << false;
    QTest::newRow("mode 1, one word") << 1 << 1 << false;
    QTest::newRow("mode 1, two words") << 1 << 2 << true;
    QTest::newRow("mode 4, one word") << 4 << 1 << false;
    QTest::newRow("mode 4, two words") << 4 << 2 << true;
    QTest::newRow("mode 2, three words") << 2 << 3 << false;
    QTest::newRow("mode 2, four words") << 2 << 4 << true;
    QTest::newRow("mode 3, two words") << 3 << 2 << false;
    QTest::newRow("mode 3, four words") << 3 << 4 << true;
}

void TestStudy::small_books() {
    QFETCH(int, mode);
    QFETCH(int, total);
    QFETCH(bool, asked);

    Desk s = book(total);
    // The word and slots are preset to values outside these small books. A refused question must
    // leave them as they are, and an asked one must replace them.
    s.cur_word = 7;
    s.slot_order = {7, 8, 9, 10};
    s.pronounce_on = true;
    // The first value draws the last word, the worst case for a block that has to wrap. The zeros
    // then choose word 0, which differs from the last word, so no redraw is needed.
    ScriptedRandomSource random({below_one, 0.0f, 0.0f, 0.0f, below_one});
    const Question q = builder(mode)({s, s, s}, random);

    QCOMPARE(q.asked, asked);
    if (asked) {
        QCOMPARE(s.cur_word, qint16(total - 1));
        // A block that ran on past the last word would break this bound, and its text would
        // contain the "stale" that the next loop looks for.
        for (const qint16 w : q.slot_order)
            QVERIFY(w >= 0 && w < total);
        for (const QString& a : q.answers)
            QVERIFY(!a.contains(QStringLiteral("stale")));
        return;
    }
    // The size is checked before anything is drawn, and the rest of the refusal follows from that:
    // a notice on the meaning line, no answers, no log line, no speech and an unchanged record.
    QCOMPARE(random.drawn(), std::size_t(0));
    QCOMPARE(q.display.yb, QString());
    QCOMPARE(q.display.en, QString());
    QCOMPARE(q.display.cn, too_few_words_notice);
    for (const QString& a : q.answers)
        QVERIFY(a.isEmpty());
    QVERIFY(q.log_line.isEmpty());
    QVERIFY(!q.spoken.has_value());
    QCOMPARE(s.cur_word, qint16(7));
    // The outer parentheses keep the commas of the array from being read by the preprocessor as
    // separators between macro arguments.
    QCOMPARE(s.slot_order, (std::array<qint16, 4>{7, 8, 9, 10}));
}

// An answer is right when the clicked code equals answer_slot. The score is right answers over all
// answers and progress is all answers over the words in the book, both as percentages with the
// fraction cut off.
void TestStudy::judge_data() {
    QTest::addColumn<int>("answer_slot");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("right_before");
    QTest::addColumn<int>("wrong_before");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("right_after");
    QTest::addColumn<int>("wrong_after");
    QTest::addColumn<QString>("score");
    QTest::addColumn<int>("progress");

    QTest::newRow("1 of 1") << 3 << 3 << 0 << 0 << 500 << true << 1 << 0 << " 100%" << 0;
    QTest::newRow("first answer wrong") << 0 << 3 << 0 << 0 << 500 << false << 0 << 1 << " 0%" << 0;
    QTest::newRow("1 of 3") << 1 << 2 << 1 << 1 << 500 << false << 1 << 2 << " 33%" << 0;
    // Two of three is 66.67 percent and is shown as 66, so the score is cut off rather than
    // rounded.
    QTest::newRow("2 of 3") << 2 << 2 << 1 << 1 << 500 << true << 2 << 1 << " 66%" << 0;
    QTest::newRow("0 of 5") << 1 << 0 << 0 << 4 << 500 << false << 0 << 5 << " 0%" << 1;
    // Seven answers for 500 words are 1.4 percent, shown as 1.
    QTest::newRow("7 of 500 words") << 0 << 0 << 6 << 0 << 500 << true << 7 << 0 << " 100%" << 1;
    QTest::newRow("500 of 500 words")
        << 0 << 0 << 250 << 249 << 500 << true << 251 << 249 << " 50%" << 100;
    // 601 answers for 500 words would be 120 percent; progress stops at 100.
    QTest::newRow("more answers than words")
        << 0 << 0 << 400 << 200 << 500 << true << 401 << 200 << " 66%" << 100;
    // With no words there is nothing to divide by, so progress is 0, while the answer itself is
    // still counted and scored.
    QTest::newRow("book without words") << 0 << 0 << 0 << 0 << 0 << true << 1 << 0 << " 100%" << 0;
    // The count stays at the largest qint16 value, because one more would not fit the field and
    // the score would no longer make sense.
    QTest::newRow("right count stops at its limit")
        << 2 << 2 << 32767 << 0 << 1082 << true << 32767 << 0 << " 100%" << 100;
    QTest::newRow("wrong count stops at its limit")
        << 2 << 1 << 1 << 32767 << 1082 << false << 1 << 32767 << " 0%" << 100;
    // The two counts add up to 65534, which is more than a qint16 holds, so the sum has to be
    // formed in a wider type to arrive at 50 percent.
    QTest::newRow("both counts at the limit")
        << 2 << 2 << 32767 << 32767 << 32767 << true << 32767 << 32767 << " 50%" << 100;
}

void TestStudy::judge() {
    QFETCH(int, answer_slot);
    QFETCH(int, code);
    QFETCH(int, right_before);
    QFETCH(int, wrong_before);
    QFETCH(int, total);
    QFETCH(bool, right);
    QFETCH(int, right_after);
    QFETCH(int, wrong_after);
    QFETCH(QString, score);
    QFETCH(int, progress);

    for (const bool show_yb : {true, false}) {
        // A fresh record for each pass, since judging raises the counts and the second pass must
        // start from the same numbers as the first.
        Desk s = book(total > 0 ? total : 0);
        // Word 4 is used where the book has it, so that revealing the first word by default would
        // be noticed.
        s.cur_word = total > 4 ? 4 : 0;
        s.show_yb = show_yb;
        s.answer_slot = static_cast<quint8>(answer_slot);
        s.right_count = static_cast<qint16>(right_before);
        s.wrong_count = static_cast<qint16>(wrong_before);
        const Judgement j = judge_answer({s, s, s}, static_cast<quint8>(code));

        QCOMPARE(j.right, right);
        // A wrong answer stays on screen longer, 1000 ms against 300, with the correct entry
        // revealed.
        QCOMPARE(j.interval_ms, right ? 300 : 1000);
        QCOMPARE(s.right_count, qint16(right_after));
        QCOMPARE(s.wrong_count, qint16(wrong_after));
        QCOMPARE(j.score, score);
        QCOMPARE(j.progress, progress);
        QCOMPARE(j.reveal_en, s.en_list[s.cur_word]);
        QCOMPARE(j.reveal_cn, s.cn_list[s.cur_word]);
        // With the phonetic line off the reveal is absent, not an empty string, so a caller can
        // tell "leave the line alone" from "show empty text".
        QCOMPARE(j.reveal_yb,
                 show_yb ? std::optional<QString>(s.yb_list[s.cur_word]) : std::nullopt);
    }
}

void TestStudy::quiz_mode_table_data() {
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("size");
    // The builder is stored as void*, a type Qt's meta-type system already knows, so the function
    // pointer type needs no declaration of its own to be used as a column.
    QTest::addColumn<void*>("build");

    QTest::newRow("Option1") << QList<bool>{true, false, false, false} << 1 << "英选中"
                             << "仿宋体" << 10 << reinterpret_cast<void*>(&DC_Test1);
    QTest::newRow("Option2") << QList<bool>{false, true, false, false} << 2 << "中选英"
                             << "Batang" << 12 << reinterpret_cast<void*>(&DC_Test2);
    QTest::newRow("Option3") << QList<bool>{false, false, true, false} << 3 << "听选英"
                             << "Batang" << 12 << reinterpret_cast<void*>(&DC_Test3);
    QTest::newRow("Option4") << QList<bool>{false, false, false, true} << 4 << "听选中"
                             << "仿宋体" << 10 << reinterpret_cast<void*>(&DC_Test4);
    // Options 2 and 4 are both set and 2 is expected: the flags are searched in order and the
    // first one set decides.
    QTest::newRow("first selected wins") << QList<bool>{false, true, false, true} << 2 << "中选英"
                                         << "Batang" << 12 << reinterpret_cast<void*>(&DC_Test2);
    // Without any flag set the lookup still returns a usable row, so a caller gets a builder in
    // this case too.
    QTest::newRow("none selected falls back to Option1")
        << QList<bool>{false, false, false, false} << 1 << "英选中"
        << "仿宋体" << 10 << reinterpret_cast<void*>(&DC_Test1);
}

void TestStudy::quiz_mode_table() {
    QFETCH(QList<bool>, selected);
    QFETCH(int, option);
    QFETCH(QString, caption);
    QFETCH(QString, font);
    QFETCH(int, size);
    QFETCH(void*, build);

    // Four flags are passed, one per multiple-choice mode; the fifth, which selects dictation, is
    // left out.
    const QuizMode& m = selected_quiz_mode({selected[0], selected[1], selected[2], selected[3]});
    QCOMPARE(m.option, option);
    QCOMPARE(m.caption, caption);
    QCOMPARE(m.font.name, font);
    // The size is converted to int because QCOMPARE expects both sides to have the same type.
    QCOMPARE(int(m.font.size), size);
    QVERIFY(!m.font.bold);
    QCOMPARE(reinterpret_cast<void*>(m.build), build);
}

// Supplies main with a QCoreApplication and no GUI. Fonts appear in these tests just as names and
// sizes, so no display is needed.
QTEST_GUILESS_MAIN(TestStudy)
#include "test_study.moc"
