// The study session without widgets: what is asked next in each kind of session, what an answer
// names after the book changed, the mode changed or the session ended, the first judgement only,
// undo, and the end of 今日复习 and of the new words.

#include "study/study_session.h"

#include <QTest>

using namespace study;

namespace {

constexpr qint64 t0 = 1'772'442'000'000;
constexpr qint64 minute = 60'000;

WordId word(const QString& book, const QString& headword, const QString& meaning = "n.义") {
    return {book, headword, headword + "[x]" + meaning};
}

std::vector<DueEntry> due(std::initializer_list<WordId> words) {
    std::vector<DueEntry> d;
    qint64 when = t0 - 10 * minute;
    for (const WordId& w : words)
        d.push_back({w, when++});
    return d;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<study::WordId>)

class TestStudySession final : public QObject {
    Q_OBJECT
private slots:
    void answer_names_the_word_shown_data();
    void answer_names_the_word_shown();
    void only_the_first_judgement_counts();
    void mode_change_asks_the_word_again();
    void due_review_asks_due_words_then_ends_data();
    void due_review_asks_due_words_then_ends();
    void due_review_takes_back_a_missed_word_once_due();
    void homographs_are_two_words();
    void undo_data();
    void undo();
    void new_words_in_order_then_end();
};

// While a question shows, the book changes (menu, file, the review book emptied, 今日复习
// over): the question is gone, a key on the old buttons names nothing, and the next answer
// names the word asked from the new book.
void TestStudySession::answer_names_the_word_shown_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("another book from the menu") << 0;
    QTest::newRow("a book from a file") << 1;
    QTest::newRow("the review book emptied") << 2;
    QTest::newRow("today's review over") << 3;
}

void TestStudySession::answer_names_the_word_shown() {
    QFETCH(int, change);
    StudySession s;
    const WordId grape = word(change == 2 ? "role/错词本" : "CET_4", "grape", "n.葡萄");
    if (change == 3)
        s.begin_due(due({grape}));
    else
        s.begin_draw(grape.book);
    s.asked(grape, 1, t0);
    switch (change) {
    case 0:
        s.begin_draw("CET_6");
        break;
    case 1:
        s.begin_draw("wordlib/家具GBK.txt", "/somewhere/wordlib/家具GBK.txt");
        break;
    case 2:
    case 3:
        s.begin_draw("ZK_2");
        break;
    }
    QVERIFY(!s.question());
    QVERIFY(!s.judge(true, t0 + 900)); // a key on what was on the buttons
    QCOMPARE(int(s.next({}).kind), int(NextWord::Kind::draw));
    const WordId door = word(s.book_key(), "door", "n.门");
    s.asked(door, 1, t0 + 1000);
    const std::optional<AnswerEvent> e = s.judge(true, t0 + 2500);
    QVERIFY(e);
    QCOMPARE(e->word, door);
    QCOMPARE(e->ms, 1500);
    QCOMPARE(e->mode, 1);
    QCOMPARE(e->book_path, change == 1 ? QString("/somewhere/wordlib/家具GBK.txt") : QString());
}

void TestStudySession::only_the_first_judgement_counts() {
    StudySession s;
    s.begin_draw("CET_4");
    const WordId w = word("CET_4", "apple");
    s.asked(w, 4, t0);
    const std::optional<AnswerEvent> first = s.judge(false, t0 + 700);
    QVERIFY(first);
    QCOMPARE(first->right, false);
    // Five more keys on the same question: none reaches the schedule or the log.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!s.judge(i % 2 == 0, t0 + 800 + i));
    QCOMPARE(s.summary().answered, 1);
    QCOMPARE(s.summary().right, 0);
    // The next question is judged again.
    s.asked(word("CET_4", "pear"), 4, t0 + 2000);
    QVERIFY(s.judge(true, t0 + 3000));
}

void TestStudySession::mode_change_asks_the_word_again() {
    for (const bool due_review : {false, true}) {
        StudySession s;
        const WordId overdue = word("CET_4", "content", "n.内容");
        const WordId other = word("CET_4", "apple");
        if (due_review)
            s.begin_due(due({overdue, other}));
        else
            s.begin_draw("CET_4");
        const NextWord first = s.next(due({overdue, other}));
        if (due_review)
            QCOMPARE(first.word, overdue);
        s.asked(overdue, 1, t0);
        s.mode_changed();
        s.withdraw(true); // the mode row clears the window
        QVERIFY(!s.judge(true, t0 + 10));
        const NextWord again = s.next(due({overdue, other}));
        QCOMPARE(int(again.kind), int(NextWord::Kind::place));
        QCOMPARE(again.word, overdue);
        s.asked(overdue, 3, t0 + 100);
        QCOMPARE(s.judge(true, t0 + 200)->mode, 3);
        // A judged question is not asked again on a mode change.
        s.mode_changed();
        const NextWord after = s.next(due({other}));
        QVERIFY(after.kind != NextWord::Kind::place || after.word == other);
    }
}

// 0, 1, 3, 4 and 5 words due: each asked once, most overdue first, the choices from their own
// book below four, from the due words from four; then the end.
void TestStudySession::due_review_asks_due_words_then_ends_data() {
    QTest::addColumn<int>("due_words");
    for (int n : {0, 1, 3, 4, 5})
        QTest::newRow(qPrintable(QString("%1 due").arg(n))) << n;
}

