#include "app/speech_panel.h"

#include "speech/audio_format.h"
#include "speech/default_voices.h"
#include "speech/device_stream.h"
#include "speech/export.h"
#include "speech/file_kind.h"
#include "speech/sentences.h"
#include "text/text_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStringList>

namespace {

const QString save_title = QStringLiteral("Save to a Wave File");
// A long reading is spoken in pieces of about this many UTF-16 units (half an hour of speech or
// so), each cut at a sentence end: the speech holds a copy of one piece, not of the whole text.
constexpr qsizetype reading_piece_units = 64 * 1024;

// Purges without speaking: the engine's request for "stop and discard".
speech::Status purge_voice(speech::Voice& voice) {
    return voice.Speak(QString(), speech::SVSFPurgeBeforeSpeak);
}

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

SpeechPanel::SpeechPanel(SpeechState& state, DisplayToggles& toggles, StudyIntents& study,
                         SpeechPanelControls controls, Dialogs dialogs, ProgressDialog& progress,
                         QObject* parent)
    : QObject(parent), m_state(state), m_toggles(toggles), m_study(study), m_c(controls),
      m_dialogs(dialogs), m_progress(progress) {}

void SpeechPanel::bind() {
    connect(m_c.VoiceCB1, &ComboBox::Change, this, &SpeechPanel::VoiceCB1_Change);
    connect(m_c.VoiceCB2, &ComboBox::Change, this, &SpeechPanel::VoiceCB2_Change);
    // A pick applies at once; browse then goes on with the other list.
    connect(m_c.VoiceCB1, &ComboBox::Click, this, [this] { pick_voice(true); });
    connect(m_c.VoiceCB2, &ComboBox::Click, this, [this] { pick_voice(false); });
    connect(m_c.RateSldr, &QSlider::valueChanged, this, &SpeechPanel::RateSldr_Change);
    connect(m_c.VolumeSldr, &QSlider::valueChanged, this, &SpeechPanel::VolumeSldr_Change);
    connect(m_c.sound_on, &QAction::triggered, this, &SpeechPanel::sound_on_Click);
    connect(m_c.openfile, &CommandButton::Click, this, &SpeechPanel::openfile_Click);
    connect(m_c.SpeakBtn, &CommandButton::Click, this, &SpeechPanel::SpeakBtn_Click);
    connect(m_c.FormatCB, &ComboBox::Click, this, &SpeechPanel::FormatCB_Click);
    connect(m_c.txt2wav, &CommandButton::Click, this, &SpeechPanel::txt2wav_Click);
    connect(m_c.MandarinCK, &QCheckBox::toggled, this, &SpeechPanel::MandarinCK_Click);
    m_focus = new FocusKeeper({m_c.txt2wav, m_c.openfile}, this);
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    connect(m_pause, &QTimer::timeout, this, &SpeechPanel::next_pass);
    m_c.MainTxtBox->installEventFilter(this);
}

bool SpeechPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_c.MainTxtBox ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    void (SpeechPanel::*action)() = nullptr;
    if (key->key() == Qt::Key_Down)
        action = &SpeechPanel::next_sentence;
    else if (key->key() == Qt::Key_Up)
        action = &SpeechPanel::previous_sentence;
    else if (key->key() == Qt::Key_R)
        action = &SpeechPanel::replay_sentence;
    if (!action)
        return false;
    // Claimed before any shortcut of the window, handled on the press.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        (this->*action)();
    return true;
}

void SpeechPanel::start_up(std::shared_ptr<speech::Voice> voice) {
    release_voice();
    m_voice = std::move(voice);
    if (!m_voice)
        return;
    speech::Voice* v = m_voice.get();
    m_voice_connections = {
        connect(v, &speech::Voice::StartStream, this,
                [this](int n, qint64 p) {
                    deliver(HeldKind::Other, [=, this] { Voice_StartStream(n, p); });
                }),
        connect(v, &speech::Voice::EndStream, this,
                [this](int n, qint64 p) {
                    deliver(HeldKind::Other, [=, this] { Voice_EndStream(n, p); });
                }),
        connect(v, &speech::Voice::Word, this,
                [this](int n, qint64 p, int at, int length) {
                    deliver(HeldKind::Word, [=, this] { Voice_Word(n, p, at, length); });
                }),
    };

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

    fill_formats();
    m_c.RateSldr->setValue(m_voice->Rate());
    m_c.MandarinCK->setChecked(true);
    MandarinCK_Click();
    m_c.VolumeSldr->setValue(m_voice->Volume());
    m_c.FormatCB->setText(
        QString::fromLatin1(speech::audio_format_type(speech::default_format_type)->name));
    m_state.speak_flags = speech::SVSFlagsAsync;
    set_speaking(false);
    m_state.voice_toggle = true;
    m_toggles.pronounce_on = true;
}

