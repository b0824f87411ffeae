#include "app/form_controls.h"

#include "app/units.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

int button_code(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int shift_code(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

void set_fore_color(QWidget* w, quint32 bgr) {
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, bgr_color(bgr));
    w->setPalette(p);
}

quint32 fore_color(const QWidget* w) {
    return color_bgr(w->palette().color(QPalette::WindowText));
}

void set_back_color(QWidget* w, quint32 bgr) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, bgr_color(bgr));
    p.setColor(QPalette::Button, bgr_color(bgr));
    w->setPalette(p);
    // A label fills its own background: a label the toolkit fills counts as opaque, and under a
    // window mask the toolkit then leaves its caption out of what reaches the screen.
    if (auto* label = qobject_cast<Label*>(w))
        label->setFillsBackground(true);
    else
        w->setAutoFillBackground(true);
}

quint32 back_color(const QWidget* w) {
    return color_bgr(w->palette().color(QPalette::Window));
}

namespace {
float tx(QMouseEvent* e) {
    return float(px_to_twips(e->position().x()));
}
float ty(QMouseEvent* e) {
    return float(px_to_twips(e->position().y()));
}
} // namespace

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText); // meanings may hold "<" and must never turn into markup
}

void Label::setText(const QString& text) {
    if (text == this->text())
        return;
    QLabel::setText(text);
    // Named by its caption (no name of its own): the new caption is the new name.
    if (accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    emit captionChanged();
}

void Label::setTextBox(const QRect& box) {
    m_text_box = box;
    update();
}

QRect Label::textBox() const {
    return m_text_box.isEmpty() ? contentsRect() : m_text_box;
}

int Label::drawFlags() const {
    return int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
}

QFont Label::drawnFont() const {
    return m_fit.fit(font(), text(), textBox().size(), drawFlags(), m_joiner).font;
}

void Label::setLineJoiner(const QString& joiner) {
    m_joiner = joiner;
    update();
}

void Label::setFillsBackground(bool fill) {
    m_fill = fill;
    update();
}

void Label::paint_background(QPainter& p) const {
    if (m_fill)
        p.fillRect(rect(), palette().color(QPalette::Window));
}

// Plain captions only (the text format is fixed), so drawing them here loses nothing the
// label would draw.
void Label::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_background(p);
    if (text().isEmpty())
        return;
    const FittedText& f = m_fit.fit(font(), text(), textBox().size(), drawFlags(), m_joiner);
    p.setFont(f.font);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(textBox(), drawFlags() | (f.joined ? Qt::TextWordWrap : 0), f.text);
}

// A press belongs to the topmost control under the pointer, labels included, so it is
// accepted here and never reaches the window.
void Label::mousePressEvent(QMouseEvent* e) {
    e->accept();
    m_pressed = e->button() == Qt::LeftButton;
    emit MouseDown(button_code(e->button()), shift_code(e->modifiers()), tx(e), ty(e));
}

void Label::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    emit MouseMove(button_code(e->buttons()), shift_code(e->modifiers()), tx(e), ty(e));
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->pos());
    m_pressed = false;
    if (click)
        emit Click();
}

// The second press of a double-click raises DblClick only.
void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    m_pressed = false;
    if (e->button() == Qt::LeftButton)
        emit DblClick();
}

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, &CommandButton::Click);
}

void CommandButton::mousePressEvent(QMouseEvent* e) {
    emit MouseDown(button_code(e->button()), shift_code(e->modifiers()), tx(e), ty(e));
    if (e->button() == Qt::LeftButton)
        QPushButton::mousePressEvent(e);
    else
        e->accept();
}

namespace {
constexpr int caption_flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

QRect CommandButton::captionBox() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()
        ->subElementRect(QStyle::SE_PushButtonContents, &option, this)
        .adjusted(2, 0, -2, 0);
}

void CommandButton::setLineJoiner(const QString& joiner) {
    m_joiner = joiner;
    update();
}

// CR LF line ends draw as one break.
const FittedText& CommandButton::fitted() const {
    return m_fit.fit(font(), text(), captionBox().size(), caption_flags, m_joiner);
}

QFont CommandButton::drawnFont() const {
    return fitted().font;
}

void CommandButton::paintEvent(QPaintEvent* e) {
    if (text().isEmpty() || !icon().isNull()) {
        QPushButton::paintEvent(e);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const FittedText& f = fitted();
    p.setFont(f.font);
    p.drawItemText(captionBox(), caption_flags, palette(), isEnabled(), f.text,
                   QPalette::ButtonText);
}

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent) {
    connect(this, &QRadioButton::clicked, this, &OptionButton::Click);
    connect(this, &QRadioButton::toggled, this, &OptionButton::follow_selection);
}

// Of the group only the selected button is a tab stop; a click still gives focus.
void OptionButton::follow_selection() {
    setFocusPolicy(isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void OptionButton::setValue(bool value) {
    const bool was = isChecked();
    setChecked(value);
    if (value && !was)
        emit Click();
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &ComboBox::Click);
}

qint32 ComboBox::ItemData(int index) const {
    return itemData(index).toInt();
}

void ComboBox::setItemData32(int index, qint32 data) {
    setItemData(index, data);
}

void ComboBox::setListIndex(int index) {
    setCurrentIndex(index);
    if (index >= 0 && index < count())
        emit Click();
}

void ComboBox::setText(const QString& text) {
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setListIndex(index);
}

void ComboBox::showPopup() {
    const int needed =
        view()->sizeHintForColumn(0) + view()->verticalScrollBar()->sizeHint().width() + 8;
    view()->setMinimumWidth(qMax(width(), needed));
    QComboBox::showPopup();
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void ProgressBar::mousePressEvent(QMouseEvent* e) {
    e->accept();
    emit MouseDown(button_code(e->button()), shift_code(e->modifiers()), tx(e), ty(e));
}

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab moves on, as from every other control, so that the keyboard reaches the panel.
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_breaks_valid = false; });
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

