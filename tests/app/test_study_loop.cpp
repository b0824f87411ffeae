// The study loop on the window: ticks, questions on the controls, judging clicks, the quiz
// mode row. Ticks are driven by raising Timer1's event; no test waits for the timer.

#include "app/form_controls.h"
#include "app/units.h"
#include "tests/app/form_fixture.h"
#include "tests/study/scripted_random_source.h"

#include <QMenu>
#include <QTest>

namespace {

// Runs the study loop through a form fixture and checks what ticks and clicks leave on the
// controls, in the quiz counters, on Timer1 and in the speech record. A test builds a LoopFixture,
// which fills the word book, scripts the random draws and replaces speech with a recorder. ask()
// or tick() then raises the timer event, and mouse clicks judge the question or change the mode.
// The script has to be set before the tick that uses it, because the loop takes its words and
// answer position from those draws. Timer1's enabled flag and interval show whether the loop waits
// for an answer or will go on by itself.
float pick(int i, int n) {
    // The midpoint of the i-th of n equal parts of 0..1, so scaling by n and truncating gives i
    // again despite float rounding: pick(3, 10) is 0.35, and 0.35 * 10 truncates to 3. A value on
    // the edge, such as 3/10, could fall into the part below.
    return static_cast<float>((i + 0.5) / n);
}
float pick_k(int k) {
    return pick(k, 4);
}

// A loaded window with a book of n words ("w<i>", "y<i>", "c<i>"), scripted draws and a
// record of what was spoken.
struct LoopFixture {
    FormFixture f{true};
    // Not owned: points at the source handed over by the latest script() call, so a test can ask
    // how many draws were used. Don't keep a copy of it across another script().
    study::ScriptedRandomSource* random = nullptr;
    // Calls in the order they came, so comparing the whole list checks order and count as well as
    // content.
    QStringList speech;

    explicit LoopFixture(int words = 10) {
        for (int i = 0; i < words; ++i) {
            f.book().en_list[i] = QStringLiteral("w%1").arg(i);
            f.book().yb_list[i] = QStringLiteral("y%1").arg(i);
            f.book().cn_list[i] = QStringLiteral("c%1").arg(i);
        }
        f.book().word_total = static_cast<qint16>(words);
        // Starts with an empty script, so a test has to supply its own draws before a tick that
        // needs them.
        script({});
        // The callbacks capture this, so the fixture has to stay where it was built and can't be
        // copied or moved while the form may still speak.
        f.form->study_loop().set_speech({
            [this](const QString& t) { speech << QStringLiteral("speak ") + t; },
            [this] { speech << QStringLiteral("alternate"); },
            [this] { speech << QStringLiteral("purge"); },
        });
    }

    void script(std::vector<float> r) {
        auto source = std::make_unique<study::ScriptedRandomSource>(std::move(r));
        // The raw pointer has to be taken before the move below, which leaves source null.
        random = source.get();
        f.form->study_loop().set_random_source(std::move(source));
    }

    const Controls& c() const { return f.c(); }
    WordBook& book() { return f.form->book(); }
    QuizState& quiz() { return f.form->quiz(); }
    DisplayToggles& toggles() { return f.form->toggles(); }
    SpeechState& speech_state() { return f.form->speech_state(); }
    // Emits the signal directly, so the tick's effects can be checked on the next line whether or
    // not Timer1 is enabled.
    void tick() { emit c().Timer1->Timer(); }

    // Quiz mode with the given option selected, a question of word 3 asked with code k.
    void ask(int option, int k) {
        quiz().auto_mode = false;
        // Checking the button from code selects the mode without the restart a user's click
        // causes: quiz_tick finds its interval of 300 unchanged, while mode_change expects 100
        // after a click.
        c().options()[std::size_t(option - 1)]->setChecked(true);
        // The draws are scaled to the current book, so word 3 comes up for any size that holds it:
        // 0.35 with 10 words, 0.007 with 500.
        script(draws_for(option, k, book().word_total));
        tick();
    }

