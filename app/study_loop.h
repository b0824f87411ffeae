#pragma once
// The study loop on the window: the ticks of Timer1 (browse step or quiz question), the answer
// buttons and check_answer, dictation's input and check_typed, the quiz mode row and
// reset_quiz, and the dispyb menu item. The
// steps themselves are the pure functions of study/; this class puts their results on the
// controls and pronounces through the word speech the form hands it. It alone drives Timer1
// and writes the score and the progress bar; the other parts ask through StudyIntents.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/question_books.h"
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
#include "study/study_session.h"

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
    QAction* hold_miss = nullptr;   // 答错时停留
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
    // Where 今日复习 learns what is due, and where placed questions find their books.
    void set_due_source(const study::DueSource* due) { m_due = due; }
    void set_question_books(QuestionBooks* books) { m_books = books; }

    // The book in use changed (key: its key; path: its file, if any; due: the words due when
    // 今日复习 began, for 今日复习). A question on the window is withdrawn and one is asked from
    // the new book.
    void use_book(const QString& key, const QString& path, bool due_review);
    // 学习新词: the given new words of the book in use, each shown, then asked.
    void learn_new_words(std::vector<study::WordId> words);
    const study::StudySession& session() const { return m_session; }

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
    // The replay button and Ctrl+R: the word of a dictation or listening question again.
    void replay_Click();
    bool can_replay() const;
    // Ctrl+Z while the next question shows: the last judged answer is taken back (score,
    // progress, review book, card, log) and its word asked again.
    void undo_Click();
    // A dictation question is on the window.
    bool dictating() const;

    // Option n (1..quiz_mode_count): reset_quiz with the mode's font.
    void Option_Click(int option);
    // The caption of option n: select the option, which raises its Click when it was not
    // selected yet.
    void Label_Click(int option);
    void dispyb_Click();
    // 答错时停留: the correction after a wrong answer stays until Enter, a click or a key.
    void hold_miss_Click();

    // The answer buttons hold a question that a click would judge.
    bool has_answers() const;
    // Clicks answer button n (1..4), as the mouse would.
    void click_answer(int n);

    // A wrong answer's correction is held (答错时停留 on): the next key or click moves on.
    bool holding() const { return m_holding; }
    void move_on();

signals:
    // The first judged answer to each question, carrying the word asked.
    void answered(const study::AnswerEvent& answer);
    // The last answer was taken back.
    void undone(const study::AnswerEvent& answer);
    // 今日复习 or the new words are done: the end box was closed.
    void session_ended();

private:
    // ✓ after a right answer, ✗ after a wrong one, nothing while a question waits.
    void show_mark(std::optional<bool> right);
    study::Records records() const { return {m_book, m_toggles, m_quiz, spare_book()}; }
    // The default book, read when a small book first needs other words for its choices.
    const WordBook* spare_book() const;
    void apply(const study::Question& q);
    // The word at `index` of the book in use, as its own book has it.
    study::WordId word_at(qint16 index, const study::NextWord& next) const;
    // The session is over: its box, then the book before.
    void end_session();
    // Clears the question from the buttons and the display.
    void withdraw_question(bool keep_again);
    qint64 now() const { return m_clock ? m_clock->now_ms() : 0; }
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
    const study::DueSource* m_due = nullptr;
    QuestionBooks* m_books = nullptr;
    study::StudySession m_session;
    // The counts before the last recorded answer, for undo.
    qint16 m_right_before = 0;
    qint16 m_wrong_before = 0;
    int m_progress_before = 0;
    qint16 m_pending_right = 0;
    qint16 m_pending_wrong = 0;
    int m_pending_progress = 0;
    bool m_ended = false;                      // the last tick found the session over
    std::optional<study::WordId> m_introduced; // the new word shown before it is asked
    bool m_introducing = false;                // the last tick showed a new word
    QString m_new_words_path;
    bool m_holding = false;
    QString m_replay; // the word a replay says
    // The mode chosen now and the one before it (1..quiz_mode_count).
    int m_option = 1;
    int m_previous_option = 1;
    // The question on the window is dictation's, and whether it was judged yet.
    bool m_typed_question = false;
    bool m_typed_judged = false;
    mutable std::unique_ptr<WordBook> m_spare; // the default book, read when first needed
};
