/*
 * Drives browsing and the quiz from one timer. Each tick stops the timer, then either shows a word
 * and sets the timer again, or asks a question and leaves it stopped until an answer comes. Button
 * and typed answers take separate ways in but share begin_judging and show_judgement, and the
 * latter sets the timer for the next step. The flags m_nothing_asked, m_typed_question and
 * m_typed_judged, renewed with each question, decide which way in is open. bind connects the
 * handlers, and start begins in browse mode.
 */
#include "app/study_loop.h"

#include "app/form_controls.h"
#include "state/number_format.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"

#include <algorithm>
#include <limits>

namespace {
constexpr quint32 black = 0x000000;
// Codes of answer1..answer4.
constexpr std::array<quint8, answer_count> answer_codes{3, 2, 1, 0};
} // namespace

StudyLoop::StudyLoop(const WordBook& book, QuizState& quiz, DisplayToggles& toggles,
                     const SpeechState& speech_state, StudyLoopControls c,
                     std::function<void()> leave_full_view, QObject* parent)
    : QObject(parent), m_book(book), m_quiz(quiz), m_toggles(toggles), m_speech_state(speech_state),
      m_c(c), m_leave_full_view(std::move(leave_full_view)),
      m_random(std::make_unique<study::ClockRandomSource>()) {}

// Takes ownership of the source. A null one is ignored, so the loop keeps a source to draw from.
void StudyLoop::set_random_source(std::unique_ptr<study::RandomSource> random) {
    if (random)
        m_random = std::move(random);
}

// To be called once: a second call would connect the handlers again, and one click would then be
// judged twice.
void StudyLoop::bind() {
    connect(m_c.Timer1, &FormTimer::Timer, this, &StudyLoop::Timer1_Timer);
    const auto& answers = m_c.quiz.answers;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // The codes run against the button order: answer1 (i = 0) sends 3 and answer4 sends 0.
        const quint8 code = answer_codes[i];
        connect(answers[i], &CommandButton::Click, this, [this, code] { answer_Click(code); });
        connect(answers[i], &CommandButton::MouseDown, this, &StudyLoop::answer_MouseDown);
    }
    for (std::size_t i = 0; i < study::quiz_modes().size(); ++i) {
        const int n = int(i) + 1;
        connect(m_c.quiz.options[i], &OptionButton::Click, this, [this, n] { Option_Click(n); });
        connect(m_c.quiz.captions[i], &Label::Click, this, [this, n] { Label_Click(n); });
    }
    connect(m_c.dispyb, &QAction::triggered, this, &StudyLoop::dispyb_Click);
    connect(m_c.quiz.typed_answer, &QLineEdit::returnPressed, this, &StudyLoop::typed_answer_Enter);
    connect(m_c.quiz.replay, &CommandButton::Click, this, &StudyLoop::replay_Click);
}

void StudyLoop::start() {
    m_toggles.show_yb = true;
    m_quiz.cur_word = 0;
    m_quiz.auto_mode = true;
    reset_score();
    restart(restart_interval_ms);
}

void StudyLoop::restart(int ms) {
    m_c.Timer1->setInterval(ms);
    m_c.Timer1->setEnabled(true);
}

void StudyLoop::pause() {
    m_c.Timer1->setEnabled(false);
}

// Goes on with the interval last set, unlike restart, which replaces it.
void StudyLoop::resume() {
    m_c.Timer1->setEnabled(true);
}

bool StudyLoop::running() const {
    return m_c.Timer1->Enabled();
}

// Leaves the current word and the progress bar alone; start_over resets those as well.
void StudyLoop::reset_score() {
    m_quiz.right_count = 0;
    m_quiz.wrong_count = 0;
    m_c.Label15->setText(score_text(0));
    show_mark(std::nullopt);
}

// Three states: no value clears the mark, true and false show the sign for right or wrong.
void StudyLoop::show_mark(std::optional<bool> right) {
    if (!m_c.judged)
        return;
    // Told by the sign and its name, not by the colour alone.
    m_c.judged->setText(!right ? QString() : *right ? QStringLiteral("✓") : QStringLiteral("✗"));
    constexpr quint32 green = 0x00C000;
    set_fore_color(m_c.judged, right.value_or(true) ? green : study::wrong_mark_colour);
    m_c.judged->setAccessibleName(!right   ? tr("No answer yet")
                                  : *right ? tr("Right")
                                           : tr("Wrong"));
}