void SpeechPanel::release_voice() {
    for (const auto& c : m_voice_connections)
        disconnect(c);
    m_voice_connections.clear();
    m_held_events.clear();
    m_hold_events = false;
    m_voice.reset();
}

WordSpeech SpeechPanel::word_speech() {
    return {
        [this](const QString& text) { speak_word(text); },
        [this] { alternate_voice(); },
        [this] { purge(); },
    };
}

// ---- voices and word pronunciation ----

void SpeechPanel::fill_voice_list(ComboBox* list) {
    if (!m_voice)
        return;
    for (const speech::VoiceToken& token : m_voice->GetVoices())
        list->AddItem(token.GetDescription(0));
}

void SpeechPanel::speak_word(const QString& text) {
    cancel_reading();
    speak(text);
}

// What is being said is cut off first; any engine error ends quietly in the silent state.
void SpeechPanel::speak(const QString& text) {
    if (!m_voice)
        return;
    if (m_state.speaking && !purge_voice(*m_voice)) {
        set_speaking(false);
        return;
    }
    if (!m_voice->Speak(text, m_state.speak_flags))
        set_speaking(false);
}

void SpeechPanel::alternate_voice() {
    m_state.voice_toggle = !m_state.voice_toggle;
    if (m_state.voice_toggle)
        VoiceCB1_Change();
    else
        VoiceCB2_Change();
}

// Cutting off is best effort: what is being said ends either way once the voice goes.
void SpeechPanel::purge() {
    if (m_voice)
        purge_voice(*m_voice).ignore_failure();
}

void SpeechPanel::pick_voice(bool list_a) {
    apply_voice(list_a ? m_c.VoiceCB1 : m_c.VoiceCB2);
    // As if this list had just had its turn, so the next word goes to the other one.
    m_state.voice_toggle = list_a;
}

// A fresh token list, so the entry's position is the voice's position in it.
void SpeechPanel::apply_voice(const ComboBox* list) {
    if (!m_voice)
        return;
    const speech::VoiceTokens tokens = m_voice->GetVoices();
    const int i = list->ListIndex();
    // A token of the fresh list is installed; should it vanish, the voice keeps the one it has.
    if (i >= 0 && i < tokens.Count())
        m_voice->setVoice(tokens.Item(i)).ignore_failure();
}

void SpeechPanel::RateSldr_Change() {
    if (m_voice)
        m_voice->setRate(m_c.RateSldr->value());
}

void SpeechPanel::VolumeSldr_Change() {
    if (m_voice)
        m_voice->setVolume(m_c.VolumeSldr->value());
}

void SpeechPanel::MandarinCK_Click() {
    if (m_voice)
        m_voice->setMandarinForChinese(m_c.MandarinCK->isChecked());
}

void SpeechPanel::set_speaking(bool flag) {
    if (flag && m_focus)
        m_focus->before_disable();
    m_c.txt2wav->setEnabled(!flag);
    m_c.openfile->setEnabled(!flag);
    if (!flag && m_focus)
        m_focus->after_enable();
    m_c.SpeakBtn->setEnabled(true);
    m_state.speaking = flag;
}

void SpeechPanel::sound_on_Click() {
    m_study.pause();
    m_toggles.pronounce_on = !m_toggles.pronounce_on;
    if (m_state.speaking)
        purge();
    m_study.resume();
}

// ---- text reader ----

void SpeechPanel::openfile_Click() {
    FileDialog& dialog = *m_dialogs.ComDlg;
    prepare_open_text(dialog);
    const QString own_folder = QCoreApplication::applicationDirPath();
    if (!own_folder.isEmpty())
        dialog.InitDir = own_folder;
    if (dialog.ShowOpen() != FileDialog::Result::Accepted || dialog.FileName.isEmpty())
        return;
    const text::TextResult read = text::read_text_file(dialog.FileName);
    if (!read.ok) {
        // The box keeps its text; say why in plain words.
        m_dialogs.MsgBox->show(read.message, MessageBox::vbOKOnly, open_text_title,
                               MessageBox::Icon::Warning);
        return;
    }
    m_c.MainTxtBox->setText(read.text);
}

