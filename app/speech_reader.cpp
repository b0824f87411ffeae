#include "app/speech_reader.h"

#include "speech/device_stream.h"
#include "speech/sentences.h"
#include "text/text_file.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// A long reading is spoken in pieces of about this many UTF-16 units (half an hour of speech or
// so), each cut at a sentence end: the speech holds a copy of one piece, not of the whole text.
constexpr qsizetype reading_piece_units = 64 * 1024;

} // namespace

SpeechReader::SpeechReader(SpeechState& state, SpeechVoices& voices, SpeechPanelControls controls,
                           Dialogs dialogs, QObject* parent)
    : QObject(parent), m_state(state), m_voices(voices), m_c(controls), m_dialogs(dialogs) {}

void SpeechReader::bind() {
    connect(m_c.openfile, &CommandButton::Click, this, &SpeechReader::openfile_Click);
    connect(m_c.SpeakBtn, &CommandButton::Click, this, &SpeechReader::SpeakBtn_Click);
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    connect(m_pause, &QTimer::timeout, this, &SpeechReader::next_pass);
    m_c.MainTxtBox->installEventFilter(this);
}

bool SpeechReader::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_c.MainTxtBox ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    void (SpeechReader::*action)() = nullptr;
    if (key->key() == Qt::Key_Down)
        action = &SpeechReader::next_sentence;
    else if (key->key() == Qt::Key_Up)
        action = &SpeechReader::previous_sentence;
    else if (key->key() == Qt::Key_R)
        action = &SpeechReader::replay_sentence;
    if (!action)
        return false;
    // Claimed before any shortcut of the window, handled on the press.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        (this->*action)();
    return true;
}

void SpeechReader::openfile_Click() {
    FileDialog& dialog = *m_dialogs.ComDlg;
    prepare_open_text(dialog);
    m_open_dialog.recall(dialog, QCoreApplication::applicationDirPath());
    if (dialog.ShowOpen() != FileDialog::Result::Accepted || dialog.FileName.isEmpty())
        return;
    m_open_dialog.keep(dialog);
    const text::TextResult read = text::read_text_file(dialog.FileName);
    if (!read.ok) {
        // The box keeps its text; say why in plain words.
        m_dialogs.MsgBox->show(read.message, MessageBox::vbOKOnly, open_text_title,
                               MessageBox::Icon::Warning);
        return;
    }
    m_c.MainTxtBox->setText(read.text);
}

void SpeechReader::SpeakBtn_Click() {
    if (m_exporting)
        return; // the voice is the export's
    if (m_state.speaking) {
        // Stop only stops; the end event may still come, and it finds the same state. A
        // reading stopped leaves the caret where it was, for the next sentence from there.
        if (m_reading)
            m_stopped_stream = m_stream;
        cancel_reading();
        m_voices.purge();
        m_c.SpeakBtn->setText(QStringLiteral("Speak"));
        m_voices.set_speaking(false);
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

void SpeechReader::next_sentence() {
    const auto sentences = speech::split_sentences(m_c.MainTxtBox->Text());
    read_sentence(
        speech::next_sentence(sentences, m_c.MainTxtBox->SelStart() + m_c.MainTxtBox->SelLength()));
}

void SpeechReader::previous_sentence() {
    const auto sentences = speech::split_sentences(m_c.MainTxtBox->Text());
    read_sentence(speech::previous_sentence(sentences, m_c.MainTxtBox->SelStart()));
}

void SpeechReader::replay_sentence() {
    const auto sentences = speech::split_sentences(m_c.MainTxtBox->Text());
    read_sentence(speech::current_sentence(sentences, m_c.MainTxtBox->SelStart()));
}

void SpeechReader::read_sentence(int index) {
    const auto sentences = speech::split_sentences(m_c.MainTxtBox->Text());
    if (index < 0 || m_exporting)
        return;
    const speech::Sentence& s = sentences[size_t(index)];
    read(passes_over(s.from, s.to, false), false);
}

std::vector<SpeechReader::Pass> SpeechReader::passes_over(qsizetype from, qsizetype to,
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
void SpeechReader::read(std::vector<Pass> passes, bool caret_to_end) {
    if (!m_voice || passes.empty())
        return;
    cancel_reading();
    if (m_state.speaking)
        m_voices.purge();
    m_passes = std::move(passes);
    m_next_pass = 0;
    m_caret_to_end = caret_to_end;
    m_reading = true;
    next_pass();
}

void SpeechReader::next_pass() {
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
        m_voices.set_speaking(false);
    }
}

void SpeechReader::end_reading() {
    m_reading = false;
    if (m_caret_to_end) {
        // The caret to the end without copying the whole text for its length.
        m_c.MainTxtBox->moveCursor(QTextCursor::End);
    } else {
        m_c.MainTxtBox->setSelStart(int(m_pass.to)); // the next sentence is read from here
    }
    m_c.SpeakBtn->setText(QStringLiteral("Speak"));
    m_voices.set_speaking(false);
}

void SpeechReader::cancel_reading() {
    m_reading = false;
    m_passes.clear();
    m_next_pass = 0;
    if (m_pause)
        m_pause->stop();
}

void SpeechReader::Voice_StartStream(int, qint64) {
    m_c.SpeakBtn->setText(QStringLiteral("Stop"));
    m_voices.set_speaking(true);
}

void SpeechReader::Voice_EndStream(int stream_number, qint64) {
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
    m_voices.set_speaking(false);
}

void SpeechReader::Voice_Word(int stream_number, qint64, int character_position, int length) {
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
