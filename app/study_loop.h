#pragma once
// The study loop on the window: the ticks of Timer1 (browse step or quiz question), the answer
// buttons and check_answer, dictation's input and check_typed, the quiz mode row and
// reset_quiz, and the dispyb menu item. The
// steps themselves are the pure functions of study/; this class puts their results on the
// controls and pronounces through the word speech the form hands it. It alone drives Timer1
// and writes the score and the progress bar; the other parts ask through StudyIntents.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/study_intents.h"
#include "app/word_speech.h"
#include "state/display_toggles.h"
#include "state/quiz_state.h"
#include "state/speech_state.h"
#include "state/word_book.h"
#include "study/answer_judge.h"
#include "study/browse_step.h"
#include "study/clock.h"
#include "study/question_builders.h"
#include "study/quiz_modes.h"
#include "study/random_source.h"

#include <QObject>

#include <QString>
#include <optional>

#include <functional>
#include <memory>

// The controls of the study loop.
struct StudyLoopControls {
    FormTimer* Timer1 = nullptr;
    DisplayStrip display;
    QuizRow quiz;
    QAction* dispyb = nullptr;
    CommandButton* setup = nullptr; // takes the focus away from the buttons
    TextBox* MainTxtBox = nullptr;  // the log of asked words
    Label* Label15 = nullptr;       // the score
    Label* judged = nullptr;        // ✓ or ✗ for the last answer, beside the score
    ProgressBar* ProgressBar1 = nullptr;
    QMenu* menu1 = nullptr;
    MessageBox* MsgBox = nullptr; // says when dictation finds no word to ask
};

class StudyLoop final : public QObject, public StudyIntents {
    Q_OBJECT
public:
    static constexpr int browse_interval_ms = 2000;

    // leave_full_view: an answer shrinks the full view back to the quiz view.
    StudyLoop(const WordBook& book, QuizState& quiz, DisplayToggles& toggles,
              const SpeechState& speech_state, StudyLoopControls c,
              std::function<void()> leave_full_view, QObject* parent = nullptr);

    // Connects the handlers to Timer1, the answer buttons, the mode row and dispyb.
    void bind();
    void set_speech(WordSpeech speech) { m_speech = std::move(speech); }
    void set_random_source(std::unique_ptr<study::RandomSource> random);
    // The time the answers are measured by.
    void set_clock(const study::Clock* clock) { m_clock = clock; }
    // Where a book asks its words in an order of its own: the word the next question asks, or
    // none for the mode's random draw.
    void set_word_order(std::function<std::optional<qint16>()> next) {
        m_next_word = std::move(next);
    }

    // Start-up: browse mode with the phonetic line, the first word, a fresh score, and the
    // first tick soon after the window opens.
    void start();

    // StudyIntents
    void restart(int ms) override;
    void pause() override;
    void resume() override;
    bool running() const override;
    void reset_score() override;
    void start_over() override;
    bool browsing() const override { return m_quiz.auto_mode; }
    void set_browsing(bool browse) override { m_quiz.auto_mode = browse; }
    void reset_quiz(const study::AnswerFont& font) override;

    // Timer1's Timer event: one step of the loop.
    void Timer1_Timer();
    void DC_Test_auto();
    // Asks in the mode of the first selected option button; returns the right button's code.
    quint8 ask_question();

    void check_answer(quint8 code);
    // Click of answer1..answer4 passes code 3, 2, 1, 0.
    void answer_Click(quint8 code) { check_answer(code); }
    // MouseDown of an answer button: the right button opens menu1, nothing else happens.
    void answer_MouseDown(int button);

    // Dictation: judges the typed headword as check_answer judges a click.
    void check_typed(const QString& typed);
    // Enter in the input: judges what was typed, or after the judgement asks the next question
    // at once. An empty input is taken for a slip and waits.
    void typed_answer_Enter();
    // The replay button and Ctrl+R: the dictated word again.
    void replay_Click();
    // A dictation question is on the window.
    bool dictating() const;

    // Option n (1..quiz_mode_count): reset_quiz with the mode's font.
    void Option_Click(int option);
    // The caption of option n: select the option, which raises its Click when it was not
    // selected yet.
    void Label_Click(int option);
    void dispyb_Click();

    // The answer buttons hold a question that a click would judge.
    bool has_answers() const;
    // Clicks answer button n (1..4), as the mouse would.
    void click_answer(int n);

    // The quiz mode (its option number) of the question last asked, and the milliseconds from
    // when it was shown until now.
    int asked_mode() const { return m_asked_mode; }
    int ms_since_asked() const;

signals:
    // After each judged answer: whether it was right, and the word asked.
    void answered(bool right, int word);

private:
    // ✓ after a right answer, ✗ after a wrong one, nothing while a question waits.
    void show_mark(std::optional<bool> right);
    study::Records records() const { return {m_book, m_toggles, m_quiz}; }
    void apply(const study::Question& q);
    // A book of fewer than four words repeats its words on the buttons: the repeats give way
    // to meanings (or headwords) of the default book, so each button reads differently.
    void make_choices_distinct(std::array<QString, answer_count>& answers, std::size_t right) const;
    void pronounce(const std::optional<QString>& text);
    // What both kinds of answer share: before judging, and showing the judgement.
    void begin_judging();
    void show_judgement(const study::Judgement& j);
    // Dictation found no word to ask: says so and goes back to the mode chosen before.
    void leave_dictation();

    const WordBook& m_book;
    QuizState& m_quiz;
    DisplayToggles& m_toggles;
    const SpeechState& m_speech_state;
    StudyLoopControls m_c;
    std::function<void()> m_leave_full_view;
    WordSpeech m_speech;
    std::unique_ptr<study::RandomSource> m_random;
    // The last quiz tick found too few words: there is no question to judge.
    bool m_nothing_asked = false;
    const study::Clock* m_clock = nullptr;
    std::function<std::optional<qint16>()> m_next_word;
    qint64 m_asked_at = 0;
    int m_asked_mode = 0;
    // The mode chosen now and the one before it (1..quiz_mode_count).
    int m_option = 1;
    int m_previous_option = 1;
    // The question on the window is dictation's, and whether it was judged yet.
    bool m_typed_question = false;
    bool m_typed_judged = false;
    QString m_dictated;                        // the word dictation says
    mutable std::unique_ptr<WordBook> m_spare; // the default book, read when first needed
};
