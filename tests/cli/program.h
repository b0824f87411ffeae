#pragma once
// Runs the real program binary for the command-line tests, cut off from every sound server.

#include "cli/machine.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace cli_test {

// The program under test, from the environment the test runs in.
inline QString program() {
    return qEnvironmentVariable("VT_PROGRAM");
}

// The --jobs value for a test that wants `wanted` workers: no more than the cores this test may
// use, so that the program takes it without a note on a small machine. One core is one process.
inline QString jobs(int wanted) {
    return QString::number(std::min(wanted, cli::usable_cores()));
}

// args with each "--jobs N" capped as jobs() does.
inline QStringList with_jobs_capped(QStringList args) {
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--jobs"))
            args[i + 1] = jobs(args[i + 1].toInt());
    }
    return args;
}

// Whether worker processes can be seen here at all: the program runs one process on one core.
inline bool workers_possible() {
    return cli::usable_cores() >= 2;
}

#define VT_SKIP_WITHOUT_WORKERS()                                                                  \
    do {                                                                                           \
        if (!cli_test::workers_possible())                                                         \
            QSKIP("one core: the program runs one process, so no workers can be seen");            \
    } while (false)

struct Run {
    int status = -1;
    bool finished = false;
    QByteArray out, err;
    QString first_error_line() const {
        return QString::fromLocal8Bit(err).section(QLatin1Char('\n'), 0, 0);
    }
};

// An environment where the program finds no sound server and starts none: playing falls back
// to the real-time clock, and nothing reaches another program's server. Its settings and data
// are kept under dir, never in the user's folders.
inline QProcessEnvironment isolated_environment(const QString& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/.home/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/.home/data"));
    QFile conf(QDir(dir).filePath(QStringLiteral("client.conf")));
    if (conf.open(QIODevice::WriteOnly))
        conf.write("autospawn = no\nenable-shm = no\n");
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), conf.fileName());
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir + "/no-server");
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    // The messages the tests read are the English sources, whatever the machine's locale; a
    // test of the Chinese ones sets its own.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("en_US.UTF-8"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// Runs the program with args in dir; with file_blocks > 0 the files it writes may not pass
// that many KiB, which it sees as a full disk.
inline Run run_program(const QString& dir, const QStringList& args, const QByteArray& input = {},
                       int file_blocks = 0, const QStringList& environment = {},
                       int timeout_ms = 120000, const QString& runner = {}) {
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = isolated_environment(dir);
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    if (file_blocks > 0) {
        p.setProgram(QStringLiteral("/bin/sh"));
        p.setArguments(
            QStringList{
                QStringLiteral("-c"),
                QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"").arg(file_blocks),
                program()} +
            args);
    } else {
        // A runner (a shell) takes the arguments instead, to arrange what the program gets.
        p.setProgram(runner.isEmpty() ? program() : runner);
        p.setArguments(args);
    }
    p.start();
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    r.finished = p.waitForFinished(timeout_ms);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace cli_test
