#pragma once
// What assistive technology reads of the window: a name for every control that has no caption
// of its own (or a caption that changes), a description for the rest, and the phonetic line as
// IPA rather than the font positions it holds. The word lines' names are their words, so a new
// word is announced as their name changing.

class QWidget;

// Once, before the window is built: the phonetic line's accessible interface.
void install_accessibility();
// Names and describes the controls of `form` (found by their object names).
void name_controls(QWidget* form);
