#pragma once
// Shared helpers of the speech tests: an event recorder and synthesizers that wrap or fake
// the engine.

#include "speech/voice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace speech_test {

struct Event {
    enum Kind { Start, Word, End } kind;
    int stream = 0;
    qint64 position = 0;
    int character = 0;
    int length = 0;
    qint64 at_ms = 0; // when it was delivered, from the recorder's creation
};

class Recorder final : public QObject {
public:
    explicit Recorder(speech::Voice& voice) {
        m_clock.start();
        connect(&voice, &speech::Voice::StartStream, this, [this](int n, qint64 p) {
            events.push_back({Event::Start, n, p, 0, 0, m_clock.elapsed()});
        });
        connect(&voice, &speech::Voice::Word, this, [this](int n, qint64 p, int c, int l) {
            events.push_back({Event::Word, n, p, c, l, m_clock.elapsed()});
        });
        connect(&voice, &speech::Voice::EndStream, this, [this](int n, qint64 p) {
            events.push_back({Event::End, n, p, 0, 0, m_clock.elapsed()});
        });
    }

    int ends(int stream = -1) const { return count(Event::End, stream); }
    int count(Event::Kind kind, int stream = -1) const {
        int n = 0;
        for (const Event& e : events)
            n += e.kind == kind && (stream < 0 || e.stream == stream);
        return n;
    }
    // Delivers queued events until stream has ended (or the time is up).
    bool wait_end(int stream, int timeout_ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (ends(stream) == 0 && t.elapsed() < timeout_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ends(stream) > 0;
    }
    qint64 now() const { return m_clock.elapsed(); }
    const QElapsedTimer& clock() const { return m_clock; }

    std::vector<Event> events;

private:
    QElapsedTimer m_clock;
};

inline std::optional<speech::VoiceToken> find_voice(const speech::VoiceTokens& tokens,
                                                    const QString& description) {
    for (const speech::VoiceToken& t : tokens)
        if (t.GetDescription() == description)
            return t;
    return std::nullopt;
}

// The words that the Word events of one stream select in text.
inline QStringList selected_words(const std::vector<Event>& events, const QString& text) {
    QStringList words;
    for (const Event& e : events)
        if (e.kind == Event::Word)
            words << text.mid(e.character, e.length);
    return words;
}

// Passes everything to another synthesizer and counts the samples it made. With scripts, it
// also passes on the inner one's Mandarin voice and logs each call (the voice and the text).
class CountingSynthesizer final : public speech::Synthesizer {
public:
    CountingSynthesizer(std::unique_ptr<speech::Synthesizer> inner, std::atomic<qint64>& samples,
                        bool scripts = false)
        : m_inner(std::move(inner)), m_samples(samples), m_scripts(scripts) {}
    QString han_voice_for(const QString& main) const override {
        return m_scripts ? m_inner->han_voice_for(main) : QString();
    }
    struct Call {
        QString voice, text;
    };
    std::vector<Call> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    speech::Status open() override { return m_inner->open(); }
    std::vector<speech::VoiceToken> voices() override { return m_inner->voices(); }
    int sample_rate() const override { return m_inner->sample_rate(); }
    speech::Status select_voice(const QString& id) override {
        m_voice = id;
        return m_inner->select_voice(id);
    }
    speech::Status set_rate(int rate) override { return m_inner->set_rate(rate); }
    speech::Status synthesize(const QString& text, speech::SynthesisSink& sink) override {
        if (m_scripts) {
            std::lock_guard lock(m_mutex);
            m_calls.push_back({m_voice, text});
        }
        struct Counter final : speech::SynthesisSink {
            speech::SynthesisSink* next;
            std::atomic<qint64>* samples;
            bool audio(std::span<const qint16> s, std::span<const speech::WordMark> w) override {
                *samples += qint64(s.size());
                return next->audio(s, w);
            }
        } counter;
        counter.next = &sink;
        counter.samples = &m_samples;
        return m_inner->synthesize(text, counter);
    }

private:
    std::unique_ptr<speech::Synthesizer> m_inner;
    std::atomic<qint64>& m_samples;
    const bool m_scripts;
    QString m_voice;
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// A synthesizer without an engine: each word of the text (split at spaces) is 0.1 s of a
// tone at 16 kHz, with a word mark at its start. Failures can be injected.
class FakeSynthesizer final : public speech::Synthesizer {
public:
    bool fail_open = false;
    int fail_after_words = -1; // synthesize() fails after this many words
    std::function<void()> on_synthesize;

    speech::Status open() override {
        if (fail_open)
            return speech::Status::failure(QStringLiteral("no engine here"));
        return speech::Status::success();
    }
    std::vector<speech::VoiceToken> voices() override {
        return {{QStringLiteral("a"), QStringLiteral("Voice A")},
                {QStringLiteral("b"), QStringLiteral("Voice B")}};
    }
    int sample_rate() const override { return 16000; }
    speech::Status select_voice(const QString&) override { return speech::Status::success(); }
    speech::Status set_rate(int) override { return speech::Status::success(); }
    speech::Status synthesize(const QString& text, speech::SynthesisSink& sink) override {
        if (on_synthesize)
            on_synthesize();
        std::vector<qint16> tone(1600);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = qint16(i % 40 < 20 ? 8000 : -8000);
        qint64 sample = 0;
        int code_point = 1, words = 0;
        for (const QString& w : text.split(u' ')) {
            if (words == fail_after_words)
                return speech::Status::failure(QStringLiteral("engine failed"));
            const speech::WordMark mark{sample, code_point};
            if (!sink.audio(tone, {&mark, 1}))
                return speech::Status::success();
            sample += qint64(tone.size());
            code_point += int(w.toUcs4().size()) + 1;
            ++words;
        }
        return speech::Status::success();
    }
};

} // namespace speech_test