void StudyLoop::start_over() {
    m_quiz.cur_word = 0;
    reset_score();
    m_c.ProgressBar1->setValue(0);
    m_c.display.clear();
    restart(restart_interval_ms);
}

void StudyLoop::Timer1_Timer() {
    // Stopped first, so each branch below decides whether and when the next step comes. This also
    // cancels a pending tick when Enter calls this handler directly.
    pause();
    if (m_quiz.auto_mode) {
        DC_Test_auto();
        restart(browse_interval_ms);
        return;
    }
    set_back_color(m_c.display.disp_en, black); // the red mark of a wrong answer goes
    show_mark(std::nullopt);
    const quint8 k = ask_question();
    // Both flags together mean that dictation found no word to ask, which looking again would not
    // change. An empty book in another mode sets only the first.
    if (m_nothing_asked && m_typed_question) {
        leave_dictation();
        return;
    }
    if (m_nothing_asked) {
        // Look again at the browse pace, so that a book loaded from a file, which leaves the
        // loop alone, is picked up.
        restart(browse_interval_ms);
        return;
    }
    m_quiz.answer_slot = k;
    // The question waits for an answer with the timer stopped.
}

void StudyLoop::DC_Test_auto() {
    // The qualified name calls the free function; unqualified, it would find this method and
    // recurse.
    const study::BrowseStep step = study::DC_Test_auto(records(), *m_random);
    m_c.display.disp_yb->setText(step.display.yb);
    m_c.display.disp_en->setText(step.display.en);
    m_c.display.disp_cn->setText(step.display.cn);
    if (step.has_word) {
        set_fore_color(m_c.display.disp_en, step.colours.en);
        set_fore_color(m_c.display.disp_cn, step.colours.cn);
    }
    pronounce(step.spoken);
}

quint8 StudyLoop::ask_question() {
    const study::QuizMode& mode = study::selected_quiz_mode(m_c.quiz.selected());
    // The order's hook may load another book for this question: it goes first.
    const std::optional<qint16> word = m_next_word ? m_next_word() : std::nullopt;
    study::Question q;
    if (word) {
        // Puts the hook's word in front of the random draws. word_total is read after the hook has
        // run, so it belongs to the book the hook may have loaded.
        study::PlacedFirstDraw placed(*m_random, *word, m_book.word_total);
        q = mode.build(records(), placed);
    } else {
        q = mode.build(records(), *m_random);
    }
    m_asked_mode = mode.option;
    // Taken before the question is shown and spoken, so ms_since_asked includes that time.
    if (m_clock)
        m_asked_at = m_clock->now_ms();
    apply(q);
    // nothing_typeable counts as a typed question too; Timer1_Timer needs this to tell a failed
    // dictation from an empty book.
    m_typed_question = q.typed || q.nothing_typeable;
    return q.k;
}

int StudyLoop::ms_since_asked() const {
    if (!m_clock)
        return 0;
    // A clock that was set back gives 0 rather than a negative time, and a wait beyond the range
    // of int, about 24.8 days in milliseconds, stays at its maximum.
    return int(
        std::clamp<qint64>(m_clock->now_ms() - m_asked_at, 0, std::numeric_limits<int>::max()));
}

void StudyLoop::apply(const study::Question& q) {
    m_nothing_asked = !q.asked;
    m_typed_judged = false;
    m_c.quiz.show_typed(q.typed);
    m_c.display.disp_yb->setText(q.display.yb);
    m_c.display.disp_en->setText(q.display.en);
    m_c.display.disp_cn->setText(q.display.cn);
    pronounce(q.spoken);
    if (!q.log_line.isEmpty())
        m_c.MainTxtBox->append_text(q.log_line); // the reader's selection and scroll stay
    // Works on a copy, as repeated choices may be replaced. The code k counts down while the index
    // counts up, hence the subtraction: with four buttons, k = 3 is index 0 and k = 0 is index 3.
    auto shown = q.answers;
    if (q.asked && !q.typed)
        make_choices_distinct(shown, answer_count - 1 - q.k);
    const auto& answers = m_c.quiz.answers;
    for (std::size_t i = 0; i < answers.size(); ++i)
        answers[i]->setText(shown[i]);
    m_c.quiz.typed_marks->setCells({});
    if (q.typed) {
        // Kept so that replay_Click can say the word again. The line is also made writable here,
        // since check_typed locks it after judging.
        m_dictated = q.spoken.value_or(QString());
        m_c.quiz.typed_answer->clear();
        m_c.quiz.typed_answer->setReadOnly(false);
        m_c.quiz.typed_answer->setFocus();
    }
}

