// The keyed-out window on a real X server with a compositor: in transparency mode 3 every pixel
// the colour-key mask lets through shows what the window draws now, word after word, and the
// pixels it leaves out show the window behind. Run through scripts/with-desktop.sh.

#include "app/font_aliases.h"
#include "app/units.h"
#include "tests/app/form_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

namespace {

// What the window draws, whatever mask is in force.
QImage drawn(QWidget* window) {
    QImage image(window->size(), QImage::Format_RGB32);
    window->render(&image, QPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return image;
}

QImage on_screen(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

struct Mismatch {
    int inside = 0;  // pixels inside the mask that differ from the window's drawing
    int outside = 0; // pixels outside it that do not show the backdrop
    QPoint first{-1, -1};
};

Mismatch compare(QWidget* window, QRgb backdrop) {
    const QImage want = drawn(window);
    const QImage got = on_screen(QRect(window->mapToGlobal(QPoint()), window->size()));
    const QRegion mask = window->mask();
    Mismatch m;
    if (qEnvironmentVariableIsSet("DUMP")) {
        want.save("/tmp/hlook/want.png");
        got.save("/tmp/hlook/got.png");
        on_screen(QRect(0, 0, 1024, 768)).save("/tmp/hlook/full.png");
        qDebug() << window->mapToGlobal(QPoint()) << window->geometry();
    }
    if (got.size() != want.size()) {
        m.inside = -1;
        return m;
    }
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb g = got.pixel(x, y) & 0xFFFFFF;
            if (mask.contains(QPoint(x, y))) {
                if (g != (want.pixel(x, y) & 0xFFFFFF)) {
                    if (m.inside++ == 0)
                        m.first = {x, y};
                }
            } else if (g != (backdrop & 0xFFFFFF)) {
                ++m.outside;
            }
        }
    return m;
}

} // namespace

class TestColourKeyScreen final : public QObject {
    Q_OBJECT
private slots:
    void mode3_shows_each_word();
};

void TestColourKeyScreen::mode3_shows_each_word() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server");
    const QRgb backdrop_colour = qRgb(0x30, 0x60, 0xA0);
    QWidget backdrop;
    backdrop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    backdrop.setStyleSheet(QStringLiteral("background: #3060a0"));
    // Not the whole screen, which a window manager may take for a full-screen window above all.
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -1, -1));
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

    FormFixture f(true);
    QVERIFY(f.loaded);
    QWidget* form = f.form.get();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const Controls& c = f.c();
    c.Timer1->setEnabled(false); // the words below are set here, one by one
    c.win_TM3->trigger();

    const WordBook& s = f.book();
    QVERIFY(s.word_total > 100);
    static const quint32 colours[][2] = {{0x8080FF, 0xFFFFFF},
                                         {0x80FFFF, 0xFF8080},
                                         {0x00FF80, 0x4080FF},
                                         {0xFF8000, 0x80FFFF},
                                         {0x4080FF, 0x00FF80}};
    for (int word = 0; word < 10; ++word) {
        const int i = (word * 97 + 13) % s.word_total;
        c.disp_yb->setText(s.yb_list[i]);
        c.disp_en->setText(s.en_list[i]);
        c.disp_cn->setText(s.cn_list[i]);
        set_fore_color(c.disp_en, colours[word % 5][0]);
        set_fore_color(c.disp_cn, colours[word % 5][1]);
        // The compositor shows the frame a little later; the wait is bounded.
        Mismatch m;
        QElapsedTimer clock;
        clock.start();
        do {
            QTest::qWait(50);
            m = compare(form, backdrop_colour);
        } while ((m.inside != 0 || m.outside != 0) && clock.elapsed() < 5000);
        QVERIFY2(!form->mask().isEmpty(), qPrintable(s.en_list[i]));
        QVERIFY2(m.inside == 0 && m.outside == 0,
                 qPrintable(QStringLiteral("word %1 (%2): %3 pixels inside the mask differ "
                                           "(first at %4,%5), %6 outside do not show the "
                                           "backdrop")
                                .arg(word)
                                .arg(s.en_list[i])
                                .arg(m.inside)
                                .arg(m.first.x())
                                .arg(m.first.y())
                                .arg(m.outside)));
    }
}

int main(int argc, char** argv) {
    load_font_aliases();
    QApplication app(argc, argv);
    TestColourKeyScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_colour_key_screen.moc"
