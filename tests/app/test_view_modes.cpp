// The four views: the sizes and flags each event leads to, the switch between browse mode and
// the quiz, and the keyboard focus parked on setup outside the visible window.

#include "app/form_controls.h"
#include "app/units.h"
#include "tests/app/form_fixture.h"

#include <QRegion>
#include <QTest>
#include <QWindow>

namespace {

// Runs one event of the views on the window, as the user makes it.
void run(FormFixture& f, const QString& step) {
    const Controls& c = f.c();
    if (step == QLatin1String("win_mini"))
        c.win_mini->trigger();
    else if (step == QLatin1String("win_min"))
        c.win_min->trigger();
    else if (step == QLatin1String("minikey"))
        QTest::mouseClick(c.minikey, Qt::LeftButton);
    else if (step == QLatin1String("setup"))
        emit c.setup->Click(); // the mouse reaches it only in the full view
    else if (step == QLatin1String("answer")) {
        // The timer's signal is emitted by hand, so the question is there at once and the click
        // that follows has an answer to judge.
        emit c.Timer1->Timer(); // a question of the quiz
        QTest::mouseClick(c.answer1, Qt::LeftButton);
    } else if (step.startsWith(QLatin1String("dbl_"))) {
        // The step name carries the line's suffix: "dbl_yb" without its first four characters
        // gives "disp_yb".
        auto* line = f.form->findChild<Label*>(QStringLiteral("disp_") + step.mid(4));
        // A failed check here leaves only this helper. The test that called it goes on unless it
        // looks at currentTestFailed itself.
        QVERIFY2(line, qPrintable(step));
        QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(40, 10));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// The steps after which state_table expects the focus on setup. win_min and minikey are left out,
// so nothing is claimed about the focus after them.
const QStringList parks_focus{"win_mini", "setup", "answer", "dbl_yb", "dbl_en", "dbl_cn"};

} // namespace

// Each row starts from a new form, so the steps of one row do not influence another.
class TestViewModes final : public QObject {
    Q_OBJECT
private slots:
    void state_table_data();
    void state_table();
    void switch_to_quiz_data();
    void switch_to_quiz();
    void switch_to_browse();
    void back_from_the_key_data();
    void back_from_the_key();
    void space_clicks_setup_data();
    void space_clicks_setup();
};

void TestViewModes::state_table_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("view_expanded");
    QTest::addColumn<bool>("auto_mode");
    QTest::addColumn<bool>("minimised");

