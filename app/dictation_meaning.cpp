#include "app/dictation_meaning.h"

#include "app/form_controls.h"

#include <QEvent>

DictationMeaning::DictationMeaning(Label* headword, Label* meaning, QWidget* typed_box,
                                   const QWidget* below, QObject* parent)
    : QObject(parent), m_headword(headword), m_meaning(meaning), m_typed_box(typed_box),
      m_below(below), m_own(meaning->geometry()), m_own_text(meaning->textBox()) {
    typed_box->installEventFilter(this);
    connect(headword, &Label::captionChanged, this, &DictationMeaning::apply);
    apply();
}

bool DictationMeaning::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_typed_box &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        apply();
    return false;
}

void DictationMeaning::apply() {
    const bool take = !m_typed_box->isHidden() && m_headword->text().isEmpty();
    if (take == m_taken)
        return;
    m_taken = take;
    if (!take) {
        m_meaning->setGeometry(m_own);
        m_meaning->setTextBox(m_own_text);
        return;
    }
    // From the headword line's top to the foot of the meaning's own line, its text clear of the
    // control below as before; the headword line's empty black lies under it.
    const int top = m_headword->y();
    m_meaning->setGeometry(m_own.x(), top, m_own.width(), m_own.bottom() + 1 - top);
    // Made after the headword's line, the meaning's lies above it already.
    m_meaning->setTextBox(QRect(0, 0, m_own.width(), m_own_text.height() + (m_own.y() - top)));
}
