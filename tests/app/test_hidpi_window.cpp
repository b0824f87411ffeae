// The window at a scale factor (QT_SCALE_FACTOR, set by the test's caller) on a real X server
// with a window manager: it opens wholly on the screen, a saved place off the smaller screen is
// moved onto it, it is kept above the others, and its words are drawn whole: each control's
// ink, seen on the screen, covers what the same control draws at scale 1, scaled.

#include "app/font_aliases.h"
#include "app/form_controls.h"
#include "app/window_system.h"
#include "tests/app/form_fixture.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

class TestHidpiWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opens_on_screen();
    void saved_place_comes_onto_the_screen();
    void words_are_drawn_whole_data();
    void words_are_drawn_whole();
    void full_view_fits_the_screen_data();
    void full_view_fits_the_screen();
};

namespace {

QRect screen_area() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect window_rect(const QWidget& w) {
    return QRect(w.mapToGlobal(QPoint()), w.size());
}

// The box of the pixels drawn on the window's black, in the image's own pixels; the faint edges
// of smoothed glyphs are left out, as they vary with the scale.
QRect ink(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 48)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A black page behind the window, for what its shape leaves out in mode 3.
class Backdrop final : public QWidget {
public:
    Backdrop() {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -1, -1));
        setStyleSheet(QStringLiteral("background: black"));
    }
};

// The window's _NET_WM_STATE atoms by name, read from the X server (no child process: the race
// detector cannot follow a fork).
QList<QByteArray> net_wm_states(WId window) {
    QList<QByteArray> names;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return names;
    xcb_connection_t* c = x11->connection();
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, xcb_window_t(window), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    if (!p)
        return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
    for (int i = 0; i < xcb_get_property_value_length(p) / 4; ++i) {
        xcb_get_atom_name_reply_t* n =
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
        if (n)
            names << QByteArray(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
        free(n);
    }
    free(p);
    return names;
}

std::unique_ptr<FormFixture> shown_form(const QByteArray& settings = {}) {
    auto home = std::make_shared<QTemporaryDir>();
    if (!settings.isEmpty()) {
        QFile file(home->filePath(QStringLiteral("vocab-trainer.conf")));
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
    }
    auto f = std::make_unique<FormFixture>(true, [home](Services& s) {
        s.settings_path = home->filePath(QStringLiteral("vocab-trainer.conf"));
        s.review_book_path = home->filePath(QStringLiteral("错词本.txt"));
    });
    f->home = home;
    if (!QTest::qWaitForWindowExposed(f->form.get()))
        qWarning("the window did not show");
    QTest::qWait(500); // the window manager places it
    return f;
}

} // namespace

// The tests of a scaled window; the full view's fit runs at every scale.
#define SKIP_UNLESS_SCALED()                                                                       \
    if (qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() <= 1.0)                                 \
    QSKIP("runs at a QT_SCALE_FACTOR above 1")

void TestHidpiWindow::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestHidpiWindow::opens_on_screen() {
    SKIP_UNLESS_SCALED();
    auto f = shown_form();
    QVERIFY(f->loaded);
    QWidget& w = *f->form;
    QVERIFY2(screen_area().contains(window_rect(w)),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(w.x())
                            .arg(w.y())
                            .arg(w.width())
                            .arg(w.height())
                            .arg(screen_area().width())
                            .arg(screen_area().height())));
    // Its size in the screen's pixels follows the scale.
    const qreal ratio = w.windowHandle()->devicePixelRatio();
    QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    // Kept above the others, as the window manager sees it.
    QVERIFY2(net_wm_states(w.winId()).contains(QByteArrayLiteral("_NET_WM_STATE_ABOVE")),
             "not kept above");
}

void TestHidpiWindow::saved_place_comes_onto_the_screen() {
    SKIP_UNLESS_SCALED();
    const QRect area = screen_area();
    // Inside the screen of scale 1, off the smaller one; in the quiz view, taller.
    const QByteArray settings = QStringLiteral("[quiz]\nview=true\n[window]\nx=%1\ny=%2\n")
                                    .arg(area.width() - 100)
                                    .arg(area.height() - 150)
                                    .toUtf8();
    auto f = shown_form(settings);
    QVERIFY(f->loaded);
    QCOMPARE(f->form->size(), QSize(291, 272));
    QVERIFY(screen_area().contains(window_rect(*f->form)));
    QCOMPARE(f->form->x(), area.right() + 1 - 291);
}

