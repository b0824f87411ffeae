#pragma once
// The phonetic line: word-book transcriptions rewritten into the positions of the phonetic font,
// and those positions drawn as IPA where that font is not installed.

#include <QString>

namespace wordbook {

// Rewrites a transcription from the word-book encoding into the font's positions, in place, one
// pass: each character is replaced at most once. Returns the rewritten text.
QString cover_yb(QString& yb);

// The IPA symbols the font draws at the positions in `font_text` (a text cover_yb produced);
// other characters stay as they are.
QString yb_display_ipa(const QString& font_text);

// A transcription in IPA (as the speech engine writes it: stress before the vowel) in the word
// books' own code: stress before the syllable, none on a word of one syllable, and the phonetic
// symbols as the books' digits ("kwˈɒkə" -> "'kw0k2"). Symbols the code has no letter for are
// left out.
QString ipa_to_yb(const QString& ipa);

// Every character a phonetic line may hold after cover_yb: the plain letters and the font
// positions, each once.
QString yb_font_repertoire();

} // namespace wordbook
