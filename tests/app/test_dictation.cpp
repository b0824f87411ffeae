// Dictation on the window: the question with its input in place of the answer buttons, typing
// and Enter judging as a click does, the review book, saying the word again, digits as text,
// a book without words to type, and the mode kept for the next run.

#include "app/form_controls.h"
#include "app/progress_keeper.h"
#include "app/speech_panel.h"
#include "speech/device_stream.h"
#include "speech/voice.h"
#include "study/answer_judge.h"
#include "tests/app/form_fixture.h"
#include "tests/progress/peek.h"
#include "tests/speech/speech_fakes.h"
#include "tests/study/scripted_random_source.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int dictation = 5;

const QByteArray mixed_book = "苹果[ping guo]n. 苹果 (Han headword)\r\n"
                              "apple[\xcb\x88\xc3\xa6pl]n. 苹果\r\n"
                              "ice-cream[\xcb\x8c\x61\xc9\xaas \xcb\x88kri\xcb\x90m]n. 冰淇淋\r\n"
                              "T恤[ti xu]n. T恤衫\r\n";
// The typeable words of mixed_book, by their number in the book.
constexpr int apple = 1;
constexpr int ice_cream = 2;

const QByteArray han_book = "苹果[a]n. 苹果\r\n香蕉[b]n. 香蕉\r\n梨[c]n. 梨\r\n桃[d]n. 桃\r\n";

// A window with voices A and B of a scripted engine (its calls logged), the given book opened
// as a word file, and the quiz view on.
struct DictationFixture {
    std::shared_ptr<QTemporaryDir> home;
    std::shared_ptr<SynthesisLog> log = std::make_shared<SynthesisLog>();
    std::unique_ptr<FormFixture> f;

