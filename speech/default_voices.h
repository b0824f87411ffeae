#pragma once
// The voices lists A and B start on: found by name among the list entries, in list order.

#include <QStringList>

namespace speech {

inline constexpr const char* preferred_voice_a = "VW Paul";
inline constexpr const char* preferred_voice_b = "VW Kate";

struct DefaultVoices {
    int a = 0;
    int b = 0;
};

// A is the last "VW Paul", else the first "VW Kate", else 0; B is the last "VW Kate", else
// the first "VW Paul", else 0. Names compare as whole, case-sensitive strings. Any position
// can be found, however long the list.
DefaultVoices default_voice_positions(const QStringList& entries);

} // namespace speech