void SpeechPanel::SpeakBtn_Click() {
    if (m_state.speaking) {
        // Stop only stops; the end event may still come, and it finds the same state. A
        // reading stopped leaves the caret where it was, for the next sentence from there.
        if (m_reading)
            m_stopped_stream = m_stream;
        cancel_reading();
        purge();
        m_c.SpeakBtn->setText(QStringLiteral("Speak"));
        set_speaking(false);
        return;
    }
    const qsizetype selected = m_c.MainTxtBox->SelLength();
    if (selected > 0) {
        const qsizetype from = m_c.MainTxtBox->SelStart();
        read(passes_over(from, from + selected, true), false);
        return;
    }
    qsizetype from = 0, to = 0;
    {
        // The copy of a long text goes before the reading takes its own.
        const QString text = m_c.MainTxtBox->Text();
        if (text.isEmpty())
            return;
        from = speech::reading_start(speech::split_sentences(text), m_c.MainTxtBox->SelStart());
        to = text.size();
    }
    read(passes_over(from, to, true), true);
}

void SpeechPanel::next_sentence() {
    const auto sentences = speech::split_sentences(m_c.MainTxtBox->Text());
    read_sentence(
        speech::next_sentence(sentences, m_c.MainTxtBox->SelStart() + m_c.MainTxtBox->SelLength()));
}

void SpeechPanel::previous_sentence() {
    const auto sentences = speech::split_sentences(m_c.MainTxtBox->Text());
    read_sentence(speech::previous_sentence(sentences, m_c.MainTxtBox->SelStart()));
}

void SpeechPanel::replay_sentence() {
    const auto sentences = speech::split_sentences(m_c.MainTxtBox->Text());
    read_sentence(speech::current_sentence(sentences, m_c.MainTxtBox->SelStart()));
}

void SpeechPanel::read_sentence(int index) {
    const auto sentences = speech::split_sentences(m_c.MainTxtBox->Text());
    if (index < 0 || m_exporting)
        return;
    const speech::Sentence& s = sentences[size_t(index)];
    read(passes_over(s.from, s.to, false), false);
}

std::vector<SpeechPanel::Pass> SpeechPanel::passes_over(qsizetype from, qsizetype to,
                                                        bool by_sentence) const {
    const int repeats = m_c.RepeatSpin->value();
    std::vector<Pass> passes;
    if (repeats <= 1) {
        if (to - from <= reading_piece_units)
            return {{from, to, false}};
        for (const speech::Sentence& p :
             speech::reading_pieces(m_c.MainTxtBox->text_range(from, to), reading_piece_units))
            passes.push_back({from + p.from, from + p.to, false});
        return passes;
    }
    auto repeat = [&](qsizetype a, qsizetype b) {
        for (int i = 0; i < repeats; ++i)
            passes.push_back({a, b, true});
    };
    if (!by_sentence) {
        repeat(from, to);
        return passes;
    }
    for (const speech::Sentence& s : speech::split_sentences(m_c.MainTxtBox->text_range(from, to)))
        repeat(from + s.from, from + s.to);
    return passes;
}

// What is being said is cut off first.
void SpeechPanel::read(std::vector<Pass> passes, bool caret_to_end) {
    if (!m_voice || passes.empty())
        return;
    cancel_reading();
    if (m_state.speaking)
        purge();
    m_passes = std::move(passes);
    m_next_pass = 0;
    m_caret_to_end = caret_to_end;
    m_reading = true;
    next_pass();
}

void SpeechPanel::next_pass() {
    if (!m_reading || !m_voice)
        return;
    if (m_next_pass >= m_passes.size()) {
        end_reading();
        return;
    }
    m_pass = m_passes[m_next_pass++];
    if (m_pass.repeated) { // the sentence being repeated shows as the selection
        m_c.MainTxtBox->setSelStart(int(m_pass.from));
        m_c.MainTxtBox->setSelLength(int(m_pass.to - m_pass.from));
    }
    const QString text = m_c.MainTxtBox->text_range(m_pass.from, m_pass.to);
    if (!m_voice->Speak(text, m_state.speak_flags | speech::SVSFlagsAsync, &m_stream)) {
        cancel_reading();
        m_c.SpeakBtn->setText(QStringLiteral("Speak"));
        set_speaking(false);
    }
}

