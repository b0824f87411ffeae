/*
 * Describes where each control of the form sits, in which font, colours and tab position, as
 * constant tables built while compiling. The five quiz modes are written once, in mode_row, and
 * captions() and options() expand that into one label and one option button per mode. join() then
 * strings these together with three hand-written tables, lowest layer first, so the place of a row
 * decides what covers it as well as what it describes. Callers get read-only views of the joined
 * table and of mode_row, and nothing has to be called first.
 */
#include "app/layout_table.h"

#include "study/quiz_modes.h"

#include <algorithm>
#include <array>

namespace {

using K = ControlKind;
// Stands in the fore and back columns wherever a row names no colour of its own.
constexpr quint32 none = default_color;
constexpr quint32 black = 0x000000;
constexpr quint32 grey = 0xC0C0C0;
constexpr Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
// Every field keeps its default, so a row using this asks for no particular font.
constexpr FontSpec toolkit{};
constexpr FontSpec panel{"MS Sans Serif", 8.25, true};
constexpr FontSpec song_bold{"宋体", 9, true};

// clang-format off
// The quiz mode row: option n + 1 and its caption; the captions are the mode table's.
constexpr std::array<ModeRowSpec, study::quiz_mode_count> mode_row{{
    // option    left  width caption    left  width
    {"Option1",  60,   225,  "Label8",  285,  600},
    {"Option2",  921,  225,  "Label9",  1146, 600},
    {"Option3",  1782, 225,  "Label10", 2007, 600},
    {"Option4",  2643, 225,  "Label11", 2868, 600},
    {"Option5",  3504, 225,  "Label12", 3729, 600},
}};
// Shared by the option buttons and their captions, so both start at the same height. The captions
// are 255 high and end at 4110, which is 30 past the top of MainTxtBox at 4080; the text box is in
// a later part and so lies over that strip. The options are 180 high and end at 4035, clear of it.
constexpr int mode_row_top = 3855;
// Mode i gets tab 20 + i, so five modes take 20 to 24. The next number used by another row is
// minikey's 29, which leaves 25 to 28 free before a longer mode row would collide.
constexpr int first_option_tab = 20;

// The array's length is deduced from its rows, which is why each one spells out ControlSpec. Order
// matters here: Label15, judged and Label17 lie inside disp_yb's area and bookname inside
// disp_cn's, so they must come after those. Rows that stop before the last column leave the
// start-up font at its default.
constexpr std::array below_captions{
    // name           kind               left  top   width height text        font                       fore          back        align   tab hidden  start-up font
    ControlSpec{"disp_yb", K::PhoneticLabel, 0,    0,    4365, 405,  "",          {"Kingsoft Phonetic Plain", 18}, 0x00C000, black, centre, -1, false, {"Kingsoft Phonetic Plain", 16}},
    ControlSpec{"disp_en", K::Label,     0,    360,  4365, 525,  "",          {"BatangChe", 20.25, true}, 0x80C0FF,     black,      centre, -1, false, {"Batang", 20, true}},
    ControlSpec{"disp_cn", K::Label,     0,    840,  4365, 915,  "",          {"宋体", 15.75},            0xC0FFFF,     black,      centre, -1, false, {"仿宋体", 14}},
    ControlSpec{"Label15", K::Label,     0,    0,    735,  255,  "",          toolkit,                   0x008000,     none,       left,   -1, false},
    // Beside the score: ✓ or ✗ for the last answer, so that it is not told by colour alone.
    ControlSpec{"judged",  K::Label,     735,  0,    300,  255,  "",          toolkit,                   0x008000,     none,       left,   -1, false},
    ControlSpec{"Label17", K::Label,     3600, 0,    615,  255,  "",          toolkit,                   0x004040,     none,       right,  -1, false},
    ControlSpec{"bookname", K::Label,    1800, 1440, 2535, 255,  "",          toolkit,                   system_color(16), none,   right,  -1, false},
    ControlSpec{"Shape1",  K::Shape,     0,    1920, 4365, 1815, "",          toolkit,                   none,         none,       left,   -1, false},
    ControlSpec{"Line1",   K::Line,      0,    2835, 4400, 15,   "",          toolkit,                   none,         none,       left,   -1, false},
    ControlSpec{"Line2",   K::Line,      2175, 1920, 15,   1800, "",          toolkit,                   none,         none,       left,   -1, false},
};

// The answer buttons fill the four cells drawn by Shape1 and its lines: the upper pair ends at
// 1965 + 855 = 2820 and the lower starts at 2865, with Line1 at 2835 between them. The three rows
// that start hidden share that same area, so showing them together with the buttons would cover
// the buttons. ProgressBar1 ends at 1680 + 240 = 1920, exactly where Shape1 begins.
constexpr std::array below_options{
    ControlSpec{"Label1",  K::Label,     120,  5760, 1815, 255,  "朗读 · 导出 WAV", toolkit,        grey,         none,       left,   -1, false},
    ControlSpec{"Label20", K::Label,     3000, 5760, 1215, 255,  "右键: 菜单", toolkit,                 grey,         none,       right,  -1, false},
    ControlSpec{"Label18", K::Label,     120,  6000, 615,  255,  "语音A",     panel,                     none,         none,       left,   -1, false},
    ControlSpec{"Label2",  K::Label,     120,  6435, 495,  255,  "语音B",     panel,                     none,         none,       left,   -1, false},
    ControlSpec{"Label3",  K::Label,     120,  6855, 735,  255,  "速度",      panel,                     none,         none,       left,   -1, false},
    ControlSpec{"Label4",  K::Label,     120,  7260, 735,  255,  "音量",      panel,                     none,         none,       left,   -1, false},
    ControlSpec{"Label5",  K::Label,     120,  7680, 615,  255,  "格式",      panel,                     none,         none,       left,   -1, false},
    ControlSpec{"ProgressBar1", K::Progress, 0, 1680, 4380, 240, "",          toolkit,                   none,         none,       left,   -1, false},
    ControlSpec{"answer1", K::Button,    0,    1965, 2152, 855,  "",          {"新宋体", 9},              none,         none,       centre, 4,  false},
    ControlSpec{"answer2", K::Button,    2220, 1965, 2152, 855,  "",          {"新宋体", 9},              none,         none,       centre, 5,  false},
    ControlSpec{"answer3", K::Button,    0,    2865, 2152, 855,  "",          {"新宋体", 9},              none,         none,       centre, 6,  false},
    ControlSpec{"answer4", K::Button,    2220, 2865, 2152, 855,  "",          {"新宋体", 9},              none,         none,       centre, 7,  false},
    // Dictation's answer, in place of the four buttons.
    ControlSpec{"typed_answer", K::Input, 120, 2040, 3495, 420,  "",          {"Batang", 14},            none,         none,       left,   8,  true},
    ControlSpec{"replay",  K::Button,    3690, 2040, 555,  420,  "重听",      song_bold,                 none,         none,       centre, -1, true},
    ControlSpec{"typed_marks", K::Marks, 120,  2580, 4125, 1080, "",          toolkit,                   none,         none,       left,   -1, true},
};

// Row order sets only the stacking; the keyboard order comes from the tab column, so VoiceCB1
// stands before SpeakBtn here yet has tab 13 against 1. MandarinCK starts at 5745, above the text
// box's lower edge at 5775, and also overlaps the right end of Label1, so it has to stay after
// both.
constexpr std::array above_options{
    ControlSpec{"setup",   K::GraphicalButton, 0, 4080, 105, 120, "",          song_bold,                 none,         0x008000,   centre, 9,  false},
    ControlSpec{"MainTxtBox", K::TextBox, 120, 4080, 4095, 1695, "",          {"BatangChe", 10.5},       none,         none,       left,   0,  false},
    ControlSpec{"VoiceCB1", K::Combo,    720,  6000, 2340, 300,  "",          toolkit,                   none,         none,       left,   13, false},
    ControlSpec{"SpeakBtn", K::Button,   3240, 6000, 975,  495,  "Speak",     panel,                     none,         none,       centre, 1,  false},
    ControlSpec{"VoiceCB2", K::Combo,    720,  6435, 2340, 300,  "",          toolkit,                   none,         none,       left,   2,  false},
    ControlSpec{"openfile", K::Button,   3240, 6720, 975,  495,  "打开文件",  song_bold,                 none,         none,       centre, 10, false},
    ControlSpec{"RateSldr", K::Slider,   600,  6840, 2535, 300,  "",          toolkit,                   none,         none,       left,   30, false},
    ControlSpec{"VolumeSldr", K::Slider, 600,  7200, 2535, 300,  "",          toolkit,                   none,         none,       left,   32, false},
    ControlSpec{"txt2wav", K::Button,    3240, 7440, 975,  495,  "TXT2WAV",   song_bold,                 none,         none,       centre, 11, false},
    ControlSpec{"FormatCB", K::Combo,    720,  7665, 2340, 300,  "",          toolkit,                   none,         none,       left,   3,  false},
    ControlSpec{"Label21", K::Label,     120,  8070, 495,  255,  "跟读",      panel,                     none,         none,       left,   -1, false},
    ControlSpec{"RepeatSpin", K::SpinBox, 600, 8025, 735,  300,  "",          toolkit,                   none,         none,       left,   34, false},
    ControlSpec{"Label22", K::Label,     1440, 8070, 495,  255,  "停顿",      panel,                     none,         none,       left,   -1, false},
    ControlSpec{"PauseSpin", K::SpinBox, 1920, 8025, 735,  300,  "",          toolkit,                   none,         none,       left,   35, false},
    ControlSpec{"ExportRepeatCK", K::CheckBox, 2760, 8040, 1455, 270, "导出时重复", toolkit,             none,         none,       left,   36, false},
    ControlSpec{"MandarinCK", K::CheckBox, 1560, 5745, 1425, 270, "中文用普通话", toolkit,                 none,         none,       left,   33, false},
    ControlSpec{"minikey", K::GraphicalButton, 0, 0, 495,  495,  "",          toolkit,                   none,         none,       centre, 29, true},
};
// clang-format on

constexpr std::array<ControlSpec, study::quiz_mode_count> captions() {
    std::array<ControlSpec, study::quiz_mode_count> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ModeRowSpec& m = mode_row[i];
        // The values are positional and must follow the column order of the tables above. A
        // caption starts where its option ends: for the first mode 60 + 225 = 285, for the second
        // 921 + 225 = 1146.
        rows[i] = {m.caption, K::Label, m.caption_left, mode_row_top, m.caption_width,
                   255,       "",       toolkit,        none,         none,
                   left,      -1,       false};
    }
    return rows;
}

