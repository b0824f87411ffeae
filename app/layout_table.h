#pragma once
// The window's design: every control with its kind, place and size in twips, text, font,
// colours and keyboard order. Rows are in stacking order, bottom first.

#include <QtGlobal>
#include <qnamespace.h>

#include <span>

enum class ControlKind {
    Label,
    PhoneticLabel,
    Button,
    GraphicalButton,
    Option,
    Combo,
    TextBox,
    Slider,
    Progress,
    Shape,
    Line,
    CheckBox,
    SpinBox,
    Input, // a single-line text input
    Marks  // a typed answer laid over its headword
};

// Colour cells: a 0x00BBGGRR value, a system colour index with the top bit set, or none.
inline constexpr quint32 default_color = 0xFFFFFFFFu;
constexpr quint32 system_color(int index) {
    return 0x80000000u | quint32(index);
}

struct FontSpec {
    const char* family = nullptr; // nullptr: the toolkit's default font
    double points = 0;
    bool bold = false;
};

struct ControlSpec {
    const char* name;
    ControlKind kind;
    int left, top, width, height;
    const char* text;
    FontSpec font; // the design-time font: what the control has when the window is built
    quint32 fore;
    quint32 back;
    Qt::Alignment align;
    int tab; // -1: takes no focus
    bool hidden;
    // The start-up font: Form1::Load sets it once the book is loaded, and it stays until the
    // study changes it (a quiz mode's font); none: the design-time font stays.
    FontSpec load_font = {};
};

inline constexpr int form1_left = 6120;
inline constexpr int form1_top = 2940;
inline constexpr int form1_width = 4365;
inline constexpr int form1_design_height = 8355;

std::span<const ControlSpec> form1_layout();

// The quiz mode row, one entry per quiz mode (study::quiz_modes() order): the names and places
// of its option button and caption label, whose rows form1_layout() holds.
struct ModeRowSpec {
    const char* option;
    int option_left, option_width;
    const char* caption;
    int caption_left, caption_width;
};

std::span<const ModeRowSpec> quiz_mode_row();
