#include "app/answer_keys.h"

int answer_for_key(int key, Qt::KeyboardModifiers modifiers, const AnswerKeyContext& where) {
    if (!where.quiz || where.reader_has_focus || !where.has_answers)
        return 0;
    // Shift is let through: on some layouts the keypad sends its digits with it.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (key < Qt::Key_1 || key > Qt::Key_4)
        return 0;
    return key - Qt::Key_0;
}

bool is_replay_key(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers others = Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    return key == Qt::Key_R && (modifiers & Qt::ControlModifier) && !(modifiers & others);
}
