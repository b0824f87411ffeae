#pragma once
// A private PulseAudio server for the tests that start one themselves (sound_server.sh starts
// the same around a command): a null sink that plays in real time, a socket in a folder of its
// own, and, unless told otherwise, a keep-alive player, since an idle null sink is suspended and
// delays a new stream by seconds. Each of its processes ends by itself after `helper_seconds`,
// even if the test dies. Every wait is bounded.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace speech_test {

class SoundServer final {
public:
    explicit SoundServer(int helper_seconds = 600, bool keep_alive = true)
        : m_helper_seconds(helper_seconds), m_keep_alive_wanted(keep_alive) {}
    ~SoundServer() { stop(); }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Whether the server and its tools are installed.
    static bool installed() {
        for (const char* tool : {"pulseaudio", "pacat", "pactl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return false;
        }
        return true;
    }

    QString folder() const { return m_dir.path(); }
    QString socket_path() const { return m_dir.filePath(QStringLiteral("native")); }
    QString address() const { return QStringLiteral("unix:") + socket_path(); }
    bool running() const { return m_server.state() != QProcess::NotRunning; }
    qint64 timeout_pid() const { return m_server.processId(); }

    // The environment of a client of this server (the folder is its home and runtime folder).
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
        env.insert(QStringLiteral("PULSE_SERVER"), address());
        return env;
    }

    // Starts the server (and the keep-alive player) and waits, at most 20 seconds, until it
    // answers; false when it did not.
    bool start() {
        if (!m_dir.isValid())
            return false;
        start_helper(m_server, QStandardPaths::findExecutable(QStringLiteral("pulseaudio")),
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                      QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                      QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                      QStringLiteral("module-null-sink sink_name=null"), QStringLiteral("-L"),
                      QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1")
                          .arg(socket_path())});
        QElapsedTimer t;
        t.start();
        while (sink_inputs().value(0) == no_answer || !QFileInfo::exists(socket_path())) {
            if (t.elapsed() > 20000 || !running())
                return false;
            QTest::qWait(50);
        }
        m_keep_alive_inputs.clear();
        if (!m_keep_alive_wanted)
            return true;
        m_keep_alive.setStandardInputFile(QStringLiteral("/dev/zero"));
        start_helper(m_keep_alive, QStandardPaths::findExecutable(QStringLiteral("pacat")),
                     {QStringLiteral("--playback"), QStringLiteral("--latency-msec=20"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                      QStringLiteral("--channels=2")});
        while (m_keep_alive_inputs.isEmpty() && t.elapsed() < 20000) {
            for (const QString& line : sink_inputs())
                m_keep_alive_inputs.insert(line.section(u'\t', 0, 0));
            QTest::qWait(20);
        }
        return !m_keep_alive_inputs.isEmpty();
    }

    void stop() {
        end(m_keep_alive);
        end(m_server);
    }

    // Ends the server at once (SIGKILL), as a crash would, and the keep-alive player with it.
    void kill() {
        signal(SIGKILL);
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
        end(m_keep_alive);
        QFile::remove(socket_path());
    }

    // A signal to the server itself, not to the timeout command that runs it.
    void signal(int signal) const {
        const qint64 pid = m_server.processId();
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& child : children.readAll().split(' '))
                if (child.toInt() > 0)
                    ::kill(pid_t(child.toInt()), signal);
    }

    // The server's playback streams, one line each (pactl's short list); no_answer alone when
    // pactl did not answer in time, none when it could not reach the server.
    QStringList sink_inputs() const {
        bool reached = false;
        return list_sink_inputs(reached);
    }
    // Whether a line of sink_inputs() is the keep-alive player's stream.
    bool is_keep_alive(const QString& line) const {
        return m_keep_alive_inputs.contains(line.section(u'\t', 0, 0));
    }
    // The playback streams that are not the keep-alive player's; -1 when the server did not
    // answer.
    int playback_streams() const {
        bool reached = false;
        const QStringList lines = list_sink_inputs(reached);
        if (!reached)
            return -1;
        int n = 0;
        for (const QString& line : lines)
            n += !is_keep_alive(line);
        return n;
    }

    // A process ended politely, then for sure, each bounded.
    static void end(QProcess& process) {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    inline static const QString no_answer = QStringLiteral("pactl did not answer");

private:
    QStringList list_sink_inputs(bool& reached) const {
        QProcess pactl;
        pactl.setProcessEnvironment(environment());
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                              QStringLiteral("sink-inputs")});
        if (!pactl.waitForFinished(5000)) {
            pactl.kill();
            pactl.waitForFinished(1000);
            reached = false;
            return {no_answer};
        }
        reached = pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
        return QString::fromLocal8Bit(pactl.readAllStandardOutput())
            .split(u'\n', Qt::SkipEmptyParts);
    }

    void start_helper(QProcess& process, const QString& program, const QStringList& args) {
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("timeout"),
                      QStringList{QString::number(m_helper_seconds), program} + args);
    }

    const int m_helper_seconds;
    const bool m_keep_alive_wanted;
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_keep_alive;
    QSet<QString> m_keep_alive_inputs; // the keep-alive player's streams on the server
};

} // namespace speech_test
