#pragma once
// Installed voices as the voice object lists them.

#include <QString>

#include <utility>
#include <vector>

namespace speech {

class VoiceToken final {
public:
    VoiceToken() = default;
    VoiceToken(QString id, QString description, QString engine = {})
        : m_id(std::move(id)), m_description(std::move(description)), m_engine(std::move(engine)) {}

    // The display name, e.g. "English (America), female". Only one locale exists.
    QString GetDescription(int locale = 0) const {
        Q_UNUSED(locale);
        return m_description;
    }
    // The engine's name for the voice; what Voice::setVoice matches on.
    const QString& Id() const { return m_id; }
    // The engine that speaks it: "flite" or "espeak-ng" (empty for a scripted one).
    const QString& Engine() const { return m_engine; }

    friend bool operator==(const VoiceToken&, const VoiceToken&) = default;

private:
    QString m_id;
    QString m_description;
    QString m_engine;
};

// A snapshot of the installed voices, in the same order on every call.
class VoiceTokens final {
public:
    VoiceTokens() = default;
    explicit VoiceTokens(std::vector<VoiceToken> tokens) : m_tokens(std::move(tokens)) {}

    int Count() const { return static_cast<int>(m_tokens.size()); }
    // Precondition: 0 <= i < Count().
    const VoiceToken& Item(int i) const { return m_tokens.at(static_cast<size_t>(i)); }

    auto begin() const { return m_tokens.begin(); }
    auto end() const { return m_tokens.end(); }

private:
    std::vector<VoiceToken> m_tokens;
};

} // namespace speech
