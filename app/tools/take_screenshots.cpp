// Takes the README's screenshots on the X server in DISPLAY (run it through
// scripts/screenshots.sh): the window in its views, and in transparency modes 1 and 3 over a
// light and a dark window behind it.

#include "app/font_aliases.h"
#include "app/form1.h"
#include "study/browse_step.h"
#include "study/random_source.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Draws one word of the book.
class OneWord final : public study::RandomSource {
public:
    OneWord(const WordBook& book, int word)
        : m_r(book.word_total ? float((word + 0.5) / book.word_total) : 0.0f) {}
    void reseed() override {}
    float next() override { return m_r; }

private:
    float m_r = 0;
};

// A page of text behind the window, so that what the keyed-out window lets through shows.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(bool dark) : m_dark(dark) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        // Not the whole screen, which a window manager may take for a full-screen window.
        setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -1, -1));
    }
    void set_dark(bool dark) {
        m_dark = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_dark ? QColor(0x1e, 0x24, 0x30) : QColor(0xf6, 0xf3, 0xea));
        QFont f(QStringLiteral("DejaVu Serif"), 15);
        p.setFont(f);
        p.setPen(m_dark ? QColor(0x5a, 0x68, 0x80) : QColor(0x40, 0x50, 0x70));
        const QString line = QStringLiteral(
            "The quick brown fox jumps over the lazy dog. A page behind the window ");
        for (int y = 30, i = 0; y < height(); y += 34, ++i)
            p.drawText(10 - (i % 3) * 40, y, line + line);
    }

private:
    bool m_dark;
};

class Shooter {
public:
    Shooter(Form1& form, QString dir) : m_form(form), m_dir(std::move(dir)) {}

    int find(const QString& headword) const {
        const WordBook& s = m_form.book();
        for (int i = 0; i < s.word_total; ++i)
            if (s.en_list[std::size_t(i)] == headword)
                return i;
        std::fprintf(stderr, "no word %s in the book\n", qPrintable(headword));
        return 0;
    }

    void show_word(int i, int pair) {
        const WordBook& s = m_form.book();
        const Controls& c = m_form.controls();
        c.disp_yb->setText(s.yb_list[std::size_t(i)]);
        c.disp_en->setText(s.en_list[std::size_t(i)]);
        c.disp_cn->setText(s.cn_list[std::size_t(i)]);
        set_fore_color(c.disp_en, study::browse_colours[std::size_t(pair)].en);
        set_fore_color(c.disp_cn, study::browse_colours[std::size_t(pair)].cn);
    }

    // The window and a margin of what lies around it, as the screen shows them.
    void shoot(const QString& name, int margin = 0) {
        QTest::qWait(600); // the mask, the window manager and the compositor follow
        const QRect r = QRect(m_form.mapToGlobal(QPoint()), m_form.size())
                            .adjusted(-margin, -margin, margin, margin);
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                                 .toImage();
        const QString path = QDir(m_dir).filePath(name);
        if (!image.save(path))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
    }

private:
    Form1& m_form;
    QString m_dir;
};

} // namespace

