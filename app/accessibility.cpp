/*
 * Gives Qt's accessibility layer its view of the main window and the phonetic line, and puts names
 * and descriptions on the form's controls. Two factories are installed; Qt then calls them with a
 * class name and an object, and they answer with a special interface or null. The window's
 * interface works out its children anew for each query through one shared filter, so count, index
 * and position follow what is in view. Naming is a separate pass over a form that is already
 * built, driven by two tables of object names.
 */
#include "app/accessibility.h"

#include "app/phonetic_label.h"
#include "app/view_clip.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFocusFrame>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace {

// The phonetic line read as IPA; Qt's label tells of a new caption as a name change.
class PhoneticAccessible final : public QAccessibleWidget {
public:
    explicit PhoneticAccessible(PhoneticLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}
    // The label is asked again on each call, so the name is that of the word now shown. Other
    // kinds of text keep Qt's own answer. The cast holds because the constructor takes nothing but
    // a PhoneticLabel.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const PhoneticLabel*>(widget())->ipa_text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* phonetic_factory(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("PhoneticLabel") && object && object->isWidgetType())
        return new PhoneticAccessible(static_cast<PhoneticLabel*>(object));
    // Null tells Qt that this factory has no interface for the object, and the search goes on
    // elsewhere.
    return nullptr;
}

// The window: its children are the controls the current view shows. Those of a larger view lie
// outside the window and are no part of the tree until it opens.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
    // Nothing is cached, so an index holds only while the same widgets stay in view.
    int childCount() const override { return int(shown().size()); }
    // An index can be out of date by the time it is used, so the bounds are checked against a
    // fresh list: with three children in view, index 3 gives null.
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> list = shown();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list[index])
                   : nullptr;
    }
    // A control that has left the view is not in the list, so it gives -1, just as a null child
    // does.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() ? int(shown().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QWidget* w : shown()) {
            // x and y are screen coordinates, so each widget's rectangle is moved to the screen
            // before the test.
            if (QRect(w->mapToGlobal(QPoint()), w->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(w);
        }
        return nullptr;
    }

private:
    // The base's children (no windows, menus or focus frames), in view.
    QList<QWidget*> shown() const {
        QList<QWidget*> list;
        // Direct children only, in the order Qt holds them, which is also the index order. The
        // cast gives null for children that are not widgets, and these drop out.
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && !qobject_cast<QMenu*>(w) && !qobject_cast<QFocusFrame*>(w) &&
                lies_in_view(widget(), w))
                list.append(w);
        }
        return list;
    }
};

QAccessibleInterface* window_factory(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("Form1") && object && object->isWidgetType())
        return new WindowAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// One row of the naming table. An empty string means "leave alone"; null is not allowed, as the
// first character is read to tell the two apart.
struct Naming {
    const char* control;
    const char* name;        // empty: the control's own caption or text names it
    const char* description; // what it is for
};

// clang-format off
constexpr Naming namings[] = {
    {"disp_yb", "", QT_TRANSLATE_NOOP("accessibility", "Phonetic transcription of the word")},
    {"disp_en", "", QT_TRANSLATE_NOOP("accessibility", "The English word")},
    {"disp_cn", "", QT_TRANSLATE_NOOP("accessibility", "The Chinese meaning")},
    {"Label15", "", QT_TRANSLATE_NOOP("accessibility", "Score: the share of right answers")},
    {"Label17", "", QT_TRANSLATE_NOOP("accessibility", "Words in the book")},
    {"bookname", "", QT_TRANSLATE_NOOP("accessibility", "The book in use")},
    {"ProgressBar1", QT_TRANSLATE_NOOP("accessibility", "Progress through the book"), ""},
    {"answer1", "", QT_TRANSLATE_NOOP("accessibility", "Answer 1 (key 1)")},
    {"answer2", "", QT_TRANSLATE_NOOP("accessibility", "Answer 2 (key 2)")},
    {"answer3", "", QT_TRANSLATE_NOOP("accessibility", "Answer 3 (key 3)")},
    {"answer4", "", QT_TRANSLATE_NOOP("accessibility", "Answer 4 (key 4)")},
    {"typed_answer", QT_TRANSLATE_NOOP("accessibility", "The word as you heard it"), ""},
    {"typed_marks", QT_TRANSLATE_NOOP("accessibility", "Your spelling, letter by letter"), ""},
    {"setup", QT_TRANSLATE_NOOP("accessibility", "Speech panel"),
     QT_TRANSLATE_NOOP("accessibility", "Opens or closes the reader (Space)")},
    {"minikey", QT_TRANSLATE_NOOP("accessibility", "Back to the window"), ""},
    {"MainTxtBox", QT_TRANSLATE_NOOP("accessibility", "Text to read aloud"), ""},
    {"VoiceCB1", QT_TRANSLATE_NOOP("accessibility", "Voice A"), ""},
    {"VoiceCB2", QT_TRANSLATE_NOOP("accessibility", "Voice B"), ""},
    {"RateSldr", QT_TRANSLATE_NOOP("accessibility", "Speed"), ""},
    {"VolumeSldr", QT_TRANSLATE_NOOP("accessibility", "Volume"), ""},
    {"FormatCB", QT_TRANSLATE_NOOP("accessibility", "WAV format of the export"), ""},
    {"openfile", "", QT_TRANSLATE_NOOP("accessibility", "Opens a text file in the reader")},
    {"SpeakBtn", "", QT_TRANSLATE_NOOP("accessibility", "Reads the text aloud, or stops")},
    {"txt2wav", "", QT_TRANSLATE_NOOP("accessibility", "Exports the text to a WAV file")},
    {"RepeatSpin", QT_TRANSLATE_NOOP("accessibility", "Times each sentence is read"), ""},
    {"PauseSpin", QT_TRANSLATE_NOOP("accessibility", "Pause after each sentence, in seconds"), ""},
};
// clang-format on

// The panel's captions label the lists and sliders beside them.
constexpr std::pair<const char*, const char*> captions[] = {{"Label18", "VoiceCB1"},
                                                            {"Label2", "VoiceCB2"},
                                                            {"Label3", "RateSldr"},
                                                            {"Label4", "VolumeSldr"},
                                                            {"Label5", "FormatCB"}};

// The context must be the same "accessibility" that marks the strings in the table, or the
// translation is not found and the English text is used.
QString translated(const char* text) {
    return *text ? QCoreApplication::translate("accessibility", text) : QString();
}

} // namespace

void install_accessibility() {
    // A static local runs its initialiser once, so further calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(phonetic_factory);
        QAccessible::installFactory(window_factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void name_controls(QWidget* form) {
    // The buddy ties each caption to its control. These five controls also get a name of their own
    // from the table below.
    for (const auto& [caption, control] : captions) {
        auto* label = form->findChild<QLabel*>(QString::fromLatin1(caption));
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(control));
        // A form may lack either one; the pair is then skipped.
        if (label && w)
            label->setBuddy(w);
    }
    for (const Naming& n : namings) {
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(n.control));
        if (!w)
            continue;
        // Empty fields set nothing: disp_en gets just a description and goes on being named by its
        // text, VoiceCB1 gets just a name, and setup gets both.
        if (*n.name)
            w->setAccessibleName(translated(n.name));
        if (*n.description)
            w->setAccessibleDescription(translated(n.description));
    }
}
