#pragma once
// The window's controls by the names the handlers use, and the small groups of them that the
// controllers get: each controller takes only the controls of its part.

#include "app/form_controls.h"
#include "app/phonetic_label.h"
#include "app/spelling_marks.h"
#include "state/quiz_state.h"
#include "study/display_lines.h"
#include "study/quiz_modes.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include <array>

class FileDialog;
class MessageBox;

// The window's geometry in twips; a written value applies at once.
struct FormGeometry {
    QWidget* form1 = nullptr;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(int twips);
    void setHeight(int twips);
};

// The three display lines: phonetic, headword, meaning.
struct DisplayStrip {
    PhoneticLabel* disp_yb = nullptr;
    Label* disp_en = nullptr;
    Label* disp_cn = nullptr;

    std::array<Label*, 3> lines() const { return {disp_yb, disp_en, disp_cn}; }
    // Empty captions on the three lines.
    void clear() const;
    void set_colours(const study::LineColours& colours) const;
};

// The answer buttons and the quiz mode row (option n + 1 and its caption at index n), and
// dictation's input, replay button and marks, which take the buttons' place in that mode.
struct QuizRow {
    std::array<CommandButton*, answer_count> answers{};
    std::array<OptionButton*, study::quiz_mode_count> options{};
    std::array<Label*, study::quiz_mode_count> captions{};
    std::array<Line*, 2> answer_lines{}; // Line1 and Line2, between the buttons
    QLineEdit* typed_answer = nullptr;
    CommandButton* replay = nullptr;
    SpellingMarks* typed_marks = nullptr;

    // Empty answer buttons, input and marks.
    void clear_answers() const;
    // The input and the replay button in place of the buttons (typed), or the buttons; the
    // marks hidden either way.
    void show_typed(bool typed) const;
    // Which options are selected, for study::selected_quiz_mode.
    std::array<bool, study::quiz_mode_count> selected() const;
};

// The menu items of the window's own handling: on top, the transparency modes, exit.
struct WindowMenu {
    QAction* ontop = nullptr;
    QAction* win_NTM = nullptr;
    QAction* win_TM1 = nullptr;
    QAction* win_TM2 = nullptr;
    QAction* win_TM3 = nullptr;
    QAction* win_TM4 = nullptr;
    QAction* win_exit = nullptr;
};

// The speech panel's controls.
struct SpeechPanelControls {
    ComboBox* VoiceCB1 = nullptr; // voice A
    ComboBox* VoiceCB2 = nullptr; // voice B
    QSlider* RateSldr = nullptr;
    QSlider* VolumeSldr = nullptr;
    QAction* sound_on = nullptr;
    TextBox* MainTxtBox = nullptr; // the reader's text; the quiz logs its words here too
    CommandButton* openfile = nullptr;
    CommandButton* SpeakBtn = nullptr;
    ComboBox* FormatCB = nullptr;
    CommandButton* txt2wav = nullptr;
    QCheckBox* MandarinCK = nullptr; // Chinese characters in the Mandarin voice
    // The reader's repeats for shadowing: passes of each sentence, the pause after each (s),
    // and whether an export repeats too.
    QSpinBox* RepeatSpin = nullptr;
    QSpinBox* PauseSpin = nullptr;
    QCheckBox* ExportRepeatCK = nullptr;
    Label* Label1 = nullptr; // the panel's heading; a note about the sound takes its place
};

// The shared file dialog and message box.
struct Dialogs {
    FileDialog* ComDlg = nullptr;
    MessageBox* MsgBox = nullptr;
};

// Opens the menu at the pointer, the menu's top-left corner there.
void popup_menu(QMenu* menu);

// Every control of the window. The groups above are part of it, so the composition root hands a
// controller its group by slicing; the rest it picks field by field.
struct Controls : FormGeometry, DisplayStrip, WindowMenu, SpeechPanelControls, Dialogs {
    // Display strip
    Label* Label15 = nullptr;
    Label* judged = nullptr; // ✓ or ✗ beside the score
    Label* Label17 = nullptr;
    Label* bookname = nullptr;
    ProgressBar* ProgressBar1 = nullptr;

    // Quiz area and mode row
    Shape* Shape1 = nullptr;
    Line* Line1 = nullptr;
    Line* Line2 = nullptr;
    CommandButton* answer1 = nullptr;
    CommandButton* answer2 = nullptr;
    CommandButton* answer3 = nullptr;
    CommandButton* answer4 = nullptr;
    // Option1.., and their captions Label8.., one per quiz mode
    std::array<OptionButton*, study::quiz_mode_count> mode_options{};
    std::array<Label*, study::quiz_mode_count> mode_captions{};
    // Dictation
    QLineEdit* typed_answer = nullptr;
    CommandButton* replay = nullptr;
    SpellingMarks* typed_marks = nullptr;

    // Speech panel (its working controls are SpeechPanelControls)
    CommandButton* setup = nullptr;
    Label* Label20 = nullptr;
    Label* Label18 = nullptr;
    Label* Label2 = nullptr;
    Label* Label3 = nullptr;
    Label* Label4 = nullptr;
    Label* Label5 = nullptr;
    Label* Label21 = nullptr; // 跟读
    Label* Label22 = nullptr; // 停顿

    CommandButton* minikey = nullptr;

    // Components without a place on screen
    FormTimer* Timer1 = nullptr;

    // The popup menu
    QMenu* menu1 = nullptr;
    QMenu* sele_book = nullptr; // an item per built-in book, named by its entry, the review
                                // book, the due words, 生词本, then other_lib
    QAction* review_book = nullptr;
    QAction* due_review = nullptr;
    QAction* new_words = nullptr;   // 学习新词 (N)
    QMenu* daily_new = nullptr;     // 每日新词: one item per count, named "daily_new_N"
    QAction* hold_miss = nullptr;   // 答错时停留
    QAction* kept_words = nullptr;  // 生词本 (N)
    QAction* lookup_word = nullptr; // 查词: the word on screen
    QAction* study_stats = nullptr; // 学习统计
    QAction* other_lib = nullptr;
    QAction* win_min = nullptr;
    QAction* win_mini = nullptr;
    QAction* dispyb = nullptr;
    QMenu* win_trans = nullptr; // holds win_NTM..win_TM4

    std::array<CommandButton*, answer_count> answers() const {
        return {answer1, answer2, answer3, answer4};
    }
    const std::array<OptionButton*, study::quiz_mode_count>& options() const {
        return mode_options;
    }
    std::array<QLabel*, 3> display() const { return {disp_yb, disp_en, disp_cn}; }
    QuizRow quiz_row() const {
        return {answers(),    mode_options, mode_captions, {Line1, Line2},
                typed_answer, replay,       typed_marks};
    }
    // Empty captions on the three display lines, and on the four answer buttons.
    void clear_display() const { DisplayStrip::clear(); }
    void clear_answers() const { quiz_row().clear_answers(); }

    // Opens menu1 at the pointer.
    void popup_menu() const { ::popup_menu(menu1); }
};
