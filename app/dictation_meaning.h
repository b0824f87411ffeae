#pragma once
// In dictation the meaning is the only written clue, and the headword's line above it stays
// empty until a wrong answer reveals the word: the meaning takes that line too, so that a
// meaning of several senses is drawn large enough to read, wrapped and whole. Once the word is
// revealed, or in the other modes, the meaning keeps to its own line.

#include <QObject>
#include <QRect>

class Label;
class QWidget;

class DictationMeaning final : public QObject {
public:
    // The headword's and the meaning's lines, dictation's box (shown in dictation alone) and
    // the control the meaning keeps clear of below.
    DictationMeaning(Label* headword, Label* meaning, QWidget* typed_box, const QWidget* below,
                     QObject* parent = nullptr);

    bool takes_headword_line() const { return m_taken; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    Label* m_headword;
    Label* m_meaning;
    QWidget* m_typed_box;
    const QWidget* m_below;
    QRect m_own;      // the meaning's line as laid out
    QRect m_own_text; // and the box its text keeps to
    bool m_taken = false;
};