void SpeechPanel::end_reading() {
    m_reading = false;
    if (m_caret_to_end) {
        // The caret to the end without copying the whole text for its length.
        m_c.MainTxtBox->moveCursor(QTextCursor::End);
    } else {
        m_c.MainTxtBox->setSelStart(int(m_pass.to)); // the next sentence is read from here
    }
    m_c.SpeakBtn->setText(QStringLiteral("Speak"));
    set_speaking(false);
}

void SpeechPanel::cancel_reading() {
    m_reading = false;
    m_passes.clear();
    m_next_pass = 0;
    if (m_pause)
        m_pause->stop();
}

void SpeechPanel::Voice_StartStream(int, qint64) {
    m_c.SpeakBtn->setText(QStringLiteral("Stop"));
    set_speaking(true);
}

void SpeechPanel::Voice_EndStream(int stream_number, qint64) {
    // Speech with no sound device goes on at its pace, silently: said once, in the heading.
    if (!m_silence_noted && m_c.Label1 && m_voice) {
        const auto device =
            std::dynamic_pointer_cast<speech::DeviceStream>(m_voice->AudioOutputStream());
        if (device && device->ended_unheard()) {
            m_silence_noted = true;
            m_c.Label1->setText(tr("No sound device: nothing is heard"));
            m_c.Label1->setToolTip(m_c.Label1->text());
        }
    }
    if (m_reading) {
        if (stream_number != m_stream)
            return; // a stream cut off before this reading began
        const bool last = m_next_pass >= m_passes.size();
        const int pause_ms = m_pass.repeated ? m_c.PauseSpin->value() * 1000 : 0;
        if (!last && pause_ms > 0) {
            // The pause for shadowing: Stop still shows, and ends it.
            m_c.MainTxtBox->setSelStart(int(m_pass.from));
            m_c.MainTxtBox->setSelLength(int(m_pass.to - m_pass.from));
            m_pause->start(pause_ms);
        } else {
            next_pass();
        }
        return;
    }
    // The caret to the end without copying the whole text for its length.
    if (stream_number != m_stopped_stream)
        m_c.MainTxtBox->moveCursor(QTextCursor::End);
    m_c.SpeakBtn->setText(QStringLiteral("Speak"));
    set_speaking(false);
}

void SpeechPanel::Voice_Word(int stream_number, qint64, int character_position, int length) {
    qsizetype offset = 0;
    if (m_reading) {
        if (stream_number != m_stream)
            return;
        offset = m_pass.from;
    }
    m_c.MainTxtBox->setSelStart(int(offset + character_position));
    m_c.MainTxtBox->setSelLength(length);
    m_c.MainTxtBox->ensureCursorVisible();
}

// ---- formats and the WAV export ----

void SpeechPanel::add_format(const QString& name, qint32 type) {
    const int position = m_c.FormatCB->ListCount();
    m_c.FormatCB->AddItem(name);
    m_c.FormatCB->setItemData32(position, type);
}

void SpeechPanel::fill_formats() {
    for (const speech::AudioFormatType& f : speech::audio_format_types())
        add_format(QString::fromLatin1(f.name), f.type);
}

void SpeechPanel::FormatCB_Click() {
    if (!m_voice || m_exporting)
        return;
    const std::shared_ptr<speech::AudioStream> output = m_voice->AudioOutputStream();
    if (!output)
        return;
    m_voice->setAllowAudioOutputFormatChangesOnNextSet(false);
    output->Format().setType(m_c.FormatCB->ItemData(m_c.FormatCB->ListIndex()));
    m_voice->setAudioOutputStream(output).ignore_failure(); // taking a stream cannot fail
}