int main(int argc, char** argv) {
    load_font_aliases();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: take_screenshots <folder>\n");
        return 2;
    }
    Backdrop backdrop(false);
    backdrop.show();
    // A first run: the window's memory in a folder of its own, thrown away after.
    QTemporaryDir home;
    Services services;
    services.settings_path = home.filePath(QStringLiteral("vocab-trainer.conf"));
    services.review_book_path = home.filePath(QStringLiteral("review.txt"));
    services.progress_path = home.filePath(QStringLiteral("progress.sqlite"));
    Form1 form(std::move(services));
    if (const Status loaded = form.Load(); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.message));
        return 1;
    }
    form.move(60, 60);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window did not show\n");
    const Controls& c = form.controls();
    Shooter shots(form, QString::fromLocal8Bit(argv[1]));
    auto still = [&] { form.study_loop().pause(); }; // the words are set here

    c.sele_book->findChild<QAction*>(QStringLiteral("CET_4"))
        ->trigger(); // the book with "English" and "sing"
    still();
    shots.show_word(shots.find(QStringLiteral("English")), 1);
    shots.shoot(QStringLiteral("browse-strip.png"));
    shots.show_word(shots.find(QStringLiteral("sing")), 4);
    shots.shoot(QStringLiteral("browse-strip-sing.png"));
    // A long headword and a meaning of three senses, each shrunk only as far as it must.
    c.sele_book->findChild<QAction*>(QStringLiteral("ZK_2"))->trigger();
    still();
    shots.show_word(shots.find(QStringLiteral("leave to one's own devices")), 6);
    const WordBook& book = form.book();
    for (int i = 0; i < book.word_total; ++i)
        if (book.cn_list[std::size_t(i)].count(QLatin1Char('\n')) == 2 &&
            book.cn_list[std::size_t(i)].size() > 24) {
            c.disp_cn->setText(book.cn_list[std::size_t(i)]);
            break;
        }
    shots.shoot(QStringLiteral("browse-strip-long.png"));
    c.sele_book->findChild<QAction*>(QStringLiteral("CET_4"))->trigger();
    still();

    // Transparency: mode 1 over the light page, mode 3 over it and over a dark one.
    shots.show_word(shots.find(QStringLiteral("pleasure")), 2);
    c.win_TM1->trigger();
    shots.shoot(QStringLiteral("transparency-mode-1.png"), 24);
    c.win_TM3->trigger();
    shots.shoot(QStringLiteral("transparency-mode-3-light.png"), 24);
    backdrop.set_dark(true);
    shots.show_word(shots.find(QStringLiteral("language")), 0);
    shots.shoot(QStringLiteral("transparency-mode-3-dark.png"), 24);
    c.win_NTM->trigger();
    backdrop.set_dark(false);

    // The quiz, with a meaning of four senses on one of the answers.
    c.win_mini->trigger();
    still();
    const WordBook& s = form.book();
    int four = 0;
    for (int i = 0; i < s.word_total && !four; ++i)
        if (s.cn_list[std::size_t(i)].count(QLatin1Char('\n')) == 3)
            four = i;
    c.disp_yb->setText(s.yb_list[std::size_t(four)]);
    c.disp_en->setText(s.en_list[std::size_t(four)]);
    const int others[] = {four, (four + 17) % s.word_total, (four + 301) % s.word_total,
                          (four + 555) % s.word_total};
    const std::array<CommandButton*, 4> answers = c.answers();
    for (int k = 0; k < 4; ++k)
        answers[std::size_t((k + 1) % 4)]->setText(s.cn_list[std::size_t(others[k])]);
    shots.shoot(QStringLiteral("quiz-view.png"));

    // The full view, reading a text of Chinese and English.
    c.setup->click();
    c.MainTxtBox->setText(QString::fromUtf8(
        "The quick brown fox 跳过了那只懒狗。\r\n学习 English 的最好方法是每天读一点。\r\n"
        "Hello, 世界! Reading aloud helps: 朗读有助于记忆。"));
    c.MainTxtBox->setSelStart(4);
    c.MainTxtBox->setSelLength(5);
    shots.shoot(QStringLiteral("full-view.png"));

    // Dictation: a question, then a wrong answer laid over the headword.
    c.setup->click();
    c.MainTxtBox->clear();
    c.mode_captions[4]->Click();
    form.study_loop().set_random_source(
        std::make_unique<OneWord>(form.book(), shots.find(QStringLiteral("receive"))));
    emit c.Timer1->Timer();
    QTest::keyClicks(c.typed_answer, QStringLiteral("recie"));
    shots.shoot(QStringLiteral("dictation-question.png"));
    QTest::keyClicks(c.typed_answer, QStringLiteral("ve"));
    QTest::keyClick(c.typed_answer, Qt::Key_Return);
    still();
    shots.shoot(QStringLiteral("dictation-wrong.png"));

    c.win_min->trigger();
    shots.shoot(QStringLiteral("key.png"));
    form.Unload();
    return 0;
}
