#include "app/form1.h"

#include "app/accessibility.h"
#include "app/answer_keys.h"
#include "app/answer_recorder.h"
#include "app/book_menu.h"
#include "app/dictation_meaning.h"
#include "app/latin_input.h"
#include "app/layout_table.h"
#include "app/lookup_controller.h"
#include "app/menu_ticks.h"
#include "app/pictures.h"
#include "app/progress_keeper.h"
#include "app/qt_dialogs.h"
#include "app/reader_scroll.h"
#include "app/session_memory.h"
#include "app/speech_panel.h"
#include "app/stats_window.h"
#include "app/units.h"
#include "app/view_clip.h"
#include "app/view_modes.h"
#include "app/window_behaviour.h"
#include "app/window_system.h"
#include "wordbook/catalogue.h"
#include "wordbook/phonetic.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QWidget* make_control(ControlKind kind, QWidget* parent) {
    switch (kind) {
    case ControlKind::Label:
        return new Label(parent);
    case ControlKind::PhoneticLabel:
        return new PhoneticLabel(parent);
    case ControlKind::Button:
    case ControlKind::GraphicalButton:
        return new CommandButton(parent);
    case ControlKind::Option:
        return new OptionButton(parent);
    case ControlKind::Combo:
        return new ComboBox(parent);
    case ControlKind::TextBox:
        return new TextBox(parent);
    case ControlKind::Slider:
        return new QSlider(Qt::Horizontal, parent);
    case ControlKind::Progress:
        return new ProgressBar(parent);
    case ControlKind::Shape:
        return new Shape(parent);
    case ControlKind::Line:
        return new Line(parent);
    case ControlKind::Input:
        return new LatinLineEdit(parent);
    case ControlKind::Marks:
        return new SpellingMarks(parent);
    case ControlKind::CheckBox:
        return new QCheckBox(parent);
    case ControlKind::SpinBox:
        return new QSpinBox(parent);
    }
    return nullptr;
}

void apply_color(QWidget* w, quint32 value, bool back) {
    if (value == default_color)
        return;
    if (value & 0x80000000u) { // a system colour: follow the palette
        const auto role = palette_role(SystemColor(value & 0xFF));
        QPalette p = w->palette();
        p.setColor(back ? QPalette::Window : QPalette::WindowText, p.color(role));
        w->setPalette(p);
        return;
    }
    back ? set_back_color(w, value) : set_fore_color(w, value);
}

void apply_font(QWidget* w, const FontSpec& font) {
    if (!font.family)
        return;
    QFont f = w->font();
    f.setFamily(QString::fromUtf8(font.family));
    f.setPointSizeF(font.points);
    f.setBold(font.bold);
    w->setFont(f);
}

void apply_row(QWidget* w, const ControlSpec& row) {
    w->setObjectName(QString::fromLatin1(row.name));
    w->setGeometry(twips_rect(row.left, row.top, row.width, row.height));
    apply_font(w, row.font);
    apply_color(w, row.fore, false);
    if (row.kind == ControlKind::GraphicalButton && row.back != default_color) {
        // A graphical button draws its own face in its back colour.
        w->setStyleSheet(
            QStringLiteral("background-color: %1; border: none;").arg(bgr_color(row.back).name()));
    } else {
        apply_color(w, row.back, true);
    }
    const QString text = QString::fromUtf8(row.text);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
        label->setAlignment(row.align);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    }
    w->setFocusPolicy(row.tab < 0 ? Qt::NoFocus : Qt::StrongFocus);
    if (row.hidden)
        w->hide();
    if (auto* option = qobject_cast<OptionButton*>(w))
        option->follow_selection();
}

template <typename T> T* child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT_X(w, "form1", name);
    return w;
}

} // namespace

