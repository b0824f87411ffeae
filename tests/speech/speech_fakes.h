#pragma once
// A synthesizer with a scripted voice list that records what it was asked to speak, WAV
// header reading for the export tests, and a bounded wait for events.

#include "speech/synthesizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Delivers events until pred holds; false if it never did (a generous guard, not a timing).
inline bool wait_for(const std::function<bool()>& pred, int guard_ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > guard_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Whether some file in folder, under whatever name (a temporary one too), holds audio past a
// WAV header.
inline bool folder_has_audio(const QString& folder) {
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (f.size() > 44)
            return true;
    return false;
}

// Shared between the synthesis thread and the test.
struct SynthesisLog {
    struct Call {
        QString voice_id;
        QString text;
        bool stopped = false; // the voice cut it off (purge)
    };
    std::vector<Call> calls() const {
        std::lock_guard lock(m);
        return m_calls;
    }
    QStringList voice_ids() const {
        QStringList ids;
        for (const Call& c : calls())
            ids << c.voice_id;
        return ids;
    }
    void add(Call c) {
        std::lock_guard lock(m);
        m_calls.push_back(std::move(c));
    }

private:
    mutable std::mutex m;
    std::vector<Call> m_calls;
};

// Voices "v0", "v1", ... with the given descriptions. Each word (a run without white space) is
// 50 ms of a tone at 16 kHz with a mark at its start. Slow makes each word take 2 ms, about 25
// times real time; endless also repeats the first text it is given until the voice stops it.
class ScriptedSynthesizer final : public speech::Synthesizer {
public:
    enum class Pace { Fast, Slow, Endless };

    ScriptedSynthesizer(QStringList descriptions, std::shared_ptr<SynthesisLog> log,
                        Pace pace = Pace::Fast)
        : m_descriptions(std::move(descriptions)), m_log(std::move(log)), m_pace(pace) {}

    speech::Status open() override { return speech::Status::success(); }
    std::vector<speech::VoiceToken> voices() override {
        std::vector<speech::VoiceToken> tokens;
        for (int i = 0; i < m_descriptions.size(); ++i)
            tokens.emplace_back(QStringLiteral("v%1").arg(i), m_descriptions[i]);
        return tokens;
    }
    int sample_rate() const override { return 16000; }
    speech::Status select_voice(const QString& id) override {
        m_voice = id;
        return speech::Status::success();
    }
    speech::Status set_rate(int) override { return speech::Status::success(); }
    speech::Status synthesize(const QString& text, speech::SynthesisSink& sink) override {
        std::vector<qint16> tone(800);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = qint16(i % 40 < 20 ? 8000 : -8000);
        static const QRegularExpression word(QStringLiteral("\\S+"));
        const bool endless = m_pace == Pace::Endless && m_texts++ == 0;
        qint64 sample = 0;
        bool stopped = false;
        do {
            for (auto it = word.globalMatch(text); it.hasNext() && !stopped;) {
                const speech::WordMark mark{sample, int(it.next().capturedStart()) + 1};
                stopped = !sink.audio(tone, {&mark, 1});
                sample += qint64(tone.size());
                if (m_pace != Pace::Fast)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } while (endless && !stopped);
        m_log->add({m_voice, text, stopped});
        return speech::Status::success();
    }

private:
    QStringList m_descriptions;
    std::shared_ptr<SynthesisLog> m_log;
    Pace m_pace;
    int m_texts = 0;
    QString m_voice;
};

// The fmt and data chunks of a PCM WAV file, and whether the RIFF sizes match the file.
struct WavInfo {
    bool whole = false; // RIFF size and data size agree with the file's length
    int format_tag = 0, channels = 0, sample_rate = 0, bits = 0;
    qint64 data_bytes = 0;
};

inline WavInfo read_wav(const QString& path) {
    WavInfo info;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return info;
    const QByteArray b = f.readAll();
    auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    auto u16 = [&](qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE" ||
        u32(4) != quint32(b.size() - 8))
        return info;
    bool data_whole = false;
    for (qint64 at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qint64 size = u32(at + 4);
        if (id == "fmt " && size >= 16) {
            info.format_tag = u16(at + 8);
            info.channels = u16(at + 10);
            info.sample_rate = int(u32(at + 12));
            info.bits = u16(at + 22);
        } else if (id == "data") {
            info.data_bytes = size;
            data_whole = at + 8 + size <= b.size();
        }
        at += 8 + size + (size & 1);
    }
    info.whole = data_whole && info.format_tag == 1;
    return info;
}
