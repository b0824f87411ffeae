#include "app/speech_export.h"

#include "speech/audio_format.h"
#include "speech/export.h"
#include "speech/file_kind.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <utility>

namespace {

const QString save_title = QStringLiteral("Save to a Wave File");

// Purged speech stops within an engine chunk and the file then closes; this bounds a stuck
// device or file system.
constexpr int end_wait_ms = 30000;
// The voice posts a stream's end as it goes idle; this bounds a lost one.
constexpr int end_event_wait_ms = 2000;

// The kind as the box names it: "WAV", "MP3", ...
QString kind_caption(speech::FileKind kind) {
    switch (kind) {
    case speech::FileKind::wav:
        return QStringLiteral("WAV");
    case speech::FileKind::mp3:
        return QStringLiteral("MP3");
    case speech::FileKind::ogg:
        return QStringLiteral("Ogg Vorbis");
    case speech::FileKind::opus:
        return QStringLiteral("Opus");
    case speech::FileKind::flac:
        return QStringLiteral("FLAC");
    }
    return {};
}

} // namespace

SpeechExport::SpeechExport(StudyIntents& study, SpeechVoices& voices, SpeechReader& reader,
                           SpeechPanelControls controls, Dialogs dialogs, ProgressDialog& progress,
                           QObject* parent)
    : QObject(parent), m_study(study), m_voices(voices), m_reader(reader), m_c(controls),
      m_dialogs(dialogs), m_progress(progress) {}

void SpeechExport::bind() {
    connect(m_c.FormatCB, &ComboBox::Click, this, &SpeechExport::FormatCB_Click);
    connect(m_c.txt2wav, &CommandButton::Click, this, &SpeechExport::txt2wav_Click);
}

void SpeechExport::start_up(std::shared_ptr<speech::Voice> voice) {
    m_voice = std::move(voice);
    if (!m_voice)
        return;
    fill_formats();
    m_c.FormatCB->setText(
        QString::fromLatin1(speech::audio_format_type(speech::default_format_type)->name));
}

void SpeechExport::release_voice() {
    m_held_events.clear();
    m_hold_events = false;
    // An export running ends as if cancelled, before the voice goes.
    if (m_job) {
        m_job->cancel();
        m_job->wait(end_wait_ms);
    }
    const std::shared_ptr<speech::Voice> voice = std::exchange(m_voice, nullptr);
    if (m_job)
        end_export(true, {});
}

void SpeechExport::add_format(const QString& name, qint32 type) {
    const int position = m_c.FormatCB->ListCount();
    m_c.FormatCB->AddItem(name);
    m_c.FormatCB->setItemData32(position, type);
}

void SpeechExport::fill_formats() {
    for (const speech::AudioFormatType& f : speech::audio_format_types())
        add_format(QString::fromLatin1(f.name), f.type);
}

void SpeechExport::FormatCB_Click() {
    if (!m_voice || m_job)
        return;
    const std::shared_ptr<speech::AudioStream> output = m_voice->AudioOutputStream();
    if (!output)
        return;
    m_voice->setAllowAudioOutputFormatChangesOnNextSet(false);
    output->Format().setType(m_c.FormatCB->ItemData(m_c.FormatCB->ListIndex()));
    m_voice->setAudioOutputStream(output).ignore_failure(); // taking a stream cannot fail
}

void SpeechExport::txt2wav_Click() {
    if (!m_voice || m_job)
        return;

    FileDialog& dialog = *m_dialogs.ComDlg;
    dialog.CancelError = true;
    dialog.DialogTitle = save_title;
    dialog.Flags = ofn::OFN_OVERWRITEPROMPT | ofn::OFN_PATHMUSTEXIST | ofn::OFN_NOREADONLYRETURN;
    // All Files, then one entry per kind, WAV first.
    QString filter = QStringLiteral("All Files (*.*)|*.*");
    for (const speech::FileKindInfo& k : speech::file_kinds())
        filter +=
            QStringLiteral("|%1|*.%2").arg(QLatin1String(k.filter), QLatin1String(k.extension));
    dialog.Filter = filter;
    dialog.FilterIndex = 2;
    m_export_dialog.recall(dialog, QDir::homePath());
    if (!m_reader.opened_file().isEmpty()) // beside the text opened in the reader
        dialog.InitDir = QFileInfo(m_reader.opened_file()).absolutePath();
    if (dialog.ShowSave() != FileDialog::Result::Accepted || dialog.FileName.isEmpty())
        return; // a cancel ends quietly
    m_export_dialog.keep(dialog);
    std::optional<speech::FileKind> filtered;
    if (dialog.FilterIndex >= 2 && dialog.FilterIndex - 2 < qsizetype(speech::file_kinds().size()))
        filtered = speech::file_kinds()[size_t(dialog.FilterIndex - 2)].kind;
    const speech::FileKind kind = speech::export_kind(dialog.FileName, filtered);
    QString path = dialog.FileName;
    // A compressed kind chosen by its filter gives a name without one its extension.
    if (kind != speech::FileKind::wav && QFileInfo(path).suffix().isEmpty())
        path += u'.' + QLatin1String(speech::file_kind_info(kind).extension);

    const QString text = m_c.MainTxtBox->Text();
    speech::ExportTarget target;
    target.path = path;
    target.format_type = m_c.FormatCB->ItemData(m_c.FormatCB->ListIndex());
    target.kind = kind;
    // The repeats go into the file only when asked for.
    std::vector<speech::SpokenPart> parts;
    if (m_c.ExportRepeatCK->isChecked() && m_c.RepeatSpin->value() > 1) {
        const int pause_ms = m_c.PauseSpin->value() * 1000;
        for (const SpeechReader::Pass& pass : m_reader.passes_over(0, text.size(), true))
            parts.push_back({text.sliced(pass.from, pass.to - pass.from), pause_ms});
        if (!parts.empty())
            parts.back().silence_ms = 0;
    } else {
        parts.push_back({text, 0});
    }
    int length = 0;
    for (const speech::SpokenPart& part : parts)
        length += int(part.text.size());

    // The voice is the export's until it ends: the study loop pauses, the reader and the voice
    // lists leave it alone, and its events wait, and then only the last word shows.
    m_study_was_running = m_study.running();
    m_study.pause();
    m_hold_events = true;
    m_reader.set_exporting(true);
    m_voices.set_lent(true);
    m_kind = kind;
    m_wait.emplace(*this, length, kind);
    m_job = new ExportJob(m_voice, std::move(parts), std::move(target), this);
    connect(m_job, &ExportJob::progressed, this, &SpeechExport::export_progressed);
    connect(m_job, &ExportJob::finished, this, &SpeechExport::export_finished);
    m_job->start();
}

