// Window behaviour: keeping on top, the transparency modes and their colour-key mask, dragging
// by the display lines, the popup menu on right presses, and the exit item.

#include "app/form_controls.h"
#include "app/session_platform.h"
#include "app/units.h"
#include "app/window_behaviour.h"
#include "app/window_system.h"
#include "tests/app/form_fixture.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The event goes straight to `w` and is handled before this returns, with no hit test, so a move
// still reaches the line when `pos` lies outside it. `button` is the one that changed and `held`
// the state after the event: a move passes NoButton, and a release leaves the released button out
// of `held`. The global position is worked out from where the toolkit believes the window stands
// at the time of the call.
void send_mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                Qt::MouseButtons held) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Popups can be nested, so this hides the topmost until none is left. It relies on hide() taking
// each popup off the active list, which is what ends the loop.
void close_popups() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->hide();
}

// What the window draws, whatever mask is in force.
QImage drawn(QWidget* window) {
    // RGB32 has no transparency, so a pixel read back compares directly with an opaque colour.
    QImage image(window->size(), QImage::Format_RGB32);
    // IgnoreMask is what makes this usable in the keyed modes: without it the masked-out pixels
    // would not be painted and the image would hold undefined data there.
    window->render(&image, QPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return image;
}

// A point of the window, inside `area`, drawn in exactly `bgr`; (-1, -1) if there is none.
QPoint find_pixel(QWidget* window, const QRect& area, quint32 bgr) {
    // The window is rendered once, before the scan. `area` must lie inside the window, since
    // reading a pixel outside the image is not valid.
    const QImage image = drawn(window);
    const QRgb wanted = bgr_color(bgr).rgb();
    // Rows are scanned from the top and each from the left, and only an exact match counts, so the
    // blended edge pixels of a smoothed letter are passed over.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == wanted)
                return {x, y};
    return {-1, -1};
}

// The band of disp_en that no other display line overlaps.
QRect english_band(const Controls& c) {
    // Five pixels are cut from the top and the bottom; the full width stays.
    return c.disp_en->geometry().adjusted(0, 5, 0, -5);
}

// The low byte is red: 0x00FFFF is blue 0, green 255, red 255. Read as RGB it would be cyan.
constexpr quint32 yellow = 0x00FFFF;
constexpr quint32 black = 0x000000;

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another with `_data` added fills
// the table for it, one run per row. Each window test builds its own FormFixture, so modes, masks
// and positions do not carry over between rows.
class TestWindowBehaviour final : public QObject {
    Q_OBJECT
private slots:
    void drag_data();
    void drag();
    void drag_start_rounding_data();
    void drag_start_rounding();
    void right_press_on_display_line_data();
    void right_press_on_display_line();
    void drag_by_the_window_system();
    void press_shows_true_position();
    void popup_data();
    void popup();
    void transparency_data();
    void transparency();
    void menu_by_keyboard_data();
    void menu_by_keyboard();
    void colour_key_follows_what_is_drawn();
    void ontop_twice();
    void exit_while_speaking();
    void session_platform_data();
    void session_platform();
};

void TestWindowBehaviour::drag_data() {
    QTest::addColumn<int>("press");
    // Kept apart from `press` because the move is judged by the buttons it reports itself. In the
    // "no button" row the left button was pressed but is no longer held when the pointer moves,
    // and the window must stay.
    QTest::addColumn<int>("held");  // buttons held during the move
    QTest::addColumn<QPoint>("by"); // pointer movement in pixels
    QTest::addColumn<bool>("moves");

    QTest::newRow("left") << int(Qt::LeftButton) << int(Qt::LeftButton) << QPoint(7, -3) << true;
    // From the press at (100, 10) the pointer ends at (-20, 90), left of the label.
    QTest::newRow("left, pointer leaves the line")
        << int(Qt::LeftButton) << int(Qt::LeftButton) << QPoint(-120, 80) << true;
    QTest::newRow("no button") << int(Qt::LeftButton) << int(Qt::NoButton) << QPoint(7, -3)
                               << false;
    QTest::newRow("right") << int(Qt::RightButton) << int(Qt::RightButton) << QPoint(7, -3)
                           << false;
    // Left together with another button is no drag: the left button has to be the only one held.
    QTest::newRow("left and right")
        << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::RightButton) << QPoint(7, -3) << false;
    QTest::newRow("left and middle")
        << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::MiddleButton) << QPoint(7, -3) << false;
}

