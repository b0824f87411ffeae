#pragma once
// The records a study step works on: it reads the word book and the toggles and writes the quiz.

#include "state/display_toggles.h"
#include "state/quiz_state.h"
#include "state/word_book.h"

namespace study {

struct Records {
    const WordBook& book;
    const DisplayToggles& toggles;
    QuizState& quiz; // written even through a const Records
    // Where the choices of a book too small for four different ones come from; none: they
    // stay repeated.
    const WordBook* spare = nullptr;
};

} // namespace study