void SpeechExport::export_progressed(int done) {
    if (!m_job || sender() != m_job)
        return;
    // The progress window's answer may end the run (its Cancel, or the window unloading).
    if (m_wait->slice(done) && m_job)
        m_job->cancel();
}

void SpeechExport::export_finished(bool ok, const QString& message) {
    if (!m_job || sender() != m_job)
        return; // an export the voice's release already ended
    end_export(ok, message);
}

void SpeechExport::end_export(bool ok, const QString& message) {
    ExportJob* job = std::exchange(m_job, nullptr);
    const bool cancelled = m_wait->cancelled() || job->cancel_asked();
    job->wait(end_wait_ms);
    job->deleteLater();
    m_wait->end();
    m_reader.set_exporting(false);
    m_voices.set_lent(false);

    // The rendering is over, so all of the export's events were posted: take them now, while
    // they are still held and a word replaces the one before it, then hand on what is left.
    take_export_events();
    release_held_events();
    if (!m_voice)
        return; // the window unloads: no box, and the study stays paused
    if (m_study_was_running)
        m_study.resume();
    if (!ok)
        report_export_failure(message);
    else if (cancelled && !message.isEmpty())
        report_export_failure(message); // where the part rendered was kept
    else if (!cancelled)
        m_dialogs.MsgBox->show(tr("%1 file successfully written!").arg(kind_caption(m_kind)),
                               MessageBox::vbOKOnly, tr("File Saved"));
}

void SpeechExport::report_export_failure(const QString& message) {
    m_dialogs.MsgBox->show(message, MessageBox::vbOKOnly, save_title, MessageBox::Icon::Warning);
}

// The window's event loop runs on while the export renders; past the delay a modal progress
// window takes the input. True once the run should stop: Cancel was chosen.
bool SpeechExport::ExportWait::slice(int done) {
    m_done = done;
    if (!m_shown && m_clock.elapsed() >= m_owner.m_progress_delay_ms) {
        m_shown = true;
        m_owner.m_progress.open(
            save_title,
            m_kind == speech::FileKind::wav
                ? SpeechExport::tr("Writing the wave file...")
                : SpeechExport::tr("Writing the %1 file...").arg(kind_caption(m_kind)),
            m_length);
    }
    if (m_shown && !m_ended && !m_owner.m_progress.setValue(m_done))
        m_cancelled = true;
    return m_cancelled;
}

void SpeechExport::ExportWait::end() {
    if (m_shown && !m_ended)
        m_owner.m_progress.close();
    m_ended = true;
}

void SpeechExport::take_export_events() {
    // Done once nothing started while held, or the last stream that started has ended.
    auto ended = [&] {
        for (auto held = m_held_events.rbegin(); held != m_held_events.rend(); ++held) {
            if (held->kind == HeldKind::End)
                return true;
            if (held->kind == HeldKind::Start)
                return false;
        }
        return true;
    };
    QElapsedTimer waited;
    waited.start();
    while (m_voice) {
        QCoreApplication::sendPostedEvents(m_voice.get());
        if (ended() || waited.elapsed() > end_event_wait_ms)
            break;
        QThread::msleep(1);
    }
}

void SpeechExport::deliver(HeldKind kind, std::function<void()> handler) {
    if (!m_hold_events) {
        handler();
        return;
    }
    // Each word only moves the selection, so the last of a run stands for all of them.
    if (kind == HeldKind::Word && !m_held_events.empty() &&
        m_held_events.back().kind == HeldKind::Word)
        m_held_events.back().handler = std::move(handler);
    else
        m_held_events.push_back({kind, std::move(handler)});
}

void SpeechExport::release_held_events() {
    m_hold_events = false;
    std::vector<Held> held;
    held.swap(m_held_events);
    for (const Held& event : held)
        event.handler();
}
