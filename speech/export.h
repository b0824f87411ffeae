#pragma once
// Rendering a text into a file (or into a stream the caller owns), with progress and cancel:
// the one place that swaps the voice's output, waits for the speech in slices, purges on a
// stop and closes the file, so a fix to that order is made once.

#include "speech/audio_format.h"
#include "speech/audio_stream.h"
#include "speech/file_kind.h"
#include "speech/status.h"
#include "speech/voice.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace speech {

// Where a rendering goes. Fields have defaults, so a new kind of target or an option is one
// more field that callers which do not need it leave alone.
struct ExportTarget {
    // The file wanted. It is written under a temporary name beside it and renamed over it when
    // whole (FileStream), so what was there stays until then.
    QString path;
    // The audio format type (audio_format.h) of the file: a WAV or FLAC file's own; MP3, Vorbis
    // and Opus take a rate and channels of their own (render_format_type).
    int format_type = default_format_type;
    // WAV, or a compressed kind, encoded once from the PCM the voice renders.
    FileKind kind = FileKind::wav;
    // Instead of a path: this open descriptor (standard output), written through as a WAV
    // stream; path then only names it in messages. The caller keeps it open.
    int descriptor = -1;
    // Instead of a file: this stream, set up and finished by the caller (the sound device, a
    // worker's pipe). path and format_type are then not used.
    std::shared_ptr<AudioStream> stream;
};

// Called between the slices of the wait with the characters rendered so far, as far as the
// voice's word events tell. Rendering runs on the voice's thread (which then takes the voice's
// own events between the slices, nothing else) or on a worker thread while no other thread uses
// the voice (the voice's thread delivers its events meanwhile).
using Progress = std::function<void(int characters_done)>;
// Asked after each Progress; true purges what is left and ends the rendering, keeping what
// was rendered as a whole file.
using ShouldStop = std::function<bool()>;

// How long a wait on the voice lasts before Progress and ShouldStop are called again.
inline constexpr int export_slice_ms = 20;

// Opens the target, renders text into it through voice, and closes it in every case; the
// voice then speaks to the stream it had, in the format it had. A stop is not a failure (the
// caller's ShouldStop knows it stopped): what was rendered is at the path where nothing was
// there before; where a file was, that file stays and the rendering is kept beside it, which
// the success's message says. On a failure what was at the path stays as it was. Fails with kind io
// when the file cannot be opened; once it is open, a failure is the rendering's (kind engine): the
// speech could not start (naming the file), or the file could not be written or closed (its own
// reason).
Status render_to_file(Voice& voice, const QString& text, const ExportTarget& target,
                      const Progress& progress = {}, const ShouldStop& should_stop = {});

// What a stop over an existing file says: that file stays, and where the part spoken went.
QString kept_beside_message(const QString& path, const QString& kept);

// A text spoken as parts, each its own speech stream and followed by that much silence, all
// into one target: the reader's sentence repeats. The progress counts the characters of all
// parts; the rest is as above.
struct SpokenPart {
    QString text;
    int silence_ms = 0;
};
Status render_to_file(Voice& voice, const std::vector<SpokenPart>& parts,
                      const ExportTarget& target, const Progress& progress = {},
                      const ShouldStop& should_stop = {});

} // namespace speech
