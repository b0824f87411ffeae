// The window as it opens: every control's place, font, colours, visibility and keyboard order,
// and the state start-up leaves.

#include "app/layout_table.h"
#include "app/units.h"
#include "app/window_system.h"
#include "tests/app/form_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// Builds the real form through FormFixture and compares its widgets with expected values written
// here in twips, font points and 0x00BBGGRR colours. Qt Test calls the private slots in turn; a
// slot whose name ends in _data fills a table first, and the slot it belongs to then runs once for
// each row. Each run makes its own form, so a control changed in one run cannot leak into the
// next. Positions are turned to pixels by twips_rect, at 15 twips to the pixel: 4365 twips of
// width are 291 pixels.
class TestFormLayout final : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void stacking();
    void mode_row_captions();
    void tab_order_data();
    void tab_order();
    void menu();
    void startup_state();
    void pointer_over_answers();
};

// The table is plain data: each row names a control by its objectName and holds what controls()
// expects of it. A control moved or restyled on purpose needs its row changed too.
void TestFormLayout::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("family"); // empty: the toolkit's default
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("fore"); // 0x00BBGGRR, -1: not checked
    QTest::addColumn<bool>("hidden");

    // Most controls are visible at the start, so hidden defaults to false and only the exceptions
    // spell it out. The family goes through fromUtf8 because some font names are Chinese, while
    // the control names are plain Latin-1.
    auto row = [](const char* name, QRect r, const char* family, double points, bool bold, int fore,
                  bool hidden = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << r << QString::fromUtf8(family) << points
                            << bold << fore << hidden;
    };
    // The display lines carry the fonts and colours start-up gives them.
    row("disp_yb", {0, 0, 4365, 405}, "Kingsoft Phonetic Plain", 16, false, 0x00FF00);
    row("disp_en", {0, 360, 4365, 525}, "Batang", 20, true, 0x00FFFF);
    // The colour has red in its lowest byte: 0x0080FF is red FF, green 80, blue 00, an orange, not
    // a blue.
    row("disp_cn", {0, 840, 4365, 915}, "仿宋体", 14, false, 0x0080FF);
    // With an empty family the 0 and false that follow are fillers, as controls() then skips the
    // size and the weight as well.
    row("Label15", {0, 0, 735, 255}, "", 0, false, 0x008000);
    row("Label17", {3600, 0, 615, 255}, "", 0, false, 0x004040);
    row("bookname", {1800, 1440, 2535, 255}, "", 0, false, -1);
    row("ProgressBar1", {0, 1680, 4380, 240}, "", 0, false, -1);
    row("Shape1", {0, 1920, 4365, 1815}, "", 0, false, -1);
    row("answer1", {0, 1965, 2152, 855}, "新宋体", 9, false, -1);
    row("answer2", {2220, 1965, 2152, 855}, "新宋体", 9, false, -1);
    row("answer3", {0, 2865, 2152, 855}, "新宋体", 9, false, -1);
    row("answer4", {2220, 2865, 2152, 855}, "新宋体", 9, false, -1);
    // The typed-answer controls share the area of the four answer buttons, from 1965 to 3720 twips
    // down, so they have to start hidden.
    row("typed_answer", {120, 2040, 3495, 420}, "Batang", 14, false, -1, true);
    row("replay", {3690, 2040, 555, 420}, "宋体", 9, true, -1, true);
    row("typed_marks", {120, 2580, 4125, 1080}, "", 0, false, -1, true);
    // The mode row repeats every 861 twips (60, 921, 1782, 2643, 3504), and each caption starts
    // 225 twips after its button, which is the button's width.
    row("Option1", {60, 3855, 225, 180}, "", 0, false, -1);
    row("Label8", {285, 3855, 600, 255}, "", 0, false, -1);
    row("Option2", {921, 3855, 225, 180}, "", 0, false, -1);
    row("Label9", {1146, 3855, 600, 255}, "", 0, false, -1);
    row("Option3", {1782, 3855, 225, 180}, "", 0, false, -1);
    row("Label10", {2007, 3855, 600, 255}, "", 0, false, -1);
    row("Option4", {2643, 3855, 225, 180}, "", 0, false, -1);
    row("Label11", {2868, 3855, 600, 255}, "", 0, false, -1);
    row("Option5", {3504, 3855, 225, 180}, "", 0, false, -1);
    row("Label12", {3729, 3855, 600, 255}, "", 0, false, -1);
    row("setup", {0, 4080, 105, 120}, "宋体", 9, true, -1);
    // The reader starts at 4080 twips, pixel 272, far below the 112 pixels the window shows at
    // start-up; its controls count as not hidden all the same, since the window's edge alone keeps
    // them from sight.
    row("MainTxtBox", {120, 4080, 4095, 1695}, "BatangChe", 10.5, false, -1);
    row("Label1", {120, 5760, 1815, 255}, "", 0, false, 0xC0C0C0);
    row("Label20", {3000, 5760, 1215, 255}, "", 0, false, 0xC0C0C0);
    row("Label18", {120, 6000, 615, 255}, "MS Sans Serif", 8.25, true, -1);
    row("VoiceCB1", {720, 6000, 2340, 300}, "", 0, false, -1);
    row("SpeakBtn", {3240, 6000, 975, 495}, "MS Sans Serif", 8.25, true, -1);
    row("Label2", {120, 6435, 495, 255}, "MS Sans Serif", 8.25, true, -1);
    row("VoiceCB2", {720, 6435, 2340, 300}, "", 0, false, -1);
    row("openfile", {3240, 6720, 975, 495}, "宋体", 9, true, -1);
    row("Label3", {120, 6855, 735, 255}, "MS Sans Serif", 8.25, true, -1);
    row("RateSldr", {600, 6840, 2535, 300}, "", 0, false, -1);
    row("Label4", {120, 7260, 735, 255}, "MS Sans Serif", 8.25, true, -1);
    row("VolumeSldr", {600, 7200, 2535, 300}, "", 0, false, -1);
    row("txt2wav", {3240, 7440, 975, 495}, "宋体", 9, true, -1);
    row("Label5", {120, 7680, 615, 255}, "MS Sans Serif", 8.25, true, -1);
    row("FormatCB", {720, 7665, 2340, 300}, "", 0, false, -1);
    row("MandarinCK", {1560, 5745, 1425, 270}, "", 0, false, -1);
    row("RepeatSpin", {600, 8025, 735, 300}, "", 0, false, -1);
    row("PauseSpin", {1920, 8025, 735, 300}, "", 0, false, -1);
    row("ExportRepeatCK", {2760, 8040, 1455, 270}, "", 0, false, -1);
    row("minikey", {0, 0, 495, 495}, "", 0, false, -1, true);
}