constexpr std::array<ControlSpec, study::quiz_mode_count> options() {
    std::array<ControlSpec, study::quiz_mode_count> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ModeRowSpec& m = mode_row[i];
        // The third mode (i = 2) becomes Option3 with tab 22. The cast keeps the sum signed; a
        // std::size_t sum would be a narrowing conversion inside the braces.
        rows[i] = {m.option,     K::Option,      m.option_left,
                   mode_row_top, m.option_width, 180,
                   "",           toolkit,        none,
                   none,         left,           first_option_tab + int(i),
                   false};
    }
    return rows;
}

// The parts in stacking order.
template <std::size_t... N> constexpr auto join(const std::array<ControlSpec, N>&... parts) {
    // The length is the sum of the parts' lengths: 10 + 5 + 15 + 5 + 17 = 52 with five modes. At
    // least one part is needed, since a fold over + has no value for an empty pack.
    std::array<ControlSpec, (N + ...)> all{};
    // Next free slot. The comma fold runs left to right, copying a part and then advancing by its
    // length, so the parts begin at 0, 10, 15, 30 and 35.
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += N), ...);
    return all;
}

// The argument order is the stacking order; swapping two parts changes which controls cover
// others. Being constexpr, a copy past the end of the array would fail to compile.
constexpr auto layout = join(below_captions, captions(), below_options, options(), above_options);

} // namespace

// The view points at a constant with static storage, so it stays valid for the whole run and can
// be kept without copying.
std::span<const ControlSpec> form1_layout() {
    return layout;
}

// Entry n names the option button and the caption of the same mode, so a caller can pair the two
// by index.
std::span<const ModeRowSpec> quiz_mode_row() {
    return mode_row;
}
