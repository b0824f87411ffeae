// What the learner reads: the phonetic line stays above the headword, long texts shrink into
// their controls, and Han characters come from one Chinese face in every control. The font
// aliases are loaded as the program loads them.

#include "app/font_aliases.h"
#include "app/text_fit.h"
#include "study/quiz_modes.h"
#include "tests/app/form_fixture.h"
#include "wordbook/phonetic.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

QImage rendered(QWidget* w) {
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    w->render(&image);
    return image;
}

// The pixels a caption adds to the control: the control drawn with it against the control
// drawn without it.
QRect ink(QWidget* w, const std::function<void(const QString&)>& set_text, const QString& text) {
    set_text(QString());
    const QImage bare = rendered(w);
    set_text(text);
    const QImage with = rendered(w);
    QRect r;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != bare.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

QRect label_ink(Label* l, const QString& text) {
    return ink(
        l, [l](const QString& t) { l->setText(t); }, text);
}

QRect button_ink(CommandButton* b, const QString& text) {
    return ink(
        b, [b](const QString& t) { b->setText(t); }, text);
}

// The part of a display line that shows: down to the control lying over its foot.
QRect shown_part(const QWidget* line, const QWidget* below) {
    return QRect(0, 0, line->width(), below->y() - line->y());
}

QFont answer_font(const study::AnswerFont& a) {
    QFont f;
    f.setFamily(a.name);
    f.setPointSize(a.size);
    f.setBold(a.bold);
    return f;
}

QString book_name(int book) {
    static const char* names[] = {"ZK_1", "ZK_2", "CET_4", "CET_6"};
    return QString::fromLatin1(names[book]);
}

// The face that draws each character of `text` in `font`.
QStringList faces(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList out;
    for (int i = 0; i < text.size(); ++i) {
        const int n = text.at(i).isHighSurrogate() ? 2 : 1;
        const auto runs = layout.glyphRuns(i, n);
        out << (runs.isEmpty() ? QString() : runs.first().rawFont().familyName());
        i += n - 1;
    }
    return out;
}

} // namespace

class TestTextLook final : public QObject {
    Q_OBJECT
private slots:
    void phonetic_line_above_headword_data();
    void phonetic_line_above_headword();
    void longest_texts_fit_data();
    void longest_texts_fit();
    void short_text_keeps_its_size();
    void senses_on_lines_data();
    void senses_on_lines();
    void menu_items_whole_data();
    void menu_items_whole();
    void han_from_one_chinese_face_data();
    void han_from_one_chinese_face();
};

void TestTextLook::phonetic_line_above_headword_data() {
    QTest::addColumn<QString>("book_yb"); // as the word book writes it
    QTest::newRow("sing: ŋ") << "[si8]";
    QTest::newRow("English: ˈ ŋ g ʃ") << "['i8gli6]";
    QTest::newRow("measure: ʒ") << "['me72]";
    QTest::newRow("judge: dʒ twice") << "[d73d7]";
    QTest::newRow("language: g w dʒ") << "['l98gwid7]";
    QTest::newRow("young: j ŋ") << "[j38]";
    QTest::newRow("usually: j ː ʒ") << "['ju:7u2li]";
    QTest::newRow("examination: ˌ and ˈ") << "[ig,z9mi'nei62n]";
    QTest::newRow("long: five stresses") << "[,ind2,vidju'9liti,k9pi,t9li'zei62n]";
}

void TestTextLook::phonetic_line_above_headword() {
    QFETCH(QString, book_yb);
    FormFixture f;
    const Controls& c = f.c();
    QString yb = book_yb;
    const QString caption = wordbook::cover_yb(yb);
    const QRect r = label_ink(c.disp_yb, caption);
    QCOMPARE(c.disp_yb->text(), caption); // the caption is kept as the word list holds it
    QVERIFY(!r.isEmpty());
    const QRect shown = shown_part(c.disp_yb, c.disp_en);
    QVERIFY2(r.bottom() < shown.bottom() + 1 && r.top() >= 0,
             qPrintable(QStringLiteral("ink rows %1..%2, disp_en starts at row %3")
                            .arg(r.top())
                            .arg(r.bottom())
                            .arg(shown.height())));
    QVERIFY2(r.left() > 0 && r.right() < shown.right(), "cut at a side");
    // Centred both ways in the part that shows, and not shrunk beyond need.
    QVERIFY(qAbs(r.center().x() - shown.center().x()) <= 4);
    QVERIFY(qAbs(r.center().y() - shown.center().y()) <= 4);
    QVERIFY(r.height() >= shown.height() * 0.6 || r.width() >= shown.width() * 0.85);
}

// The longest headword, meaning and answer captions of each built-in book, each in the control
// that shows it.
void TestTextLook::longest_texts_fit_data() {
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("control");
    for (int book = 0; book < 4; ++book)
        for (const char* control :
             {"disp_en", "disp_cn", "answer with a meaning", "answer with a headword"})
            QTest::addRow("%s %s", qPrintable(book_name(book)), control)
                << book << QString::fromLatin1(control);
}