    // Word 3 and code k; modes 1 and 4 also draw 5, 7 and 9 as the other choices.
    static std::vector<float> draws_for(int option, int k, int n = 10) {
        if (option == 2 || option == 3)
            return {pick(3, n), pick_k(k)};
        // The order matters: the asked word, then the three other choices, then the code k that
        // places the right answer.
        return {pick(3, n), pick(5, n), pick(7, n), pick(9, n), pick_k(k)};
    }

    QStringList answer_captions() const {
        QStringList out;
        for (CommandButton* b : c().answers())
            out << b->text();
        return out;
    }
};

void left_click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, calling it once per row. The fixtures are locals, so no state passes from one row to the
// next.
class TestStudyLoop final : public QObject {
    Q_OBJECT
private slots:
    void browse_tick_data();
    void browse_tick();
    void quiz_tick_data();
    void quiz_tick();
    void judging_click_data();
    void judging_click();
    void judged_again_and_red_until_next_quiz_tick();
    void right_press_opens_menu_without_judging();
    void mode_change_data();
    void mode_change();
    void pronunciation_toggle_replaces_waiting_question();
    void too_few_words_asks_nothing();
    void dispyb_toggles_phonetic_line();
};

void TestStudyLoop::browse_tick_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("show_yb");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("spoken");

    QTest::newRow("word shown and spoken")
        << 10 << true << QStringList{"y4", "w4", "c4"} << QStringList{"speak w4", "alternate"};
    QTest::newRow("phonetic line off")
        << 10 << false << QStringList{"", "w4", "c4"} << QStringList{"speak w4", "alternate"};
    // The empty book must tick without showing or speaking anything, and the loop must still
    // re-arm.
    QTest::newRow("book without words") << 0 << true << QStringList{"", "", ""} << QStringList{};
}

void TestStudyLoop::browse_tick() {
    QFETCH(int, words);
    QFETCH(bool, show_yb);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, spoken);

    LoopFixture t(words);
    // Start-up arms the first tick at 100 ms in browse mode.
    QVERIFY(t.c().Timer1->Enabled());
    QCOMPARE(t.c().Timer1->Interval(), 100);
    QVERIFY(t.quiz().auto_mode);

    t.toggles().show_yb = show_yb;
    t.toggles().pronounce_on = false; // browse speaks regardless
    // Colours hold red in the low byte, so 0x0000FF is the red mark of a wrong answer. It is set
    // here to show that a browse tick doesn't clear it.
    set_back_color(t.c().disp_en, 0x0000FF);
    const quint32 yb_colour = fore_color(t.c().disp_yb);
    const QString log = t.c().MainTxtBox->Text();
    t.script({pick(4, 10), pick(3, 7)});
    t.tick();

    QCOMPARE(t.c().disp_yb->text(), lines[0]);
    QCOMPARE(t.c().disp_en->text(), lines[1]);
    QCOMPARE(t.c().disp_cn->text(), lines[2]);
    QCOMPARE(t.speech, spoken);
    // The empty book has no word to colour, so the two colours are checked just for rows with
    // words.
    if (words > 0) {
        QCOMPARE(fore_color(t.c().disp_en), 0xFF8000u);
        QCOMPARE(fore_color(t.c().disp_cn), 0x80FFFFu);
    }
    QCOMPARE(fore_color(t.c().disp_yb), yb_colour);
    QCOMPARE(back_color(t.c().disp_en), 0x0000FFu); // browse leaves the red mark alone
    QCOMPARE(t.c().MainTxtBox->Text(), log);        // and writes no log line
    QVERIFY(t.c().Timer1->Enabled());
    // Checked for the empty book too: the interval moves from the start-up 100 to 2000 whether or
    // not a word was shown.
    QCOMPARE(t.c().Timer1->Interval(), 2000);
}

