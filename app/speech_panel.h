#pragma once
// The speech panel as three controllers: the voices (lists, word pronunciation, rate, volume),
// the reader (the text box read aloud, and the voice's stream and word events) and the export
// (formats and TXT2WAV). This composes them, holds the voice the form hands over at start-up,
// and routes the voice's events to the reader through the export, which holds them while it
// runs.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/speech_export.h"
#include "app/speech_reader.h"
#include "app/speech_voices.h"
#include "app/study_intents.h"
#include "app/word_speech.h"
#include "speech/voice.h"
#include "state/display_toggles.h"
#include "state/speech_state.h"

#include <QObject>

#include <memory>
#include <vector>

class SpeechPanel final : public QObject {
    Q_OBJECT
public:
    SpeechPanel(SpeechState& state, DisplayToggles& toggles, StudyIntents& study,
                SpeechPanelControls controls, Dialogs dialogs, ProgressDialog& progress,
                QObject* parent = nullptr);

    // Connects each controller's handlers to its controls.
    void bind();

    // Start-up with the voice the form created: voice lists and their defaults, formats,
    // sliders from the voice, the default format applied, speak_flags 1, not speaking; words
    // are pronounced, voice A first.
    void start_up(std::shared_ptr<speech::Voice> voice);
    // The form is about to drop the voice: no handler uses it afterwards. An export waiting
    // for the voice ends as if cancelled.
    void release_voice();
    speech::Voice* voice() const { return m_voice.get(); }

    // What the study loop pronounces through.
    WordSpeech word_speech() { return m_voices->word_speech(); }

    SpeechVoices& voices() const { return *m_voices; }
    SpeechReader& reader() const { return *m_reader; }
    SpeechExport& exports() const { return *m_export; }

private:
    SpeechVoices* m_voices = nullptr;
    SpeechReader* m_reader = nullptr;
    SpeechExport* m_export = nullptr;
    std::shared_ptr<speech::Voice> m_voice;
    std::vector<QMetaObject::Connection> m_voice_connections;
};
