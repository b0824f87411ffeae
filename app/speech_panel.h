#pragma once
// The speech panel: the two voice lists and word pronunciation in alternating voices, the rate
// and volume sliders, the text reader with its file button, the format list and the WAV export,
// and the handlers of the voice's stream and word events. The form owns the voice and hands it
// over at start-up; every handler does nothing while there is no voice.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/focus_keeper.h"
#include "app/study_intents.h"
#include "app/word_speech.h"
#include "speech/file_kind.h"
#include "speech/voice.h"
#include "state/display_toggles.h"
#include "state/speech_state.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class SpeechPanel final : public QObject {
    Q_OBJECT
public:
    // Exports that take longer than this show a progress window with Cancel.
    static constexpr int progress_delay_ms = 500;

    SpeechPanel(SpeechState& state, DisplayToggles& toggles, StudyIntents& study,
                SpeechPanelControls controls, Dialogs dialogs, ProgressDialog& progress,
                QObject* parent = nullptr);

    // Connects the handlers to the lists, sliders, buttons and the sound_on menu item.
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
    WordSpeech word_speech();

    // Voices and word pronunciation.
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
    void set_speaking(bool flag);
    void sound_on_Click();

    // Text reader. Speak reads the selection, or the text from the caret's sentence on; with
    // more than one repeat, sentence by sentence, each as often as asked with the pause after
    // each pass. Ctrl+Down reads the next sentence from the caret, Ctrl+Up the one before and
    // Ctrl+R the caret's sentence again, each with the repeats.
    void openfile_Click();
    void SpeakBtn_Click();
    void next_sentence();
    void previous_sentence();
    void replay_sentence();
    void Voice_StartStream(int stream_number, qint64 stream_position);
    void Voice_EndStream(int stream_number, qint64 stream_position);
    void Voice_Word(int stream_number, qint64 stream_position, int character_position, int length);

    // Formats and the WAV export.
    void add_format(const QString& name, qint32 type);
    void fill_formats();
    void FormatCB_Click();
    void txt2wav_Click();
    bool exporting() const { return m_exporting; }
    // Tests show the progress window at once.
    void set_progress_delay(int ms) { m_progress_delay_ms = ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void speak(const QString& text);
    // One stretch of the box's text to speak, and whether it is a sentence being repeated.
    struct Pass {
        qsizetype from = 0, to = 0;
        bool repeated = false;
    };
    // Each sentence of [from, to) as many times as the repeat box says, or the whole stretch
    // once when it says 1.
    std::vector<Pass> passes_over(qsizetype from, qsizetype to, bool by_sentence) const;
    void read_sentence(int index);
    void read(std::vector<Pass> passes, bool caret_to_end);
    void next_pass();
    void end_reading();
    void cancel_reading();
    void apply_voice(const ComboBox* list);
    // The export's wait: the progress window after the delay, and its Cancel.
    class ExportWait {
    public:
        ExportWait(SpeechPanel& panel, int length, speech::FileKind kind)
            : m_panel(panel), m_length(length), m_kind(kind) {
            m_clock.start();
        }
        void slice(int done);
        bool stop();
        void end();
        bool cancelled() const { return m_cancelled; }

    private:
        SpeechPanel& m_panel;
        const int m_length;
        const speech::FileKind m_kind;
        QElapsedTimer m_clock;
        bool m_shown = false;
        bool m_cancelled = false;
        int m_done = 0; // characters rendered, as far as word events tell
    };
    void report_export_failure(const QString& message);
    // Voice events go to their handlers, or wait while an export runs; of a run of waiting
    // word events only the last is kept.
    enum class HeldKind { Word, Other };
    void deliver(HeldKind kind, std::function<void()> handler);
    void release_held_events();

    SpeechState& m_state;
    DisplayToggles& m_toggles;
    StudyIntents& m_study;
    SpeechPanelControls m_c;
    Dialogs m_dialogs;
    // Each of the reader's dialogs keeps its own name and folder; the export's starts in the
    // folder of the text opened in the reader.
    DialogMemory m_open_dialog;
    DialogMemory m_export_dialog;
    ProgressDialog& m_progress;
    std::shared_ptr<speech::Voice> m_voice;
    std::vector<QMetaObject::Connection> m_voice_connections;

    // txt2wav and openfile are disabled while the voice speaks; the focus stays put.
    FocusKeeper* m_focus = nullptr;
    bool m_exporting = false;
    bool m_silence_noted = false; // the note that nothing is heard was shown
    bool m_hold_events = false;
    struct Held {
        HeldKind kind;
        std::function<void()> handler;
    };
    std::vector<Held> m_held_events;
    int m_progress_delay_ms = progress_delay_ms;

    // The reading in progress: the pass being spoken and those after it.
    bool m_reading = false;
    bool m_caret_to_end = true; // a reading to the end leaves the caret there
    std::vector<Pass> m_passes;
    size_t m_next_pass = 0;
    Pass m_pass;
    int m_stream = 0;         // the stream of the pass being spoken
    int m_stopped_stream = 0; // the stream of a reading Stop cut off
    QTimer* m_pause = nullptr;
};
