#pragma once
// Audio formats by their type code: 4..39 are uncompressed PCM at 8000..48000 Hz, 8 or 16 bits,
// mono or stereo, in the order rate, then bits, then channels.

#include <QString>

#include <optional>
#include <span>

namespace speech {

struct AudioFormatType {
    const char* name; // "SAFT8kHz8BitMono" ... "SAFT48kHz16BitStereo"
    int type;         // 4..39
    int sample_rate;  // Hz
    int bits;         // 8 or 16
    int channels;     // 1 or 2
};

// All 36 PCM types in type order (position = type - 4).
std::span<const AudioFormatType> audio_format_types();
// The entry for a type code, or nothing for a code outside 4..39.
std::optional<AudioFormatType> audio_format_type(int type);

inline constexpr int first_pcm_format_type = 4;
inline constexpr int last_pcm_format_type = 39;
inline constexpr int default_format_type = 35;       // SAFT44kHz16BitStereo
inline constexpr int engine_native_format_type = 22; // SAFT22kHz16BitMono, espeak-ng's own

// A format chosen by its type code. Setting a code outside 4..39 leaves the format unchanged.
class AudioFormat final {
public:
    AudioFormat() = default;
    explicit AudioFormat(int type) { setType(type); }

    int Type() const { return m_type; }
    void setType(int type) {
        if (audio_format_type(type))
            m_type = type;
    }

    int sample_rate() const { return audio_format_type(m_type)->sample_rate; }
    int bits() const { return audio_format_type(m_type)->bits; }
    int channels() const { return audio_format_type(m_type)->channels; }
    int block_align() const { return bits() / 8 * channels(); } // bytes per frame
    QString name() const { return QString::fromLatin1(audio_format_type(m_type)->name); }

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;

private:
    int m_type = default_format_type;
};

} // namespace speech
