#include "app/study_loop.h"

#include "app/form_controls.h"
#include "app/view_modes.h"
#include "state/number_format.h"
#include "study/answer_judge.h"

namespace {
constexpr quint32 black = 0x000000;
// Codes of answer1..answer4.
constexpr std::array<quint8, 4> answer_codes{3, 2, 1, 0};
} // namespace

StudyLoop::StudyLoop(const WordBook& book, QuizState& quiz, DisplayToggles& toggles,
                     const SpeechState& speech_state, Controls& c, QObject* parent)
    : QObject(parent), m_book(book), m_quiz(quiz), m_toggles(toggles), m_speech_state(speech_state),
      m_c(c), m_random(std::make_unique<study::ClockRandomSource>()) {}

void StudyLoop::set_random_source(std::unique_ptr<study::RandomSource> random) {
    if (random)
        m_random = std::move(random);
}

void StudyLoop::bind() {
    connect(m_c.Timer1, &FormTimer::Timer, this, &StudyLoop::Timer1_Timer);
    const auto answers = m_c.answers();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const quint8 code = answer_codes[i];
        connect(answers[i], &CommandButton::Click, this, [this, code] { answer_Click(code); });
        connect(answers[i], &CommandButton::MouseDown, this, &StudyLoop::answer_MouseDown);
    }
    const auto options = m_c.options();
    const std::array<Label*, 4> captions{m_c.Label8, m_c.Label9, m_c.Label10, m_c.Label11};
    for (int n = 1; n <= 4; ++n) {
        connect(options[std::size_t(n - 1)], &OptionButton::Click, this,
                [this, n] { Option_Click(n); });
        connect(captions[std::size_t(n - 1)], &Label::Click, this, [this, n] { Label_Click(n); });
    }
    connect(m_c.dispyb, &QAction::triggered, this, &StudyLoop::dispyb_Click);
}

void StudyLoop::Timer1_Timer() {
    m_c.Timer1->setEnabled(false);
    if (m_quiz.auto_mode) {
        DC_Test_auto();
        m_c.Timer1->setInterval(browse_interval_ms);
        m_c.Timer1->setEnabled(true);
        return;
    }
    set_back_color(m_c.disp_en, black); // the red mark of a wrong answer goes
    const quint8 k = ask_question();
    if (m_nothing_asked) {
        // Look again at the browse pace, so that a book loaded from a file, which leaves the
        // loop alone, is picked up.
        m_c.Timer1->setInterval(browse_interval_ms);
        m_c.Timer1->setEnabled(true);
        return;
    }
    m_quiz.answer_slot = k;
    // The question waits for an answer with the timer stopped.
}

void StudyLoop::DC_Test_auto() {
    const study::BrowseStep step = study::DC_Test_auto(m_book, m_toggles, m_quiz, *m_random);
    m_c.disp_yb->setText(step.display.yb);
    m_c.disp_en->setText(step.display.en);
    m_c.disp_cn->setText(step.display.cn);
    if (step.has_word) {
        set_fore_color(m_c.disp_en, step.colours.en);
        set_fore_color(m_c.disp_cn, step.colours.cn);
    }
    pronounce(step.spoken);
}

quint8 StudyLoop::ask_question() {
    const auto options = m_c.options();
    const study::QuizMode& mode = study::selected_quiz_mode(
        {options[0]->Value(), options[1]->Value(), options[2]->Value(), options[3]->Value()});
    const study::Question q = mode.build(m_book, m_toggles, m_quiz, *m_random);
    apply(q);
    return q.k;
}

void StudyLoop::apply(const study::Question& q) {
    m_nothing_asked = !q.asked;
    m_c.disp_yb->setText(q.display.yb);
    m_c.disp_en->setText(q.display.en);
    m_c.disp_cn->setText(q.display.cn);
    pronounce(q.spoken);
    if (!q.log_line.isEmpty())
        m_c.MainTxtBox->append_text(q.log_line); // the reader's selection and scroll stay
    const auto answers = m_c.answers();
    for (std::size_t i = 0; i < answers.size(); ++i)
        answers[i]->setText(q.answers[i]);
}

void StudyLoop::pronounce(const std::optional<QString>& text) {
    if (!text)
        return;
    if (m_speech.speak_word)
        m_speech.speak_word(*text);
    if (m_speech.alternate_voice)
        m_speech.alternate_voice();
}

void StudyLoop::check_answer(quint8 code) {
    if (m_nothing_asked)
        return; // no question on the buttons
    m_c.Timer1->setEnabled(false);
    m_c.setup->setFocus();
    if (m_speech_state.speaking && m_speech.purge)
        m_speech.purge();
    if (m_toggles.view_expanded) {
        m_c.setHeight(ViewModes::quiz_height);
        m_toggles.view_expanded = false;
    }

    const study::Judgement j = study::judge_answer(m_book, m_toggles, m_quiz, code);
    if (!j.right)
        set_back_color(m_c.disp_en, study::wrong_mark_colour);
    m_c.Timer1->setInterval(j.interval_ms);

    if (j.reveal_yb)
        m_c.disp_yb->setText(*j.reveal_yb);
    m_c.disp_en->setText(j.reveal_en);
    m_c.disp_cn->setText(j.reveal_cn);
    m_c.Label15->setText(j.score);
    m_c.ProgressBar1->setValue(j.progress);
    m_c.Timer1->setEnabled(true);
}

void StudyLoop::answer_MouseDown(int button, int shift, float x, float y) {
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (button == 2)
        m_c.popup_menu();
}

void StudyLoop::reset_quiz(const QString& font_name, quint8 font_size, bool bold) {
    m_c.Timer1->setEnabled(false);
    m_c.clear_display();
    m_c.clear_answers();
    for (CommandButton* b : m_c.answers()) {
        QFont f = b->font();
        f.setFamily(font_name);
        f.setPointSize(font_size);
        f.setBold(bold);
        b->setFont(f);
    }
    m_quiz.right_count = 0;
    m_quiz.wrong_count = 0;
    m_c.Label15->setText(score_text(0));
    m_c.setup->setFocus();
    m_c.Timer1->setInterval(restart_interval_ms);
    m_c.Timer1->setEnabled(true);
}

void StudyLoop::Option_Click(int option) {
    if (option < 1 || option > 4)
        return;
    const study::AnswerFont& font = study::quiz_modes()[std::size_t(option - 1)].font;
    reset_quiz(font.name, font.size, font.bold);
}

void StudyLoop::Label_Click(int option) {
    if (option < 1 || option > 4)
        return;
    m_c.options()[std::size_t(option - 1)]->setValue(true);
}

void StudyLoop::dispyb_Click() {
    m_toggles.show_yb = !m_toggles.show_yb;
}