Form1::Form1(Services services) : m_services(std::move(services)) {
    if (!m_services.ComDlg)
        m_services.ComDlg = std::make_unique<QtFileDialog>(this);
    if (!m_services.MsgBox)
        m_services.MsgBox = std::make_unique<QtMessageBox>(this);
    if (!m_services.Progress)
        m_services.Progress = std::make_unique<QtProgressDialog>(this);
    if (!m_services.create_voice)
        m_services.create_voice = [](speech::Status* s) { return speech::Voice::create(s); };
    build_controls();
    build_menu();
    const Controls& c = m_c;
    m_study_loop = new StudyLoop(
        m_book, m_quiz, m_toggles, m_speech_state,
        {.Timer1 = c.Timer1,
         .display = c,
         .quiz = c.quiz_row(),
         .dispyb = c.dispyb,
         .hold_miss = c.hold_miss,
         .setup = c.setup,
         .MainTxtBox = c.MainTxtBox,
         .Label15 = c.Label15,
         .judged = c.judged,
         .ProgressBar1 = c.ProgressBar1,
         .menu1 = c.menu1,
         .MsgBox = c.MsgBox},
        [this] { m_view_modes->leave_full_view(); }, this);
    if (m_services.review_book_path.isEmpty())
        m_services.review_book_path = wordbook::ReviewBook::default_path();
    if (m_services.progress_path.isEmpty())
        m_services.progress_path = progress::ProgressStore::default_path();
    if (!m_services.clock) {
        QString clock_problem;
        m_services.clock = study::program_clock(&clock_problem);
        if (!clock_problem.isEmpty())
            std::fprintf(stderr, "vocab-trainer: %s\n", qPrintable(clock_problem));
    }
    m_study_loop->set_clock(m_services.clock.get());
    m_progress = new ProgressKeeper(m_services.progress_path, *m_services.clock, *m_c.MsgBox, this);
    m_recorder = new AnswerRecorder(wordbook::ReviewBook(m_services.review_book_path), m_progress,
                                    *m_c.MsgBox, this);
    if (m_services.kept_words_path.isEmpty())
        m_services.kept_words_path =
            QFileInfo(m_services.review_book_path)
                .dir()
                .filePath(QFileInfo(wordbook::ReviewBook::kept_words_path()).fileName());
    m_question_books =
        std::make_unique<QuestionBooks>(m_book, c.Label17, c.bookname, m_services.review_book_path,
                                        m_services.kept_words_path, &m_progress->store());
    m_study_loop->set_due_source(m_progress);
    m_study_loop->set_question_books(m_question_books.get());
    m_book_menu = new BookMenu(m_book, *m_study_loop,
                               {.sele_book = c.sele_book,
                                .review = c.review_book,
                                .due_review = c.due_review,
                                .new_words = c.new_words,
                                .kept_words = c.kept_words,
                                .daily_new = c.daily_new,
                                .other_lib = c.other_lib,
                                .Label17 = c.Label17,
                                .bookname = c.bookname},
                               c, m_recorder->review_book(), m_progress, this);
    m_book_menu->set_kept_words(
        wordbook::ReviewBook(m_services.kept_words_path, QStringLiteral("生词本")));
    m_lookup = new LookupController({.form1 = this,
                                     .MainTxtBox = c.MainTxtBox,
                                     .disp_en = c.disp_en,
                                     .lookup_word = c.lookup_word,
                                     .MsgBox = c.MsgBox},
                                    m_services.review_book_path, m_services.kept_words_path, this);
    m_window_behaviour = new WindowBehaviour(
        m_toggles,
        {.window = c, .display = c, .ProgressBar1 = c.ProgressBar1, .menu1 = c.menu1, .items = c},
        this);
    m_view_modes = new ViewModes(m_toggles, *m_study_loop,
                                 {.win_min = c.win_min,
                                  .win_mini = c.win_mini,
                                  .minikey = c.minikey,
                                  .setup = c.setup,
                                  .window = c,
                                  .display = c,
                                  .quiz = c.quiz_row()},
                                 this);
    m_speech_panel =
        new SpeechPanel(m_speech_state, m_toggles, *m_study_loop, c, c, *m_services.Progress, this);
    if (m_services.settings_path.isEmpty())
        m_services.settings_path = settings::default_settings_path();
    m_settings = std::make_unique<settings::SettingsStore>(m_services.settings_path);
    connect(m_settings.get(), &settings::SettingsStore::failed, this, [this](const QString& why) {
        if (!m_unloading) {
            m_c.MsgBox->show(why, MessageBox::vbOKOnly, tr("Settings"), MessageBox::Icon::Warning);
            return;
        }
        // A box now would keep an ending run (a logout's SIGTERM) alive: one line, and the box
        // at the next start.
        std::fprintf(stderr, "vocab-trainer: %s\n", qPrintable(why));
        m_settings->note_for_next_run(why);
    });
    m_memory = new SessionMemory(*m_settings,
                                 {.c = {.form1 = this,
                                        .speech = c,
                                        .quiz = c.quiz_row(),
                                        .display = c,
                                        .setup = c.setup,
                                        .minikey = c.minikey,
                                        .menu1 = c.menu1},
                                  .quiz = &m_quiz,
                                  .toggles = &m_toggles,
                                  .book_menu = m_book_menu,
                                  .speech_panel = m_speech_panel,
                                  .study_loop = m_study_loop,
                                  .view_modes = m_view_modes,
                                  .window_behaviour = m_window_behaviour},
                                 m_services.reset_settings, this);
    m_menu_ticks =
        new MenuTicks(m_toggles, *m_window_behaviour, *m_book_menu,
                      {.menu1 = c.menu1,
                       .ontop = c.ontop,
                       .sound_on = c.sound_on,
                       .dispyb = c.dispyb,
                       .hold_miss = c.hold_miss,
                       .sele_book = c.sele_book,
                       .win_trans = c.win_trans,
                       .transparency = {c.win_NTM, c.win_TM1, c.win_TM2, c.win_TM3, c.win_TM4}},
                      this);
    // What assistive technology reads: names and descriptions, each quiz mode by its caption.
    name_controls(this);
    for (std::size_t i = 0; i < c.mode_options.size(); ++i)
        c.mode_options[i]->setAccessibleName(c.mode_captions[i]->text());
    new ViewFocus(this);
    bind_events();
}

