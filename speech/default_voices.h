#pragma once
// The voices lists A and B start on: found by name among the list entries, in list order.

#include <QStringList>

namespace speech {

inline constexpr const char* preferred_voice_a = "VW Paul";
inline constexpr const char* preferred_voice_b = "VW Kate";
// Where neither is installed: a US male and a US female voice, the clearest first (festival's
// HTS voice is understood as well as flite's rms, flite's own slt markedly less).
inline constexpr const char* fallback_voices_a[] = {"English (America), male, natural (rms)",
                                                    "English (America), male"};
inline constexpr const char* fallback_voices_b[] = {"English (America), female, natural (slt, HTS)",
                                                    "English (America), female, natural (slt)",
                                                    "English (America), female"};

struct DefaultVoices {
    int a = 0;
    int b = 0;
};

// A is the last "VW Paul", else the first "VW Kate"; B is the last "VW Kate", else the first
// "VW Paul". Where neither is found, A is the first fallback A voice found and B the first
// fallback B voice (else position 0), and B moves to another voice when it would be A's
// while the list has two. Names compare as whole, case-sensitive strings. Any position can
// be found, however long the list.
DefaultVoices default_voice_positions(const QStringList& entries);

} // namespace speech