void TestStudyLoop::quiz_tick_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("k");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("spoken");

    // Word 3; modes 1 and 4 draw 5, 7, 9 as the other choices, modes 2 and 3 take 4, 5, 6.
    QTest::newRow("Option1, k 0") << 1 << 0 << QStringList{"y3", "w3", ""}
                                  << QStringList{"c5", "c7", "c9", "c3"} << QStringList{};
    // The right word goes to button 4 - k and the other choices follow it, wrapping from answer4
    // to answer1. With k 1, w3 is on answer3, w4 on answer4, then w5 on answer1 and w6 on answer2.
    QTest::newRow("Option2, k 1") << 2 << 1 << QStringList{"", "", "c3"}
                                  << QStringList{"w5", "w6", "w3", "w4"} << QStringList{};
    // Modes 3 and 4 leave all three lines empty and speak the word, although quiz_tick turns
    // pronunciation off; modes 1 and 2 stay silent then.
    QTest::newRow("Option3, k 3") << 3 << 3 << QStringList{"", "", ""}
                                  << QStringList{"w3", "w4", "w5", "w6"}
                                  << QStringList{"speak w3", "alternate"};
    QTest::newRow("Option4, k 2") << 4 << 2 << QStringList{"", "", ""}
                                  << QStringList{"c9", "c3", "c5", "c7"}
                                  << QStringList{"speak w3", "alternate"};
}

void TestStudyLoop::quiz_tick() {
    QFETCH(int, option);
    QFETCH(int, k);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, spoken);

    LoopFixture t;
    t.toggles().pronounce_on = false;
    set_back_color(t.c().disp_en, 0x0000FF);
    // Differs from the 100, 1000 and 2000 used elsewhere, so a tick that stops the timer but also
    // rewrites the interval would be noticed.
    t.c().Timer1->setInterval(300);
    // Text already in the box shows that the question's log line is appended and doesn't replace
    // what was there.
    t.c().MainTxtBox->setText(QStringLiteral("before\r\n"));
    t.ask(option, k);

    QCOMPARE(t.quiz().answer_slot, quint8(k));
    QCOMPARE(back_color(t.c().disp_en), 0u);
    QVERIFY(!t.c().Timer1->Enabled());
    QCOMPARE(t.c().Timer1->Interval(), 300);
    QCOMPARE(t.c().disp_yb->text(), lines[0]);
    QCOMPARE(t.c().disp_en->text(), lines[1]);
    QCOMPARE(t.c().disp_cn->text(), lines[2]);
    QCOMPARE(t.answer_captions(), answers);
    QCOMPARE(t.speech, spoken);
    QCOMPARE(t.c().MainTxtBox->Text(), QStringLiteral("before\r\nw3;\r\n"));
}

void TestStudyLoop::judging_click_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("button"); // 1..4
    QTest::addColumn<bool>("speaking");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("interval");
    QTest::addColumn<quint32>("background");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QStringList>("spoken");

    // The score is right answers over all answers: 1 of 1 + 6 is 14.28 %, shown as " 14%" with its
    // leading space. A right answer re-arms the timer at 300, a wrong one at 1000.
    QTest::newRow("k 3 is answer1, right")
        << 3 << 1 << false << false << 300 << 0u << " 14%" << QStringList{};
    QTest::newRow("k 0 is answer4, right")
        << 0 << 4 << false << false << 300 << 0u << " 14%" << QStringList{};
    QTest::newRow("wrong button") << 1 << 2 << false << false << 1000 << 0x0000FFu << " 0%"
                                  << QStringList{};
    QTest::newRow("speech still running is purged")
        << 2 << 2 << true << false << 300 << 0u << " 14%" << QStringList{"purge"};
    // With k 2 the right word is on answer2, so button 3 is wrong. The row checks that the window
    // goes back to the quiz height even after a wrong answer.
    QTest::newRow("speech panel open goes back to the quiz view")
        << 2 << 3 << false << true << 1000 << 0x0000FFu << " 0%" << QStringList{};
}

