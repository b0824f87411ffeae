#pragma once
// Records what a sound server's null sink plays, from its monitor, as 16 kHz mono samples with
// the time each was played on a given clock. The time of the first sample is found from when
// the recording's pieces arrive: a piece can come late, never early, so the earliest arrival
// for its place bounds the start best.

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace speech_test {

class Monitor {
public:
    static constexpr int rate = 16000;

    // clock: the clock the times are given on (a recorder's); env: the server's.
    Monitor(const QElapsedTimer& clock, const QProcessEnvironment& env) : m_clock(clock) {
        m_parec.setProcessEnvironment(env);
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, &m_parec, [this] {
            const QByteArray piece = m_parec.readAllStandardOutput();
            m_bytes.append(piece);
            const qint64 samples = m_bytes.size() / 2;
            m_start_ms = std::min(m_start_ms, double(m_clock.elapsed()) - samples * 1000.0 / rate);
        });
    }
    ~Monitor() { stop(); }

    bool start(const QString& sink = QStringLiteral("null")) {
        const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
        if (parec.isEmpty())
            return false;
        m_parec.start(QStringLiteral("timeout"),
                      {QStringLiteral("600"), parec,
                       QStringLiteral("--device=%1.monitor").arg(sink),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(rate),
                       QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=5"),
                       QStringLiteral("--raw")});
        if (!m_parec.waitForStarted(5000))
            return false;
        // Recording once the first piece came.
        QElapsedTimer t;
        t.start();
        while (m_bytes.isEmpty() && t.elapsed() < 5000)
            m_parec.waitForReadyRead(50);
        return !m_bytes.isEmpty();
    }

    void stop() {
        if (m_parec.state() == QProcess::NotRunning)
            return;
        m_parec.terminate();
        if (!m_parec.waitForFinished(3000)) {
            m_parec.kill();
            m_parec.waitForFinished(3000);
        }
    }

    // The samples so far.
    std::vector<qint16> samples() const {
        std::vector<qint16> s(size_t(m_bytes.size() / 2));
        if (!s.empty())
            std::memcpy(s.data(), m_bytes.constData(), s.size() * 2);
        return s;
    }
    double time_ms(qint64 sample) const { return m_start_ms + sample * 1000.0 / rate; }

    // Whether anything louder than silence was played.
    bool heard_anything(int threshold = 500) const {
        for (qint16 s : samples())
            if (std::abs(int(s)) > threshold)
                return true;
        return false;
    }

    struct Burst {
        qint64 first; // sample
        qint64 last;
    };
    // Sounds set apart by at least gap_ms of silence.
    std::vector<Burst> bursts(int gap_ms = 60, int threshold = 500) const {
        const std::vector<qint16> s = samples();
        std::vector<Burst> out;
        const qint64 gap = qint64(gap_ms) * rate / 1000;
        for (qint64 i = 0; i < qint64(s.size()); ++i) {
            if (std::abs(int(s[size_t(i)])) <= threshold)
                continue;
            if (out.empty() || i - out.back().last > gap)
                out.push_back({i, i});
            else
                out.back().last = i;
        }
        return out;
    }

private:
    const QElapsedTimer& m_clock;
    QProcess m_parec;
    QByteArray m_bytes;
    double m_start_ms = std::numeric_limits<double>::max();
};

} // namespace speech_test
