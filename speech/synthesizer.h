#pragma once
// The speech engine behind Voice. Every call of one synthesizer happens on the voice's
// synthesis thread, one at a time, from open() to the synthesizer's destruction.

#include "speech/status.h"
#include "speech/voice_token.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

namespace speech {

// A word the engine is about to speak: the first sample of it, counted from the start of the
// synthesize() call, and its place in the text as the engine counts: 1-based code points.
struct WordMark {
    qint64 sample = 0;
    int code_point = 0;
};

class SynthesisSink {
public:
    virtual ~SynthesisSink() = default;
    // Mono 16-bit samples at sample_rate(), with the words that start in or before them.
    // Returning false stops the synthesis as soon as the engine allows.
    virtual bool audio(std::span<const qint16> samples, std::span<const WordMark> words) = 0;
};

class Synthesizer {
public:
    virtual ~Synthesizer() = default;
    virtual Status open() = 0;
    // The voices, in a stable order; the first one is the default.
    virtual std::vector<VoiceToken> voices() = 0;
    virtual int sample_rate() const = 0;
    virtual Status select_voice(const QString& id) = 0;
    virtual Status set_words_per_minute(int wpm) = 0;
    // Renders text into sink; returns after the last audio, or early when sink said stop.
    virtual Status synthesize(const QString& text, SynthesisSink& sink) = 0;
};

std::unique_ptr<Synthesizer> make_espeak_synthesizer();

} // namespace speech