void StudyLoop::make_choices_distinct(std::array<QString, answer_count>& answers,
                                      std::size_t right) const {
    // The right answer is kept over its copies, and among equal wrong ones the first stays. With
    // right = 2 and the texts a, b, a, b, indices 0 and 3 count as repeated and 1 does not.
    auto repeated = [&](std::size_t i) {
        for (std::size_t j = 0; j < answers.size(); ++j) {
            if (j != i && answers[j] == answers[i] && (j == right || j < i))
                return true;
        }
        return false;
    };
    bool any = false;
    for (std::size_t i = 0; i < answers.size(); ++i)
        any = any || (i != right && repeated(i));
    if (!any)
        return;
    // The language of the choices is found by looking the right answer up among the book's Chinese
    // texts; if it is not there, replacements come from the English list.
    const bool chinese =
        std::any_of(m_book.cn_list.begin(), m_book.cn_list.begin() + m_book.word_total,
                    [&](const QString& cn) { return cn == answers[right]; });
    // The same replacements for the same question: the search starts at the asked word.
    auto replace_from = [&](const WordBook& book) {
        const std::vector<QString>& pool = chinese ? book.cn_list : book.en_list;
        const int total = book.word_total;
        // With word 5 of a book of 100 the search starts at (5 * 37 + 1) % 100 = 86. An empty book
        // starts at 0 and the search loop never runs.
        int next = total > 0 ? (m_quiz.cur_word * 37 + 1) % total : 0;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (i == right || !repeated(i))
                continue;
            // At most one round of the book per choice. next carries over to the following choice,
            // and a candidate equal to one of the current choices is passed over, so no new repeat
            // arises. If the round finds nothing, the repeat stays.
            for (int tries = 0; tries < total; ++tries) {
                const QString& candidate = pool[std::size_t(next)];
                next = (next + 1) % total;
                if (!candidate.isEmpty() &&
                    std::find(answers.begin(), answers.end(), candidate) == answers.end()) {
                    answers[i] = candidate;
                    break;
                }
            }
        }
    };
    // The book's own other words first; a book too small for them, the default book's.
    replace_from(m_book);
    bool left = false;
    for (std::size_t i = 0; i < answers.size(); ++i)
        left = left || (i != right && repeated(i));
    if (!left)
        return;
    // The spare book is created before it is loaded, so the load is tried once, whatever its
    // outcome, and later questions reuse the result.
    if (!m_spare) {
        m_spare = std::make_unique<WordBook>();
        if (const wordbook::BuiltinBook* book = wordbook::find_builtin_book(u"ZK_2")) {
            if (const auto text = wordbook::builtin_book_text(*book))
                (void)wordbook::book_intake(*m_spare, text.text);
        }
    }
    replace_from(*m_spare);
}

// No value means silence, and the voices do not change turns either. An empty string is still
// passed on.
void StudyLoop::pronounce(const std::optional<QString>& text) {
    if (!text)
        return;
    if (m_speech.speak_word)
        m_speech.speak_word(*text);
    if (m_speech.alternate_voice)
        m_speech.alternate_voice();
}

void StudyLoop::check_answer(quint8 code) {
    if (m_nothing_asked || m_typed_question)
        return; // no question on the buttons
    m_c.setup->setFocus();
    // Must come before show_judgement, which sets the timer: the other way round, pause would stop
    // it again and the loop would wait for ever.
    begin_judging();
    show_judgement(study::judge_answer(records(), code));
}

void StudyLoop::check_typed(const QString& typed) {
    if (!dictating() || m_typed_judged)
        return;
    begin_judging();
    const study::Judgement j = study::judge_typed(records(), typed);
    // Blocks a second judgement of the same word, and makes the next Enter ask for a new one
    // instead.
    m_typed_judged = true;
    m_c.quiz.typed_answer->setReadOnly(true); // Enter now moves on
    if (!j.right) {
        m_c.quiz.typed_marks->setCells(j.marks);
        m_c.quiz.typed_marks->show();
    }
    show_judgement(j);
}

// The first Enter judges, the second goes straight to the next question without waiting for the
// interval. A blank line is not judged, so an accidental Enter costs nothing.
void StudyLoop::typed_answer_Enter() {
    if (!dictating())
        return;
    if (m_typed_judged) {
        Timer1_Timer();
        return;
    }
    if (m_c.quiz.typed_answer->text().trimmed().isEmpty())
        return;
    check_typed(m_c.quiz.typed_answer->text());
}

