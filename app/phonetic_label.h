#pragma once
// The phonetic line. Its caption is the font-position text the word lists hold; the phonetic
// font draws those positions as phonetic symbols. Where that font is not installed, the label
// draws each position as its IPA symbol in an IPA-capable font instead, leaving the caption
// unchanged.
//
// The line shows only above the English line, which covers its lower edge, and phonetic faces
// reach far below the baseline (ŋ, ʃ, ʒ). So the label sizes the glyph run from the ink of every
// symbol it may show, ascent to descent, to fit its text box, and centres it there: the size and
// the baseline are the same for every word.

#include "app/form_controls.h"

#include <functional>

class PhoneticLabel final : public Label {
    Q_OBJECT
public:
    using DisplayMap = std::function<QString(const QString&)>;

    explicit PhoneticLabel(QWidget* parent = nullptr);
    void setDisplayMap(DisplayMap map) { m_map = std::move(map); }
    // The captions' characters the size is chosen for, beyond the caption itself.
    void setRepertoire(const QString& font_text) { m_repertoire = font_text; }
    // True when the font asked for is the one drawing, so the caption is drawn as it is.
    bool phonetic_font_installed() const;
    // The face the line is drawn in, at the size the label asks for.
    QFont display_font() const;
    QString display_text() const;
    // The caption as IPA, whatever font draws it: what assistive technology reads.
    QString ipa_text() const { return m_map ? m_map(text()) : text(); }
    // display_font() at the size the caption is drawn in, and where its baseline starts.
    QFont drawnFont() const override;
    QPointF baseline_origin() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString shown(const QString& font_text) const;
    struct Fit {
        QFont font;
        QPointF origin;
    };
    Fit fit() const;

    DisplayMap m_map;
    QString m_repertoire;
};
