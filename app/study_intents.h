#pragma once
// What the other parts of the window may ask of the study loop. Only the loop drives Timer1 and
// writes the score, the progress bar and the quiz state; the others say what they want here.

#include "study/quiz_modes.h"

class StudyIntents {
public:
    // The pause before the loop's next step when another part restarts it.
    static constexpr int restart_interval_ms = 100;

    // The next step comes `ms` from now.
    virtual void restart(int ms) = 0;
    // Holds the loop where it is, and lets it go on.
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool running() const = 0;
    // A fresh score: no answers counted, " 0%".
    virtual void reset_score() = 0;
    // A new book: from its first word, fresh score and progress, empty display lines, the next
    // step soon.
    virtual void start_over() = 0;
    // Browse mode, or the quiz.
    virtual bool browsing() const = 0;
    virtual void set_browsing(bool browse) = 0;
    // Clears display and buttons, gives the buttons the mode's font, resets the score and
    // restarts the loop soon.
    virtual void reset_quiz(const study::AnswerFont& font) = 0;

protected:
    ~StudyIntents() = default;
};
