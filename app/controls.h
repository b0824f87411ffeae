#pragma once
// Every control of the window, by the names the handlers use, and the window's own geometry in
// twips. Controllers get this struct and touch only the controls of their part.

#include "app/form_controls.h"
#include "app/phonetic_label.h"

#include <QAction>
#include <QMenu>
#include <QSlider>
#include <QWidget>

#include <array>

class FileDialog;
class MessageBox;

struct Controls {
    QWidget* form1 = nullptr;

    // Display strip
    PhoneticLabel* disp_yb = nullptr;
    Label* disp_en = nullptr;
    Label* disp_cn = nullptr;
    Label* Label15 = nullptr;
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
    OptionButton* Option1 = nullptr;
    OptionButton* Option2 = nullptr;
    OptionButton* Option3 = nullptr;
    OptionButton* Option4 = nullptr;
    Label* Label8 = nullptr;
    Label* Label9 = nullptr;
    Label* Label10 = nullptr;
    Label* Label11 = nullptr;

    // Speech panel
    CommandButton* setup = nullptr;
    TextBox* MainTxtBox = nullptr;
    Label* Label1 = nullptr;
    Label* Label20 = nullptr;
    Label* Label18 = nullptr;
    ComboBox* VoiceCB1 = nullptr;
    CommandButton* SpeakBtn = nullptr;
    Label* Label2 = nullptr;
    ComboBox* VoiceCB2 = nullptr;
    CommandButton* openfile = nullptr;
    Label* Label3 = nullptr;
    QSlider* RateSldr = nullptr;
    Label* Label4 = nullptr;
    QSlider* VolumeSldr = nullptr;
    CommandButton* txt2wav = nullptr;
    Label* Label5 = nullptr;
    ComboBox* FormatCB = nullptr;

    CommandButton* minikey = nullptr;

    // Components without a place on screen
    FormTimer* Timer1 = nullptr;
    FileDialog* ComDlg = nullptr;
    MessageBox* MsgBox = nullptr;

    // The popup menu
    QMenu* menu1 = nullptr;
    QAction* ontop = nullptr;
    QMenu* sele_book = nullptr;
    QAction* ZK_1 = nullptr;
    QAction* ZK_2 = nullptr;
    QAction* CET_4 = nullptr;
    QAction* CET_6 = nullptr;
    QAction* other_lib = nullptr;
    QAction* win_min = nullptr;
    QAction* win_mini = nullptr;
    QAction* sound_on = nullptr;
    QAction* dispyb = nullptr;
    QMenu* win_trans = nullptr;
    QAction* win_NTM = nullptr;
    QAction* win_TM1 = nullptr;
    QAction* win_TM2 = nullptr;
    QAction* win_TM3 = nullptr;
    QAction* win_TM4 = nullptr;
    QAction* win_exit = nullptr;

    std::array<CommandButton*, 4> answers() const { return {answer1, answer2, answer3, answer4}; }
    std::array<OptionButton*, 4> options() const { return {Option1, Option2, Option3, Option4}; }
    std::array<QLabel*, 3> display() const { return {disp_yb, disp_en, disp_cn}; }
    // Empty captions on the three display lines, and on the four answer buttons.
    void clear_display() const;
    void clear_answers() const;

    // The window's geometry in twips; a written value applies at once.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(int twips);
    void setHeight(int twips);

    // Opens menu1 at the pointer, the menu's top-left corner there.
    void popup_menu() const;
};