void TestWindowBehaviour::drag() {
    QFETCH(int, press);
    QFETCH(int, held);
    QFETCH(QPoint, by);
    QFETCH(bool, moves);
    FormFixture f(true);
    const Controls& c = f.c();
    // Set explicitly, so that the program moves the window itself whatever platform the test runs
    // on.
    f.form->window_behaviour().set_places_windows(true);
    const int left = c.Left();
    const int top = c.Top();
    const QPoint origin = f.form->pos();

    const QPointF at(100, 10);
    send_mouse(c.disp_en, QEvent::MouseButtonPress, at, Qt::MouseButton(press),
               Qt::MouseButtons(press));
    // The right-button row opens the popup menu, which has to be gone before the move is sent.
    close_popups();
    // The drag start is kept in twips within the line, and for a right press too. At 15 twips to
    // the pixel the point (100, 10) gives 1500 and 150.
    QCOMPARE(f.form->window_behaviour().drag_x(), qint16(100 * twips_per_pixel));
    QCOMPARE(f.form->window_behaviour().drag_y(), qint16(10 * twips_per_pixel));
    send_mouse(c.disp_en, QEvent::MouseMove, at + by, Qt::NoButton, Qt::MouseButtons(held));

    // A move by (7, -3) pixels must change Left by 105 twips and Top by -45, and the toolkit's own
    // position by the same (7, -3) pixels. Otherwise all three stay as they were.
    const QPoint moved = moves ? by : QPoint();
    QCOMPARE(c.Left(), left + moved.x() * twips_per_pixel);
    QCOMPARE(c.Top(), top + moved.y() * twips_per_pixel);
    QCOMPARE(f.form->pos(), origin + moved);
}

void TestWindowBehaviour::drag_start_rounding_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("drag_x");
    QTest::addColumn<int>("drag_y");

    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Truncating would fail on
    // 3.5, rounding halves up would fail on 2.5.
    QTest::newRow("halves to even") << 2.5f << 3.5f << 2 << 4;
    QTest::newRow("half at zero") << 0.5f << 1.5f << 0 << 2;
    QTest::newRow("just below and above a half") << 10.49f << 10.51f << 10 << 11;
    QTest::newRow("far edge of the line") << 4364.5f << 914.5f << 4364 << 914;
    QTest::newRow("whole twips") << 1500.0f << 75.0f << 1500 << 75;
    QTest::newRow("negative halves") << -1.5f << -2.5f << -2 << -2;
    // The drag start is 16 bits wide, so values out of range stop at its limits and do not wrap
    // round.
    QTest::newRow("beyond 16 bits") << 40000.0f << -40000.0f << 32767 << -32768;
}

void TestWindowBehaviour::drag_start_rounding() {
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, drag_x);
    QFETCH(int, drag_y);
    FormFixture f;
    // The handler is called directly with twips, because mouse events at whole pixels only give
    // multiples of 15 and would never reach a half.
    f.form->window_behaviour().disp_MouseDown(4, 0, x, y); // middle: no menu, no move
    QCOMPARE(int(f.form->window_behaviour().drag_x()), drag_x);
    QCOMPARE(int(f.form->window_behaviour().drag_y()), drag_y);
    QVERIFY(!f.c().menu1->isVisible());
}

void TestWindowBehaviour::right_press_on_display_line_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("disp_yb") << "disp_yb";
    QTest::newRow("disp_en") << "disp_en";
    QTest::newRow("disp_cn") << "disp_cn";
}

void TestWindowBehaviour::right_press_on_display_line() {
    QFETCH(QString, line);
    FormFixture f(true);
    const Controls& c = f.c();
    // The row's text is the object name of the label, which is how the control is looked up.
    auto* label = f.form->findChild<Label*>(line);
    QVERIFY(label);
    const QPoint origin = f.form->pos();

    send_mouse(label, QEvent::MouseButtonPress, QPointF(20, 5), Qt::RightButton, Qt::RightButton);
    // 20 and 5 pixels at 15 twips each. The start is recorded even though this press opens the
    // menu.
    QCOMPARE(f.form->window_behaviour().drag_x(), qint16(300));
    QCOMPARE(f.form->window_behaviour().drag_y(), qint16(75));
    QVERIFY(c.menu1->isVisible());
    close_popups();
    // The pointer goes 40 pixels right and 20 down with only the right button held; a press that
    // opened the menu must not turn into a drag.
    send_mouse(label, QEvent::MouseMove, QPointF(60, 25), Qt::NoButton, Qt::RightButton);
    QCOMPARE(f.form->pos(), origin);
}