void SpeechPanel::txt2wav_Click() {
    if (!m_voice || m_exporting)
        return;
    // Kept alive even if the window unloads while the export waits.
    const std::shared_ptr<speech::Voice> voice = m_voice;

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
    if (dialog.ShowSave() != FileDialog::Result::Accepted || dialog.FileName.isEmpty())
        return; // a cancel ends quietly
    std::optional<speech::FileKind> filtered;
    if (dialog.FilterIndex >= 2 && dialog.FilterIndex - 2 < qsizetype(speech::file_kinds().size()))
        filtered = speech::file_kinds()[size_t(dialog.FilterIndex - 2)].kind;
    const speech::FileKind kind = speech::export_kind(dialog.FileName, filtered);
    QString path = dialog.FileName;
    // A compressed kind chosen by its filter gives a name without one its extension.
    if (kind != speech::FileKind::wav && QFileInfo(path).suffix().isEmpty())
        path += u'.' + QLatin1String(speech::file_kind_info(kind).extension);

    m_exporting = true;
    // No other handler runs until the export is over: the study loop pauses, and the export's
    // events wait, and then only the last word shows.
    const bool study_was_running = m_study.running();
    m_study.pause();
    m_hold_events = true;

    const QString text = m_c.MainTxtBox->Text();
    speech::ExportTarget target;
    target.path = path;
    target.format_type = m_c.FormatCB->ItemData(m_c.FormatCB->ListIndex());
    target.kind = kind;
    // The repeats go into the file only when asked for.
    std::vector<speech::SpokenPart> parts;
    if (m_c.ExportRepeatCK->isChecked() && m_c.RepeatSpin->value() > 1) {
        const int pause_ms = m_c.PauseSpin->value() * 1000;
        for (const Pass& pass : passes_over(0, text.size(), true))
            parts.push_back({text.sliced(pass.from, pass.to - pass.from), pause_ms});
        if (!parts.empty())
            parts.back().silence_ms = 0;
    } else {
        parts.push_back({text, 0});
    }
    int length = 0;
    for (const speech::SpokenPart& part : parts)
        length += int(part.text.size());
    ExportWait wait(*this, length, kind);
    const speech::Status exported = speech::render_to_file(
        *voice, parts, target, [&](int done) { wait.slice(done); }, [&] { return wait.stop(); });
    wait.end();
    m_exporting = false;

    // The rendering is over, so all of the export's events were posted: take them now, while
    // they are still held and a word replaces the one before it, then hand on what is left.
    QCoreApplication::sendPostedEvents(voice.get());
    release_held_events();
    if (study_was_running && m_voice)
        m_study.resume();

    if (!m_voice)
        return; // the window unloads: no box
    if (!exported)
        report_export_failure(exported.message);
    else if (wait.cancelled() && !exported.message.isEmpty())
        report_export_failure(exported.message); // where the part rendered was kept
    else if (!wait.cancelled())
        m_dialogs.MsgBox->show(tr("%1 file successfully written!").arg(kind_caption(kind)),
                               MessageBox::vbOKOnly, tr("File Saved"));
}

void SpeechPanel::report_export_failure(const QString& message) {
    m_dialogs.MsgBox->show(message, MessageBox::vbOKOnly, save_title, MessageBox::Icon::Warning);
}

// The window still repaints while the export runs; input waits until the delay has passed and
// a modal progress window takes it.
void SpeechPanel::ExportWait::slice(int done) {
    m_done = done;
    if (!m_shown && m_clock.elapsed() >= m_panel.m_progress_delay_ms) {
        m_shown = true;
        m_panel.m_progress.open(
            save_title,
            m_kind == speech::FileKind::wav
                ? SpeechPanel::tr("Writing the wave file...")
                : SpeechPanel::tr("Writing the %1 file...").arg(kind_caption(m_kind)),
            m_length);
    }
    QCoreApplication::processEvents(m_shown ? QEventLoop::AllEvents
                                            : QEventLoop::ExcludeUserInputEvents,
                                    speech::export_slice_ms);
}

// Cancelled in the progress window, or the voice is being released.
bool SpeechPanel::ExportWait::stop() {
    m_cancelled = !m_panel.m_voice || (m_shown && !m_panel.m_progress.setValue(m_done));
    return m_cancelled;
}

void SpeechPanel::ExportWait::end() {
    if (m_shown)
        m_panel.m_progress.close();
}

void SpeechPanel::deliver(HeldKind kind, std::function<void()> handler) {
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

void SpeechPanel::release_held_events() {
    m_hold_events = false;
    std::vector<Held> held;
    held.swap(m_held_events);
    for (const Held& event : held)
        event.handler();
}
