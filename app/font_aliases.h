#pragma once

// Loads the font alias file shipped with the program into fontconfig. Must run before the
// QApplication exists, so the font database sees the aliases. Returns false when it could not.
bool load_font_aliases();
