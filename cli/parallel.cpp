#include "cli/parallel.h"

namespace cli {

int speak_parallel(const QString&, const QString&, const SpeakSettings&) {
    return 1;
}

} // namespace cli

int cli::render_pieces(const QStringList&) {
    return 1;
}