// Where the program cannot place its window, the first move with the left button held hands
// the drag to the window system, once per press; the press alone does not, so a double-click
// still reaches the line.
void TestWindowBehaviour::drag_by_the_window_system() {
    FormFixture f(true);
    const Controls& c = f.c();
    QList<QWindow*> started;
    WindowBehaviour& w = f.form->window_behaviour();
    w.set_places_windows(false);
    // Takes the place of the real request to the window system and records which window it was
    // made for.
    w.set_system_move([&](QWindow* window) {
        started << window;
        return true;
    });
    const int left = c.Left();

    send_mouse(c.disp_cn, QEvent::MouseButtonPress, QPointF(50, 20), Qt::LeftButton,
               Qt::LeftButton);
    QVERIFY(started.isEmpty());
    send_mouse(c.disp_cn, QEvent::MouseMove, QPointF(80, 20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(started, QList<QWindow*>{f.form->windowHandle()});
    // A second move in the same press must not ask again, and Left stays put because the program
    // does no moving of its own here.
    send_mouse(c.disp_cn, QEvent::MouseMove, QPointF(90, 20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(started.size(), 1);
    QCOMPARE(c.Left(), left);
    send_mouse(c.disp_cn, QEvent::MouseButtonRelease, QPointF(90, 20), Qt::LeftButton,
               Qt::NoButton);
    // Qt delivers the second press of a double-click as its own event type. The line has to emit
    // DblClick once, and with no move after it no further drag may start.
    QSignalSpy switched(c.disp_cn, &Label::DblClick);
    send_mouse(c.disp_cn, QEvent::MouseButtonDblClick, QPointF(90, 20), Qt::LeftButton,
               Qt::LeftButton);
    QCOMPARE(switched.size(), 1);
    QCOMPARE(started.size(), 1);

    send_mouse(c.disp_cn, QEvent::MouseButtonPress, QPointF(50, 20), Qt::RightButton,
               Qt::RightButton);
    QCOMPARE(started.size(), 1); // only a left press starts a move
    QVERIFY(c.menu1->isVisible());
    close_popups();
}

// A window manager placed the window without telling the toolkit; the next press shows where
// it stands, so that the views' resizes and a drag start from there.
void TestWindowBehaviour::press_shows_true_position() {
    FormFixture f(true);
    Controls c = f.c();
    QWindow* native = f.form->windowHandle();
    const QPoint believed = f.form->pos();
    // The window really stands 30 pixels right of and 20 above the place the toolkit believes.
    const QPoint truth = believed + QPoint(30, -20);
    const QPointF at(145, 40);
    // Built by hand because send_mouse would derive the global point from the believed position.
    // Here global minus local gives `truth`, the only hint of where the window is.
    QMouseEvent press(QEvent::MouseButtonPress, at, at, QPointF(truth) + at, Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // Sent to the native window and not to a widget, so that it passes through the window's own
    // handling before it reaches the display line.
    QApplication::sendEvent(native, &press);
    QVERIFY(c.menu1->isVisible()); // the press itself goes on to the display line
    close_popups();

    QCOMPARE(f.form->pos(), truth);
    QCOMPARE(c.Left(), truth.x() * twips_per_pixel);
    // A resize could put the window back at a stale position, so the position is checked again
    // after it.
    c.setHeight(4080);
    QCOMPARE(f.form->pos(), truth);
}

void TestWindowBehaviour::popup_data() {
    QTest::addColumn<QString>("control"); // "form1": the window where no control lies
    QTest::addColumn<bool>("opens");

    for (const char* name : {"form1", "disp_yb", "disp_en", "disp_cn", "answer1", "answer2",
                             "answer3", "answer4", "ProgressBar1"})
        QTest::newRow(name) << name << true;
    // Qt hands a mouse event that a widget ignores on to its parent, and the bare window does open
    // the menu, so these controls must not let the press through.
    for (const char* name : {"Label15", "Label17", "bookname", "Label8", "Label11", "Option1",
                             "Option3", "setup", "MainTxtBox", "Label18", "VoiceCB1", "SpeakBtn",
                             "RateSldr", "VolumeSldr", "FormatCB", "openfile"})
        QTest::newRow(name) << name << false;
}

void TestWindowBehaviour::popup() {
    QFETCH(QString, control);
    QFETCH(bool, opens);
    FormFixture f(true);
    Controls c = f.c(); // a copy of the pointers, to write the height
    c.setHeight(8385);  // every control in view
    QWidget* target = f.form.get();
    QPoint at(2, 262); // between the quiz area and the mode row, left of Option1
    if (control == QLatin1String("form1")) {
        QVERIFY(!f.form->childAt(at));
    } else {
        auto* w = f.form->findChild<QWidget*>(control);
        QVERIFY(w);
        at = w->rect().center();
        target = w;
        // A real press lands on the innermost widget, so the event goes there, with the point
        // translated into that widget's coordinates.
        if (QWidget* inner = w->childAt(at)) { // e.g. a text box's viewport
            at = inner->mapFrom(w, at);
            target = inner;
        }
    }
    QTest::mousePress(target, Qt::RightButton, {}, at);
    // Read before the popups are closed, and compared only afterwards: QCOMPARE leaves the
    // function on a mismatch and would leave the menu open.
    const bool opened = f.c().menu1->isVisible();
    close_popups();
    QCOMPARE(opened, opens);
}

void TestWindowBehaviour::transparency_data() {
    QTest::addColumn<QString>("before"); // the mode replaced
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<bool>("keyed");

    // Each row starts from another mode, so a mask, alpha or flag left over from the one before
    // shows up. Flags are 3 in the keyed rows and 2 in the others: bit 1 goes with the colour key,
    // as in the Win32 layered window flags.
    QTest::newRow("opaque after mode 3") << "win_TM3"
                                         << "win_NTM" << 255 << 2u << false;
    QTest::newRow("mode 1 after mode 4") << "win_TM4"
                                         << "win_TM1" << 128 << 2u << false;
    QTest::newRow("mode 2 after opaque") << "win_NTM"
                                         << "win_TM2" << 30 << 2u << false;
    QTest::newRow("mode 3 after mode 1") << "win_TM1"
                                         << "win_TM3" << 255 << 3u << true;
    QTest::newRow("mode 4 after mode 2") << "win_TM2"
                                         << "win_TM4" << 100 << 3u << true;
}

void TestWindowBehaviour::transparency() {
    QFETCH(QString, before);
    QFETCH(QString, item);
    QFETCH(int, alpha);
    QFETCH(quint32, flags);
    QFETCH(bool, keyed);
    FormFixture f(true);
    const Controls& c = f.c();
    QWidget* form = f.form.get();
    c.Timer1->setEnabled(false); // no browse word in between
    // A single letter gives yellow pixels to find and leaves the left end of the line black.
    c.disp_en->setText(QStringLiteral("W"));
    auto trigger = [&](const QString& name) {
        auto* a = c.menu1->findChild<QAction*>(name);
        QVERIFY(a);
        a->trigger();
    };
    trigger(before);
    trigger(item);

    const wsys::LayeredAttributes a = wsys::layered_window_attributes(form);
    QCOMPARE(int(a.alpha), alpha);
    QCOMPARE(a.flags, flags);
    QCOMPARE(a.colour_key, 0u);
    QVERIFY(wsys::get_window_long(form, wsys::GWL_EXSTYLE) & wsys::WS_EX_LAYERED);
    // The toolkit's opacity has to agree with the layered alpha: 128 reads as 128/255, about 0.5.
    QCOMPARE(form->windowOpacity(), alpha / 255.0);

    const QPoint letter = find_pixel(form, english_band(c), yellow);
    QVERIFY(letter.x() >= 0);
    const QPoint background(english_band(c).left() + 2, english_band(c).center().y());
    // Makes sure the chosen point really is drawn in the key colour, or the mask check below would
    // prove nothing.
    QCOMPARE(drawn(form).pixel(background), bgr_color(black).rgb());
    if (keyed) {
        // Qt returns an empty region when no mask is set, and that contains no point either.
        // Without this line the background check would also pass on a window with no mask at all.
        QVERIFY(!form->mask().isEmpty());
        QVERIFY(form->mask().contains(letter));
        QVERIFY(!form->mask().contains(background));
    } else {
        QVERIFY(form->mask().isEmpty());
    }
}

void TestWindowBehaviour::menu_by_keyboard_data() {
    QTest::addColumn<QString>("mode"); // the transparency item
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("shift_f10"); // else the Menu key
    // Five modes, four views and two keys make 40 rows, named like "win_TM3 full Shift+F10".
    const char* const modes[] = {"win_NTM", "win_TM1", "win_TM2", "win_TM3", "win_TM4"};
    for (const char* mode : modes) {
        for (const char* view : {"browse", "quiz", "full", "key"}) {
            for (const bool shift_f10 : {false, true})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2 %3")
                        .arg(mode, view,
                             shift_f10 ? QStringLiteral("Shift+F10") : QStringLiteral("Menu"))))
                    << mode << view << shift_f10;
        }
    }
}

// The Menu key and Shift+F10 open the popup menu at the window, wherever the focus is, in
// every view and transparency mode.
void TestWindowBehaviour::menu_by_keyboard() {
    QFETCH(QString, mode);
    QFETCH(QString, view);
    QFETCH(bool, shift_f10);
    FormFixture f(true);
    const Controls& c = f.c();
    c.Timer1->setEnabled(false);
    auto* item = c.menu1->findChild<QAction*>(mode);
    QVERIFY(item);
    item->trigger();
    // The views are reached in steps from the starting one: "quiz" takes win_mini, "full" takes
    // win_mini and then a click on setup, and "key" takes win_min alone.
    if (view != QLatin1String("browse") && view != QLatin1String("key"))
        c.win_mini->trigger();
    if (view == QLatin1String("full"))
        emit c.setup->Click();
    if (view == QLatin1String("key"))
        c.win_min->trigger();
    // The focus widget is only known for an active window, and the activation has to be processed
    // before it is asked for. With no focus anywhere the key goes to the form.
    QApplication::setActiveWindow(f.form.get());
    QCoreApplication::processEvents();
    QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : f.form.get();
    QVERIFY(!c.menu1->isVisible());
    if (shift_f10)
        QTest::keyClick(at, Qt::Key_F10, Qt::ShiftModifier);
    else
        QTest::keyClick(at, Qt::Key_Menu);
    // State and geometry are taken while the menu is still up, then it is closed before any check
    // can leave the function.
    const bool opened = c.menu1->isVisible();
    const QRect menu = c.menu1->geometry();
    close_popups();
    QVERIFY2(opened, qPrintable(at->objectName()));
    // At the window: its corner lies on the window or just below it.
    const QRect window(f.form->mapToGlobal(QPoint()), f.form->size());
    // The last row of a QRect is y + height - 1, so the extra row admits a menu opening at y +
    // height, directly under the window. A menu whose corner lies outside but which overlaps the
    // window passes too.
    QVERIFY2(window.adjusted(0, 0, 0, 1).contains(menu.topLeft()) ||
                 menu.intersects(window.adjusted(0, 0, 0, 1)),
             qPrintable(QStringLiteral("menu at %1,%2").arg(menu.x()).arg(menu.y())));
}

// The mask follows captions, colours and views, without anything calling for it.
void TestWindowBehaviour::colour_key_follows_what_is_drawn() {
    FormFixture f(true);
    Controls c = f.c();
    QWidget* form = f.form.get();
    c.Timer1->setEnabled(false); // no browse word in between
    c.win_TM3->trigger();
    const QPoint centre = english_band(c).center();
    QVERIFY(!form->mask().contains(centre)); // an empty line is all black

    c.disp_en->setText(QStringLiteral("WWWWWWWWWW"));
    // Found in a fresh rendering that ignores the mask, so the point is known before the mask has
    // caught up. QTRY_VERIFY then runs the event loop until the mask follows or the time is up.
    const QPoint letter = find_pixel(form, english_band(c), yellow);
    QVERIFY(letter.x() >= 0);
    QTRY_VERIFY(form->mask().contains(letter));

    // Letters in the key colour count as background, so the same point has to drop out of the
    // mask.
    set_fore_color(c.disp_en, black);
    QTRY_VERIFY(!form->mask().contains(letter));

    const QPoint answer = c.answer1->geometry().center();
    QVERIFY(!form->mask().contains(answer)); // outside the strip
    // 4080 twips are 272 pixels, tall enough to bring answer1 into the window, so the mask has to
    // grow with it.
    c.setHeight(4080);
    QTRY_VERIFY(form->mask().contains(answer));

    c.win_NTM->trigger();
    QVERIFY(form->mask().isEmpty());
    c.disp_en->setText(QStringLiteral("M"));
    // A fixed wait, because QTRY_VERIFY would pass at once on the mask that is still empty and
    // miss a late update.
    QTest::qWait(50); // nothing brings a mask back once the key is off
    QVERIFY(form->mask().isEmpty());
}

void TestWindowBehaviour::ontop_twice() {
    FormFixture f(true);
    QWidget* form = f.form.get();
    // Taken before toggling: changing window flags through QWidget hides the window and may
    // recreate the native one. The checks at the end require the same window, still visible.
    QWindow* native = form->windowHandle();
    const WId id = form->winId();
    // An alpha other than the opaque 255 is set first, so that losing it during the toggles would
    // be noticed.
    f.c().win_TM1->trigger();

    f.c().ontop->trigger();
    // The form starts on top, so the first trigger turns it off. The toggle, the window-system
    // layer and the Qt flag must agree after each step.
    QVERIFY(!f.toggles().on_top);
    QVERIFY(!wsys::is_topmost(form));
    QVERIFY(!(form->windowFlags() & Qt::WindowStaysOnTopHint));
    f.c().ontop->trigger();
    QVERIFY(f.toggles().on_top);
    QVERIFY(wsys::is_topmost(form));
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);

    QCOMPARE(form->windowHandle(), native);
    QCOMPARE(form->winId(), id);
    QVERIFY(form->isVisible());
    QCOMPARE(int(wsys::layered_window_attributes(form).alpha), 128);
    QCOMPARE(form->windowOpacity(), 128 / 255.0);
}

// The exit item ends the program as the running program does: its event loop returns.
void TestWindowBehaviour::exit_while_speaking() {
    FormFixture f(true);
    // Otherwise exec() could return 0 merely because the last window closed, and the test would
    // pass without the exit item ending the loop. The setting is application-wide and stays in
    // force for the tests that follow.
    QApplication::setQuitOnLastWindowClosed(false);
    QString text;
    // 200 sentences, about 9200 characters, so that speech is still under way when the exit item
    // fires.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("A long text that the reader is still reading. ");
    f.c().MainTxtBox->setText(text);
    emit f.c().SpeakBtn->Click();
    QTRY_VERIFY(f.speech_state().speaking);
    // The trigger has to come from inside the event loop: a quit requested before exec() has no
    // effect, and the loop would then run on.
    QTimer::singleShot(0, f.c().win_exit, &QAction::trigger);
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); }); // a hang fails, not blocks
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!f.form->isVisible());
    QVERIFY(!f.c().Timer1->Enabled());
}

void TestWindowBehaviour::session_platform_data() {
    QTest::addColumn<QByteArray>("wayland_display");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("platform");
    // The only row that expects a platform: both displays are there and the user chose none. Take
    // away either display, or name a choice, and the result is empty.
    QTest::newRow("Wayland with XWayland")
        << QByteArray("wayland-0") << QByteArray(":0") << QByteArray() << QByteArray("xcb");
    QTest::newRow("Wayland without X")
        << QByteArray("wayland-0") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("the user's choice")
        << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland") << QByteArray();
    QTest::newRow("an X session") << QByteArray() << QByteArray(":0") << QByteArray()
                                  << QByteArray();
    QTest::newRow("no display") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
}

void TestWindowBehaviour::session_platform() {
    QFETCH(QByteArray, wayland_display);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, platform);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside the class.
    QCOMPARE(::session_platform(wayland_display, display, chosen), platform);
}

// Creates the QApplication that the widgets need and runs the slots. The moc include after it has
// to stay, since the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestWindowBehaviour)
#include "test_window_behaviour.moc"