void TestTextLook::longest_texts_fit() {
    QFETCH(int, book);
    QFETCH(QString, control);
    FormFixture f;
    const Controls& c = f.c();
    c.Timer1->setEnabled(false);
    c.form1->findChild<QAction*>(book_name(book))->trigger();
    c.Timer1->setEnabled(false);
    const WordBook& s = f.book();
    QVERIFY(s.word_total > 100);

    const bool headwords = control == "disp_en" || control == "answer with a headword";
    QWidget* w = control.startsWith("disp")
                     ? static_cast<QWidget*>(control == "disp_en" ? c.disp_en : c.disp_cn)
                     : c.answer1;
    if (control == "answer with a meaning")
        c.answer1->setFont(answer_font(study::chinese_answer_font()));
    if (control == "answer with a headword")
        c.answer1->setFont(answer_font(study::english_answer_font()));
    const QRect box = w == c.disp_en   ? shown_part(c.disp_en, c.disp_cn)
                      : w == c.disp_cn ? shown_part(c.disp_cn, c.bookname)
                                       : c.answer1->captionBox();
    const int flags =
        w == c.disp_en ? int(Qt::AlignHCenter) : int(Qt::AlignHCenter | Qt::TextWordWrap);
    // The text that needs the most room at the layout's size.
    QString longest;
    double most = 0;
    const QFontMetricsF m(w->font());
    for (int i = 0; i < s.word_total; ++i) {
        QString text = headwords ? s.en_list[std::size_t(i)] : s.cn_list[std::size_t(i)];
        text.remove(QLatin1Char('\r'));
        const QRectF need = m.boundingRect(QRectF(0, 0, box.width(), 1e6), flags, text);
        const double room = need.width() / box.width() + need.height() / box.height();
        if (room > most) {
            most = room;
            longest = text;
        }
    }
    const QRect r = w == c.answer1 ? button_ink(c.answer1, longest)
                                   : label_ink(static_cast<Label*>(w), longest);
    const QString where = QStringLiteral("\"%1\": ink %2,%3 %4x%5 in %6,%7 %8x%9")
                              .arg(longest)
                              .arg(r.x())
                              .arg(r.y())
                              .arg(r.width())
                              .arg(r.height())
                              .arg(box.x())
                              .arg(box.y())
                              .arg(box.width())
                              .arg(box.height());
    QVERIFY2(!r.isEmpty(), qPrintable(where));
    QVERIFY2(box.contains(r), qPrintable(where));
    // Where the box ends at the control's own edge, text that runs over is clipped there, so
    // it reaches that edge. Top-aligned text never runs over the top.
    const QRect all = w->rect();
    QVERIFY2(r.left() > all.left() && r.right() < all.right(), qPrintable(where));
    if (box.bottom() == all.bottom())
        QVERIFY2(r.bottom() < all.bottom(), qPrintable(where));
    // Shrunk only as far as needed: a smaller text still fills the box one way.
    const QFont drawn =
        w == c.answer1 ? c.answer1->drawnFont() : static_cast<Label*>(w)->drawnFont();
    if (drawn.pointSizeF() < w->font().pointSizeF())
        QVERIFY2(r.width() >= box.width() * 0.7 || r.height() >= box.height() * 0.6,
                 qPrintable(where));
}

void TestTextLook::short_text_keeps_its_size() {
    FormFixture f;
    const Controls& c = f.c();
    c.disp_en->setText(QStringLiteral("sing"));
    c.disp_cn->setText(QStringLiteral("vi.唱"));
    c.answer1->setText(QStringLiteral("唱，演唱"));
    c.disp_yb->setText(QStringLiteral("si8"));
    c.bookname->setText(QStringLiteral("大学英语自学教程(下)"));
    for (QWidget* w : std::initializer_list<QWidget*>{c.disp_en, c.disp_cn, c.bookname}) {
        auto* l = static_cast<Label*>(w);
        QCOMPARE(l->drawnFont().pointSizeF(), l->font().pointSizeF());
    }
    QCOMPARE(c.answer1->drawnFont().pointSizeF(), c.answer1->font().pointSizeF());
    // The layout's size is the largest size whatever the text.
    c.disp_en->setText(QStringLiteral("leave to one's own devices"));
    QVERIFY(c.disp_en->drawnFont().pointSizeF() < c.disp_en->font().pointSizeF());
    QCOMPARE(c.disp_en->font().pointSize(), 20);
    QVERIFY(c.disp_yb->drawnFont().pointSizeF() <= c.disp_yb->font().pointSizeF());
}

