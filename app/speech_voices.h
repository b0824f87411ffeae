#pragma once
// The speech panel's voices: the two voice lists and word pronunciation in alternating voices,
// the rate and volume sliders, 中文用普通话, the sound_on menu item, and the speaking state the
// reader's buttons show. Every handler does nothing while there is no voice.

#include "app/controls.h"
#include "app/focus_keeper.h"
#include "app/study_intents.h"
#include "app/word_speech.h"
#include "speech/voice.h"
#include "state/display_toggles.h"
#include "state/speech_state.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SpeechVoices final : public QObject {
    Q_OBJECT
public:
    SpeechVoices(SpeechState& state, DisplayToggles& toggles, StudyIntents& study,
                 SpeechPanelControls controls, QObject* parent = nullptr);

    // Connects the lists, sliders, 中文用普通话 and the sound_on menu item.
    void bind();
    // Start-up with the form's voice: voice lists and their defaults, sliders from the voice,
    // Mandarin on, speak_flags 1, not speaking; words are pronounced, voice A first.
    void start_up(std::shared_ptr<speech::Voice> voice);
    void release_voice() { m_voice.reset(); }
    speech::Voice* voice() const { return m_voice.get(); }
    // While an export has the voice, nothing here uses it; the sliders and 中文用普通话 apply
    // again when it is back.
    void set_lent(bool lent);
    // What runs before a word is pronounced: the reader's reading is cut off.
    void set_before_word(std::function<void()> before) { m_before_word = std::move(before); }

    // What the study loop pronounces through.
    WordSpeech word_speech();

    void fill_voice_list(ComboBox* list);
    void speak_word(const QString& text);
    void alternate_voice();
    void purge();
    // A learner's pick in list A (or B): its voice speaks next.
    void pick_voice(bool list_a);
    void VoiceCB1_Change() { apply_voice(m_c.VoiceCB1); }
    void VoiceCB2_Change() { apply_voice(m_c.VoiceCB2); }
    void RateSldr_Change();
    void VolumeSldr_Change();
    void MandarinCK_Click();
    // The speaking state: txt2wav and openfile are disabled while the voice speaks, the focus
    // staying put.
    void set_speaking(bool flag);
    void sound_on_Click();

private:
    void speak(const QString& text);
    void apply_voice(const ComboBox* list);
    // The voice, unless an export has it.
    speech::Voice* usable() const { return m_lent ? nullptr : m_voice.get(); }

    SpeechState& m_state;
    DisplayToggles& m_toggles;
    StudyIntents& m_study;
    SpeechPanelControls m_c;
    std::shared_ptr<speech::Voice> m_voice;
    FocusKeeper* m_focus = nullptr;
    std::function<void()> m_before_word;
    bool m_lent = false;
};
