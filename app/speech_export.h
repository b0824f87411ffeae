#pragma once
// The speech panel's export: the format list, which also applies a format to the voice's
// output, and TXT2WAV, which renders the reader's text into a WAV file (or MP3, Ogg Vorbis,
// Opus, FLAC) on a thread of its own (ExportJob), with a progress window and Cancel, while the
// window's event loop runs on. Meanwhile the voice is the export's, and the voice's events wait;
// then only the last word shows.

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/export_job.h"
#include "app/speech_reader.h"
#include "app/speech_voices.h"
#include "app/study_intents.h"
#include "speech/file_kind.h"
#include "speech/voice.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SpeechExport final : public QObject {
    Q_OBJECT
public:
    // Exports that take longer than this show a progress window with Cancel.
    static constexpr int progress_delay_ms = 500;

    SpeechExport(StudyIntents& study, SpeechVoices& voices, SpeechReader& reader,
                 SpeechPanelControls controls, Dialogs dialogs, ProgressDialog& progress,
                 QObject* parent = nullptr);

    // Connects FormatCB and txt2wav.
    void bind();
    // Start-up: the formats, and the default one applied to the voice's output.
    void start_up(std::shared_ptr<speech::Voice> voice);
    // The voice goes: an export waiting for it ends as if cancelled; held events are dropped.
    void release_voice();

    void add_format(const QString& name, qint32 type);
    void fill_formats();
    void FormatCB_Click();
    // Starts the export and returns; its end shows the box.
    void txt2wav_Click();
    bool exporting() const { return m_job != nullptr; }
    // Tests show the progress window at once.
    void set_progress_delay(int ms) { m_progress_delay_ms = ms; }

    // A voice event for its handler, which runs now, or waits while an export runs; of a run
    // of waiting word events only the last is kept.
    enum class HeldKind { Word, Start, End };
    void deliver(HeldKind kind, std::function<void()> handler);

private:
    // The export's wait: the progress window after the delay, and its Cancel.
    class ExportWait {
    public:
        ExportWait(SpeechExport& owner, int length, speech::FileKind kind)
            : m_owner(owner), m_length(length), m_kind(kind) {
            m_clock.start();
        }
        // The characters rendered so far; true once the learner chose Cancel.
        bool slice(int done);
        void end();
        bool cancelled() const { return m_cancelled; }

    private:
        SpeechExport& m_owner;
        const int m_length;
        const speech::FileKind m_kind;
        QElapsedTimer m_clock;
        bool m_shown = false;
        bool m_cancelled = false;
        bool m_ended = false;
        int m_done = 0; // characters rendered, as far as word events tell
    };
    void export_progressed(int done);
    void export_finished(bool ok, const QString& message);
    void end_export(bool ok, const QString& message);
    void report_export_failure(const QString& message);
    void release_held_events();
    // Takes the export's last events into the held ones: its stream's end is posted just after
    // the voice is idle.
    void take_export_events();

    StudyIntents& m_study;
    SpeechVoices& m_voices;
    SpeechReader& m_reader;
    SpeechPanelControls m_c;
    Dialogs m_dialogs;
    DialogMemory m_export_dialog; // the export dialog's own name and folder
    ProgressDialog& m_progress;
    std::shared_ptr<speech::Voice> m_voice;
    // The export running, and what its end needs.
    ExportJob* m_job = nullptr;
    std::optional<ExportWait> m_wait;
    speech::FileKind m_kind = speech::FileKind::wav;
    bool m_study_was_running = false;
    bool m_hold_events = false;
    struct Held {
        HeldKind kind;
        std::function<void()> handler;
    };
    std::vector<Held> m_held_events;
    int m_progress_delay_ms = progress_delay_ms;
};
