#include "app/speech_panel.h"

SpeechPanel::SpeechPanel(SpeechState& state, DisplayToggles& toggles, StudyIntents& study,
                         SpeechPanelControls controls, Dialogs dialogs, ProgressDialog& progress,
                         QObject* parent)
    : QObject(parent) {
    m_voices = new SpeechVoices(state, toggles, study, controls, this);
    m_reader = new SpeechReader(state, *m_voices, controls, dialogs, this);
    m_export = new SpeechExport(study, *m_voices, *m_reader, controls, dialogs, progress, this);
    // A word pronounced cuts a reading off.
    m_voices->set_before_word([this] { m_reader->cancel_reading(); });
}

void SpeechPanel::bind() {
    m_voices->bind();
    m_reader->bind();
    m_export->bind();
}

void SpeechPanel::start_up(std::shared_ptr<speech::Voice> voice) {
    release_voice();
    m_voice = std::move(voice);
    if (!m_voice)
        return;
    speech::Voice* v = m_voice.get();
    using Held = SpeechExport::HeldKind;
    m_voice_connections = {
        connect(v, &speech::Voice::StartStream, this,
                [this](int n, qint64 p) {
                    m_export->deliver(Held::Start,
                                      [=, this] { m_reader->Voice_StartStream(n, p); });
                }),
        connect(v, &speech::Voice::EndStream, this,
                [this](int n, qint64 p) {
                    m_export->deliver(Held::End, [=, this] { m_reader->Voice_EndStream(n, p); });
                }),
        connect(v, &speech::Voice::Word, this,
                [this](int n, qint64 p, int at, int length) {
                    m_export->deliver(Held::Word,
                                      [=, this] { m_reader->Voice_Word(n, p, at, length); });
                }),
    };
    m_reader->set_voice(m_voice);
    // The voices first: the export's default format is applied to the voice's output.
    m_voices->start_up(m_voice);
    m_export->start_up(m_voice);
}

void SpeechPanel::release_voice() {
    for (const auto& c : m_voice_connections)
        disconnect(c);
    m_voice_connections.clear();
    m_export->release_voice();
    m_reader->set_voice(nullptr);
    m_voices->release_voice();
    m_voice.reset();
}
