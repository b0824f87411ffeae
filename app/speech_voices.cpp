#include "app/speech_voices.h"

#include "speech/default_voices.h"

#include <QAction>
#include <QSignalBlocker>
#include <QStringList>

namespace {

// Purges without speaking: the engine's request for "stop and discard".
speech::Status purge_voice(speech::Voice& voice) {
    return voice.Speak(QString(), speech::SVSFPurgeBeforeSpeak);
}

} // namespace

SpeechVoices::SpeechVoices(SpeechState& state, DisplayToggles& toggles, StudyIntents& study,
                           SpeechPanelControls controls, QObject* parent)
    : QObject(parent), m_state(state), m_toggles(toggles), m_study(study), m_c(controls) {}

void SpeechVoices::bind() {
    connect(m_c.VoiceCB1, &ComboBox::Change, this, &SpeechVoices::VoiceCB1_Change);
    connect(m_c.VoiceCB2, &ComboBox::Change, this, &SpeechVoices::VoiceCB2_Change);
    // A pick applies at once; browse then goes on with the other list.
    connect(m_c.VoiceCB1, &ComboBox::Click, this, [this] { pick_voice(true); });
    connect(m_c.VoiceCB2, &ComboBox::Click, this, [this] { pick_voice(false); });
    connect(m_c.RateSldr, &QSlider::valueChanged, this, &SpeechVoices::RateSldr_Change);
    connect(m_c.VolumeSldr, &QSlider::valueChanged, this, &SpeechVoices::VolumeSldr_Change);
    connect(m_c.sound_on, &QAction::triggered, this, &SpeechVoices::sound_on_Click);
    connect(m_c.MandarinCK, &QCheckBox::toggled, this, &SpeechVoices::MandarinCK_Click);
    m_focus = new FocusKeeper({m_c.txt2wav, m_c.openfile}, this);
}

void SpeechVoices::start_up(std::shared_ptr<speech::Voice> voice) {
    m_voice = std::move(voice);
    if (!m_voice)
        return;
    fill_voice_list(m_c.VoiceCB1);
    QStringList entries;
    for (int i = 0; i < m_c.VoiceCB1->ListCount(); ++i)
        entries << m_c.VoiceCB1->itemText(i);
    const speech::DefaultVoices defaults = speech::default_voice_positions(entries);
    {
        // The defaults are only selected: the engine's own voice speaks until the first
        // alternation.
        const QSignalBlocker quiet_a(m_c.VoiceCB1);
        const QSignalBlocker quiet_b(m_c.VoiceCB2);
        // With no voice installed both lists stay empty and nothing is selected.
        if (m_c.VoiceCB1->ListCount() > 0)
            m_c.VoiceCB1->setListIndex(defaults.a);
        fill_voice_list(m_c.VoiceCB2);
        if (m_c.VoiceCB2->ListCount() > 0)
            m_c.VoiceCB2->setListIndex(defaults.b);
    }
    m_c.RateSldr->setValue(m_voice->Rate());
    m_c.MandarinCK->setChecked(true);
    MandarinCK_Click();
    m_c.VolumeSldr->setValue(m_voice->Volume());
    m_state.speak_flags = speech::SVSFlagsAsync;
    set_speaking(false);
    m_state.voice_toggle = true;
    m_toggles.pronounce_on = true;
}

void SpeechVoices::set_lent(bool lent) {
    m_lent = lent;
    if (lent)
        return;
    RateSldr_Change();
    VolumeSldr_Change();
    MandarinCK_Click();
}

WordSpeech SpeechVoices::word_speech() {
    return {
        [this](const QString& text) { speak_word(text); },
        [this] { alternate_voice(); },
        [this] { purge(); },
    };
}

void SpeechVoices::fill_voice_list(ComboBox* list) {
    if (!m_voice)
        return;
    for (const speech::VoiceToken& token : m_voice->GetVoices())
        list->AddItem(token.GetDescription(0));
}

void SpeechVoices::speak_word(const QString& text) {
    if (m_before_word)
        m_before_word();
    speak(text);
}

// What is being said is cut off first; any engine error ends quietly in the silent state.
void SpeechVoices::speak(const QString& text) {
    if (!usable())
        return;
    if (m_state.speaking && !purge_voice(*usable())) {
        set_speaking(false);
        return;
    }
    if (!usable()->Speak(text, m_state.speak_flags))
        set_speaking(false);
}

void SpeechVoices::alternate_voice() {
    m_state.voice_toggle = !m_state.voice_toggle;
    if (m_state.voice_toggle)
        VoiceCB1_Change();
    else
        VoiceCB2_Change();
}

// Cutting off is best effort: what is being said ends either way once the voice goes.
void SpeechVoices::purge() {
    if (usable())
        purge_voice(*usable()).ignore_failure();
}

void SpeechVoices::pick_voice(bool list_a) {
    apply_voice(list_a ? m_c.VoiceCB1 : m_c.VoiceCB2);
    // As if this list had just had its turn, so the next word goes to the other one.
    m_state.voice_toggle = list_a;
}

// A fresh token list, so the entry's position is the voice's position in it.
void SpeechVoices::apply_voice(const ComboBox* list) {
    if (!usable())
        return;
    const speech::VoiceTokens tokens = usable()->GetVoices();
    const int i = list->ListIndex();
    // A token of the fresh list is installed; should it vanish, the voice keeps the one it has.
    if (i >= 0 && i < tokens.Count())
        usable()->setVoice(tokens.Item(i)).ignore_failure();
}

void SpeechVoices::RateSldr_Change() {
    if (usable())
        usable()->setRate(m_c.RateSldr->value());
}

void SpeechVoices::VolumeSldr_Change() {
    if (usable())
        usable()->setVolume(m_c.VolumeSldr->value());
}

void SpeechVoices::MandarinCK_Click() {
    if (usable())
        usable()->setMandarinForChinese(m_c.MandarinCK->isChecked());
}

void SpeechVoices::set_speaking(bool flag) {
    if (flag && m_focus)
        m_focus->before_disable();
    m_c.txt2wav->setEnabled(!flag);
    m_c.openfile->setEnabled(!flag);
    if (!flag && m_focus)
        m_focus->after_enable();
    m_c.SpeakBtn->setEnabled(true);
    m_state.speaking = flag;
}

void SpeechVoices::sound_on_Click() {
    m_study.pause();
    m_toggles.pronounce_on = !m_toggles.pronounce_on;
    if (m_state.speaking)
        purge();
    m_study.resume();
}