Form1::~Form1() {
    Unload();
}

void Form1::build_controls() {
    install_accessibility();
    setObjectName(QStringLiteral("form1"));
    setWindowIcon(program_icon());
    setGeometry(twips_rect(form1_left, form1_top, form1_width, form1_design_height));
    m_c.form1 = this;

    auto* reader = new ReaderScroll(this);
    std::vector<std::pair<int, QWidget*>> tab_order;
    for (const ControlSpec& row : form1_layout()) {
        QWidget* w = make_control(row.kind, ReaderScroll::holds(row) ? reader->page() : this);
        apply_row(w, row);
        if (row.tab >= 0)
            tab_order.emplace_back(row.tab, w);
    }
    std::sort(tab_order.begin(), tab_order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < tab_order.size(); ++i)
        setTabOrder(tab_order[i - 1].second, tab_order[i].second);

    m_c.disp_yb = child<PhoneticLabel>(this, "disp_yb");
    m_c.disp_en = child<Label>(this, "disp_en");
    m_c.disp_cn = child<Label>(this, "disp_cn");
    m_c.Label15 = child<Label>(this, "Label15");
    m_c.judged = child<Label>(this, "judged");
    m_c.Label17 = child<Label>(this, "Label17");
    m_c.bookname = child<Label>(this, "bookname");
    m_c.ProgressBar1 = child<ProgressBar>(this, "ProgressBar1");
    m_c.Shape1 = child<Shape>(this, "Shape1");
    m_c.Line1 = child<Line>(this, "Line1");
    m_c.Line2 = child<Line>(this, "Line2");
    m_c.answer1 = child<CommandButton>(this, "answer1");
    m_c.answer2 = child<CommandButton>(this, "answer2");
    m_c.answer3 = child<CommandButton>(this, "answer3");
    m_c.answer4 = child<CommandButton>(this, "answer4");
    const auto modes = quiz_mode_row();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        m_c.mode_options[i] = child<OptionButton>(this, modes[i].option);
        m_c.mode_captions[i] = child<Label>(this, modes[i].caption);
        m_c.mode_captions[i]->setText(study::quiz_modes()[i].caption);
    }
    m_c.typed_answer = child<QLineEdit>(this, "typed_answer");
    m_c.replay = child<CommandButton>(this, "replay");
    m_c.typed_marks = child<SpellingMarks>(this, "typed_marks");
    m_c.setup = child<CommandButton>(this, "setup");
    m_c.MainTxtBox = child<TextBox>(this, "MainTxtBox");
    m_c.Label1 = child<Label>(this, "Label1");
    m_c.Label20 = child<Label>(this, "Label20");
    m_c.Label18 = child<Label>(this, "Label18");
    m_c.VoiceCB1 = child<ComboBox>(this, "VoiceCB1");
    m_c.SpeakBtn = child<CommandButton>(this, "SpeakBtn");
    m_c.Label2 = child<Label>(this, "Label2");
    m_c.VoiceCB2 = child<ComboBox>(this, "VoiceCB2");
    m_c.openfile = child<CommandButton>(this, "openfile");
    m_c.Label3 = child<Label>(this, "Label3");
    m_c.RateSldr = child<QSlider>(this, "RateSldr");
    m_c.Label4 = child<Label>(this, "Label4");
    m_c.VolumeSldr = child<QSlider>(this, "VolumeSldr");
    m_c.txt2wav = child<CommandButton>(this, "txt2wav");
    m_c.Label5 = child<Label>(this, "Label5");
    m_c.FormatCB = child<ComboBox>(this, "FormatCB");
    m_c.MandarinCK = child<QCheckBox>(this, "MandarinCK");
    m_c.Label21 = child<Label>(this, "Label21");
    m_c.Label22 = child<Label>(this, "Label22");
    m_c.RepeatSpin = child<QSpinBox>(this, "RepeatSpin");
    m_c.PauseSpin = child<QSpinBox>(this, "PauseSpin");
    m_c.ExportRepeatCK = child<QCheckBox>(this, "ExportRepeatCK");
    m_c.minikey = child<CommandButton>(this, "minikey");

    m_c.disp_yb->setDisplayMap(&wordbook::yb_display_ipa);
    m_c.disp_yb->setRepertoire(wordbook::yb_font_repertoire());
    m_c.disp_cn->setWordWrap(true);
    // Each display line's text stays in the part of it that shows: the line below covers its
    // lower edge, and the book title the foot of the Chinese line. Several lines of Chinese
    // reach a pixel past their line boxes, so they keep one clear above the title.
    auto show_above = [](Label* line, const QWidget* below, int gap) {
        line->setTextBox(QRect(0, 0, line->width(), below->y() - line->y() - gap));
    };
    show_above(m_c.disp_yb, m_c.disp_en, 0);
    show_above(m_c.disp_en, m_c.disp_cn, 0);
    show_above(m_c.disp_cn, m_c.bookname, 1);
    new DictationMeaning(m_c.disp_en, m_c.disp_cn, m_c.typed_answer, m_c.bookname, this);
    // A meaning's senses stand on lines of their own; where so many lines would have to shrink
    // far, they are drawn as one wrapped run, as the book writes them.
    const QString sense_joiner = QStringLiteral("；");
    m_c.disp_cn->setLineJoiner(sense_joiner);
    for (CommandButton* b : m_c.answers())
        b->setLineJoiner(sense_joiner);
    m_c.mode_options[0]->setChecked(true);
    // Dictation's answer is English even while a Chinese input method is on; the reader's
    // text box keeps the input method.
    m_c.typed_answer->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    m_c.typed_answer->setMaxLength(2 * study::max_typed_length);
    m_c.RateSldr->setRange(-10, 10);
    m_c.VolumeSldr->setRange(0, 100);
    for (QSlider* s : {m_c.RateSldr, m_c.VolumeSldr})
        s->setTickPosition(QSlider::TicksBelow);
    m_c.RateSldr->setTickInterval(1);
    m_c.RepeatSpin->setRange(1, 9);
    m_c.RepeatSpin->setSuffix(QStringLiteral(" 遍"));
    m_c.PauseSpin->setRange(0, 5);
    m_c.PauseSpin->setSuffix(QStringLiteral(" 秒"));
    m_c.VolumeSldr->setTickInterval(10);
    m_c.minikey->setIcon(key_picture());
    m_c.minikey->setIconSize(key_picture().size());
    m_c.minikey->setFlat(true);
    const QCursor hand = hand_cursor();
    for (CommandButton* b : m_c.answers())
        b->setCursor(hand);

    m_c.Timer1 = new FormTimer(this);
    m_c.Timer1->setObjectName(QStringLiteral("Timer1"));
    m_c.ComDlg = m_services.ComDlg.get();
    m_c.MsgBox = m_services.MsgBox.get();
}

