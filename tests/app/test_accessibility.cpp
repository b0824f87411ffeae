// What assistive technology finds in the window, asked through QAccessible offscreen: a name on
// every control, the word lines telling of a new word, the answer judged by a sign as well as a
// colour, and every control of the quiz and the reader reached by Tab with its focus seen.

#include "app/phonetic_label.h"
#include "app/study_loop.h"
#include "tests/app/form_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <set>

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void every_control_has_a_name();
    void word_lines_announce_a_new_word();
    void answer_told_by_a_sign_data();
    void answer_told_by_a_sign();
    void keyboard_reaches_every_control_with_visible_focus();
    void tab_and_tree_keep_to_the_view_data();
    void tab_and_tree_keep_to_the_view();
};

namespace {

QString accessible(QWidget* w, QAccessible::Text t = QAccessible::Name) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(t) : QString();
}

// The quiz with a question asked, and the reader open below it.
std::unique_ptr<FormFixture> quiz_with_reader() {
    auto f = std::make_unique<FormFixture>(true);
    f->c().win_mini->trigger();
    f->form->study_loop().Timer1_Timer();
    emit f->c().setup->Click();
    return f;
}

std::vector<QWidget*> controls(QWidget* form) {
    std::vector<QWidget*> found;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QSlider*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QProgressBar*>(w) || qobject_cast<QSpinBox*>(w) ||
                             qobject_cast<QLabel*>(w);
        if (control && w->isVisibleTo(form) && w->parentWidget() == form)
            found.push_back(w);
    }
    return found;
}

std::vector<std::pair<QObject*, QAccessible::Event>>* events = nullptr;
void record(QAccessibleEvent* e) {
    if (events)
        events->emplace_back(e->object(), e->type());
}

} // namespace

void TestAccessibility::every_control_has_a_name() {
    auto f = quiz_with_reader();
    QVERIFY(f->loaded);
    for (QWidget* w : controls(f->form.get())) {
        // A label without a caption shows nothing, so there is nothing to read.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text().isEmpty())
            continue;
        QVERIFY2(!accessible(w).isEmpty(), qPrintable(w->objectName()));
    }
    // The ones whose captions say little are named and described.
    // A list is read by its choice, and named by its caption beside it.
    QCOMPARE(f->c().VoiceCB1->accessibleName(), QStringLiteral("Voice A"));
    QCOMPARE(accessible(f->c().VoiceCB1), f->c().VoiceCB1->currentText());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f->c().VoiceCB1);
    const auto labels = list->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("语音A"));
    QCOMPARE(accessible(f->c().RateSldr), QStringLiteral("Speed"));
    QCOMPARE(accessible(f->c().MainTxtBox), QStringLiteral("Text to read aloud"));
    QCOMPARE(accessible(f->c().answer2, QAccessible::Description),
             QStringLiteral("Answer 2 (key 2)"));
    QCOMPARE(accessible(f->c().mode_options[1]), f->c().mode_captions[1]->text());
    // An answer is named by the meaning it shows.
    QCOMPARE(accessible(f->c().answer1), f->c().answer1->text());
}

void TestAccessibility::word_lines_announce_a_new_word() {
    FormFixture f(true);
    QVERIFY(f.loaded);
    const Controls& c = f.c();
    std::vector<std::pair<QObject*, QAccessible::Event>> seen;
    events = &seen;
    QAccessible::setActive(true); // as when a screen reader listens
    QAccessible::installUpdateHandler(record);
    QStringList words;
    for (int i = 0; i < 5; ++i) {
        f.form->study_loop().Timer1_Timer(); // a browse word
        // Each line is named by what it shows now; the phonetic line as IPA.
        QCOMPARE(accessible(c.disp_en), c.disp_en->text());
        QCOMPARE(accessible(c.disp_cn), c.disp_cn->text());
        QCOMPARE(accessible(c.disp_yb), c.disp_yb->ipa_text());
        if (!c.disp_yb->text().isEmpty())
            QVERIFY(accessible(c.disp_yb) != c.disp_yb->text());
        words << accessible(c.disp_en);
    }
    const bool active = QAccessible::isActive();
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);
    events = nullptr;
    words.removeDuplicates();
    QVERIFY(words.size() > 1);
    // Qt passes events on only where the platform has an accessibility bridge.
    if (!active)
        QSKIP("no accessibility bridge on this platform: the name change events go nowhere");
    for (QWidget* line : {static_cast<QWidget*>(c.disp_en), static_cast<QWidget*>(c.disp_cn),
                          static_cast<QWidget*>(c.disp_yb)}) {
        const bool told = std::any_of(seen.begin(), seen.end(), [&](const auto& e) {
            return e.first == line && e.second == QAccessible::NameChanged;
        });
        QVERIFY2(told, qPrintable(line->objectName()));
    }
}

void TestAccessibility::answer_told_by_a_sign_data() {
    QTest::addColumn<bool>("right");
    QTest::newRow("right") << true;
    QTest::newRow("wrong") << false;
}

