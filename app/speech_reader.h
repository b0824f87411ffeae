#pragma once
// The speech panel's text reader: the text box read aloud with the spoken word selected, its
// file button, sentence by sentence (Ctrl+Down, Ctrl+Up, Ctrl+R) with the repeats and pauses
// for shadowing, and the handlers of the voice's stream and word events, which keep the Speak
// button, the selection and the speaking state in step with every stream the voice speaks.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/speech_voices.h"
#include "speech/voice.h"
#include "state/speech_state.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class SpeechReader final : public QObject {
    Q_OBJECT
public:
    SpeechReader(SpeechState& state, SpeechVoices& voices, SpeechPanelControls controls,
                 Dialogs dialogs, QObject* parent = nullptr);

    // Connects openfile and SpeakBtn, and takes the sentence keys in the text box.
    void bind();
    void set_voice(std::shared_ptr<speech::Voice> voice) { m_voice = std::move(voice); }

    // Speak reads the selection, or the text from the caret's sentence on; with more than one
    // repeat, sentence by sentence, each as often as asked with the pause after each pass.
    // Ctrl+Down reads the next sentence from the caret, Ctrl+Up the one before and Ctrl+R the
    // caret's sentence again, each with the repeats.
    void openfile_Click();
    // The text last opened in the box, empty before the first.
    const QString& opened_file() const { return m_open_dialog.file_name; }
    void SpeakBtn_Click();
    void next_sentence();
    void previous_sentence();
    void replay_sentence();
    void Voice_StartStream(int stream_number, qint64 stream_position);
    void Voice_EndStream(int stream_number, qint64 stream_position);
    void Voice_Word(int stream_number, qint64 stream_position, int character_position, int length);

    // One stretch of the box's text to speak, and whether it is a sentence being repeated.
    struct Pass {
        qsizetype from = 0, to = 0;
        bool repeated = false;
    };
    // Each sentence of [from, to) as many times as the repeat box says, or the whole stretch
    // once when it says 1.
    std::vector<Pass> passes_over(qsizetype from, qsizetype to, bool by_sentence) const;
    // Ends the reading in progress (a word pronounced cuts it off).
    void cancel_reading();
    // While an export runs, no sentence is read.
    void set_exporting(bool exporting) { m_exporting = exporting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void read_sentence(int index);
    void read(std::vector<Pass> passes, bool caret_to_end);
    void next_pass();
    void end_reading();

    SpeechState& m_state;
    SpeechVoices& m_voices;
    SpeechPanelControls m_c;
    Dialogs m_dialogs;
    DialogMemory m_open_dialog; // the open dialog's own name and folder
    std::shared_ptr<speech::Voice> m_voice;
    bool m_exporting = false;
    bool m_silence_noted = false; // the note that nothing is heard was shown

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
