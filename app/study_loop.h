#pragma once
// The study loop on the window: the ticks of Timer1 (browse step or quiz question), the answer
// buttons and check_answer, the quiz mode row and reset_quiz, and the dispyb menu item. The
// steps themselves are the pure functions of study/; this class puts their results on the
// controls and pronounces through the word speech the form hands it.

#include "app/controls.h"
#include "state/display_toggles.h"
#include "state/quiz_state.h"
#include "state/speech_state.h"
#include "state/word_book.h"
#include "study/browse_step.h"
#include "study/question_builders.h"
#include "study/quiz_modes.h"
#include "study/random_source.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// How the loop reaches the voice. speak_word and alternate_voice are the speech panel's
// procedures (purge first while speaking, then speak asynchronously; flip voice_toggle and
// apply list A or B). purge speaks the empty text with the purge flag. Unset members do
// nothing, so the loop runs before the voice exists.
struct WordSpeech {
    std::function<void(const QString&)> speak_word;
    std::function<void()> alternate_voice;
    std::function<void()> purge;
};

class StudyLoop final : public QObject {
    Q_OBJECT
public:
    static constexpr int browse_interval_ms = 2000;
    static constexpr int restart_interval_ms = 100;

    StudyLoop(const WordBook& book, QuizState& quiz, DisplayToggles& toggles,
              const SpeechState& speech_state, Controls& c, QObject* parent = nullptr);

    // Connects the handlers to Timer1, the answer buttons, the mode row and dispyb.
    void bind();
    void set_speech(WordSpeech speech) { m_speech = std::move(speech); }
    void set_random_source(std::unique_ptr<study::RandomSource> random);

    // Timer1's Timer event: one step of the loop.
    void Timer1_Timer();
    void DC_Test_auto();
    // Asks in the mode of the first selected option button; returns the right button's code.
    quint8 ask_question();

    void check_answer(quint8 code);
    // Click of answer1..answer4 passes code 3, 2, 1, 0.
    void answer_Click(quint8 code) { check_answer(code); }
    // MouseDown of an answer button: the right button opens menu1, nothing else happens.
    void answer_MouseDown(int button, int shift, float x, float y);

    // Clears display and buttons, gives the buttons the mode's font, resets the score and
    // restarts the loop in 100 ms. Also called by the switch between browse and quiz.
    void reset_quiz(const QString& font_name, quint8 font_size, bool bold);

    // Option1..Option4 (option 1..4): reset_quiz with the mode's font.
    void Option_Click(int option);
    // Label8..Label11 (option 1..4): select the option, which raises its Click when it was
    // not selected yet.
    void Label_Click(int option);
    void dispyb_Click();

private:
    void apply(const study::Question& q);
    void pronounce(const std::optional<QString>& text);

    const WordBook& m_book;
    QuizState& m_quiz;
    DisplayToggles& m_toggles;
    const SpeechState& m_speech_state;
    Controls& m_c;
    WordSpeech m_speech;
    std::unique_ptr<study::RandomSource> m_random;
    // The last quiz tick found too few words: there is no question to judge.
    bool m_nothing_asked = false;
};
