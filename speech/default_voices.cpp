#include "speech/default_voices.h"

#include <optional>

namespace speech {

DefaultVoices default_voice_positions(const QStringList& entries) {
    // "Not found yet" is kept apart from every position, so no position is lost to it.
    std::optional<int> a, b;
    const QString paul = QString::fromLatin1(preferred_voice_a);
    const QString kate = QString::fromLatin1(preferred_voice_b);
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i] == paul) {
            a = i;
            if (!b)
                b = i;
        } else if (entries[i] == kate) {
            if (!a)
                a = i;
            b = i;
        }
    }
    return {a.value_or(0), b.value_or(0)};
}

} // namespace speech