    explicit DictationFixture(const QByteArray& book = mixed_book,
                              std::shared_ptr<QTemporaryDir> at = {})
        : home(at ? std::move(at) : std::make_shared<QTemporaryDir>()) {
        f = std::make_unique<FormFixture>(true, [this](Services& s) {
            s.settings_path = home->filePath(QStringLiteral("vocab-trainer.conf"));
            s.review_book_path = home->filePath(QStringLiteral("错词本.txt"));
            s.create_voice = [this](speech::Status* status) {
                return speech::Voice::create(
                    std::make_unique<ScriptedSynthesizer>(QStringList{"A", "B"}, log), status,
                    std::make_shared<speech::NullStream>());
            };
        });
        c().Timer1->setEnabled(false);
        c().VoiceCB1->setListIndex(0);
        c().VoiceCB2->setListIndex(1);
        if (!book.isEmpty()) {
            const QString path = home->filePath(QStringLiteral("book.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(book);
            file.close();
            f->dialog->pick(path);
            c().other_lib->trigger();
        }
        QApplication::setActiveWindow(f->form.get());
    }

    const Controls& c() const { return f->c(); }
    QuizState& quiz() { return f->quiz(); }
    QLineEdit* input() const { return c().typed_answer; }

    void quiz_view() {
        if (quiz().auto_mode)
            c().win_mini->trigger();
    }
    void choose(int option) { c().mode_captions[std::size_t(option - 1)]->Click(); }
    // The next question draws word `word` of the book.
    void script(int word) {
        f->form->study_loop().set_random_source(std::make_unique<study::ScriptedRandomSource>(
            std::vector<float>{float((word + 0.5) / f->book().word_total)}));
    }
    // A tick of Timer1 that asks it.
    void ask(int word) {
        script(word);
        emit c().Timer1->Timer();
    }
    // Dictation chosen, the quiz view on, and word `word` asked.
    void dictate(int word) {
        choose(dictation);
        quiz_view();
        ask(word);
    }
    void type(const QString& text) {
        QTest::keyClicks(input(), text);
        QTest::keyClick(input(), Qt::Key_Return);
    }
    // The texts the engine was given, once `n` calls have come (or after five seconds).
    QStringList spoken(int n) {
        if (!QTest::qWaitFor([&] { return int(log->calls().size()) >= n; }, 5000))
            qWarning("the engine was given %d texts, not %d", int(log->calls().size()), n);
        QStringList texts;
        for (const SynthesisLog::Call& call : log->calls())
            texts << call.text;
        return texts;
    }
};

} // namespace

class TestDictation final : public QObject {
    Q_OBJECT
private slots:
    void question_takes_the_keyboard();
    void typed_answer_is_judged_data();
    void typed_answer_is_judged();
    void wrong_answer_goes_to_the_review_book();
    void answers_are_logged_as_mode_5();
    void word_is_said_again();
    void digit_keys_are_text();
    void book_without_typeable_words_data();
    void book_without_typeable_words();
    void mode_comes_back_after_restart();
    void other_modes_get_their_buttons_back();
    void browse_and_back();
};

void TestDictation::question_takes_the_keyboard() {
    DictationFixture t;
    t.choose(dictation);
    t.quiz_view();
    QVERIFY(t.c().options()[4]->isChecked());
    const QString log_before = t.c().MainTxtBox->Text();
    t.ask(ice_cream);

    QCOMPARE(t.quiz().cur_word, qint16(ice_cream));
    QCOMPARE(t.c().disp_yb->text(), QString());
    QCOMPARE(t.c().disp_en->text(), QString());
    QCOMPARE(t.c().disp_cn->text(), QStringLiteral("n. 冰淇淋"));
    QVERIFY(t.input()->isVisible());
    QVERIFY(t.c().replay->isVisible());
    QVERIFY(!t.c().typed_marks->isVisible());
    for (CommandButton* b : t.c().answers())
        QVERIFY(!b->isVisible());
    QVERIFY(!t.c().Line1->isVisible() && !t.c().Line2->isVisible());
    QVERIFY(t.input()->hasFocus());
    QCOMPARE(t.input()->inputMethodHints(), Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    QVERIFY(!t.input()->isReadOnly());
    // The reader's text box keeps the input method.
    QVERIFY(!(t.c().MainTxtBox->inputMethodHints() & Qt::ImhLatinOnly));
    QVERIFY(t.c().MainTxtBox->testAttribute(Qt::WA_InputMethodEnabled));
    // The reader's log gets the line every mode writes.
    QCOMPARE(t.c().MainTxtBox->Text(), log_before + QStringLiteral("ice-cream;\r\n"));
    // Spoken whatever the pronunciation toggle, the voices alternating between questions.
    QCOMPARE(t.spoken(1), QStringList{"ice-cream"});
    t.type(QStringLiteral("ice cream"));
    t.script(apple);
    t.type(QString()); // Enter after the judgement: the next question at once
    QCOMPARE(t.spoken(2), (QStringList{"ice-cream", "apple"}));
    const QStringList voices = t.log->voice_ids();
    QCOMPARE(voices.size(), 2);
    QVERIFY(voices[0] != voices[1]);
}

void TestDictation::typed_answer_is_judged_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("marks"); // the typed row over the headword

    QTest::newRow("right, other case and spaces") << "  ICE   Cream " << true << "";
    QTest::newRow("wrong letter") << "ice-creem" << false << "ice-creem";
    QTest::newRow("missing letter") << "ice crem" << false << "ice cre_m";
}

void TestDictation::typed_answer_is_judged() {
    QFETCH(QString, typed);
    QFETCH(bool, right);
    QFETCH(QString, marks);

    DictationFixture t;
    t.choose(dictation);
    t.quiz_view();
    t.c().setup->click(); // the full view: an answer shrinks it back, as in every mode
    QVERIFY(t.f->toggles().view_expanded);
    t.ask(ice_cream);
    QSignalSpy answered(&t.f->form->study_loop(), &StudyLoop::answered);
    t.type(typed);

    QCOMPARE(answered.size(), 1);
    const auto answer = answered[0][0].value<study::AnswerEvent>();
    QCOMPARE(answer.right, right);
    QCOMPARE(answer.word.line, t.f->book().book_lines[ice_cream]); // the word asked
    QCOMPARE(t.quiz().right_count, qint16(right ? 1 : 0));
    QCOMPARE(t.quiz().wrong_count, qint16(right ? 0 : 1));
    QCOMPARE(t.c().Label15->text(), right ? QStringLiteral(" 100%") : QStringLiteral(" 0%"));
    QCOMPARE(t.c().ProgressBar1->value(), 25); // one answer, four words in the book
    QVERIFY(!t.f->toggles().view_expanded);
    QCOMPARE(t.c().Timer1->Interval(), right ? study::right_pause_ms : study::wrong_pause_ms);
    QVERIFY(t.c().Timer1->Enabled());
    QVERIFY(t.input()->isReadOnly());
    QVERIFY(t.input()->hasFocus());
    // The three lines are revealed; a wrong answer marks the headword red and lays what was
    // typed over it, the differing letters in red.
    QCOMPARE(t.c().disp_en->text(), QStringLiteral("ice-cream"));
    QCOMPARE(t.c().disp_cn->text(), QStringLiteral("n. 冰淇淋"));
    QVERIFY(!t.c().disp_yb->text().isEmpty());
    QCOMPARE(back_color(t.c().disp_en), right ? 0x000000u : study::wrong_mark_colour);
    QCOMPARE(t.c().typed_marks->isVisible(), !right);
    if (!right) {
        const SpellingMarks* m = t.c().typed_marks;
        QCOMPARE(m->typedRow(), marks);
        QCOMPARE(m->answerRow(), QStringLiteral("ice-cream"));
        QCOMPARE(m->typedColour(7), SpellingMarks::wrong_colour); // the letter before "m"
        QCOMPARE(m->typedColour(0), SpellingMarks::same_colour);
    }

    // Typing after the judgement changes nothing; Enter brings the next question at once.
    QTest::keyClicks(t.input(), QStringLiteral("x"));
    QCOMPARE(t.quiz().right_count + t.quiz().wrong_count, 1);
    t.script(apple);
    QTest::keyClick(t.input(), Qt::Key_Return);
    QCOMPARE(t.quiz().cur_word, qint16(apple));
    QCOMPARE(t.input()->text(), QString());
    QVERIFY(!t.input()->isReadOnly());
    QVERIFY(!t.c().typed_marks->isVisible());
    QCOMPARE(back_color(t.c().disp_en), 0x000000u);
    QVERIFY(!t.c().Timer1->Enabled()); // the question waits for its answer
    QCOMPARE(answered.size(), 1);
}

void TestDictation::wrong_answer_goes_to_the_review_book() {
    DictationFixture t;
    t.dictate(apple);
    t.type(QStringLiteral("aple"));
    QFile review(t.home->filePath(QStringLiteral("错词本.txt")));
    QVERIFY(review.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(review.readAll()).contains(QStringLiteral("apple[")));
    QCOMPARE(t.c().review_book->text(), QStringLiteral("错词本 (1)"));
}

// The memory schedule hears of dictation's answers as of any mode's.
void TestDictation::answers_are_logged_as_mode_5() {
    DictationFixture t;
    t.dictate(apple);
    t.type(QStringLiteral("apple"));
    t.script(ice_cream);
    t.type(QString());
    t.type(QStringLiteral("ice crem"));
    const QStringList rows = peek_rows(
        t.f->form->progress_keeper().store().path(),
        QStringLiteral("SELECT headword, mode, right FROM answer_log ORDER BY time, rowid"));
    QCOMPARE(rows, (QStringList{"apple 5 1", "ice-cream 5 0"}));
}

void TestDictation::word_is_said_again() {
    DictationFixture t;
    t.dictate(apple);
    QCOMPARE(t.spoken(1), QStringList{"apple"});
    QTest::keyClick(t.input(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(t.spoken(2), (QStringList{"apple", "apple"}));
    QCOMPARE(t.input()->text(), QString()); // not typed
    QTest::mouseClick(t.c().replay, Qt::LeftButton);
    QCOMPARE(t.spoken(3), (QStringList{"apple", "apple", "apple"}));
    QVERIFY(t.input()->hasFocus()); // the button leaves the keyboard on the input
    QCOMPARE(t.quiz().right_count + t.quiz().wrong_count, 0);

    // Outside dictation Ctrl+R says nothing.
    t.choose(1);
    emit t.c().Timer1->Timer();
    const int calls = int(t.spoken(4).size());
    QTest::keyClick(t.c().setup, Qt::Key_R, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(int(t.log->calls().size()), calls);
}

void TestDictation::digit_keys_are_text() {
    DictationFixture t;
    t.dictate(apple);
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (CommandButton* b : t.c().answers())
        clicks.push_back(std::make_unique<QSignalSpy>(b, &CommandButton::Click));
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4})
        QTest::keyClick(t.input(), key);
    QTest::keyClick(t.input(), Qt::Key_2, Qt::KeypadModifier);
    QCOMPARE(t.input()->text(), QStringLiteral("12342"));
    for (const auto& spy : clicks)
        QCOMPARE(spy->size(), 0);
    QCOMPARE(t.quiz().right_count + t.quiz().wrong_count, 0);
    // An Enter on an empty input is a slip: nothing is judged.
    t.input()->clear();
    QTest::keyClick(t.input(), Qt::Key_Return);
    QCOMPARE(t.quiz().right_count + t.quiz().wrong_count, 0);
    QVERIFY(!t.input()->isReadOnly());
}

void TestDictation::book_without_typeable_words_data() {
    QTest::addColumn<int>("before"); // the mode chosen before dictation
    QTest::addColumn<bool>("quiz_first");
    QTest::newRow("from 中选英 in the quiz") << 2 << true;
    QTest::newRow("from 听选中, quiz entered after") << 4 << false;
}

void TestDictation::book_without_typeable_words() {
    QFETCH(int, before);
    QFETCH(bool, quiz_first);
    DictationFixture t(han_book);
    QCOMPARE(t.f->book().word_total, qint16(4));
    t.choose(before);
    if (quiz_first)
        t.quiz_view();
    t.choose(dictation);
    t.quiz_view();
    emit t.c().Timer1->Timer();

    QCOMPARE(t.f->msgbox->shown.size(), 1u);
    QCOMPARE(t.f->msgbox->shown[0].title, QStringLiteral("Dictation")); // untranslated here
    QVERIFY(t.f->msgbox->shown[0].prompt.contains(QStringLiteral("40")));
    QVERIFY(t.c().options()[std::size_t(before - 1)]->isChecked());
    QVERIFY(!t.c().options()[4]->isChecked());
    QVERIFY(!t.input()->isVisible());
    // The mode chosen before asks its question at the next tick, with its buttons.
    QCOMPARE(t.c().Timer1->Interval(), 100);
    emit t.c().Timer1->Timer();
    QCOMPARE(t.f->msgbox->shown.size(), 1u);
    for (CommandButton* b : t.c().answers()) {
        QVERIFY(b->isVisible());
        QVERIFY(!b->text().isEmpty());
    }
}

void TestDictation::mode_comes_back_after_restart() {
    auto home = std::make_shared<QTemporaryDir>();
    {
        DictationFixture first(mixed_book, home);
        first.choose(dictation);
        first.quiz_view();
    }
    DictationFixture second({}, home);
    QVERIFY(second.c().options()[4]->isChecked());
    QVERIFY(!second.quiz().auto_mode); // the quiz view, as it was left
    QCOMPARE(second.f->book().word_total, qint16(4));
    second.ask(apple);
    QCOMPARE(second.quiz().cur_word, qint16(apple));
    QVERIFY(second.input()->isVisible());
    QVERIFY(second.input()->hasFocus());
    second.type(QStringLiteral("apple"));
    QCOMPARE(second.quiz().right_count, qint16(1));
}

void TestDictation::other_modes_get_their_buttons_back() {
    DictationFixture t;
    t.dictate(apple);
    t.type(QStringLiteral("aple"));
    t.choose(1);
    for (CommandButton* b : t.c().answers())
        QVERIFY(b->isVisible());
    QVERIFY(t.c().Line1->isVisible() && t.c().Line2->isVisible());
    QVERIFY(!t.input()->isVisible() && !t.c().replay->isVisible());
    QVERIFY(!t.c().typed_marks->isVisible());
    emit t.c().Timer1->Timer();
    QVERIFY(!t.c().answers()[0]->text().isEmpty());
    // Keys 1-4 answer again.
    t.c().setup->setFocus();
    QTest::keyClick(t.c().setup, Qt::Key_1);
    QCOMPARE(t.quiz().right_count + t.quiz().wrong_count, 1);
}

// Browse mode is the same in every mode; back in the quiz, dictation asks again.
void TestDictation::browse_and_back() {
    DictationFixture t;
    t.dictate(apple);
    QCOMPARE(t.spoken(1), QStringList{"apple"});
    t.c().win_mini->trigger(); // to browse
    QVERIFY(t.quiz().auto_mode);
    QVERIFY(!t.f->form->study_loop().dictating());
    t.script(ice_cream);
    emit t.c().Timer1->Timer(); // a browse step shows all three lines
    QCOMPARE(t.c().disp_en->text(), QStringLiteral("ice-cream"));
    QCOMPARE(t.spoken(2), (QStringList{"apple", "ice-cream"}));
    QTest::keyClick(t.c().setup, Qt::Key_R, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(int(t.log->calls().size()), 2); // no replay in browse mode
    QTest::keyClick(t.input(), Qt::Key_Return);
    QCOMPARE(t.quiz().right_count + t.quiz().wrong_count, 0);

    t.c().win_mini->trigger(); // back to the quiz
    QVERIFY(t.c().options()[4]->isChecked());
    t.ask(apple);
    QVERIFY(t.f->form->study_loop().dictating());
    QVERIFY(t.input()->isVisible() && t.input()->hasFocus());
    QCOMPARE(t.c().disp_en->text(), QString());
}

QTEST_MAIN(TestDictation)
#include "test_dictation.moc"