void TestAccessibility::answer_told_by_a_sign() {
    QFETCH(bool, right);
    FormFixture f(true);
    QVERIFY(f.loaded);
    const Controls& c = f.c();
    c.win_mini->trigger();
    f.form->study_loop().Timer1_Timer();
    QVERIFY(c.judged->text().isEmpty()); // nothing while the question waits
    const int slot = f.quiz().answer_slot;
    const int index = right ? 3 - slot : (3 - slot + 1) % 4; // answer1 has code 3
    c.answers()[std::size_t(index)]->click();
    QCOMPARE(c.judged->text(), right ? QStringLiteral("✓") : QStringLiteral("✗"));
    QCOMPARE(accessible(c.judged), right ? QStringLiteral("Right") : QStringLiteral("Wrong"));
    // Beside the score, and gone with the next question.
    QVERIFY(c.judged->geometry().left() >= c.Label15->geometry().left());
    QVERIFY(!c.judged->geometry().intersects(c.Label17->geometry()));
    f.form->study_loop().Timer1_Timer();
    QVERIFY(c.judged->text().isEmpty());
}

void TestAccessibility::keyboard_reaches_every_control_with_visible_focus() {
    auto f = quiz_with_reader();
    QVERIFY(f->loaded);
    f->form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f->form.get()));
    const Controls& c = f->c();
    // The question's word is spoken in real time, and the reader's file buttons are off while
    // it is: they are in the Tab order again once it is said.
    QTRY_VERIFY_WITH_TIMEOUT(!f->speech_state().speaking, 30000);
    QVERIFY(c.openfile->isEnabled() && c.txt2wav->isEnabled());
    c.MainTxtBox->setFocus();
    std::set<QWidget*> reached;
    for (int i = 0; i < 60; ++i) {
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now);
        reached.insert(now);
        QTest::keyClick(now, Qt::Key_Tab);
    }
    std::vector<QWidget*> wanted{c.MainTxtBox, c.SpeakBtn, c.VoiceCB1, c.VoiceCB2,   c.openfile,
                                 c.txt2wav,    c.FormatCB, c.RateSldr, c.VolumeSldr, c.setup};
    for (CommandButton* a : c.answers())
        wanted.push_back(a);
    wanted.push_back(c.mode_options[0]); // of the modes, the chosen one
    for (QWidget* w : wanted) {
        QVERIFY2(reached.count(w), qPrintable(w->objectName() + " is not reached by Tab"));
        // Focus is seen: the control looks different with it.
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(w->hasFocus());
        const QImage focused = w->grab().toImage();
        c.form1->setFocus();
        f->form->setFocus();
        w->clearFocus();
        const QImage plain = w->grab().toImage();
        QVERIFY2(focused != plain, qPrintable(w->objectName() + " shows no focus"));
    }
}

void TestAccessibility::tab_and_tree_keep_to_the_view_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("least_stops"); // at least this many controls Tab reaches
    QTest::newRow("browse strip") << "browse" << 0;
    QTest::newRow("quiz view") << "quiz" << 5;
    QTest::newRow("dictation") << "dictation" << 2;
    QTest::newRow("full view") << "full" << 14;
    QTest::newRow("key") << "key" << 1;
}

// Every Tab (and Shift+Tab) stop lies inside the window as the view shows it, and the window's
// accessible children are the controls it shows: the reader's controls below the quiz view
// are neither until the reader opens.
void TestAccessibility::tab_and_tree_keep_to_the_view() {
    QFETCH(QString, view);
    QFETCH(int, least_stops);
    FormFixture f(true);
    QVERIFY(f.loaded);
    const Controls& c = f.c();
    c.Timer1->setEnabled(false);
    if (view != QLatin1String("browse") && view != QLatin1String("key"))
        c.win_mini->trigger();
    if (view == QLatin1String("dictation"))
        c.mode_captions[4]->Click();
    if (view == QLatin1String("full"))
        emit c.setup->Click();
    if (view == QLatin1String("key"))
        c.win_min->trigger();
    QApplication::setActiveWindow(f.form.get());
    QCoreApplication::processEvents(); // as the learner's first key would find it
    const QRect window = f.form->rect();
    auto in_view = [&](const QWidget* w) {
        return window.contains(QRect(w->mapTo(f.form.get(), QPoint()), w->size()));
    };
    std::set<QWidget*> stops;
    for (const Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        for (int i = 0; i < 40; ++i) {
            QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : f.form.get();
            QTest::keyClick(now, Qt::Key_Tab, direction);
            QWidget* reached = QApplication::focusWidget();
            if (!reached || reached == f.form.get())
                continue;
            QVERIFY2(in_view(reached),
                     qPrintable(QStringLiteral("%1: Tab reached %2, outside the %3x%4 window")
                                    .arg(view, reached->objectName())
                                    .arg(window.width())
                                    .arg(window.height())));
            stops.insert(reached);
        }
    }
    QVERIFY2(int(stops.size()) >= least_stops, qPrintable(QString::number(stops.size())));
    const bool reader = view == QLatin1String("full");
    QCOMPARE(stops.count(c.SpeakBtn) == 1, reader);

    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(f.form.get());
    QVERIFY(tree);
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* child = tree->child(i);
        QVERIFY(child && child->object() && child->object()->isWidgetType());
        const auto* w = static_cast<QWidget*>(child->object());
        QCOMPARE(tree->indexOfChild(child), i);
        QVERIFY2(window.intersects(QRect(w->mapTo(f.form.get(), QPoint()), w->size())),
                 qPrintable(view + ": the tree holds " + w->objectName() + ", outside the window"));
    }
    // The reader's controls, wherever in the tree, only with the reader open.
    std::function<bool(QAccessibleInterface*)> holds_speak = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (child && (child->object() == c.SpeakBtn ||
                          (!child->state().invisible && holds_speak(child))))
                return true;
        }
        return false;
    };
    QCOMPARE(holds_speak(tree), reader);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