    using L = QStringList;
    // Sizes are in twips, 15 to the pixel: the start-up strip of 4365 by 1680 is 291 by 112
    // pixels. auto_mode true means browse mode.
    QTest::newRow("start-up") << L{} << 1680 << 4365 << false << true << false;
    QTest::newRow("win_mini, auto_mode was true")
        << L{"win_mini"} << 4080 << 4365 << false << false << false;
    // The window returns to the strip, but view_expanded ends true, unlike at start-up. The flag
    // alone therefore does not tell whether the panel is open.
    QTest::newRow("win_mini, auto_mode was false")
        << L{"win_mini", "win_mini"} << 1680 << 4365 << true << true << false;
    QTest::newRow("win_mini, auto_mode was false, panel open")
        << L{"win_mini", "setup", "win_mini"} << 1680 << 4365 << true << true << false;
    QTest::newRow("double-click disp_en, auto_mode was true")
        << L{"dbl_en"} << 4080 << 4365 << false << false << false;
    QTest::newRow("double-click disp_yb then disp_cn")
        << L{"dbl_yb", "dbl_cn"} << 1680 << 4365 << true << true << false;
    QTest::newRow("setup, view_expanded was false")
        << L{"setup"} << 8385 << 4365 << true << true << false;
    QTest::newRow("setup, view_expanded was true")
        << L{"setup", "setup"} << 4080 << 4365 << false << true << false;
    // The first setup from this strip goes to 4080, not to 8385 as from the start-up strip,
    // because view_expanded is already true and setup turns it round.
    QTest::newRow("setup from the strip reached by win_mini")
        << L{"win_mini", "win_mini", "setup"} << 4080 << 4365 << false << true << false;
    QTest::newRow("setup twice from that strip")
        << L{"win_mini", "win_mini", "setup", "setup"} << 8385 << 4365 << true << true << false;
    // Judging an answer closes the open panel: the height falls from 8385 to 4080 and
    // view_expanded is cleared, while the quiz goes on.
    QTest::newRow("answer judged, view_expanded was true")
        << L{"win_mini", "setup", "answer"} << 4080 << 4365 << false << false << false;
    QTest::newRow("answer judged, view_expanded was false")
        << L{"win_mini", "answer"} << 4080 << 4365 << false << false << false;
    QTest::newRow("win_min, minimised was false")
        << L{"win_min"} << 500 << 500 << false << true << true;
    // win_min does not switch back and forth. A second one leaves the window as it is, and only
    // minikey leads out.
    QTest::newRow("win_min, minimised was true")
        << L{"win_min", "win_min"} << 500 << 500 << false << true << true;
    QTest::newRow("win_min keeps the flags of the quiz")
        << L{"win_mini", "setup", "win_min"} << 500 << 500 << true << false << true;
    // The height of the view returns, but the width becomes 4395 instead of 4365, which is 2
    // pixels more.
    QTest::newRow("minikey") << L{"win_min", "minikey"} << 1680 << 4395 << false << true << false;
    QTest::newRow("minikey from the full view gives the full view")
        << L{"win_mini", "setup", "win_min", "minikey"} << 8385 << 4395 << true << false << false;
    QTest::newRow("minikey from the quiz view gives the quiz view")
        << L{"win_mini", "win_min", "minikey"} << 4080 << 4395 << false << false << false;
    // Later view changes set the height alone, so the 4395 of the key lasts until win_min sets 500
    // again.
    QTest::newRow("width stays 4395 after the key")
        << L{"win_min", "minikey", "win_mini", "setup"} << 8385 << 4395 << true << false << false;
    QTest::newRow("key again after a return")
        << L{"win_min", "minikey", "win_min"} << 500 << 500 << false << true << true;
}