void TestFormLayout::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, fore);
    QFETCH(bool, hidden);

    FormFixture f;
    auto* w = f.form->findChild<QWidget*>(name);
    // findChild gives null for a name that does not exist; stopping here keeps the lines below
    // from using it.
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), twips_rect(twips.x(), twips.y(), twips.width(), twips.height()));
    if (!family.isEmpty()) {
        // QFont::family() returns the family asked for, not the one the system put in its place,
        // so this holds on a machine without these fonts.
        QCOMPARE(w->font().family(), family);
        QCOMPARE(w->font().pointSizeF(), points);
        QCOMPARE(w->font().bold(), bold);
    }
    // The colour is kept signed in the table so that -1 can mean "not checked"; it becomes
    // unsigned only for the comparison.
    if (fore >= 0)
        QCOMPARE(fore_color(w), quint32(fore));
    // isHidden() tells of the control's own flag. isVisible() would also depend on the window
    // being shown.
    QCOMPARE(w->isHidden(), hidden);
}

void TestFormLayout::stacking() {
    FormFixture f;
    const auto& c = f.c();
    // Qt keeps sibling widgets in the children list in stacking order, the topmost last, so a
    // higher index means nearer to the user. This works only between direct children of the form.
    auto above = [&](QWidget* upper, QWidget* lower) {
        const auto siblings = f.form->children();
        return siblings.indexOf(upper) > siblings.indexOf(lower);
    };
    QVERIFY(above(c.disp_en, c.disp_yb));
    QVERIFY(above(c.disp_cn, c.disp_en));
    for (QWidget* small : {static_cast<QWidget*>(c.Label15), static_cast<QWidget*>(c.Label17),
                           static_cast<QWidget*>(c.bookname)})
        QVERIFY(above(small, c.disp_cn));
    QVERIFY(above(c.ProgressBar1, c.mode_captions[3]));
    // minikey lies on top of Label15's corner. Label15's centre is at pixel 24,8 and minikey is 33
    // pixels square, so the childAt check that follows finds the label only because childAt passes
    // over hidden widgets.
    QVERIFY(above(c.minikey, c.Label15));
    // A press on a small label over the strip goes to that label, not to a display line.
    QCOMPARE(f.form->childAt(c.Label15->geometry().center()), c.Label15);
    // Shapes and lines let presses through to the window.
    QVERIFY(c.Shape1->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The mode row names the modes in their order.
void TestFormLayout::mode_row_captions() {
    FormFixture f;
    QStringList captions;
    for (const char* name : {"Label8", "Label9", "Label10", "Label11", "Label12"}) {
        auto* label = f.form->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        captions << label->text();
    }
    QCOMPARE(captions, (QStringList{"英选中", "中选英", "听选英", "听选中", "听写"}));

    // The five pairs stand side by side inside the window, each caption whole at its size.
    const Controls& c = f.c();
    // Holds the right edge of the previous caption, so each pair is tested against its left
    // neighbour; 0 lets the first button start anywhere inside the window.
    int right_edge = 0;
    for (std::size_t i = 0; i < c.mode_options.size(); ++i) {
        const QRect option = c.mode_options[i]->geometry();
        const QRect caption = c.mode_captions[i]->geometry();
        QVERIFY(option.left() >= right_edge);
        // left + width - 1 is the button's last pixel column. Option1 starts at pixel 4 and is 15
        // wide, so it ends at 18, and its caption starts at 19.
        QVERIFY(caption.left() >= option.left() + option.width() - 1);
        right_edge = caption.right();
        QCOMPARE(c.mode_captions[i]->drawnFont().pointSizeF(),
                 c.mode_captions[i]->font().pointSizeF());
    }
    // The last caption ends at 3729 + 600 = 4329 twips, just inside the 4365 of the window.
    QVERIFY(right_edge < f.form->width());
}

// Of the option buttons only the selected one is a tab stop.
void TestFormLayout::tab_order_data() {
    QTest::addColumn<int>("selected");
    QTest::newRow("Option1 as at start-up") << 1;
    QTest::newRow("Option3 selected") << 3;
    // This row selects through setValue() and the others through setChecked(), so both ways of
    // selecting must move the tab stop.
    QTest::newRow("Option4 selected through Value") << 4;
    QTest::newRow("Option5 selected") << 5;
}

void TestFormLayout::tab_order() {
    QFETCH(int, selected);
    FormFixture f;
    if (selected == 4)
        f.c().options()[3]->setValue(true);
    else
        f.c().options()[std::size_t(selected - 1)]->setChecked(true);
    const QString option = QStringLiteral("Option%1").arg(selected);
    QStringList order;
    QWidget* w = f.c().MainTxtBox;
    // The focus chain is a ring, so the walk ends when it is back at MainTxtBox; the test comes
    // last in the loop so that the starting box is itself recorded.
    do {
        // The chain holds widgets that take no Tab focus, and hidden ones too. The filter looks at
        // the policy alone, which is why the hidden typed_answer and minikey stand in the expected
        // list.
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != f.c().MainTxtBox);
    // The selected option has one fixed place, between VoiceCB1 and minikey, so the same list
    // serves each row; a second option button left as a tab stop would make the lists differ.
    const QStringList expected{
        "MainTxtBox", "SpeakBtn", "VoiceCB2", "FormatCB", "answer1", "answer2", "answer3",
        "answer4", "typed_answer", "setup", "openfile", "txt2wav", "VoiceCB1", option, "minikey",
        "RateSldr", "VolumeSldr", "MandarinCK",
        // a spin box's own line edit follows it
        "RepeatSpin", "qt_spinbox_lineedit", "PauseSpin", "qt_spinbox_lineedit", "ExportRepeatCK"};
    QCOMPARE(order, expected);
    // The Tab key goes there too, from the control before the row, in the full view, where
    // both are seen.
    f.c().win_mini->trigger();
    emit f.c().setup->Click();
    f.form->show();
    f.form->activateWindow();
    // QApplication::focusWidget() is null while none of the program's windows is active, so the
    // key test has to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    f.c().VoiceCB1->setFocus();
    QTest::keyClick(f.c().VoiceCB1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), option);
}

void TestFormLayout::menu() {
    FormFixture f;
    // A submenu is named on its QMenu, not on the action that opens it, hence the choice of
    // objectName. A separator would appear as a bare "=", so the exact lists also fix that there
    // are none.
    auto captions = [](QMenu* m) {
        QStringList names;
        for (QAction* a : m->actions())
            names << (a->menu() ? a->menu()->objectName() : a->objectName()) + "=" + a->text();
        return names;
    };
    QCOMPARE(captions(f.c().menu1),
             (QStringList{"ontop=前端显示", "sele_book=选择课程", "win_min=最小化",
                          "win_mini=迷你/测试", "sound_on=单词发音", "dispyb=显示音标",
                          "hold_miss=答错时停留", "daily_new=每日新词", "win_trans=窗体透明",
                          "lookup_word=查词", "study_stats=学习统计", "win_exit=退出"}));
    QCOMPARE(captions(f.c().sele_book),
             (QStringList{"ZK_1=大学自考(上)", "ZK_2=大学自考(下)", "CET_4=大学四级词汇",
                          "CET_6=大学六级词汇", "review_book=错词本 (0)", "due_review=今日复习 (0)",
                          "new_words=学习新词 (20)", "kept_words=生词本 (0)",
                          "other_lib=其它单词库..."}));
    QCOMPARE(captions(f.c().daily_new),
             (QStringList{"daily_new_0=0", "daily_new_10=10", "daily_new_20=20", "daily_new_30=30",
                          "daily_new_50=50"}));
    QCOMPARE(captions(f.c().win_trans),
             (QStringList{"win_NTM=不透明", "win_TM1=透明模式1", "win_TM2=透明模式2",
                          "win_TM3=透明模式3", "win_TM4=透明模式4"}));
    // Ticks only on the items that stand for a state: the toggles, the books, the modes.
    const QStringList states{
        "ontop",        "sound_on",     "dispyb",       "ZK_1",        "ZK_2",      "CET_4",
        "CET_6",        "review_book",  "due_review",   "kept_words",  "other_lib", "win_NTM",
        "win_TM1",      "win_TM2",      "win_TM3",      "win_TM4",     "hold_miss", "daily_new_0",
        "daily_new_10", "daily_new_20", "daily_new_30", "daily_new_50"};
    // The search goes down into the submenus and also meets each menu's own unnamed action, which
    // must not be checkable. Comparing the two truth values catches a missing tick as well as a
    // needless one.
    for (QAction* a : f.c().menu1->findChildren<QAction*>())
        QVERIFY2(a->isCheckable() == states.contains(a->objectName()), qPrintable(a->objectName()));
    QVERIFY(!f.c().menu1->menuAction()->isVisible());
}

void TestFormLayout::startup_state() {
    FormFixture f(true);
    QVERIFY(f.loaded);
    const Controls& c = f.c();
    // The same size in both units: 1680 / 15 = 112 and 4365 / 15 = 291.
    QCOMPARE(c.Height(), 1680);
    QCOMPARE(c.Width(), 4365);
    QCOMPARE(f.form->size(), QSize(291, 112));
    QVERIFY(f.form->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(wsys::is_topmost(f.form.get()));
    // The layered style is already on, but with flags 0 no transparency is in force yet; the full
    // opacity and the empty mask say the same from Qt's side.
    QVERIFY(wsys::get_window_long(f.form.get(), wsys::GWL_EXSTYLE) & wsys::WS_EX_LAYERED);
    QCOMPARE(wsys::layered_window_attributes(f.form.get()).flags, 0u);
    QCOMPARE(f.form->windowOpacity(), 1.0);
    QVERIFY(f.form->mask().isEmpty());
    QCOMPARE(c.Label15->text(), QStringLiteral(" 0%"));
    for (QLabel* l : c.display())
        QVERIFY(l->text().isEmpty());
    // The timer is running while the display lines are still blank. These checks stand before the
    // waits further down, which run the event loop and could let it fire.
    QVERIFY(c.Timer1->Enabled());
    QCOMPARE(c.Timer1->Interval(), 100);
    QCOMPARE(c.ProgressBar1->value(), 0);
    QVERIFY(c.options()[0]->Value());
    QVERIFY(f.toggles().on_top && f.speech_state().voice_toggle && f.toggles().pronounce_on &&
            f.toggles().show_yb && f.quiz().auto_mode);
    QVERIFY(!f.toggles().view_expanded && !f.toggles().minimised && !f.speech_state().speaking);
    QCOMPARE(f.quiz().right_count, qint16(0));
    QCOMPARE(f.quiz().wrong_count, qint16(0));
    QCOMPARE(f.quiz().cur_word, qint16(0));
    // The program's own icon, at each size of the icon theme.
    for (const int size : {16, 32, 256}) {
        // A missing resource loads as a null image of size 0 by 0, so the size check also proves
        // that the file is built in.
        QCOMPARE(QImage(QStringLiteral(":/icons/%1/vocab-trainer.png").arg(size)).size(),
                 QSize(size, size));
        QVERIFY(!f.form->windowIcon().pixmap(QSize(size, size)).isNull());
    }
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // The first of the keyboard order, the reader's text box, lies below the browse strip:
    // the focus starts on what the strip shows, or on the window itself.
    QCoreApplication::processEvents();
    // The form's own focusWidget() is the child that has, or would get, the focus inside this
    // window. The events are processed first so that a focus change still in the queue is counted.
    QWidget* focus = f.form->focusWidget();
    QVERIFY(focus != c.MainTxtBox);
    QVERIFY(!focus || focus == f.form.get() ||
            f.form->rect().intersects(QRect(focus->mapTo(f.form.get(), QPoint()), focus->size())));
}

void TestFormLayout::pointer_over_answers() {
    FormFixture f;
    for (CommandButton* b : f.c().answers()) {
        // A standard cursor shape has no pixmap, so these sizes show that the answer buttons carry
        // a drawn pointer; setup, checked last, keeps the plain arrow.
        QCOMPARE(b->cursor().hotSpot(), QPoint(12, 1));
        QCOMPARE(b->cursor().pixmap().size(), QSize(32, 32));
    }
    QCOMPARE(f.c().setup->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestFormLayout)
#include "test_form_layout.moc"
