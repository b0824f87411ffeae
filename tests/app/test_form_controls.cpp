// The control kinds the handlers rely on: the text box counts a line break as CR LF in its
// text and in its selection, as the log lines and the voice's word positions do; a button's
// caption wraps inside it.

#include "app/form_controls.h"

#include <QTest>

class TestFormControls final : public QObject {
    Q_OBJECT
private slots:
    void text_box_selection_data();
    void text_box_selection();
    void text_box_follows_edits();
    void text_box_range_data();
    void text_box_range();
    void button_caption_wraps();
};

void TestFormControls::text_box_selection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("sel_start"); // read back
    QTest::addColumn<int>("sel_length");
    QTest::addColumn<QString>("selected"); // as the box shows it, a break as one character

    const QString lines = QStringLiteral("one\r\ntwo\r\nthree");
    QTest::newRow("first word") << lines << 0 << 3 << 0 << 3 << "one";
    QTest::newRow("second line") << lines << 5 << 3 << 5 << 3 << "two";
    QTest::newRow("third line") << lines << 10 << 5 << 10 << 5 << "three";
    QTest::newRow("across a break") << lines << 2 << 5 << 2 << 5 << "e\ntw";
    QTest::newRow("from the CR") << lines << 3 << 2 << 3 << 2 << "\n";
    QTest::newRow("from between CR and LF") << lines << 4 << 3 << 5 << 3 << "two";
    QTest::newRow("end of text") << lines << 15 << 0 << 15 << 0 << "";
    QTest::newRow("start past the end") << lines << 40 << 3 << 15 << 0 << "";
    QTest::newRow("length past the end") << lines << 12 << 40 << 12 << 3 << "ree";
    QTest::newRow("negative start") << lines << -3 << 3 << 0 << 3 << "one";
    const QString blank_lines = QStringLiteral("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("after empty lines") << blank_lines << 7 << 1 << 7 << 1 << "b";
    QTest::newRow("over empty lines") << blank_lines << 1 << 6 << 1 << 6 << "\n\n\n";
    QTest::newRow("after the final break") << blank_lines << 10 << 0 << 10 << 0 << "";
    QTest::newRow("no breaks") << QStringLiteral("plain words") << 6 << 5 << 6 << 5 << "words";
    QTest::newRow("empty box") << QString() << 2 << 2 << 0 << 0 << "";
}

void TestFormControls::text_box_selection() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    TextBox box;
    box.setText(text);
    QCOMPARE(box.Text(), text);
    box.setSelStart(start);
    QCOMPARE(box.SelLength(), 0); // a new start collapses the selection
    box.setSelLength(length);
    QTEST(box.SelStart(), "sel_start");
    QTEST(box.SelLength(), "sel_length");
    QString selected = box.textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QTEST(selected, "selected");
}

void TestFormControls::text_box_range_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("lines") << QStringLiteral("one\r\ntwo\r\nthree");
    QTest::newRow("empty lines and a final break") << QStringLiteral("a\r\n\r\n\r\nb\r\n");
    QTest::newRow("no breaks") << QStringLiteral("plain words");
    QTest::newRow("empty box") << QString();
    QTest::newRow("a no-break space and a surrogate pair")
        << QStringLiteral("a\u00A0b\r\n\U0001F600 c");
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("one\u2028two\r\nthree\u2029four");
}

// Every stretch of the text, the ends also out of range and between CR and LF, reads as
// Text() has it.
void TestFormControls::text_box_range() {
    QFETCH(QString, text);
    TextBox box;
    box.setText(text);
    const QString whole = box.Text();
    QCOMPARE(whole, box.toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    const qsizetype n = whole.size();
    for (qsizetype from = -1; from <= n + 1; ++from)
        for (qsizetype to = from; to <= n + 2; ++to) {
            const qsizetype a = qBound(qsizetype(0), from, n);
            const qsizetype b = qBound(a, to, n);
            QCOMPARE(box.text_range(from, to), whole.sliced(a, b - a));
        }
}

// Positions follow the text as it is now, after each kind of change.
void TestFormControls::text_box_follows_edits() {
    TextBox box;
    box.setText(QStringLiteral("ab\r\ncd"));
    box.setSelStart(4);
    box.setSelLength(2);
    QCOMPARE(box.textCursor().selectedText(), QStringLiteral("cd"));

    box.append_text(QStringLiteral("\r\nef\r\ngh")); // log lines appended at the end
    QCOMPARE(box.SelStart(), 4);                     // the selection stays
    QCOMPARE(box.SelLength(), 2);
    QCOMPARE(box.Text(), QStringLiteral("ab\r\ncd\r\nef\r\ngh"));
    box.setSelStart(12);
    box.setSelLength(2);
    QCOMPARE(box.textCursor().selectedText(), QStringLiteral("gh"));

    QTextCursor front(box.document()); // lines typed before the selection
    front.insertText(QStringLiteral("x\ny\n"));
    QCOMPARE(box.SelStart(), 18);
    QCOMPARE(box.SelLength(), 2);

    box.setText(QStringLiteral("one line"));
    box.setSelStart(4);
    box.setSelLength(4);
    QCOMPARE(box.textCursor().selectedText(), QStringLiteral("line"));
    QCOMPARE(box.SelStart(), 4);
}

// A meaning longer than the button is wide breaks into lines that stay inside it.
void TestFormControls::button_caption_wraps() {
    CommandButton button;
    button.resize(143, 57); // an answer button
    button.setText(QStringLiteral("(车)进站，(车辆)靠边停，靠站停车，停靠"));
    const QImage image = button.grab().toImage();
    const int inset = 4; // inside the frame
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x)
            if (qGray(image.pixel(x, y)) < 96) {
                top = qMin(top, y);
                bottom = qMax(bottom, y);
                left = qMin(left, x);
                right = qMax(right, x);
            }
    QVERIFY(bottom >= 0);
    QVERIFY2(bottom - top + 1 > 3 * button.fontMetrics().height() / 2, "one line only");
    QVERIFY2(left > inset && right < image.width() - inset - 1, "text runs to the edges");
}

QTEST_MAIN(TestFormControls)
#include "test_form_controls.moc"