void TestStudyLoop::judging_click() {
    QFETCH(int, k);
    QFETCH(int, button);
    QFETCH(bool, speaking);
    QFETCH(bool, expanded);
    QFETCH(int, interval);
    QFETCH(quint32, background);
    QFETCH(QString, score);
    QFETCH(QStringList, spoken);

    LoopFixture t(500);
    t.toggles().pronounce_on = false;
    Controls window = t.c(); // the struct holds pointers; a copy sizes the same window
    window.setHeight(expanded ? 8385 : 4080);
    t.ask(1, k);
    // The speech flag, the view flag and the counters are set after ask(), so the question's own
    // tick can't change what the click will find.
    t.speech_state().speaking = speaking;
    t.toggles().view_expanded = expanded;
    t.quiz().right_count = 0;
    t.quiz().wrong_count = 6; // this is the seventh answer in a book of 500 words

    left_click(t.c().answers()[std::size_t(button - 1)]);

    QCOMPARE(t.speech, spoken);
    QCOMPARE(t.c().Height(), 4080);
    QVERIFY(!t.toggles().view_expanded);
    QCOMPARE(back_color(t.c().disp_en), background);
    // The mode 1 question left the Chinese line empty; judging fills in all three lines, after a
    // wrong answer as well.
    QCOMPARE(t.c().disp_yb->text(), QStringLiteral("y3"));
    QCOMPARE(t.c().disp_en->text(), QStringLiteral("w3"));
    QCOMPARE(t.c().disp_cn->text(), QStringLiteral("c3"));
    QCOMPARE(t.c().Label15->text(), score);
    // Progress counts answers against the book size: 7 of 500 is 1.4 %, shown as 1.
    QCOMPARE(t.c().ProgressBar1->value(), 1);
    QCOMPARE(t.f.form->focusWidget(), t.c().setup);
    QVERIFY(t.c().Timer1->Enabled());
    QCOMPARE(t.c().Timer1->Interval(), interval);
}

void TestStudyLoop::judged_again_and_red_until_next_quiz_tick() {
    LoopFixture t;
    t.ask(1, 3); // right word on answer1
    left_click(t.c().answer2);
    QCOMPARE(back_color(t.c().disp_en), 0x0000FFu);
    QCOMPARE(t.c().Timer1->Interval(), 1000);

    // A second click before the next question is judged against the same answer_slot.
    left_click(t.c().answer1);
    QCOMPARE(t.quiz().right_count, qint16(1));
    QCOMPARE(t.quiz().wrong_count, qint16(1));
    // Both clicks count, one right and one wrong, which gives 1 of 2.
    QCOMPARE(t.c().Label15->text(), QStringLiteral(" 50%"));
    QCOMPARE(t.c().disp_en->text(), QStringLiteral("w3"));
    QVERIFY(t.c().Timer1->Enabled());
    QCOMPARE(t.c().Timer1->Interval(), 300);
    QCOMPARE(back_color(t.c().disp_en), 0x0000FFu); // only a quiz tick clears the mark

    t.quiz().auto_mode = true; // through browse mode the mark stays
    t.script({pick(2, 10), 0.0f});
    t.tick();
    QCOMPARE(back_color(t.c().disp_en), 0x0000FFu);

    t.ask(1, 0);
    QCOMPARE(back_color(t.c().disp_en), 0u);
}

void TestStudyLoop::right_press_opens_menu_without_judging() {
    LoopFixture t;
    t.ask(2, 1);
    const QStringList captions = t.answer_captions();
    for (CommandButton* b : t.c().answers()) {
        QTest::mouseClick(b, Qt::RightButton);
        // The click has returned with the menu still open, so the menu must not block until it is
        // closed. Hiding it makes the next button prove that it opens the menu itself.
        QVERIFY(t.c().menu1->isVisible());
        t.c().menu1->hide();
    }
    QTest::mouseClick(t.c().answer3, Qt::MiddleButton);
    QVERIFY(!t.c().menu1->isVisible());
    QCOMPARE(t.quiz().right_count, qint16(0));
    QCOMPARE(t.quiz().wrong_count, qint16(0));
    QVERIFY(!t.c().Timer1->Enabled()); // the question still waits
    QCOMPARE(t.answer_captions(), captions);
    // Mode 2 hides the headword until the answer is judged, so an empty line shows that nothing
    // was revealed.
    QCOMPARE(t.c().disp_en->text(), QString());
}

