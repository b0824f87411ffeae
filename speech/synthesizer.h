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
    // Speed -10..10 (clamped): about a third of normal speed at -10, normal at 0, about three
    // times at 10, changing at every step as far as the engine allows.
    virtual Status set_rate(int rate) = 0;
    // Renders text into sink; returns after the last audio, or early when sink said stop.
    virtual Status synthesize(const QString& text, SynthesisSink& sink) = 0;
    // The voice that reads the Chinese characters of a text spoken in main_voice, or empty:
    // when there is no Mandarin voice, or main_voice reads them itself.
    virtual QString han_voice_for(const QString& main_voice) const {
        Q_UNUSED(main_voice);
        return {};
    }
};

std::unique_ptr<Synthesizer> make_espeak_synthesizer();
std::unique_ptr<Synthesizer> make_flite_synthesizer();
// festival's HTS voices, spoken by a worker process; fails to open where festival, the worker
// or every voice it knows is missing.
std::unique_ptr<Synthesizer> make_festival_synthesizer();
// The engines behind one list: the flite voices first, then festival's, then espeak-ng's. Each
// token's id names its engine; a text is spoken by one engine from start to end. Engines that
// cannot start are left out; it fails only when none starts.
std::unique_ptr<Synthesizer> make_speech_synthesizer();

// The phonemes espeak-ng gives for text in one of its voices (its own id, as in its token),
// as its -x option prints them (or, with `ipa`, in IPA as --ipa does); empty with a message
// when the engine or voice fails.
QString espeak_phonemes(const QString& voice_id, const QString& text, Status* status,
                        bool ipa = false);

} // namespace speech
