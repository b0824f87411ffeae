/*
 * Connects the speak command to the joiner: the settings become a request, the joiner's progress
 * drives a bar on stderr, and a caught signal becomes the joiner's stop condition. The call
 * returns only when the export has ended, with an exit status.
 */
#include "cli/parallel.h"

#include "cli/cli.h"
#include "cli/interrupt.h"
#include "cli/joiner.h"
#include "cli/progress.h"
#include "cli/report.h"

#include <QCoreApplication>

namespace cli {

int ParallelExport::run(const ParallelRequest& request) {
    // The joiner keeps a reference to the request, which must therefore outlive it; the callbacks
    // are copied.
    Joiner joiner(request, {on_word, on_progress, should_stop});
    const int result = joiner.run();
    m_error = joiner.error();
    return result;
}

int speak_parallel(const QString& text, const QString& voice_id, const SpeakSettings& settings) {
    ParallelRequest request;
    request.text = text;
    request.voice_id = voice_id;
    request.rate = settings.rate;
    request.mandarin = settings.mandarin;
    request.volume = settings.volume;
    request.format_type = settings.format_type;
    request.kind = settings.kind;
    request.output = settings.output;
    request.jobs = settings.jobs;
    // The workers run this same executable.
    request.worker_program = QCoreApplication::applicationFilePath();

    ProgressBar bar(text.size(), stderr);
    ParallelExport run;
    run.on_progress = [&](qint64 done) { bar.update(done); };
    run.should_stop = [] { return interrupt_signal() != 0; };
    const int result = run.run(request);
    bar.finish();
    if (result != exit_ok && (result != exit_interrupted || !run.error().isEmpty()))
        print_error(run.error()); // for a stop: where what was spoken was kept
    // A signal may come too late for the joiner to act on it; the caller still learns of it.
    if (result == exit_ok && interrupt_signal() != 0)
        return exit_interrupted;
    return result;
}

} // namespace cli
