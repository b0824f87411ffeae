#pragma once
// The phonetic line. Its caption is the font-position text the word lists hold; the phonetic
// font draws those positions as phonetic symbols. Where that font is not installed, the label
// draws each position as its IPA symbol in an IPA-capable font instead, leaving the caption
// unchanged.

#include "app/form_controls.h"

#include <functional>

class PhoneticLabel final : public Label {
    Q_OBJECT
public:
    using DisplayMap = std::function<QString(const QString&)>;

    explicit PhoneticLabel(QWidget* parent = nullptr);
    void setDisplayMap(DisplayMap map) { m_map = std::move(map); }
    // True when the font asked for is the one drawing, so the caption is drawn as it is.
    bool phonetic_font_installed() const;
    QFont display_font() const;
    QString display_text() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DisplayMap m_map;
};
