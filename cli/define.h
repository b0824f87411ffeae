#pragma once
// "vocab-trainer define WORD... [--json]": the look-up's entries and senses of a word (its base
// forms' too) on standard output.

#include <QStringList>

namespace cli {

int define_command(const QStringList& args);

} // namespace cli