void TestViewModes::state_table() {
    QFETCH(QStringList, steps);
    QFETCH(int, height);
    QFETCH(int, width);
    QFETCH(bool, view_expanded);
    QFETCH(bool, auto_mode);
    QFETCH(bool, minimised);
    FormFixture f(true);
    const Controls& c = f.c();
    for (const QString& step : steps) {
        run(f, step);
        // run reports a failure but cannot end this function. Without the check, the comparisons
        // below would judge a state that was not reached.
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(c.Height(), height);
    QCOMPARE(c.Width(), width);
    // The controls keep twips and the widget has pixels; this ties the two together, so a size
    // that was stored but not applied is noticed.
    QCOMPARE(f.form->size(), QSize(twips_to_px(width), twips_to_px(height)));
    QCOMPARE(f.toggles().view_expanded, view_expanded);
    QCOMPARE(f.quiz().auto_mode, auto_mode);
    QCOMPARE(f.toggles().minimised, minimised);
    QCOMPARE(c.minikey->isVisible(), minimised);
    // childAt gives the topmost child at the point, so this checks the stacking order as well as
    // the position.
    if (minimised) // the key covers what lies under it
        QCOMPARE(f.form->childAt(c.minikey->geometry().center()), static_cast<QWidget*>(c.minikey));
    // The start-up row has no steps, and last() must not be called on an empty list. The form's
    // own focusWidget is asked, which gives an answer even while the window is not active.
    if (!steps.isEmpty() && parks_focus.contains(steps.last()))
        QCOMPARE(f.form->focusWidget(), static_cast<QWidget*>(c.setup));
}

void TestViewModes::back_from_the_key_data() {
    QTest::addColumn<QStringList>("steps"); // to the view that is left for the key
    QTest::newRow("browse strip") << QStringList{};
    QTest::newRow("quiz view") << QStringList{"win_mini"};
    QTest::newRow("full view") << QStringList{"win_mini", "setup"};
}

// Back from the key the window shows the view that was left, a waiting question with its
// answers; the widened window's strip past the controls is drawn black.
void TestViewModes::back_from_the_key() {
    QFETCH(QStringList, steps);
    FormFixture f(true);
    const Controls& c = f.c();
    for (const QString& step : steps)
        run(f, step);
    // The rows that have steps begin with a single win_mini, so having steps means being in the
    // quiz.
    const bool quiz = !steps.isEmpty();
    if (quiz)
        emit c.Timer1->Timer(); // a question waits
    // The view and the answer are noted before win_min shrinks the window, as they are what has to
    // come back.
    const QSize view = f.form->size();
    const QString answer = c.answer1->text();
    run(f, QStringLiteral("win_min"));
    run(f, QStringLiteral("minikey"));
    QCOMPARE(f.form->height(), view.height());
    QCOMPARE(f.form->width(), twips_to_px(4395));
    QCOMPARE(c.answer1->text(), answer);
    if (quiz) {
        QVERIFY(!answer.isEmpty());
        QVERIFY(c.answer1->isVisible());
        // The geometry is in window coordinates, so this shows that the button lies above the
        // lower edge and is not cut off.
        QVERIFY(c.answer1->geometry().bottom() < f.form->height());
    }
    const QImage shown = f.form->grab().toImage();
    // The area of the visible direct children. Nested widgets need no entry of their own, since a
    // parent clips its children.
    QRegion controls;
    for (const QWidget* w : f.form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            controls += w->geometry();
    }
    int bare = 0; // pixels of the window itself, where no control lies
    // From the old right edge to the new one: 4365 twips are 291 pixels and 4395 are 293, so the
    // columns are 291 and 292.
    for (int x = twips_to_px(4365); x < shown.width(); ++x) {
        for (int y = 0; y < shown.height(); ++y) {
            if (controls.contains(QPoint(x, y)))
                continue;
            ++bare;
            QCOMPARE(shown.pixelColor(x, y), QColor(Qt::black));
        }
    }
    // At least one column's worth of the two must be bare. Otherwise controls covering the strip
    // would let the loop pass with no pixel examined.
    QVERIFY(bare >= shown.height());
}

void TestViewModes::switch_to_quiz_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");

    // The chosen option decides the font of the answer buttons: 1 and 4 share one font and size, 2
    // and 3 the other.
    QTest::newRow("Option1") << 1 << QStringLiteral("仿宋体") << 10;
    QTest::newRow("Option2") << 2 << QStringLiteral("Batang") << 12;
    QTest::newRow("Option3") << 3 << QStringLiteral("Batang") << 12;
    QTest::newRow("Option4") << 4 << QStringLiteral("仿宋体") << 10;
}

void TestViewModes::switch_to_quiz() {
    QFETCH(int, option);
    QFETCH(QString, family);
    QFETCH(int, points);
    FormFixture f(true);
    const Controls& c = f.c();
    // The options are numbered from 1 but stored from 0, so Option1 is element 0.
    c.options()[std::size_t(option - 1)]->setChecked(true);
    // Old text and a bold font are planted so that the checks below can tell a real reset from
    // values that were right before.
    for (CommandButton* b : c.answers()) {
        b->setText(QStringLiteral("old"));
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
    }
    for (QLabel* l : c.display())
        l->setText(QStringLiteral("old"));
    f.quiz().right_count = 3;
    c.Label15->setText(QStringLiteral(" 100%"));
    // The timer is stopped first, so finding it running afterwards shows that the switch started
    // it.
    c.Timer1->setEnabled(false);

    // The form starts in browse mode, so a single win_mini leads to the quiz.
    c.win_mini->trigger();

    for (CommandButton* b : c.answers()) {
        QCOMPARE(b->text(), QString());
        QCOMPARE(b->font().family(), family);
        QCOMPARE(b->font().pointSize(), points);
        QVERIFY(!b->font().bold());
    }
    for (QLabel* l : c.display())
        QCOMPARE(l->text(), QString());
    // Colours are written blue, green, red: 0x00FF00 is green, 0x00FFFF yellow and 0x0080FF
    // orange.
    QCOMPARE(fore_color(c.disp_yb), 0x00FF00u);
    QCOMPARE(fore_color(c.disp_en), 0x00FFFFu);
    QCOMPARE(fore_color(c.disp_cn), 0x0080FFu);
    QCOMPARE(f.quiz().right_count, qint16(0));
    QCOMPARE(c.Label15->text(), QStringLiteral(" 0%"));
    QVERIFY(c.Timer1->Enabled());
    QCOMPARE(c.Timer1->Interval(), 100);
}

