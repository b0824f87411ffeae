/*
 * Drives learning from a single timer: a tick either shows a browse word and rearms the timer, or
 * puts a quiz question on the controls and leaves the timer stopped until an answer comes. An
 * answer passes through begin_judging, a judge function of study/ and show_judgement, which writes
 * score, mark and progress and rearms the timer unless a correction is held. m_session picks what
 * is asked and turns a judgement into an event, while m_nothing_asked, m_typed_question and
 * m_holding decide which inputs count at the moment. bind() has to come before start(), since
 * ticks and clicks reach the handlers through its connections.
 */
#include "app/study_loop.h"

#include "app/form_controls.h"
#include "state/number_format.h"
#include "wordbook/catalogue.h"
#include "wordbook/review_book.h"
#include "wordbook/splitter.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {
constexpr quint32 black = 0x000000;
// Codes of answer1..answer4.
constexpr std::array<quint8, answer_count> answer_codes{3, 2, 1, 0};
} // namespace

// The book, quiz, toggles and speech state are kept as references, so they must outlive the loop.
// A clock-based random source is in place from the start, so drawing works without
// set_random_source.
StudyLoop::StudyLoop(const WordBook& book, QuizState& quiz, DisplayToggles& toggles,
                     const SpeechState& speech_state, StudyLoopControls c,
                     std::function<void()> leave_full_view, QObject* parent)
    : QObject(parent), m_book(book), m_quiz(quiz), m_toggles(toggles), m_speech_state(speech_state),
      m_c(c), m_leave_full_view(std::move(leave_full_view)),
      m_random(std::make_unique<study::ClockRandomSource>()) {}

// A null source is ignored and the present one stays, because the steps dereference m_random
// without a check.
void StudyLoop::set_random_source(std::unique_ptr<study::RandomSource> random) {
    if (random)
        m_random = std::move(random);
}

// Call once: a second call would double the connections, so a click would be judged twice and
// dispyb would toggle back to where it was.
void StudyLoop::bind() {
    connect(m_c.Timer1, &FormTimer::Timer, this, &StudyLoop::Timer1_Timer);
    const auto& answers = m_c.quiz.answers;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const quint8 code = answer_codes[i];
        connect(answers[i], &CommandButton::Click, this, [this, code] { answer_Click(code); });
        connect(answers[i], &CommandButton::MouseDown, this, &StudyLoop::answer_MouseDown);
    }
    for (std::size_t i = 0; i < study::quiz_modes().size(); ++i) {
        // Options count from 1 while the arrays count from 0: the control at index 0 reports
        // option 1.
        const int n = int(i) + 1;
        connect(m_c.quiz.options[i], &OptionButton::Click, this, [this, n] { Option_Click(n); });
        connect(m_c.quiz.captions[i], &Label::Click, this, [this, n] { Label_Click(n); });
    }
    connect(m_c.dispyb, &QAction::triggered, this, &StudyLoop::dispyb_Click);
    if (m_c.hold_miss)
        connect(m_c.hold_miss, &QAction::triggered, this, &StudyLoop::hold_miss_Click);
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

// Goes on with the interval last given to restart().
void StudyLoop::resume() {
    m_c.Timer1->setEnabled(true);
}

bool StudyLoop::running() const {
    return m_c.Timer1->Enabled();
}

// Leaves the progress bar and cur_word alone; start_over() resets those itself.
void StudyLoop::reset_score() {
    m_quiz.right_count = 0;
    m_quiz.wrong_count = 0;
    m_c.Label15->setText(score_text(0));
    show_mark(std::nullopt);
}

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

// Does not touch auto_mode, so the first tick afterwards goes on in browse or quiz, whichever was
// on.
void StudyLoop::start_over() {
    m_session.withdraw();
    m_nothing_asked = true;
    m_typed_question = false;
    m_holding = false;
    m_quiz.cur_word = 0;
    reset_score();
    m_c.ProgressBar1->setValue(0);
    m_c.display.clear();
    restart(restart_interval_ms);
}