void TestStudySession::due_review_asks_due_words_then_ends() {
    QFETCH(int, due_words);
    std::vector<DueEntry> now;
    for (int i = 0; i < due_words; ++i)
        now.push_back({word(i % 2 ? "CET_6" : "CET_4", QString("w%1").arg(i)), t0 - (10 - i)});
    StudySession s;
    s.begin_due(now);
    QStringList asked;
    for (int n = 0; n < 10; ++n) {
        const NextWord next = s.next(now);
        if (next.kind == NextWord::Kind::end)
            break;
        QCOMPARE(int(next.kind), int(NextWord::Kind::place));
        QCOMPARE(next.own_book, due_words < min_pool_for_choices);
        QCOMPARE(int(next.pool.size()), due_words);
        asked << next.word.headword;
        s.asked(next.word, 1, t0 + n);
        QVERIFY(s.judge(true, t0 + n + 500));
        now.erase(now.begin()); // answered right: due in days
    }
    QStringList expected;
    for (int i = 0; i < due_words; ++i)
        expected << QString("w%1").arg(i);
    QCOMPARE(asked, expected);
    QCOMPARE(int(s.next(now).kind), int(NextWord::Kind::end));
    QCOMPARE(s.summary().answered, due_words);
}

void TestStudySession::due_review_takes_back_a_missed_word_once_due() {
    const WordId a = word("CET_4", "a"), b = word("CET_4", "b");
    StudySession s;
    s.begin_due(due({a, b}));
    s.asked(s.next(due({a, b})).word, 1, t0);
    s.judge(false, t0 + 100); // a: due again in a minute
    QCOMPARE(s.next(due({b})).word, b);
    s.asked(b, 1, t0 + 200);
    s.judge(true, t0 + 300);
    // Nothing due now: the end, though a is due in a minute.
    QCOMPARE(int(s.next({}).kind), int(NextWord::Kind::end));
    // Once its step has passed, a is asked again.
    QCOMPARE(s.next(due({a})).word, a);
}

void TestStudySession::homographs_are_two_words() {
    const WordId noun = word("CET_4", "content", "n.内容");
    const WordId adjective = word("CET_4", "content", "a.满意的");
    QVERIFY(!(noun == adjective));
    StudySession s;
    s.begin_due(due({noun, adjective}));
    QCOMPARE(s.next(due({noun, adjective})).word, noun);
    s.asked(noun, 1, t0);
    QCOMPARE(s.judge(false, t0 + 1)->word.line, noun.line);
    QCOMPARE(s.next(due({adjective, noun})).word, adjective);
}

void TestStudySession::undo_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("right");
    for (int kind = 0; kind < 3; ++kind) {
        const char* names[] = {"draw", "today's review", "new words"};
        QTest::newRow(qPrintable(QString("%1, right").arg(names[kind]))) << kind << true;
        QTest::newRow(qPrintable(QString("%1, wrong").arg(names[kind]))) << kind << false;
    }
}

// The last answer is taken back: the summary as before, the same answer returned for the
// recorder, and its word asked next.
void TestStudySession::undo() {
    QFETCH(int, kind);
    QFETCH(bool, right);
    const WordId a = word("CET_4", "a"), b = word("CET_4", "b");
    StudySession s;
    if (kind == 0)
        s.begin_draw("CET_4");
    else if (kind == 1)
        s.begin_due(due({a, b}));
    else
        s.begin_new_words("CET_4", {a, b});
    QVERIFY(!s.undo_last());
    s.asked(a, 2, t0);
    const AnswerEvent e = *s.judge(right, t0 + 800);
    QVERIFY(s.can_undo());
    const std::optional<AnswerEvent> undone = s.undo_last();
    QVERIFY(undone);
    QCOMPARE(undone->word, e.word);
    QCOMPARE(undone->time, e.time);
    QCOMPARE(s.summary().answered, 0);
    QCOMPARE(s.summary().right, 0);
    QVERIFY(!s.undo_last()); // once
    s.withdraw(true);
    const NextWord next = s.next(due({b}));
    QCOMPARE(int(next.kind), int(NextWord::Kind::place));
    QCOMPARE(next.word, a);
    if (kind == 2)
        QCOMPARE(s.new_words_left(), 2);
}

void TestStudySession::new_words_in_order_then_end() {
    const std::vector<WordId> words{word("CET_4", "a"), word("CET_4", "b"), word("CET_4", "c")};
    StudySession s;
    s.begin_new_words("CET_4", words);
    QStringList asked;
    for (int n = 0; n < 3; ++n) {
        const NextWord next = s.next({});
        QCOMPARE(int(next.kind), int(NextWord::Kind::place));
        QVERIFY(next.introduce);
        asked << next.word.headword;
        s.asked(next.word, 1, t0 + n);
        s.judge(n != 1, t0 + n + 1);
    }
    QCOMPARE(asked, (QStringList{"a", "b", "c"}));
    QCOMPARE(s.new_words_left(), 0);
    QCOMPARE(int(s.next({}).kind), int(NextWord::Kind::end));
}

QTEST_GUILESS_MAIN(TestStudySession)
#include "test_study_session.moc"
