#pragma once
// Dictation's box takes Latin letters even while a Chinese input method is on. A hint that only
// Latin is wanted is ignored by some input methods (fcitx5 showed its pinyin preedit), so the
// box turns the input method off while it holds the focus, and back on as it hands the focus
// back. The toolkit turns it on again as the box leaves read-only; that is undone too.

class QLineEdit;

void keep_input_method_off(QLineEdit* box);
