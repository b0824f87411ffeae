// The engines behind one Synthesizer. A token's id is "<engine>:<the engine's id>", so
// select_voice routes by the token alone; the chosen engine speaks the next text whole.

#include "speech/synthesizer.h"

#include <QStringList>

#include <algorithm>

namespace speech {
namespace {

// Opening the engines fills two lists in step: the tokens callers see and the routes that lead
// back to an engine and its own id. Selecting a voice finds the token's position, follows the
// route there and makes that engine current, which then answers for the sample rate and synthesis.
// Until open() succeeds there are no tokens, so no voice can be selected.
class CombinedSynthesizer final : public Synthesizer {
public:
    CombinedSynthesizer() {
        // This order is also the order of the voice list, and the first engine that opens speaks
        // until a voice is selected.
        m_engines.push_back(make_flite_synthesizer());
        m_engines.push_back(make_festival_synthesizer());
        m_engines.push_back(make_espeak_synthesizer());
    }

    Status open() override {
        QStringList failures;
        std::vector<std::unique_ptr<Synthesizer>> opened;
        for (auto& engine : m_engines) {
            const Status status = engine->open();
            if (status)
                opened.push_back(std::move(engine));
            else
                failures << status.message;
        }
        // Engines that failed to open are destroyed here, before routes are numbered: if the first
        // of three fails, the second becomes engine 0. Their messages are reported only when none
        // opened.
        m_engines = std::move(opened);
        if (m_engines.empty())
            return Status::failure(failures.join(u' '));
        for (size_t e = 0; e < m_engines.size(); ++e)
            for (const VoiceToken& t : m_engines[e]->voices()) {
                m_tokens.emplace_back(t.Engine() + u':' + t.Id(), t.GetDescription(), t.Engine());
                m_routes.push_back({e, t.Id()});
            }
        return Status::success();
    }

    std::vector<VoiceToken> voices() override { return m_tokens; }
    int sample_rate() const override { return m_engines.at(m_current)->sample_rate(); }

    Status select_voice(const QString& id) override {
        const auto found = std::find_if(m_tokens.begin(), m_tokens.end(),
                                        [&](const VoiceToken& t) { return t.Id() == id; });
        if (found == m_tokens.end())
            return Status::failure(QStringLiteral("There is no voice \"%1\".").arg(id),
                                   Status::Kind::usage);
        const Route& route = m_routes[size_t(found - m_tokens.begin())];
        const Status status = m_engines[route.engine]->select_voice(route.id);
        // Switched only on success, so a refused voice leaves the previous engine current.
        if (status)
            m_current = route.engine;
        return status;
    }

    Status set_rate(int rate) override {
        // Every engine gets the rate, not just the current one, so it still holds after a switch
        // of voice. A failure stops the loop, with the engines before it already changed.
        for (auto& engine : m_engines)
            if (const Status status = engine->set_rate(rate); !status)
                return status;
        return Status::success();
    }

    Status synthesize(const QString& text, SynthesisSink& sink) override {
        return m_engines.at(m_current)->synthesize(text, sink);
    }

    // The main voice's own engine is asked about it; the others only whether they have one.
    QString han_voice_for(const QString& main_voice) const override {
        const auto found = std::find_if(m_tokens.begin(), m_tokens.end(),
                                        [&](const VoiceToken& t) { return t.Id() == main_voice; });
        if (found == m_tokens.end())
            return {};
        const Route& main = m_routes[size_t(found - m_tokens.begin())];
        for (size_t e = 0; e < m_engines.size(); ++e) {
            const QString han = m_engines[e]->han_voice_for(e == main.engine ? main.id : QString());
            if (e == main.engine && han.isEmpty() && !m_engines[e]->han_voice_for({}).isEmpty())
                return {}; // the main voice reads Chinese itself
            // Turns the engine's own id back into the combined one. The engine must match too,
            // since two engines may use the same id; without a match the next engine is asked.
            for (size_t t = 0; !han.isEmpty() && t < m_routes.size(); ++t)
                if (m_routes[t].engine == e && m_routes[t].id == han)
                    return m_tokens[t].Id();
        }
        return {};
    }

private:
    struct Route {
        size_t engine;
        QString id; // the engine's own id
    };
    std::vector<std::unique_ptr<Synthesizer>> m_engines;
    std::vector<VoiceToken> m_tokens;
    std::vector<Route> m_routes; // parallel to m_tokens
    // Index into m_engines; at() throws if open() left that list empty.
    size_t m_current = 0;
};

} // namespace

std::unique_ptr<Synthesizer> make_speech_synthesizer() {
    return std::make_unique<CombinedSynthesizer>();
}

} // namespace speech