namespace {

// The characters that toPlainText() turns into a line break: the frame marks and the
// paragraph and line separators.
bool plain_break(QChar u) {
    return u == QChar(0xfdd0) || u == QChar(0xfdd1) || u == QChar::ParagraphSeparator ||
           u == QChar::LineSeparator;
}

// A stretch of one block as Text() has it: each line break CR LF, a no-break space a space.
void append_plain(QString& out, QStringView line) {
    for (const QChar u : line) {
        if (plain_break(u))
            out += QStringLiteral("\r\n");
        else
            out += u == QChar::Nbsp ? QChar(u' ') : u;
    }
}

} // namespace

// Block by block into one buffer: a long text is copied once, not twice or three times as
// toPlainText() and the CR LF replacement did.
QString TextBox::Text() const {
    const QTextDocument* doc = document();
    QString text;
    text.reserve(doc->characterCount() - 1 + qsizetype(line_breaks().size()));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin())
            text += QStringLiteral("\r\n");
        append_plain(text, b.text());
    }
    return text;
}

QString TextBox::text_range(qsizetype from, qsizetype to) const {
    // Text positions that fall between CR and LF map to the next line: cut from the line end
    // found, then trim to the exact units asked for.
    const QTextDocument* doc = document();
    const int end = text_position(doc->characterCount() - 1);
    from = qBound(qsizetype(0), from, qsizetype(end));
    to = qBound(from, to, qsizetype(end));
    if (from == to)
        return {};
    const int doc_from = qMax(0, doc_position(int(from)) - 1);
    const int doc_to = doc_position(int(to));
    QString text;
    text.reserve(doc_to - doc_from + breaks_before(doc_to) - breaks_before(doc_from));
    for (QTextBlock b = doc->findBlock(doc_from); b.isValid() && b.position() < doc_to;
         b = b.next()) {
        const QString line = b.text();
        const int start = b.position();
        const qsizetype first = qMax(0, doc_from - start);
        const qsizetype last = qMin(line.size(), qsizetype(doc_to - start));
        if (last > first)
            append_plain(text, QStringView(line).sliced(first, last - first));
        const int separator = start + int(line.size());
        if (b.next().isValid() && separator >= doc_from && separator < doc_to)
            text += QStringLiteral("\r\n");
    }
    // In place: a reading of the whole text holds no second copy of it.
    text.truncate(to - text_position(doc_from));
    text.remove(0, from - text_position(doc_from));
    return text;
}

void TextBox::setText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(plain);
}

// Block by block, without a copy of the whole text.
const std::vector<int>& TextBox::line_breaks() const {
    if (!m_breaks_valid) {
        m_breaks.clear();
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            const QString line = b.text();
            for (qsizetype i = 0; i < line.size(); ++i)
                if (plain_break(line.at(i)))
                    m_breaks.push_back(b.position() + int(i));
            if (b.next().isValid())
                m_breaks.push_back(b.position() + int(line.size()));
        }
        m_breaks_valid = true;
    }
    return m_breaks;
}

int TextBox::breaks_before(int doc_position) const {
    const std::vector<int>& breaks = line_breaks();
    return int(std::lower_bound(breaks.begin(), breaks.end(), doc_position) - breaks.begin());
}

// The document holds one position per line break where Text() has two (CR LF). A text
// position between CR and LF maps to the start of the next line.
int TextBox::doc_position(int text_position) const {
    int lo = 0;
    int hi = document()->characterCount() - 1; // the length of the plain text
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (mid + breaks_before(mid) >= text_position)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

int TextBox::text_position(int doc_position) const {
    const int end = qBound(0, doc_position, document()->characterCount() - 1);
    return end + breaks_before(end);
}

void TextBox::append_text(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Positions, not a cursor: a cursor would move with the insertion.
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(plain);
    // A selection reaching the end would grow over the new text.
    QTextCursor kept = textCursor();
    if (kept.anchor() != anchor || kept.position() != position) {
        kept.setPosition(anchor);
        kept.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(kept);
    }
}

int TextBox::SelStart() const {
    return text_position(textCursor().selectionStart());
}

int TextBox::SelLength() const {
    const QTextCursor c = textCursor();
    return text_position(c.selectionEnd()) - text_position(c.selectionStart());
}

void TextBox::setSelStart(int start) {
    QTextCursor c = textCursor();
    c.setPosition(doc_position(qMax(0, start)));
    setTextCursor(c);
}

void TextBox::setSelLength(int length) {
    QTextCursor c = textCursor();
    const int start = SelStart();
    c.setPosition(doc_position(start));
    c.setPosition(doc_position(start + qMax(0, length)), QTextCursor::KeepAnchor);
    setTextCursor(c); // also scrolls the selection into view
}

FormTimer::FormTimer(QObject* parent) : QObject(parent) {
    // A coarse timer fires up to 5 % early: a 2 s browse word would come after 1.9 s.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FormTimer::Timer);
}

void FormTimer::setInterval(int ms) {
    m_interval = ms;
    if (m_enabled)
        restart();
}

void FormTimer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (enabled)
        restart();
    else
        m_timer.stop();
}

void FormTimer::restart() {
    if (m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop(); // an interval of 0 never ticks
}

Shape::Shape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(palette_role(SystemColor::Highlight)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

Line::Line(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(palette_role(SystemColor::Highlight)));
}
