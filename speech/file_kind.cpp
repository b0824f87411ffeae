/*
 * Answers which kind of audio file a name or path means, and which PCM format the voice has to
 * render for that kind. One constant table serves the lookups by kind, name and extension, while
 * the format is picked from the program's list of PCM types by sample rate. No state changes here,
 * so the calls may come in any order.
 */
#include "speech/file_kind.h"

#include "speech/audio_format.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace speech {
namespace {

// Each FileKind needs a row: file_kind_info dereferences its search result without checking for
// the end.
constexpr std::array<FileKindInfo, 5> kinds{{
    {FileKind::wav, "wav", "wav", "Wave Files (*.wav)"},
    {FileKind::mp3, "mp3", "mp3", "MP3 Files (*.mp3)"},
    {FileKind::ogg, "ogg", "ogg", "Ogg Vorbis Files (*.ogg)"},
    {FileKind::opus, "opus", "opus", "Opus Files (*.opus)"},
    {FileKind::flac, "flac", "flac", "FLAC Files (*.flac)"},
}};

// The rates an MPEG layer III stream may have (MPEG-1, -2 and -2.5).
constexpr std::array<int, 9> mp3_rates{8000,  11025, 12000, 16000, 22050,
                                       24000, 32000, 44100, 48000};

// The first mono 16-bit type at exactly this rate; a rate not listed falls back to the engine's
// native type.
int mono16_type(int rate) {
    for (const AudioFormatType& t : audio_format_types())
        if (t.sample_rate == rate && t.bits == 16 && t.channels == 1)
            return t.type;
    return engine_native_format_type;
}

} // namespace

std::span<const FileKindInfo> file_kinds() {
    return kinds;
}

const FileKindInfo& file_kind_info(FileKind kind) {
    return *std::find_if(kinds.begin(), kinds.end(),
                         [kind](const FileKindInfo& k) { return k.kind == kind; });
}

std::optional<FileKind> file_kind_named(const QString& name) {
    for (const FileKindInfo& k : kinds)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.kind;
    return std::nullopt;
}

// Only the part after the last dot counts: "a.mp3.wav" is WAV.
std::optional<FileKind> file_kind_of_path(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("oga"), Qt::CaseInsensitive) == 0)
        return FileKind::ogg;
    for (const FileKindInfo& k : kinds)
        if (suffix.compare(QLatin1String(k.extension), Qt::CaseInsensitive) == 0)
            return k.kind;
    return std::nullopt;
}

FileKind export_kind(const QString& path, std::optional<FileKind> filter) {
    // A known extension beats the filter: "a.mp3" under the FLAC filter gives MP3, "a.txt" gives
    // FLAC.
    if (const std::optional<FileKind> own = file_kind_of_path(path))
        return *own;
    return filter.value_or(FileKind::wav);
}

int render_format_type(FileKind kind, int wav_type) {
    const int engine_rate = AudioFormat(engine_native_format_type).sample_rate();
    switch (kind) {
    case FileKind::wav:
    case FileKind::flac:
        return AudioFormat(wav_type).Type();
    // An engine rate of 22050 is in the list at distance 0 and stays; on a tie the lower rate
    // wins, being first.
    case FileKind::mp3: {
        // The allowed rate nearest the engine's, so nothing is resampled that need not be.
        const int rate = *std::min_element(mp3_rates.begin(), mp3_rates.end(), [&](int a, int b) {
            return std::abs(a - engine_rate) < std::abs(b - engine_rate);
        });
        return mono16_type(rate);
    }
    case FileKind::ogg:
        return mono16_type(engine_rate);
    case FileKind::opus:
        return mono16_type(48000);
    }
    return wav_type;
}

} // namespace speech
