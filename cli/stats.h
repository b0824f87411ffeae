#pragma once
// "vocab-trainer stats [--json] [--at TIME]": the statistics window's figures on standard
// output, read from the progress file.

#include <QStringList>

namespace cli {

int stats_command(const QStringList& args);

} // namespace cli