// The ink of a caption drawn alone in `font`, wide enough for all of it.
int caption_ink_width(const QFont& font, const QString& text) {
    QImage image(QFontMetrics(font).horizontalAdvance(text) + 40, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(20, 40, text);
    p.end();
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right - left + 1;
}

void TestTextLook::menu_items_whole_data() {
    QTest::addColumn<QString>("menu");
    QTest::newRow("sele_book") << "sele_book";
    QTest::newRow("win_trans") << "win_trans";
    QTest::newRow("menu1") << "menu1";
}

// Each item shows its whole caption: its row holds as much ink as the caption drawn alone.
void TestTextLook::menu_items_whole() {
    QFETCH(QString, menu);
    FormFixture f;
    auto* m = f.form->findChild<QMenu*>(menu);
    QVERIFY(m);
    m->adjustSize();
    const QImage image = m->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QAction* a : m->actions()) {
        if (a->menu() || a->isSeparator())
            continue; // the arrow of a submenu is ink too
        const QRect row = m->actionGeometry(a).adjusted(3, 1, -3, -1); // inside the frame
        const QRgb back = image.pixel(row.left() + 2, row.center().y());
        int left = row.right(), right = -1;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                if (image.pixel(x, y) != back) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const int want = caption_ink_width(m->font(), a->text());
        QVERIFY2(right - left + 1 >= want - 1 && right < row.right() - 1,
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels, ink ends at %4 of %5")
                                .arg(a->text())
                                .arg(right - left + 1)
                                .arg(want)
                                .arg(right)
                                .arg(row.right())));
    }
}

// Senses stay on their lines while those fit at a readable size; so many that they would not
// are drawn as one wrapped run, as large as it fits.
void TestTextLook::senses_on_lines_data() {
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<bool>("joined");
    QTest::newRow("one sense") << "n.桥" << false;
    QTest::newRow("two senses") << "n.桥，桥梁\r\n桥牌" << false;
    QTest::newRow("three senses") << "n.支柱，支架\r\n一双，一对\r\n支住，撑牢" << false;
    QTest::newRow("eight senses") << "n.站\r\n立\r\n停止\r\n立场\r\n地位\r\n台\r\n坛\r\n摊" << true;
}

void TestTextLook::senses_on_lines() {
    QFETCH(QString, meaning);
    QFETCH(bool, joined);
    FormFixture f;
    Label* l = f.c().disp_cn;
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const FittedText t =
        fit_text(l->font(), meaning, l->textBox().size(), flags, QStringLiteral("；"));
    QCOMPARE(t.joined, joined);
    QString expected = meaning;
    expected.remove(QLatin1Char('\r'));
    if (joined)
        expected.replace(QLatin1Char('\n'), QStringLiteral("；"));
    QCOMPARE(t.text, expected);
    QVERIFY(t.font.pointSizeF() >= l->font().pointSizeF() * 0.6);
}

// Han characters: one face per control, a Chinese one; Extension B characters have a glyph.
void TestTextLook::han_from_one_chinese_face_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family"); // empty: the control's own font
    QTest::newRow("disp_cn") << "disp_cn"
                             << "";
    QTest::newRow("disp_en") << "disp_en"
                             << "";
    QTest::newRow("disp_yb") << "disp_yb"
                             << "";
    QTest::newRow("answer1 at design") << "answer1"
                                       << "";
    QTest::newRow("answer1 with meanings") << "answer1" << study::chinese_answer_font().name;
    QTest::newRow("answer1 with headwords") << "answer1" << study::english_answer_font().name;
    QTest::newRow("MainTxtBox") << "MainTxtBox"
                                << "";
    QTest::newRow("bookname") << "bookname"
                              << "";
    QTest::newRow("Label18") << "Label18"
                             << "";
    QTest::newRow("openfile") << "openfile"
                              << "";
    QTest::newRow("VoiceCB1") << "VoiceCB1"
                              << "";
    QTest::newRow("menu1") << "menu1"
                           << "";
}

void TestTextLook::han_from_one_chinese_face() {
    QFETCH(QString, control);
    QFETCH(QString, family);
    FormFixture f;
    auto* w = f.form->findChild<QWidget*>(control);
    QVERIFY(w);
    QFont font = w->font();
    if (!family.isEmpty())
        font.setFamily(family);
    const QString text = QString::fromUtf8("你好世界 hello 学习English词汇；乘风破浪 𠀀𠀁");
    const QStringList drawn_by = faces(font, text);
    QSet<QString> han_faces;
    int at = 0;
    for (int i = 0; i < text.size(); ++i, ++at) {
        const char32_t ch = text.at(i).isHighSurrogate()
                                ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                : text.at(i).unicode();
        if (ch > 0xFFFF)
            ++i;
        if (QChar::script(ch) != QChar::Script_Han)
            continue;
        const QString face = drawn_by.value(at);
        if (ch > 0xFFFF) {
            QVERIFY2(
                QRawFont::fromFont(QFont(face)).supportsCharacter(ch),
                qPrintable(QStringLiteral("U+%1 has no glyph in %2").arg(ch, 0, 16).arg(face)));
            continue;
        }
        han_faces.insert(face);
    }
    QVERIFY2(
        han_faces.size() == 1,
        qPrintable(QStringList(han_faces.begin(), han_faces.end()).join(QStringLiteral(", "))));
    const QString face = *han_faces.begin();
    QVERIFY2(QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese),
             qPrintable(face));
}

int main(int argc, char** argv) {
    load_font_aliases();
    QApplication app(argc, argv);
    TestTextLook test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_text_look.moc"
