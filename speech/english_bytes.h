#pragma once
// Text for the engines that read one byte per character: one byte per UTF-16 unit, so that the
// engine's offsets are positions in the original text.

namespace speech {

// The byte an English voice reads for u: ASCII as it is, typographic quotes, dashes, ellipses
// and fullwidth punctuation as their ASCII forms, accented Latin letters as their base letter,
// anything else (and control characters, but for tab and line breaks where they are kept) as a
// space.
char english_byte(char16_t u, bool keep_line_breaks);

} // namespace speech