void StudyLoop::Timer1_Timer() {
    // Stopped first, so a path below that wants another tick has to rearm the timer. A question
    // that is waiting simply does not.
    pause();
    m_holding = false;
    if (m_quiz.auto_mode) {
        DC_Test_auto();
        restart(browse_interval_ms);
        return;
    }
    set_back_color(m_c.display.disp_en, black); // the red mark of a wrong answer goes
    show_mark(std::nullopt);
    const quint8 k = ask_question();
    // This check and the one for m_ended come before those for m_nothing_asked, which ask_question
    // sets in both cases too. m_typed_question may still be true from an earlier dictation
    // question, so testing it first would report a failed dictation when a word is only being
    // introduced or the session is over.
    if (m_introducing) {
        m_introducing = false;
        restart(browse_interval_ms);
        return;
    }
    if (m_ended) {
        m_ended = false;
        end_session();
        return;
    }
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
    // Kept in m_quiz, which records() hands to the judge along with the book and the toggles.
    m_quiz.answer_slot = k;
    // The question waits for an answer with the timer stopped.
}

void StudyLoop::DC_Test_auto() {
    const study::BrowseStep step = study::DC_Test_auto(records(), *m_random);
    m_c.display.disp_yb->setText(step.display.yb);
    m_c.display.disp_en->setText(step.display.en);
    m_c.display.disp_cn->setText(step.display.cn);
    // Without a word the step's colours are not applied and the labels keep the ones they had.
    if (step.has_word) {
        set_fore_color(m_c.display.disp_en, step.colours.en);
        set_fore_color(m_c.display.disp_cn, step.colours.cn);
    }
    pronounce(step.spoken);
}

// The returned 0 is also the code of answer4, so it does not tell the caller that nothing was
// asked; the flags m_nothing_asked, m_ended and m_introducing do.
quint8 StudyLoop::ask_question() {
    const study::QuizMode& mode = study::selected_quiz_mode(m_c.quiz.selected());
    const bool due = m_session.kind() == study::StudySession::Kind::due;
    // The due list is read afresh for each question, so a word that falls due during the session
    // can still be offered. Other sessions get an empty list.
    const study::NextWord next =
        m_session.next(due && m_due ? m_due->due_now() : std::vector<study::DueEntry>{});
    if (next.kind == study::NextWord::Kind::end) {
        m_nothing_asked = true;
        m_ended = true;
        return 0;
    }
    // A placed word goes first: it may load another book for this question.
    std::optional<qint16> placed;
    // Without m_books, or when take_in yields no index, placed stays empty and the question is
    // drawn at random below.
    if (next.kind == study::NextWord::Kind::place && m_books)
        placed = m_books->take_in(next, due);
    // m_introduced holds the word already shown, so when the session offers the same word on the
    // next tick this test fails and the question is built.
    if (placed && next.introduce && m_introduced != next.word) {
        // A new word is shown and spoken as in browse first; the next tick asks it.
        m_introduced = next.word;
        const int w = *placed;
        m_c.quiz.clear_answers();
        m_c.display.disp_yb->setText(m_toggles.show_yb ? study::entry(m_book.yb_list, w)
                                                       : QString());
        m_c.display.disp_en->setText(study::entry(m_book.en_list, w));
        m_c.display.disp_cn->setText(study::entry(m_book.cn_list, w));
        pronounce(study::entry(m_book.en_list, w));
        m_session.withdraw(false);
        m_introducing = true;
        m_nothing_asked = true;
        return 0;
    }
    study::Question q;
    if (placed) {
        // Built on m_random and the placed index, so that the mode's builder needs no special case
        // for a placed word.
        study::PlacedFirstDraw first(*m_random, *placed, m_book.word_total);
        q = mode.build(records(), first);
    } else {
        q = mode.build(records(), *m_random);
    }
    apply(q);
    // Also set when dictation found nothing typeable; together with m_nothing_asked this is how
    // the tick knows to leave dictation.
    m_typed_question = q.typed || q.nothing_typeable;
    // The question's word, fixed now: what its answer is recorded under.
    std::optional<study::WordId> word;
    // The index is compared because the builder may have settled on another word. Recording that
    // answer under next.word would credit the wrong one, so in that case no word is set and the
    // answer is not recorded.
    if (q.asked && placed && q.cur_word == *placed)
        word = next.word;
    else if (q.asked && (next.kind == study::NextWord::Kind::draw || !placed))
        word = word_at(q.cur_word, next);
    if (word && !word->headword.isEmpty())
        m_session.asked(*word, mode.option, now());
    else
        m_session.withdraw(); // nothing to record: a word 今日复习 does not ask
    return q.k;
}

