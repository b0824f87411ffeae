#pragma once
// The kinds of audio file an export writes: WAV in any of the PCM formats, or compressed as
// MP3, Ogg Vorbis, Ogg Opus or FLAC.

#include <QString>

#include <optional>
#include <span>

namespace speech {

enum class FileKind { wav, mp3, ogg, opus, flac };

struct FileKindInfo {
    FileKind kind;
    const char* name;      // as --format takes it: "wav", "mp3", ...
    const char* extension; // without the dot
    const char* filter;    // the save dialog's entry: "MP3 Files (*.mp3)"
};

// All kinds, WAV first.
std::span<const FileKindInfo> file_kinds();
const FileKindInfo& file_kind_info(FileKind kind);
// A kind by its name (any case), or nothing.
std::optional<FileKind> file_kind_named(const QString& name);
// A kind by the path's extension (any case; ".oga" is Ogg Vorbis too), or nothing.
std::optional<FileKind> file_kind_of_path(const QString& path);

// The kind an export to path writes: the path's own by its extension, else the kind of the
// filter chosen in the save dialog (none for "All Files"), else WAV.
FileKind export_kind(const QString& path, std::optional<FileKind> filter);

// The PCM format type (audio_format.h) the voice renders a file of this kind in, given the
// WAV format chosen: that format for WAV and FLAC; mono 16-bit at the engine's own rate for
// MP3 (a rate MP3 allows) and Vorbis; mono 16-bit at 48 kHz for Opus, the rate it codes at.
int render_format_type(FileKind kind, int wav_type);

} // namespace speech