// Back to browse mode: the display is cleared but keeps its colours, the buttons keep their
// font and the score stays; the loop restarts at 100 ms.
void TestViewModes::switch_to_browse() {
    FormFixture f(true);
    const Controls& c = f.c();
    c.win_mini->trigger();
    // Colours that the switch to the quiz does not set. If the way back set colours too, these
    // would be lost.
    set_fore_color(c.disp_en, 0x123456);
    set_fore_color(c.disp_cn, 0x654321);
    for (CommandButton* b : c.answers())
        b->setText(QStringLiteral("old"));
    c.disp_en->setText(QStringLiteral("old"));
    f.quiz().right_count = 2;
    // The first switch left 100 ms here, so another value is needed for the last check to prove
    // anything.
    c.Timer1->setInterval(1000);

    c.win_mini->trigger();

    QCOMPARE(fore_color(c.disp_en), 0x123456u);
    QCOMPARE(fore_color(c.disp_cn), 0x654321u);
    // This line was not recoloured above, so it still has the green that the first switch gave it.
    QCOMPARE(fore_color(c.disp_yb), 0x00FF00u);
    for (CommandButton* b : c.answers()) {
        QCOMPARE(b->text(), QString());
        QCOMPARE(b->font().family(), QStringLiteral("仿宋体"));
    }
    QCOMPARE(c.disp_en->text(), QString());
    // The way into the quiz sets the count to 0; the way back leaves the 2 alone.
    QCOMPARE(f.quiz().right_count, qint16(2));
    QVERIFY(c.Timer1->Enabled());
    QCOMPARE(c.Timer1->Interval(), 100);
}

void TestViewModes::space_clicks_setup_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("height"); // after Space
    QTest::addColumn<bool>("view_expanded");

    // The outcome follows view_expanded as in state_table: false before Space gives the full
    // height 8385, true gives 4080.
    QTest::newRow("quiz view") << QStringList{"win_mini"} << 8385 << true;
    QTest::newRow("strip reached by win_mini")
        << QStringList{"win_mini", "win_mini"} << 4080 << false;
    QTest::newRow("after an answer") << QStringList{"win_mini", "setup", "answer"} << 8385 << true;
}

// setup lies outside the visible window in these views; the keyboard still clicks it.
void TestViewModes::space_clicks_setup() {
    QFETCH(QStringList, steps);
    QFETCH(int, height);
    QFETCH(bool, view_expanded);
    FormFixture f(true);
    const Controls& c = f.c();
    f.form->activateWindow();
    // The application has a focus widget only while one of its windows is active, so the key must
    // wait for that.
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    for (const QString& step : steps)
        run(f, step);
    // No further tick of the timer may change the views or the focus between here and the key.
    c.Timer1->setEnabled(false);
    QVERIFY(!f.form->rect().contains(c.setup->geometry()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.setup));

    // The key goes to the native window, not to setup, so it arrives only if the toolkit routes it
    // to the parked focus. keyClick also sends the release, on which a button clicks.
    QTest::keyClick(f.form->windowHandle(), Qt::Key_Space);

    QCOMPARE(c.Height(), height);
    QCOMPARE(f.toggles().view_expanded, view_expanded);
    // The focus stays on setup after the click, so a further Space would reach it again.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(c.setup));
}

QTEST_MAIN(TestViewModes)
#include "test_view_modes.moc"