void Form1::build_menu() {
    auto item = [](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    m_c.menu1 = new QMenu(QStringLiteral("menu1"), this);
    m_c.menu1->setObjectName(QStringLiteral("menu1"));
    m_c.ontop = item(m_c.menu1, "ontop", "前端显示");
    m_c.sele_book = m_c.menu1->addMenu(QStringLiteral("选择课程"));
    m_c.sele_book->setObjectName(QStringLiteral("sele_book"));
    for (const wordbook::BuiltinBook& book : wordbook::builtin_books()) {
        QAction* a = m_c.sele_book->addAction(book.caption.toString());
        a->setObjectName(book.entry.toString());
    }
    m_c.review_book = item(m_c.sele_book, "review_book", "错词本 (0)");
    m_c.due_review = item(m_c.sele_book, "due_review", "今日复习 (0)");
    m_c.new_words = item(m_c.sele_book, "new_words", "学习新词 (0)");
    m_c.kept_words = item(m_c.sele_book, "kept_words", "生词本 (0)");
    m_c.other_lib = item(m_c.sele_book, "other_lib", "其它单词库...");
    m_c.win_min = item(m_c.menu1, "win_min", "最小化");
    m_c.win_mini = item(m_c.menu1, "win_mini", "迷你/测试");
    m_c.sound_on = item(m_c.menu1, "sound_on", "单词发音");
    m_c.dispyb = item(m_c.menu1, "dispyb", "显示音标");
    m_c.hold_miss = item(m_c.menu1, "hold_miss", "答错时停留");
    m_c.daily_new = m_c.menu1->addMenu(QStringLiteral("每日新词"));
    m_c.daily_new->setObjectName(QStringLiteral("daily_new"));
    for (int words : BookMenu::daily_new_counts)
        item(m_c.daily_new, qPrintable(QStringLiteral("daily_new_%1").arg(words)),
             qPrintable(QString::number(words)));
    m_c.win_trans = m_c.menu1->addMenu(QStringLiteral("窗体透明"));
    m_c.win_trans->setObjectName(QStringLiteral("win_trans"));
    m_c.win_NTM = item(m_c.win_trans, "win_NTM", "不透明");
    m_c.win_TM1 = item(m_c.win_trans, "win_TM1", "透明模式1");
    m_c.win_TM2 = item(m_c.win_trans, "win_TM2", "透明模式2");
    m_c.win_TM3 = item(m_c.win_trans, "win_TM3", "透明模式3");
    m_c.win_TM4 = item(m_c.win_trans, "win_TM4", "透明模式4");
    m_c.lookup_word = item(m_c.menu1, "lookup_word", "查词");
    m_c.study_stats = item(m_c.menu1, "study_stats", "学习统计");
    m_c.win_exit = item(m_c.menu1, "win_exit", "退出");
    // Menu captions are plain text: no access keys.
    for (QAction* a : m_c.menu1->findChildren<QAction*>())
        a->setText(a->text().replace(QLatin1Char('&'), QStringLiteral("&&")));
}

// Handlers of the parts are bound by their controllers; the form binds only its own.
void Form1::bind_events() {
    m_study_loop->bind();
    m_book_menu->bind();
    m_window_behaviour->bind();
    connect(this, &Form1::MouseDown, m_window_behaviour, &WindowBehaviour::Form_MouseDown);
    m_view_modes->bind();
    connect(m_window_behaviour, &WindowBehaviour::dragged, m_view_modes, &ViewModes::place_chosen);
    m_speech_panel->bind();
    m_study_loop->set_speech(m_speech_panel->word_speech());
    // Every first judged answer, in any mode and any book, is recorded under its word.
    connect(m_study_loop, &StudyLoop::answered, m_recorder, &AnswerRecorder::record);
    connect(m_study_loop, &StudyLoop::undone, m_recorder, &AnswerRecorder::undo);
    connect(m_recorder, &AnswerRecorder::review_count_changed, m_book_menu,
            &BookMenu::show_review_count);
    connect(m_recorder, &AnswerRecorder::review_emptied, m_book_menu,
            &BookMenu::review_book_emptied);
    // Another book withdraws the question on the window; 今日复习's end brings the book back.
    connect(m_book_menu, &BookMenu::book_in_use, m_study_loop, &StudyLoop::use_book);
    connect(m_study_loop, &StudyLoop::session_ended, m_book_menu, &BookMenu::due_review_ended);
    connect(m_book_menu, &BookMenu::new_words_chosen, m_study_loop, &StudyLoop::learn_new_words);
    m_lookup->bind();
    m_lookup->set_speech(m_speech_panel->word_speech().speak_word);
    connect(m_lookup, &LookupController::kept_words_changed, m_book_menu,
            &BookMenu::show_kept_words_count);
    connect(m_progress, &ProgressKeeper::due_count_changed, m_book_menu, &BookMenu::show_due_count);
    // An open statistics window follows the answers.
    connect(m_progress, &ProgressKeeper::due_count_changed, this, [this] {
        if (m_stats && m_stats->isVisible())
            m_stats->show_figures(m_progress->statistics());
    });
    connect(m_c.study_stats, &QAction::triggered, this, &Form1::study_stats_Click);
    m_menu_ticks->bind(); // last: a tick follows its item's handler
}

Status Form1::Load() {
    // A window without border or caption, kept out of the task bar; menu1 only ever pops up.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    m_c.menu1->menuAction()->setVisible(false);

    // Above other windows, and fully opaque; then the last run's on top, transparency and
    // place.
    m_window_behaviour->start_up();
    m_memory->apply_window();
    // What the settings file or the last run's end had to say; the file's own trouble first.
    const QString note = m_settings->take_note();
    const QString settings_problem =
        m_memory->load_problem().isEmpty() ? note : m_memory->load_problem();
    if (!settings_problem.isEmpty()) {
        m_c.MsgBox->show(settings_problem, MessageBox::vbOKOnly, tr("Settings"),
                         MessageBox::Icon::Warning);
        if (m_unloaded)
            return Status::success(); // ended (SIGTERM) while the box showed
    }

    // The speech voice; the program cannot run without one.
    speech::Status status;
    m_voice = m_services.create_voice(&status);
    if (!m_voice)
        return Status::failure(tr("The speech engine could not be started, so the "
                                  "program cannot run.\n%1")
                                   .arg(status.message));
    // Its voice lists, sliders and formats; then the last run's voices, rate, volume and format.
    m_speech_panel->start_up(m_voice);
    m_memory->apply_speech();

    // The browse strip.
    m_view_modes->start_up();

    // The stored progress (the due words may be the last run's book), then the last run's
    // book, or the default one.
    m_progress->open();
    if (Status book = m_book_menu->load_saved_book(m_memory->saved_book()); !book)
        return book;

    // The first quiz mode; the layout already selects it, so no mode change runs. Then the last
    // run's mode, chosen as the learner chooses it.
    m_c.mode_options[0]->setChecked(true);
    m_memory->apply_quiz_mode();

    // Empty display lines in their start-up fonts (the layout's) and colours.
    m_c.clear_display();
    for (const ControlSpec& row : form1_layout()) {
        if (row.load_font.family)
            apply_font(child<QWidget>(this, row.name), row.load_font);
    }
    m_c.set_colours(study::quiz_colours);

    // Browse mode with a fresh score; the first tick comes soon after the window opens. Then
    // the last run's phonetic line and word pronunciation, and where it ended in the quiz, the
    // quiz again.
    m_study_loop->start();
    m_memory->apply_toggles();
    m_memory->apply_view();
    m_memory->watch();
    m_menu_ticks->refresh();
    return Status::success();
}

void Form1::study_stats_Click() {
    if (!m_stats) {
        m_stats = new StatsWindow(this);
        m_stats->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_stats->show_figures(m_progress->statistics());
    m_stats->show();
    m_stats->raise();
    m_stats->activateWindow();
}

void Form1::Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_unloading = true;
    if (m_stats)
        m_stats->close();
    m_memory->save_now();
    m_study_loop->pause();
    m_speech_panel->release_voice();
    m_voice.reset(); // stops any speech in progress
}

// A press on the window itself, where no control lies (drawn-only shapes and lines let it
// through). Presses a control passes on to the window are not the window's.
void Form1::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (const QWidget* at = childAt(e->position().toPoint());
        at && !at->property("window_background").toBool())
        return;
    emit MouseDown(button_code(e->button()), shift_code(e->modifiers()),
                   float(px_to_twips(e->position().x())), float(px_to_twips(e->position().y())));
}

