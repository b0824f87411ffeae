#pragma once
// The control kinds the form is built from: thin Qt widgets that keep the operations and events
// the handlers rely on (button codes and twip positions on mouse events, a timer with Interval
// and Enabled, option buttons that raise Click when code selects them, a text box indexed like
// its text with CR LF line ends).

#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/text_fit.h"

#include <vector>

class QMouseEvent;
class QPainter;

// Colours of a control as 0x00BBGGRR values: the text colour, and the back colour, which also
// makes the control fill its background.
void set_fore_color(QWidget* w, quint32 bgr);
quint32 fore_color(const QWidget* w);
void set_back_color(QWidget* w, quint32 bgr);
quint32 back_color(const QWidget* w);

// Mouse button code: 1 left, 2 right, 4 middle, summed. Shift code: 1 shift, 2 ctrl, 4 alt.
int button_code(Qt::MouseButtons buttons);
int shift_code(Qt::KeyboardModifiers modifiers);

// A label whose caption shrinks to fit the part of it that shows: by default the whole label,
// or a smaller box where other controls cover the rest of it.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    // The box, in the label's own coordinates, that the caption keeps inside; an empty rectangle
    // gives back the whole label.
    // The caption; assistive technology hears of a new one as a name change.
    void setText(const QString& text);
    void setTextBox(const QRect& box);
    QRect textBox() const;
    // The font the caption is drawn in now: font() where the caption fits, else smaller.
    virtual QFont drawnFont() const;
    // A caption of several lines may be drawn as one wrapped run, its lines joined by
    // `joiner`, where that is larger; an empty joiner (the default) keeps the lines.
    void setLineJoiner(const QString& joiner);
    // Fills the label with its back colour (the palette's window colour) before the caption.
    void setFillsBackground(bool fill);
    bool fillsBackground() const { return m_fill; }

signals:
    void Click();
    void DblClick();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void captionChanged(); // setText gave it another caption

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void paint_background(QPainter& p) const;
    int drawFlags() const;

private:
    bool m_pressed = false;
    bool m_fill = false;
    QRect m_text_box;
    QString m_joiner;
    mutable FitCache m_fit;
};

// A push button whose caption wraps at word (and ideograph) boundaries and keeps its line
// breaks, and shrinks where it would not fit, so a long meaning stays readable on an answer
// button.
class CommandButton final : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);
    // Where the caption is drawn, and the font it is drawn in now.
    QRect captionBox() const;
    QFont drawnFont() const;
    // As Label::setLineJoiner.
    void setLineJoiner(const QString& joiner);

signals:
    void Click();
    void MouseDown(int button, int shift, float x, float y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    const FittedText& fitted() const;
    QString m_joiner;
    mutable FitCache m_fit;
};

class OptionButton final : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent = nullptr);
    bool Value() const { return isChecked(); }
    // Selecting in code clears the others of the group and, if it was not selected, raises Click.
    void setValue(bool value);
    // Only the selected button takes the focus from the keyboard.
    void follow_selection();

signals:
    void Click();
};

class ComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);
    void AddItem(const QString& text) { addItem(text); }
    qint32 ItemData(int index) const;
    void setItemData32(int index, qint32 data);
    int ListCount() const { return count(); }
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index); // selects and raises Click as a pick does
    QString Text() const { return currentText(); }
    void setText(const QString& text); // selects the entry equal to text, raising Click
    void showPopup() override;         // the open list is wide enough for whole entries

signals:
    void Click();
    void Change(); // never raised by a pick: the list text cannot be typed
};

class ProgressBar final : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

signals:
    void MouseDown(int button, int shift, float x, float y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// A multi-line text box whose Text and selection count a line break as CR LF, as the texts
// written into it (and spoken from it) do; the selection stays visible without focus.
class TextBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);
    QString Text() const;
    // Text().sliced(from, to - from) without a copy of the whole text: the reader takes what
    // it speaks from a long text this way.
    QString text_range(qsizetype from, qsizetype to) const;
    void setText(const QString& text);
    // Adds text at the end, leaving the selection and the scroll position where they are.
    void append_text(const QString& text);
    int SelStart() const;
    int SelLength() const;
    void setSelStart(int start); // collapses the selection, as the toolkit does
    void setSelLength(int length);

private:
    int doc_position(int text_position) const;
    int text_position(int doc_position) const;
    // Document positions of the line breaks, found once per change of the text: the word
    // events of a long reading or export each map positions, and a walk of the whole text per
    // event made a burst of them freeze the window.
    const std::vector<int>& line_breaks() const;
    int breaks_before(int doc_position) const;

    mutable std::vector<int> m_breaks;
    mutable bool m_breaks_valid = false;
};

class FormTimer final : public QObject {
    Q_OBJECT
public:
    explicit FormTimer(QObject* parent = nullptr);
    int Interval() const { return m_interval; }
    void setInterval(int ms); // restarts the count when enabled
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled); // enabling always starts a new interval

signals:
    void Timer();

private:
    void restart();
    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};

// Outline rectangle and line: drawn only, presses go through to the window.
class Shape final : public QWidget {
public:
    explicit Shape(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

class Line final : public QWidget {
public:
    explicit Line(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
