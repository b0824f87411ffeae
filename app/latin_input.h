#pragma once
// Dictation's box takes Latin letters even while a Chinese input method is on. A hint that only
// Latin is wanted is ignored by some input methods (fcitx5 showed its pinyin preedit), so the
// box turns the input method off while it holds the focus, and back on as it hands the focus
// back. The toolkit turns it on again as the box leaves read-only; that is undone too.

#include <QLineEdit>

class LatinLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit LatinLineEdit(QWidget* parent = nullptr);
    // What the input method asks: not enabled while the attribute is off (a line edit would
    // answer from its read-only state alone).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
};
