#include "speech/default_voices.h"

#include <optional>
#include <span>

namespace speech {
namespace {

std::optional<int> first_of(const QStringList& entries, std::span<const char* const> names) {
    for (const char* name : names)
        if (const qsizetype i = entries.indexOf(QString::fromLatin1(name)); i >= 0)
            return int(i);
    return std::nullopt;
}

} // namespace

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
    if (a)
        return {*a, *b};
    // Without either name the scan would put both lists on one voice, and browse mode
    // would alternate a voice with itself.
    const int fallback_a = first_of(entries, fallback_voices_a).value_or(0);
    int fallback_b = first_of(entries, fallback_voices_b).value_or(0);
    if (fallback_b == fallback_a && entries.size() > 1)
        fallback_b = fallback_a == 0 ? 1 : 0;
    return {fallback_a, fallback_b};
}

} // namespace speech