// An empty result means there is nothing to record; ask_question recognises it by the empty
// headword. A due session gives it for any index.
study::WordId StudyLoop::word_at(qint16 index, const study::NextWord& next) const {
    (void)next;
    if (m_session.kind() == study::StudySession::Kind::due || index < 0 ||
        index >= m_book.book_lines.size())
        return {};
    const QString& line = m_book.book_lines[index];
    return {m_session.book_key(), wordbook::headword_of(line).toString(), line};
}

const WordBook* StudyLoop::spare_book() const {
    // Only a small book runs short of other words.
    if (m_book.word_total >= 2 * qint16(answer_count))
        return nullptr;
    // Made once and kept, since records() asks for it at each step. If the built-in text can't be
    // read, the spare stays an empty book and the reading is not tried again.
    if (!m_spare) {
        m_spare = std::make_unique<WordBook>();
        if (const wordbook::BuiltinBook* book = wordbook::find_builtin_book(u"ZK_2")) {
            if (const auto text = wordbook::builtin_book_text(*book))
                (void)wordbook::book_intake(*m_spare, text.text);
        }
    }
    return m_spare.get();
}

void StudyLoop::use_book(const QString& key, const QString& path, bool due_review) {
    // Comes before the new session begins, while m_session still knows the question on the window.
    withdraw_question(false);
    if (m_books)
        m_books->forget();
    if (due_review)
        m_session.begin_due(m_due ? m_due->due_now() : std::vector<study::DueEntry>{});
    else
        m_session.begin_draw(key, path);
}

void StudyLoop::learn_new_words(std::vector<study::WordId> words) {
    const QString key = m_session.book_key();
    // Kept for end_session, which returns to random drawing with this path.
    m_new_words_path =
        m_session.kind() == study::StudySession::Kind::draw ? m_book.book_file : QString();
    withdraw_question(false); // before the new session forgets the question on the window
    m_session.begin_new_words(key, std::move(words), m_new_words_path);
    // A word introduced in an earlier session is shown again before it is asked.
    m_introduced.reset();
}

// In browse mode only the session is told and the window stays as it is. With keep_again the
// window is cleared even after a judged answer, which undo needs.
void StudyLoop::withdraw_question(bool keep_again) {
    // Only a question waiting for its answer goes; a judged one's next question comes from
    // the new book anyway.
    const bool waiting = m_session.waiting() || keep_again;
    // waiting was read above because this call may change it.
    m_session.withdraw(keep_again);
    if (m_quiz.auto_mode || !waiting)
        return;
    m_holding = false;
    m_nothing_asked = true;
    m_typed_question = false;
    m_c.display.clear();
    m_c.quiz.clear_answers();
    show_mark(std::nullopt);
    // The timer stands still while a question waits, so without this no new one would follow.
    restart(restart_interval_ms);
}

void StudyLoop::end_session() {
    pause();
    m_c.display.clear();
    m_c.quiz.clear_answers();
    const study::SessionSummary done = m_session.summary();
    const bool due = m_session.kind() == study::StudySession::Kind::due;
    QString text =
        due ? tr("Today's review is done: no word is due now.") : tr("Today's new words are done.");
    text += QLatin1Char('\n');
    // Rounded to the nearest whole percent: 2 right of 3 gives 66.67 + 0.5, cut to 67. With no
    // answers it shows 0 and avoids dividing by zero.
    text += tr("Words answered: %1, right: %2%.")
                .arg(done.answered)
                .arg(done.answered > 0 ? int(100.0 * done.right / done.answered + 0.5) : 0);
    if (const std::optional<qint64> next = m_due ? m_due->next_due() : std::nullopt) {
        text += QLatin1Char('\n');
        text += tr("The next word is due at %1.")
                    .arg(QDateTime::fromMSecsSinceEpoch(*next).toString(
                        QStringLiteral("yyyy-MM-dd HH:mm")));
    }
    m_c.MsgBox->show(text, MessageBox::vbOKOnly, due ? tr("Today's Review") : tr("New Words"),
                     MessageBox::Icon::None);
    // After a due review the timer is left stopped and the session unchanged; what follows is up
    // to the receiver of session_ended.
    if (!due) {
        // The book the new words came from goes on at random.
        m_session.begin_draw(m_session.book_key(), m_new_words_path);
        restart(restart_interval_ms);
    }
    emit session_ended();
}