void TestHidpiWindow::words_are_drawn_whole_data() {
    QTest::addColumn<bool>("quiz");
    QTest::addColumn<int>("transparency");
    QTest::newRow("browse strip") << false << 0;
    QTest::newRow("quiz view") << true << 0;
    QTest::newRow("browse strip, keyed out (mode 3)") << false << 3;
}

void TestHidpiWindow::words_are_drawn_whole() {
    SKIP_UNLESS_SCALED();
    QFETCH(bool, quiz);
    QFETCH(int, transparency);
    auto f = shown_form();
    QVERIFY(f->loaded);
    const Controls& c = f->c();
    if (quiz)
        c.win_mini->trigger();
    f->form->study_loop().pause();
    const WordBook& book = f->book();
    auto find = [&](const QString& headword) {
        for (int i = 0; i < book.word_total; ++i)
            if (book.en_list[std::size_t(i)] == headword)
                return i;
        return 0;
    };
    const int word = find(QStringLiteral("abide by"));
    c.disp_en->setText(book.en_list[std::size_t(word)]);
    c.disp_cn->setText(book.cn_list[std::size_t(word)]);
    std::vector<QWidget*> controls{c.disp_en, c.disp_cn};
    if (quiz) {
        const std::array<CommandButton*, 4> answers = c.answers();
        for (int k = 0; k < 4; ++k) {
            answers[std::size_t(k)]->setText(book.cn_list[std::size_t((word + 7 * k) % 100)]);
            controls.push_back(answers[std::size_t(k)]);
        }
    }
    Backdrop backdrop;
    if (transparency == 3) {
        backdrop.show();
        c.win_TM3->trigger();
        f->form->raise();
    }
    QTest::qWait(600); // the mask and the window manager follow
    const qreal ratio = f->form->windowHandle()->devicePixelRatio();

    // The whole window on the screen, in the screen's pixels.
    QWidget& w = *f->form;
    const QImage seen = QGuiApplication::primaryScreen()
                            ->grabWindow(0, w.x(), w.y(), w.width(), w.height())
                            .toImage();
    QCOMPARE(seen.size(), (QSizeF(w.size()) * ratio).toSize());
    QVERIFY(!ink(seen).isEmpty());
    const QRegion shape = w.mask(); // in mode 3, what the window keeps of itself
    for (QWidget* control : controls) {
        if (!control->isVisible())
            continue;
        // Each control alone: at scale 1, and as the window draws it at its scale.
        QImage one(control->size(), QImage::Format_RGB32);
        one.fill(Qt::black);
        control->render(&one, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QImage scaled_image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(scaled_image.size(), (QSizeF(control->size()) * ratio).toSize());
        const QRect at_one = ink(one);
        const QRect scaled = ink(scaled_image);
        QVERIFY2(!at_one.isEmpty(), qPrintable(control->objectName()));
        // The scaled ink, back in the window's pixels, may differ by the rounding of a glyph's
        // edge, never by a cut-off part.
        const QRectF back(QPointF(scaled.topLeft()) / ratio, QSizeF(scaled.size()) / ratio);
        const QRectF allowed = QRectF(at_one).adjusted(-3, -3, 3, 3);
        const QRectF needed = QRectF(at_one).adjusted(3, 3, -3, -3);
        QVERIFY2(allowed.contains(back) && back.contains(needed),
                 qPrintable(QStringLiteral("%1: ink at scale 1 %2,%3 %4x%5, at %6 %7,%8 %9x%10")
                                .arg(control->objectName())
                                .arg(at_one.x())
                                .arg(at_one.y())
                                .arg(at_one.width())
                                .arg(at_one.height())
                                .arg(ratio)
                                .arg(back.x())
                                .arg(back.y())
                                .arg(back.width())
                                .arg(back.height())));
        if (transparency != 3)
            continue;
        // The shape keeps every pixel the scaled letters cover.
        const QPoint origin = control->mapTo(&w, QPoint());
        int cut = 0;
        for (int y = 0; y < scaled_image.height(); ++y)
            for (int x = 0; x < scaled_image.width(); ++x)
                if (qGray(scaled_image.pixel(x, y)) > 48 &&
                    !shape.contains(origin + QPoint(int(x / ratio), int(y / ratio))))
                    ++cut;
        QVERIFY2(cut == 0, qPrintable(QStringLiteral("%1: the shape cuts %2 pixels of its letters")
                                          .arg(control->objectName())
                                          .arg(cut)));
    }
}

void TestHidpiWindow::full_view_fits_the_screen_data() {
    QTest::addColumn<int>("top"); // the saved place's distance from the screen's foot, 0: none
    QTest::newRow("placed by the window manager") << 0;
    QTest::newRow("saved near the foot") << 300;
}

// The window with the reader open lies wholly in the screen's free area; where that is lower
// than the view, the reader part scrolls, and each of its controls comes into sight, on the
// screen, as the keyboard reaches it. Closing the reader gives the quiz view back whole.
void TestHidpiWindow::full_view_fits_the_screen() {
    QFETCH(int, top);
    const QRect area = screen_area();
    QByteArray settings = "[quiz]\nview=true\n";
    if (top)
        settings += QStringLiteral("[window]\nx=%1\ny=%2\n")
                        .arg(area.left() + 20)
                        .arg(area.bottom() - top)
                        .toUtf8();
    auto f = shown_form(settings);
    QVERIFY(f->loaded);
    const Controls& c = f->c();
    QWidget& w = *f->form;
    f->form->study_loop().pause();
    QCOMPARE(w.height(), 272);
    const QPoint quiz_place = w.pos();
    emit c.setup->Click();
    // The window manager moves it in its own time: wait for the place, bounded.
    QTest::qWait(500);
    QTRY_VERIFY_WITH_TIMEOUT(area.contains(window_rect(w)), 10000);
    const QString where = QStringLiteral("window %1,%2 %3x%4 in a free area of %5,%6 %7x%8")
                              .arg(w.x())
                              .arg(w.y())
                              .arg(w.width())
                              .arg(w.height())
                              .arg(area.x())
                              .arg(area.y())
                              .arg(area.width())
                              .arg(area.height());
    QVERIFY2(area.contains(window_rect(w)), qPrintable(where));
    QVERIFY2(w.height() > 272, qPrintable(where));
    const bool scrolls = area.height() < 559;
    QCOMPARE(w.height() < 559, scrolls);
    auto* bar = w.findChild<QWidget*>(QStringLiteral("reader_bar"));
    QVERIFY(bar);
    QCOMPARE(bar->isVisible(), scrolls);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The reader's file buttons are off while a word is spoken.
    QTRY_VERIFY_WITH_TIMEOUT(!f->speech_state().speaking, 30000);
    for (QWidget* control : std::initializer_list<QWidget*>{
             c.MainTxtBox, c.VoiceCB1, c.SpeakBtn, c.RateSldr, c.VolumeSldr, c.txt2wav, c.FormatCB,
             c.RepeatSpin, c.PauseSpin, c.ExportRepeatCK, c.MainTxtBox}) {
        control->setFocus(Qt::TabFocusReason);
        QVERIFY2(control->hasFocus(), qPrintable(control->objectName()));
        const QRect on_screen(control->mapToGlobal(QPoint()), control->size());
        QVERIFY2(window_rect(w).contains(on_screen) && area.contains(on_screen),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5; %6")
                                .arg(control->objectName())
                                .arg(on_screen.x())
                                .arg(on_screen.y())
                                .arg(on_screen.width())
                                .arg(on_screen.height())
                                .arg(where)));
        // Nothing of the reader is drawn over the quiz part above it.
        QVERIFY(control->mapTo(&w, QPoint()).y() >= 272);
    }
    emit c.setup->Click();
    QTest::qWait(300);
    QCOMPARE(w.height(), 272);
    QVERIFY(area.contains(window_rect(w)));
    // Where the full view was brought up to fit, it goes back to where the quiz view was.
    QTRY_COMPARE_WITH_TIMEOUT(w.pos(), quiz_place, 3000);
}

int main(int argc, char** argv) {
    load_font_aliases();
    QApplication app(argc, argv);
    TestHidpiWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hidpi_window.moc"