void TestStudyLoop::mode_change_data() {
    QTest::addColumn<QString>("control"); // clicked: an option button or its caption
    QTest::addColumn<int>("option");      // the mode it selects
    QTest::addColumn<bool>("resets");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("size");

    QTest::newRow("Option2") << "Option2" << 2 << true << "Batang" << 12;
    QTest::newRow("Label9 selects Option2") << "Label9" << 2 << true << "Batang" << 12;
    QTest::newRow("Option3") << "Option3" << 3 << true << "Batang" << 12;
    QTest::newRow("Label11 selects Option4") << "Label11" << 4 << true << "仿宋体" << 10;
    // A click on the option already selected still starts the mode afresh, while a click on its
    // caption, in the next row, changes nothing.
    QTest::newRow("Option1 again restarts") << "Option1" << 1 << true << "仿宋体" << 10;
    // The answers still have the font they had before any mode change, because ask() selects a
    // mode without applying its font.
    QTest::newRow("Label8 of the selected mode") << "Label8" << 1 << false << "新宋体" << 9;
}

void TestStudyLoop::mode_change() {
    QFETCH(QString, control);
    QFETCH(int, option);
    QFETCH(bool, resets);
    QFETCH(QString, font);
    QFETCH(int, size);

    LoopFixture t;
    t.ask(1, 3);
    left_click(t.c().answer1); // one right answer of ten words: the bar at 10
    QCOMPARE(t.c().ProgressBar1->value(), 10);
    const QString shown = t.c().disp_en->text();
    // Stopped by hand, so finding the timer enabled afterwards proves that the click restarted the
    // loop, and finding it stopped proves that it did not.
    t.c().Timer1->setEnabled(false);

    QWidget* target = t.f.form->findChild<QWidget*>(control);
    QVERIFY(target);
    // An option button reacts to click(), which emits clicked even if it is already checked. A
    // caption is no button and needs a real mouse event.
    if (auto* o = qobject_cast<OptionButton*>(target))
        o->click();
    else
        left_click(target);

    QVERIFY(t.c().options()[std::size_t(option - 1)]->Value());
    for (CommandButton* b : t.c().answers()) {
        QCOMPARE(b->font().family(), font);
        QCOMPARE(b->font().pointSize(), size);
        QVERIFY(!b->font().bold());
    }
    // The bar keeps its 10 even when the counters go back to 0.
    QCOMPARE(t.c().ProgressBar1->value(), 10);
    if (!resets) {
        QVERIFY(!t.c().Timer1->Enabled());
        QCOMPARE(t.c().disp_en->text(), shown);
        QCOMPARE(t.quiz().right_count, qint16(1));
        return;
    }
    for (QLabel* l : t.c().display())
        QCOMPARE(l->text(), QString());
    QCOMPARE(t.answer_captions(), QStringList(4, QString()));
    QCOMPARE(t.quiz().right_count, qint16(0));
    QCOMPARE(t.c().Label15->text(), QStringLiteral(" 0%"));
    QCOMPARE(t.f.form->focusWidget(), t.c().setup);
    QVERIFY(t.c().Timer1->Enabled());
    QCOMPARE(t.c().Timer1->Interval(), 100);

    // The next tick asks in the new mode.
    t.script(LoopFixture::draws_for(option, 3));
    t.tick();
    const bool english_answers = option == 2 || option == 3;
    QCOMPARE(t.c().answer1->text(), english_answers ? QStringLiteral("w3") : QStringLiteral("c3"));
    // Mode 2 shows the meaning and mode 1 the headword; modes 3 and 4 show neither, as the word is
    // only heard.
    QCOMPARE(t.c().disp_cn->text(), option == 2 ? QStringLiteral("c3") : QString());
    QCOMPARE(t.c().disp_en->text(), option == 1 ? QStringLiteral("w3") : QString());
}

