#pragma once
// Answering from the keyboard: keys 1 to 4 (main row or keypad) click the answer buttons in
// reading order, answer1 top left, answer2 top right, answer3 bottom left, answer4 bottom right.

#include <Qt>

// Where the keys act: the quiz runs, the reader box does not hold the focus (there digits are
// text), and the buttons hold a question.
struct AnswerKeyContext {
    bool quiz = false;
    bool reader_has_focus = false;
    bool has_answers = false;
};

// The answer button (1..4) a key press clicks, or 0 for none.
int answer_for_key(int key, Qt::KeyboardModifiers modifiers, const AnswerKeyContext& where);

// Ctrl+R: say the dictated word again.
bool is_replay_key(int key, Qt::KeyboardModifiers modifiers);
