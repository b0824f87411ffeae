/*
 * Serves the fixed list of PCM formats from one constant table. The numeric fields are computed
 * from the position, the names are laid over them from a separate list, and both public functions
 * then read the result. Position is type minus first_pcm_format_type throughout, so the table, the
 * names and the type codes have to keep one order.
 */
#include "speech/audio_format.h"

#include <array>

namespace speech {
namespace {

constexpr std::array<AudioFormatType, 36> make_table() {
    constexpr std::array<std::pair<const char*, int>, 9> rates{{{"8kHz", 8000},
                                                                {"11kHz", 11025},
                                                                {"12kHz", 12000},
                                                                {"16kHz", 16000},
                                                                {"22kHz", 22050},
                                                                {"24kHz", 24000},
                                                                {"32kHz", 32000},
                                                                {"44kHz", 44100},
                                                                {"48kHz", 48000}}};
    std::array<AudioFormatType, 36> table{};
    // Four entries share a rate, two of them a bit depth. For i = 18: rates[4] is 22050 Hz, 18 % 4
    // = 2 gives 16 bits, 18 % 2 + 1 gives one channel, and the type is 22.
    for (int i = 0; i < 36; ++i)
        table[i] = {nullptr, first_pcm_format_type + i, rates[i / 4].second, i % 4 < 2 ? 8 : 16,
                    i % 2 + 1};
    return table;
}

// Names are spelt out so that they can be searched for.
constexpr std::array<const char*, 36> names{
    "SAFT8kHz8BitMono",  "SAFT8kHz8BitStereo",  "SAFT8kHz16BitMono",  "SAFT8kHz16BitStereo",
    "SAFT11kHz8BitMono", "SAFT11kHz8BitStereo", "SAFT11kHz16BitMono", "SAFT11kHz16BitStereo",
    "SAFT12kHz8BitMono", "SAFT12kHz8BitStereo", "SAFT12kHz16BitMono", "SAFT12kHz16BitStereo",
    "SAFT16kHz8BitMono", "SAFT16kHz8BitStereo", "SAFT16kHz16BitMono", "SAFT16kHz16BitStereo",
    "SAFT22kHz8BitMono", "SAFT22kHz8BitStereo", "SAFT22kHz16BitMono", "SAFT22kHz16BitStereo",
    "SAFT24kHz8BitMono", "SAFT24kHz8BitStereo", "SAFT24kHz16BitMono", "SAFT24kHz16BitStereo",
    "SAFT32kHz8BitMono", "SAFT32kHz8BitStereo", "SAFT32kHz16BitMono", "SAFT32kHz16BitStereo",
    "SAFT44kHz8BitMono", "SAFT44kHz8BitStereo", "SAFT44kHz16BitMono", "SAFT44kHz16BitStereo",
    "SAFT48kHz8BitMono", "SAFT48kHz8BitStereo", "SAFT48kHz16BitMono", "SAFT48kHz16BitStereo"};

// Names are joined by position alone, so moving one in the list would label a different format.
const std::array<AudioFormatType, 36> table = [] {
    auto t = make_table();
    for (int i = 0; i < 36; ++i)
        t[i].name = names[i];
    return t;
}();

} // namespace

std::span<const AudioFormatType> audio_format_types() {
    return table;
}

// AudioFormat dereferences this result unchecked; that holds because its setType keeps only codes
// found here and its default, 35, is in range.
std::optional<AudioFormatType> audio_format_type(int type) {
    if (type < first_pcm_format_type || type > last_pcm_format_type)
        return std::nullopt;
    return table[type - first_pcm_format_type];
}

} // namespace speech