void TestStudyLoop::pronunciation_toggle_replaces_waiting_question() {
    LoopFixture t;
    t.ask(1, 3);
    left_click(t.c().answer4); // wrong: the loop re-arms at 1000
    t.ask(1, 2);
    QVERIFY(!t.c().Timer1->Enabled());

    // What the pronunciation item does to the loop: stop, and start with the interval unchanged.
    t.c().Timer1->setEnabled(false);
    t.toggles().pronounce_on = !t.toggles().pronounce_on;
    t.c().Timer1->setEnabled(true);
    // The tick that asked the second question stopped the timer but kept the 1000 set by the wrong
    // answer, and enabling the timer doesn't change it.
    QCOMPARE(t.c().Timer1->Interval(), 1000);

    // Word 8 can't be confused with the waiting word 3, and code 0 differs from the waiting code
    // 2, so both checks below show a new question.
    t.script({pick(8, 10), pick(1, 10), pick(2, 10), pick(4, 10), pick_k(0)});
    t.tick();
    QCOMPARE(t.c().disp_en->text(), QStringLiteral("w8"));
    QCOMPARE(t.quiz().answer_slot, quint8(0));
    QCOMPARE(t.quiz().right_count, qint16(0));
    // The one wrong answer is from the first question; the question that was replaced counts as
    // neither right nor wrong.
    QCOMPARE(t.quiz().wrong_count, qint16(1));
    QVERIFY(!t.c().Timer1->Enabled());
}

void TestStudyLoop::too_few_words_asks_nothing() {
    LoopFixture t(1);
    t.quiz().auto_mode = false;
    t.c().MainTxtBox->setText(QString());
    t.script({0.5f, 0.5f, 0.5f});
    t.tick();
    QCOMPARE(t.c().disp_en->text(), QString());
    QCOMPARE(t.c().disp_cn->text(), study::too_few_words_notice);
    QCOMPARE(t.answer_captions(), QStringList(4, QString()));
    QVERIFY(t.speech.isEmpty());
    QCOMPARE(t.c().MainTxtBox->Text(), QString());
    // The word count is checked before any draw, so a book that is too small uses nothing from the
    // random source.
    QCOMPARE(t.random->drawn(), std::size_t(0));
    // The loop looks again later instead of waiting for an answer that cannot come.
    QVERIFY(t.c().Timer1->Enabled());
    QCOMPARE(t.c().Timer1->Interval(), 2000);

    // A click on an empty button judges nothing.
    left_click(t.c().answer1);
    QCOMPARE(t.quiz().right_count + t.quiz().wrong_count, 0);
    // No answers yet gives 0 %, so the score has to cope with a total of zero.
    QCOMPARE(t.c().Label15->text(), QStringLiteral(" 0%"));
    QCOMPARE(t.c().disp_cn->text(), study::too_few_words_notice);

    // A bigger book (as a word file loads one, without touching the loop) is asked from.
    for (int i = 1; i < 10; ++i) {
        t.book().en_list[i] = QStringLiteral("w%1").arg(i);
        t.book().cn_list[i] = QStringLiteral("c%1").arg(i);
    }
    t.book().word_total = 10;
    t.script({pick(3, 10), pick(5, 10), pick(7, 10), pick(9, 10), pick_k(3)});
    t.tick();
    QCOMPARE(t.c().answer1->text(), QStringLiteral("c3"));
    QVERIFY(!t.c().Timer1->Enabled());
}

void TestStudyLoop::dispyb_toggles_phonetic_line() {
    LoopFixture t;
    t.ask(1, 3);
    QCOMPARE(t.c().disp_yb->text(), QStringLiteral("y3"));
    t.c().dispyb->trigger();
    QVERIFY(!t.toggles().show_yb);
    QCOMPARE(t.c().disp_yb->text(), QStringLiteral("y3")); // the word on screen stays
    left_click(t.c().answer1);
    QCOMPARE(t.c().disp_yb->text(), QStringLiteral("y3")); // the reveal keeps the line as it is
    // The toggle takes effect with the next question: the same word 3 now comes without its
    // phonetic line.
    t.ask(1, 3);
    QCOMPARE(t.c().disp_yb->text(), QString());
    t.c().dispyb->trigger();
    QVERIFY(t.toggles().show_yb);
    left_click(t.c().answer1);
    // The question was asked with the line off, yet the reveal fills it in, because the toggle is
    // on again at the time of the click.
    QCOMPARE(t.c().disp_yb->text(), QStringLiteral("y3"));
}

// Creates the application object the widgets need before it runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestStudyLoop)
#include "test_study_loop.moc"