// Puts a built question on the controls and clears what the last one left: the judged flag, the
// typed marks and the read-only input.
void StudyLoop::apply(const study::Question& q) {
    m_nothing_asked = !q.asked;
    m_typed_judged = false;
    m_c.quiz.show_typed(q.typed);
    m_c.display.disp_yb->setText(q.display.yb);
    m_c.display.disp_en->setText(q.display.en);
    m_c.display.disp_cn->setText(q.display.cn);
    pronounce(q.spoken);
    // Dictation and the listening modes say their word again on request.
    const bool listening = q.typed || (q.display.en.isEmpty() && q.display.cn.isEmpty());
    // Left empty for a question that shows its word, which makes can_replay() false.
    m_replay = q.asked && listening ? q.spoken.value_or(QString()) : QString();
    if (!q.log_line.isEmpty())
        m_c.MainTxtBox->append_text(q.log_line); // the reader's selection and scroll stay
    const auto& answers = m_c.quiz.answers;
    for (std::size_t i = 0; i < answers.size(); ++i)
        answers[i]->setText(q.answers[i]);
    m_c.quiz.typed_marks->setCells({});
    if (q.typed) {
        m_c.quiz.typed_answer->clear();
        m_c.quiz.typed_answer->setReadOnly(false);
        m_c.quiz.typed_answer->setFocus();
    }
}

// No text means silence. The voice alternates after the word, so the change is for the next one;
// replay_Click calls speak_word directly and leaves the voice as it is.
void StudyLoop::pronounce(const std::optional<QString>& text) {
    if (!text)
        return;
    if (m_speech.speak_word)
        m_speech.speak_word(*text);
    if (m_speech.alternate_voice)
        m_speech.alternate_voice();
}

void StudyLoop::check_answer(quint8 code) {
    // While a correction is held the click only moves on, whatever its code, and is not judged.
    if (m_holding) {
        move_on(); // the held correction was read
        return;
    }
    if (m_nothing_asked || m_typed_question)
        return; // no question on the buttons
    m_c.setup->setFocus();
    // Must precede the judging, since it saves the counts that undo returns to.
    begin_judging();
    show_judgement(study::judge_answer(records(), code));
}

void StudyLoop::check_typed(const QString& typed) {
    // A typed answer is judged once per question, whereas the buttons accept further clicks.
    if (!dictating() || m_typed_judged)
        return;
    begin_judging();
    const study::Judgement j = study::judge_typed(records(), typed);
    m_typed_judged = true;
    m_c.quiz.typed_answer->setReadOnly(true); // Enter now moves on
    if (!j.right) {
        m_c.quiz.typed_marks->setCells(j.marks);
        m_c.quiz.typed_marks->show();
    }
    show_judgement(j);
}

void StudyLoop::typed_answer_Enter() {
    if (!dictating())
        return;
    if (m_typed_judged) {
        // The tick is run at once instead of waiting out the interval; its pause() cancels the one
        // still pending.
        m_holding = false;
        Timer1_Timer();
        return;
    }
    // Trimming serves this test only; the text is judged as typed.
    if (m_c.quiz.typed_answer->text().trimmed().isEmpty())
        return;
    check_typed(m_c.quiz.typed_answer->text());
}

void StudyLoop::replay_Click() {
    if (can_replay() && m_speech.speak_word)
        m_speech.speak_word(m_replay);
}

bool StudyLoop::can_replay() const {
    return !m_quiz.auto_mode && !m_nothing_asked && !m_replay.isEmpty();
}

void StudyLoop::move_on() {
    if (!m_holding)
        return;
    m_holding = false;
    Timer1_Timer();
}

void StudyLoop::undo_Click() {
    if (m_quiz.auto_mode || !m_session.can_undo())
        return;
    const std::optional<study::AnswerEvent> last = m_session.undo_last();
    if (!last)
        return;
    // These counts date from before the first judgement of the question, so further clicks on it
    // leave the score as well.
    m_quiz.right_count = m_right_before;
    m_quiz.wrong_count = m_wrong_before;
    m_c.Label15->setText(score_text(study::score_percent(m_right_before, m_wrong_before)));
    m_c.ProgressBar1->setValue(m_progress_before);
    set_back_color(m_c.display.disp_en, black);
    emit undone(*last);
    withdraw_question(true); // and the word is asked again
}