// Keys 1 to 4 answer the quiz, unless the reader box takes them as text; in dictation Ctrl+R
// says the word again.
void Form1::keyPressEvent(QKeyEvent* e) {
    if (m_study_loop->holding()) {
        e->accept();
        m_study_loop->move_on(); // the held correction was read
        return;
    }
    if (!m_quiz.auto_mode && e->key() == Qt::Key_Z && e->modifiers() == Qt::ControlModifier) {
        e->accept();
        m_study_loop->undo_Click();
        return;
    }
    if (m_study_loop->can_replay() && is_replay_key(e->key(), e->modifiers())) {
        e->accept();
        m_study_loop->replay_Click();
        return;
    }
    const AnswerKeyContext where{!m_quiz.auto_mode, m_c.MainTxtBox->hasFocus(),
                                 m_study_loop->has_answers()};
    const int answer = answer_for_key(e->key(), e->modifiers(), where);
    if (answer == 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    m_study_loop->click_answer(answer);
}

// Past the design width (the window widens after its first return from the key) no control
// lies; that strip is black like the display, not whatever the window system leaves there.
void Form1::paintEvent(QPaintEvent*) {
    const int design = twips_to_px(form1_width);
    if (width() <= design)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(design, 0, width() - design, height()), Qt::black);
}

// Tab passes over the controls of the larger views that the current one leaves out.
bool Form1::focusNextPrevChild(bool next) {
    return focus_next_in_view(this, next);
}

void Form1::closeEvent(QCloseEvent* e) {
    Unload();
    e->accept();
    QCoreApplication::quit(); // the program ends with its only window
}
