// Start-up: aliases for the fonts the window names, the application, the common controls, then
// the window, loaded before it is first shown.

#include "app/font_aliases.h"
#include "app/form1.h"
#include "app/memory_trim.h"
#include "app/pictures.h"
#include "app/session_platform.h"
#include "app/single_instance.h"
#include "app/translations.h"
#include "app/unix_signals.h"
#include "app/window_system.h"
#include "cli/cli.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

bool init_common_controls() {
    return wsys::init_common_controls_ex({});
}

int start_app(int argc, char** argv) {
    give_back_large_blocks_at_once();
    load_font_aliases();
    choose_session_platform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vocab-trainer"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vocab Trainer"));
    // Docks and window lists match the windows to the desktop entry of this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.vocabtrainer.VocabTrainer"));
    QApplication::setWindowIcon(program_icon());
    QApplication::setQuitOnLastWindowClosed(false); // the window's unload ends the program
    install_translation(app, translation_dirs(QCoreApplication::applicationDirPath()),
                        english_locale());
    init_common_controls();

    // One trainer per user: a second start brings the first to the front and ends, unless a
    // second one is asked for.
    const QStringList arguments = QCoreApplication::arguments();
    SingleInstance instance;
    if (!arguments.contains(QStringLiteral("--new-instance")) &&
        instance.start(arguments) == SingleInstance::Start::handed_off) {
        if (arguments.contains(QStringLiteral("--reset-settings")))
            std::fprintf(stderr, "%s\n",
                         qPrintable(QCoreApplication::translate(
                             "main", "vocab-trainer: the trainer is already running and came to "
                                     "the front; --reset-settings applies to a new start (end "
                                     "it first, or add --new-instance).")));
        return 0;
    }

    Services services;
    // Start from the defaults, forgetting the saved settings.
    services.reset_settings = arguments.contains(QStringLiteral("--reset-settings"));
    Form1 form1(std::move(services));
    instance.watch_window(&form1);
    // Before Load: a SIGTERM while the speech engines start is then handled once the event
    // loop runs, not by the default action that would end the program at once.
    close_on_termination_signals(&form1);
    if (const Status loaded = form1.Load(); !loaded) {
        QMessageBox::critical(nullptr, QStringLiteral("Vocab Trainer"), loaded.message);
        return 1;
    }
    if (form1.unloaded())
        return 0; // a signal ended it while a box of the start-up waited
    form1.show();
    // The window runs all day: once a minute what it no longer uses goes back.
    release_unused_memory_every(&app, 60000);
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    // The command line needs no window and no display.
    if (!cli::wants_command_line(argc, argv))
        return start_app(argc, argv);
    // The command line's messages in the language of the window's.
    return cli::run(argc, argv, [](QCoreApplication& app) {
        install_translation(app, translation_dirs(QCoreApplication::applicationDirPath()),
                            english_locale());
    });
}