void StudyLoop::replay_Click() {
    // Speaks directly instead of through pronounce, so hearing the word again does not switch
    // voices.
    if (dictating() && m_speech.speak_word)
        m_speech.speak_word(m_dictated);
}

bool StudyLoop::dictating() const {
    return !m_quiz.auto_mode && m_typed_question && !m_nothing_asked;
}

void StudyLoop::leave_dictation() {
    m_typed_question = false;
    m_c.MsgBox->show(tr("No word of this book can be typed: each headword holds Chinese "
                        "characters or is longer than %1 characters. The quiz goes back to the "
                        "mode chosen before.")
                         .arg(study::max_typed_length),
                     MessageBox::vbOKOnly, tr("Dictation"));
    // If mode 2 was left for mode 5, this returns to 2. Where both fields hold the same mode there
    // is none to go back to, and mode 1 is taken. Modes count from 1, the array from 0.
    const int back = m_previous_option != m_option ? m_previous_option : 1;
    m_c.quiz.options[std::size_t(back - 1)]->setValue(true);
}

void StudyLoop::begin_judging() {
    pause();
    if (m_speech_state.speaking && m_speech.purge)
        m_speech.purge();
    if (m_leave_full_view)
        m_leave_full_view();
}

// The red ground of a wrong answer stays until the next tick clears it. A missing reveal_yb leaves
// that line as it was.
void StudyLoop::show_judgement(const study::Judgement& j) {
    if (!j.right)
        set_back_color(m_c.display.disp_en, study::wrong_mark_colour);

    if (j.reveal_yb)
        m_c.display.disp_yb->setText(*j.reveal_yb);
    m_c.display.disp_en->setText(j.reveal_en);
    m_c.display.disp_cn->setText(j.reveal_cn);
    m_c.Label15->setText(j.score);
    show_mark(j.right);
    m_c.ProgressBar1->setValue(j.progress);
    restart(j.interval_ms);
    // Sent last, so directly connected receivers find the display and score up to date, and one
    // that pauses the loop is not overruled by the restart above.
    emit answered(j.right, m_quiz.cur_word);
}

bool StudyLoop::has_answers() const {
    if (m_quiz.auto_mode || m_nothing_asked)
        return false;
    return std::any_of(m_c.quiz.answers.begin(), m_c.quiz.answers.end(),
                       [](const CommandButton* b) { return !b->text().isEmpty(); });
}

// n counts from 1, and numbers outside the buttons are ignored. The click takes the same way as
// one with the mouse.
void StudyLoop::click_answer(int n) {
    if (n >= 1 && n <= int(m_c.quiz.answers.size()))
        m_c.quiz.answers[n - 1]->click();
}

void StudyLoop::answer_MouseDown(int button) {
    if (button == 2)
        popup_menu(m_c.menu1);
}

// Stops the timer first and sets it again last, so no step falls into a half-cleared form. The
// current word is kept: changing the mode does not start the book again.
void StudyLoop::reset_quiz(const study::AnswerFont& font) {
    pause();
    m_c.display.clear();
    m_c.quiz.clear_answers();
    m_typed_question = false;
    m_c.quiz.show_typed(study::selected_quiz_mode(m_c.quiz.selected()).typed);
    for (CommandButton* b : m_c.quiz.answers) {
        QFont f = b->font();
        f.setFamily(font.name);
        f.setPointSize(font.size);
        f.setBold(font.bold);
        b->setFont(f);
    }
    reset_score();
    m_c.setup->setFocus();
    restart(restart_interval_ms);
}

void StudyLoop::Option_Click(int option) {
    if (option < 1 || std::size_t(option) > study::quiz_modes().size())
        return;
    // Only a real change moves the current mode to m_previous_option. Clicking the same mode twice
    // still resets the quiz but keeps the mode that leave_dictation returns to.
    if (option != m_option) {
        m_previous_option = m_option;
        m_option = option;
    }
    reset_quiz(study::quiz_modes()[std::size_t(option - 1)].font);
}

void StudyLoop::Label_Click(int option) {
    if (option < 1 || std::size_t(option) > study::quiz_modes().size())
        return;
    m_c.quiz.options[std::size_t(option - 1)]->setValue(true);
}

// Changes the flag only; this handler redraws nothing itself.
void StudyLoop::dispyb_Click() {
    m_toggles.show_yb = !m_toggles.show_yb;
}
