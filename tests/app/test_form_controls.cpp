// The control kinds the handlers rely on: the text box counts a line break as CR LF in its
// text and in its selection, as the log lines and the voice's word positions do.

#include "app/form_controls.h"

#include <QTest>

class TestFormControls final : public QObject {
    Q_OBJECT
private slots:
    void text_box_selection_data();
    void text_box_selection();
    void text_box_follows_edits();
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

// Positions follow the text as it is now, after each kind of change.
void TestFormControls::text_box_follows_edits() {
    TextBox box;
    box.setText(QStringLiteral("ab\r\ncd"));
    box.setSelStart(4);
    box.setSelLength(2);
    QCOMPARE(box.textCursor().selectedText(), QStringLiteral("cd"));

    QTextCursor end(box.document()); // a log line appended at the end
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\nef\ngh"));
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

QTEST_MAIN(TestFormControls)
#include "test_form_controls.moc"
