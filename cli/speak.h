#pragma once
// The speak command: a text through speech::Voice into a WAV file or onto the sound device.

#include "speech/file_kind.h"
#include "speech/voice.h"

#include <QString>

#include <optional>

namespace cli {

struct SpeakSettings {
    QString input;  // a file, or empty / "-" for standard input
    QString output; // the WAV file; empty: play
    QString voice;  // a voice's description or engine id, "A" or "B"; empty: A
    int rate = 0;
    bool mandarin = true; // Chinese characters in the Mandarin voice
    int volume = 100;
    int format_type = speech::default_format_type;
    speech::FileKind kind = speech::FileKind::wav; // of the output file
    int jobs = 1; // worker processes for a long text into a file; 1: this process alone
};

// The format of a type code ("35") or a name ("SAFT44kHz16BitStereo", any case).
std::optional<int> find_format(const QString& type_or_name);

// The position in the voice list of a description or engine id (any case), or of the
// panel's default voice "A" or "B".
std::optional<int> find_voice(const speech::VoiceTokens& voices, const QString& name);

// First thing in a run: notes whether standard input was closed before the process opened
// anything, and keeps its descriptor from being reused.
void guard_standard_streams();

// Speaks as asked; returns the exit status and has printed any error.
int speak(const SpeakSettings& settings);

} // namespace cli
