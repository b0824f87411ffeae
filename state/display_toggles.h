#pragma once
// The switches of the window and its menu. Each has one writer: view_expanded and minimised the
// views, on_top the window behaviour, pronounce_on the speech panel, show_yb and hold_after_miss
// the study loop.

struct DisplayToggles {
    bool view_expanded = false;
    bool on_top = false;
    bool pronounce_on = false;
    bool minimised = false;
    bool show_yb = false;
    bool hold_after_miss = false; // 答错时停留: a miss's correction stays until a key
};
