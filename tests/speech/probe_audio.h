#pragma once
// What another program makes of an audio file: ffprobe's codec, rate, channels and duration.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace speech_test {

// The race detector cannot follow a fork from a process with threads, as ffprobe's start is.
inline constexpr bool can_run_programs() {
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

struct AudioProbe {
    bool ok = false; // ffprobe read the file
    QString codec;   // "mp3", "vorbis", "opus", "flac", "pcm_s16le", ...
    int rate = 0, channels = 0;
    double seconds = 0;
};

inline AudioProbe probe_audio(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries",
                                        "stream=codec_name,sample_rate,channels:format=duration",
                                        "-of", "default=noprint_wrappers=1", path});
    AudioProbe probe;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return probe;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    auto value = [&](const char* key) {
        const QRegularExpression re(QStringLiteral("^%1=(.*)$").arg(QLatin1String(key)),
                                    QRegularExpression::MultilineOption);
        return re.match(out).captured(1).trimmed();
    };
    probe.codec = value("codec_name");
    probe.rate = value("sample_rate").toInt();
    probe.channels = value("channels").toInt();
    probe.seconds = value("duration").toDouble(&probe.ok);
    return probe;
}

} // namespace speech_test
