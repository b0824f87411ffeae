#include "app/phonetic_label.h"

#include <QFontInfo>
#include <QPainter>

PhoneticLabel::PhoneticLabel(QWidget* parent) : Label(parent) {}

bool PhoneticLabel::phonetic_font_installed() const {
    return QFontInfo(font()).family() == font().family();
}

QFont PhoneticLabel::display_font() const {
    if (phonetic_font_installed())
        return font();
    QFont f = font();
    // The CJK fonts lack several IPA symbols, so an IPA-complete family comes first.
    f.setFamilies({QStringLiteral("Charis SIL"), QStringLiteral("Doulos SIL"),
                   QStringLiteral("DejaVu Sans")});
    return f;
}

QString PhoneticLabel::display_text() const {
    if (phonetic_font_installed() || !m_map)
        return text();
    return m_map(text());
}

void PhoneticLabel::paintEvent(QPaintEvent* e) {
    if (phonetic_font_installed()) {
        Label::paintEvent(e);
        return;
    }
    QPainter p(this); // the background is already filled
    p.setFont(display_font());
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), int(alignment()), display_text());
}