// m_typed_question alone is not enough: it is also true when dictation found no word.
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
    // After a change from mode 2 to 5 this gives 2, at index 1. Where both are equal no other mode
    // was chosen before, and mode 1 is taken. Selecting it raises Click, and through Option_Click
    // reset_quiz starts the timer again.
    const int back = m_previous_option != m_option ? m_previous_option : 1;
    m_c.quiz.options[std::size_t(back - 1)]->setValue(true);
}

// Stops the timer first, so that no tick replaces the question while it is judged; after an
// earlier answer one may already be pending.
void StudyLoop::begin_judging() {
    pause();
    // Only pending for now: show_judgement makes them the undo values if the session records the
    // answer.
    m_pending_right = m_quiz.right_count;
    m_pending_wrong = m_quiz.wrong_count;
    m_pending_progress = m_c.ProgressBar1->value();
    if (m_speech_state.speaking && m_speech.purge)
        m_speech.purge();
    if (m_leave_full_view)
        m_leave_full_view();
}

void StudyLoop::show_judgement(const study::Judgement& j) {
    if (!j.right)
        set_back_color(m_c.display.disp_en, study::wrong_mark_colour);

    // Without a value the phonetic line stays as the question showed it.
    if (j.reveal_yb)
        m_c.display.disp_yb->setText(*j.reveal_yb);
    m_c.display.disp_en->setText(j.reveal_en);
    m_c.display.disp_cn->setText(j.reveal_cn);
    m_c.Label15->setText(j.score);
    show_mark(j.right);
    m_c.ProgressBar1->setValue(j.progress);
    // Further keys on the same question count in the score only.
    const std::optional<study::AnswerEvent> answer = m_session.judge(j.right, now());
    // 答错时停留: a miss's correction stays until the learner moves on.
    m_holding = !j.right && m_toggles.hold_after_miss;
    // When held, the timer stays stopped from begin_judging until move_on() or Enter runs the next
    // tick.
    if (!m_holding)
        restart(j.interval_ms);
    // Empty for a repeated answer, whose pending counts are dropped so that undo still reaches
    // back before the first one. The signal goes out last, when the undo values are in place.
    if (answer) {
        m_right_before = m_pending_right;
        m_wrong_before = m_pending_wrong;
        m_progress_before = m_pending_progress;
        emit answered(*answer);
    }
}

bool StudyLoop::has_answers() const {
    if (m_quiz.auto_mode || m_nothing_asked)
        return false;
    return std::any_of(m_c.quiz.answers.begin(), m_c.quiz.answers.end(),
                       [](const CommandButton* b) { return !b->text().isEmpty(); });
}

// Goes through the button's own click, so the key takes the same path as the mouse; numbers
// outside the range are ignored.
void StudyLoop::click_answer(int n) {
    if (n >= 1 && n <= int(m_c.quiz.answers.size()))
        m_c.quiz.answers[n - 1]->click();
}

void StudyLoop::answer_MouseDown(int button) {
    if (button == 2)
        popup_menu(m_c.menu1);
}

// Unlike start_over it keeps cur_word and the progress bar, and asks the session to keep the
// withdrawn word for asking again.
void StudyLoop::reset_quiz(const study::AnswerFont& font) {
    pause();
    m_session.withdraw(true);
    m_nothing_asked = true;
    m_holding = false;
    m_c.display.clear();
    m_c.quiz.clear_answers();
    m_typed_question = false;
    // Reads the selected option, not the font passed in, so the option must be selected before
    // this call.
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
    // The word on the window is asked again in the new mode.
    m_session.mode_changed();
    // Clicking the current mode again must not overwrite the previous one, or leave_dictation
    // would lose the mode to go back to.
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

// Changes only the toggle; the phonetic line on the window stays until the next text is set.
void StudyLoop::dispyb_Click() {
    m_toggles.show_yb = !m_toggles.show_yb;
}

void StudyLoop::hold_miss_Click() {
    m_toggles.hold_after_miss = !m_toggles.hold_after_miss;
    if (!m_toggles.hold_after_miss)
        move_on(); // a correction held now goes as it would have
}
