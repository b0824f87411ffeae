// The speech panel on a loaded window: voice lists and their defaults, word pronunciation in
// alternating voices, the reader and its events, opening text files, formats and the WAV
// export as the window shows it (the export's own failures are tested without a window in
// tests/speech/test_export.cpp). The voice speaks to a null device (no sound here); scripted
// synthesizers give exact voice lists, the real engine checks the words and the files.

#include "app/qt_dialogs.h"
#include "app/speech_panel.h"
#include "speech/device_stream.h"
#include "tests/app/form_fixture.h"
#include "tests/speech/probe_audio.h"
#include "tests/speech/speech_fakes.h"
#include "tests/study/scripted_random_source.h"
#include "wordbook/catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using Pace = ScriptedSynthesizer::Pace;

namespace {

// What the panel showed right after it handled each voice event.
struct Seen {
    enum Kind { Start, Word, End } kind;
    int stream;
    int character;
    QString selected;
    QString caption;
    bool speaking, txt2wav, openfile, speak_btn;
    int sel_start, sel_length;
};

// A window whose voice speaks to a null device, with scripted voices (or the real engine
// when voices is empty) and a scripted progress window. Timer1 is stopped: no test waits for
// a tick.
struct PanelFixture {
    std::shared_ptr<SynthesisLog> log = std::make_shared<SynthesisLog>();
    ScriptedProgress* progress = nullptr;
    FormFixture f;
    std::vector<Seen> seen;

    // device: the default audio device instead of the null one (no sound server here).
    explicit PanelFixture(std::optional<QStringList> voices = QStringList{QStringLiteral("A")},
                          Pace pace = Pace::Fast, bool device = false)
        : f(true, [&](Services& s) {
              auto p = std::make_unique<ScriptedProgress>();
              progress = p.get();
              s.Progress = std::move(p);
              s.create_voice = [this, voices, pace, device](speech::Status* status) {
                  std::unique_ptr<speech::Synthesizer> synth;
                  if (voices)
                      synth = std::make_unique<ScriptedSynthesizer>(*voices, log, pace);
                  else
                      synth = speech::make_speech_synthesizer();
                  std::shared_ptr<speech::AudioStream> stream;
                  if (device)
                      stream = std::make_shared<speech::DeviceStream>();
                  else
                      stream = std::make_shared<speech::NullStream>();
                  return speech::Voice::create(std::move(synth), status, stream);
              };
          }) {
        c().Timer1->setEnabled(false);
        if (!voice())
            return;
        // Connected after the panel, so each runs once the panel has handled the event.
        QObject::connect(voice(), &speech::Voice::StartStream, panel(),
                         [this](int n, qint64) { record(Seen::Start, n, 0); });
        QObject::connect(voice(), &speech::Voice::Word, panel(),
                         [this](int n, qint64, int at, int) { record(Seen::Word, n, at); });
        QObject::connect(voice(), &speech::Voice::EndStream, panel(),
                         [this](int n, qint64) { record(Seen::End, n, 0); });
    }

    void record(Seen::Kind kind, int stream, int at) {
        TextBox* box = c().MainTxtBox;
        seen.push_back({kind, stream, at, box->textCursor().selectedText(), c().SpeakBtn->text(),
                        speech_state().speaking, c().txt2wav->isEnabled(),
                        c().openfile->isEnabled(), c().SpeakBtn->isEnabled(), box->SelStart(),
                        box->SelLength()});
    }
    int count(Seen::Kind kind) const {
        return int(std::count_if(seen.begin(), seen.end(),
                                 [kind](const Seen& s) { return s.kind == kind; }));
    }
    bool wait_ends(int n) {
        return wait_for([&] { return count(Seen::End) >= n; });
    }
    // The export a click started has ended (it renders on a thread of its own) and its end
    // been handled.
    bool export_ends() {
        return wait_for([&] { return !panel()->exports().exporting(); }, 120000);
    }
    // All speech rendered and its events handled: every stream that started has ended.
    bool settle() {
        voice()->WaitUntilDone(-1);
        QCoreApplication::processEvents();
        return count(Seen::Start) == count(Seen::End);
    }

    const Controls& c() const { return f.c(); }
    WordBook& book() { return f.form->book(); }
    QuizState& quiz() { return f.form->quiz(); }
    DisplayToggles& toggles() { return f.form->toggles(); }
    SpeechState& speech_state() { return f.form->speech_state(); }
    SpeechPanel* panel() const { return &f.form->speech_panel(); }
    speech::Voice* voice() const { return f.form->voice(); }
};

// Clicks with files limited to that many bytes (0: no limit), as a full disk would stop them,
// and waits for the export it starts to end before the limit goes.
bool click_within_file_size(PanelFixture& p, qint64 limit) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    if (limit > 0) {
        rlimit limited = old;
        limited.rlim_cur = rlim_t(limit);
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
            return false;
    }
    p.c().txt2wav->click();
    const bool ended = p.export_ends();
    return setrlimit(RLIMIT_FSIZE, &old) == 0 && ended;
}

QStringList list_entries(const ComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out << list->itemText(i);
    return out;
}

QStringList numbered(int n, const QString& stem) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << stem.arg(i);
    return out;
}

const QString all_and_wave = QStringLiteral(
    "All Files (*.*)|*.*|Wave Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3|Ogg Vorbis Files "
    "(*.ogg)|*.ogg|Opus Files (*.opus)|*.opus|FLAC Files (*.flac)|*.flac");
const QString all_and_text = QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt");

} // namespace

class TestSpeechPanel final : public QObject {
    Q_OBJECT
private slots:
    void each_dialog_keeps_its_own_name_and_folder();
    void initTestCase() {
        std::signal(SIGXFSZ, SIG_IGN); // a full "disk" fails the write
        // No sound server for the device stream, and none started.
        qputenv("PULSE_SERVER", QByteArrayLiteral("unix:/nonexistent/vocab-trainer-test"));
    }

    void start_up_data();
    void start_up();
    void real_engines_fill_both_lists();
    void no_voice_installed();
    void no_engine();
    void voice_sequence();
    void pick_applies_to_reader();
    void pronounce_by_mode_data();
    void pronounce_by_mode();
    void sound_on_data();
    void sound_on();
    void sliders();
    void reader_selects_each_word();
    void long_text_read_in_pieces();
    void sentence_by_sentence_data();
    void sentence_by_sentence();
    void repeats_with_pauses_for_shadowing();
    void export_repeats_only_when_ticked_data();
    void export_repeats_only_when_ticked();
    void speak_button_data();
    void speak_button();
    void word_stays_in_view();
    void silent_device_noted_once_data();
    void silent_device_noted_once();
    void openfile_data();
    void openfile();
    void export_formats_data();
    void export_formats();
    void export_cancelled_in_dialog();
    void compressed_export_data();
    void compressed_export();
    void compressed_export_cancelled_or_on_a_full_disk_data();
    void compressed_export_cancelled_or_on_a_full_disk();
    void focus_after_export_data();
    void focus_after_export();
    void export_failures_data();
    void export_failures();
    void cancel_over_a_file_keeps_it();
    void long_export_shows_progress();
    void export_before_the_progress_window();
    void unload_during_export();
    void qt_progress_dialog_cancel();
};

void TestSpeechPanel::start_up_data() {
    QTest::addColumn<QStringList>("voices");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    const QString paul = QStringLiteral("VW Paul"), kate = QStringLiteral("VW Kate");
    const QString other = QStringLiteral("English (America), male");
    QTest::newRow("Kate, other, Paul") << QStringList{kate, other, paul} << 2 << 0;
    // Without either name, A and B are two different voices while there are two.
    QTest::newRow("neither") << QStringList{other, QStringLiteral("German")} << 0 << 1;
    QTest::newRow("case differs") << QStringList{other, QStringLiteral("vw paul"),
                                                 QStringLiteral("VW KATE")}
                                  << 0 << 1;
    const QString rms = QStringLiteral("English (America), male, natural (rms)");
    const QString slt = QStringLiteral("English (America), female, natural (slt)");
    const QString female = QStringLiteral("English (America), female");
    const QString german = QStringLiteral("German"), french = QStringLiteral("French");
    QTest::newRow("natural pair before the others")
        << QStringList{QStringLiteral("English (Scotland), male, natural (awb)"), slt, rms, other,
                       female}
        << 2 << 1;
    QTest::newRow("natural pair after the others")
        << QStringList{other, female, rms, slt} << 2 << 3;
    // festival's HTS voice is clearer than flite's slt: B where it is installed.
    const QString slt_hts = QStringLiteral("English (America), female, natural (slt, HTS)");
    QTest::newRow("HTS voice after flite's slt")
        << QStringList{rms,     slt,   QStringLiteral("English (Scotland), male, natural (awb)"),
                       slt_hts, other, female}
        << 0 << 3;
    QTest::newRow("HTS voice first") << QStringList{slt_hts, slt, rms} << 2 << 0;
    QTest::newRow("only the formant pair")
        << QStringList{QStringLiteral("Chinese (Mandarin)"), other, female} << 1 << 2;
    QTest::newRow("only a female voice") << QStringList{german, female} << 0 << 1;
    QTest::newRow("only a male voice, last") << QStringList{german, french, rms} << 2 << 0;
    QTest::newRow("only a male voice, first") << QStringList{rms, german} << 0 << 1;
    QTest::newRow("two unknown voices") << QStringList{german, french} << 0 << 1;
    QTest::newRow("one voice") << QStringList{german} << 0 << 0;
    QTest::newRow("Paul beats the natural pair") << QStringList{rms, slt, paul} << 2 << 2;
    QTest::newRow("only Paul") << QStringList{other, paul} << 1 << 1;
    QTest::newRow("only Kate") << QStringList{kate, other} << 0 << 0;
    QTest::newRow("last Paul, last Kate") << QStringList{kate, paul, kate, paul, other} << 3 << 2;
    QStringList hundred = numbered(100, QStringLiteral("Voice %1"));
    hundred[99] = paul;
    QTest::newRow("Paul at 99") << hundred << 99 << 99;
    hundred[99] = kate;
    hundred[5] = paul;
    QTest::newRow("Paul at 5, Kate at 99") << hundred << 5 << 99;
    QStringList many = numbered(300, QStringLiteral("Voice %1"));
    many[280] = kate;
    QTest::newRow("Kate past 255") << many << 280 << 280;
}

// Both lists list the voices in engine order and start on the scanned positions, without
// applying them; the formats, sliders and idle state are in place.
void TestSpeechPanel::start_up() {
    QFETCH(QStringList, voices);
    QFETCH(int, a);
    QFETCH(int, b);
    PanelFixture p(voices);
    QVERIFY2(p.f.loaded, qPrintable(p.f.load_error));
    const Controls& c = p.c();
    QCOMPARE(list_entries(c.VoiceCB1), voices);
    QCOMPARE(list_entries(c.VoiceCB2), voices);
    QCOMPARE(c.VoiceCB1->ListIndex(), a);
    QCOMPARE(c.VoiceCB2->ListIndex(), b);
    QCOMPARE(p.voice()->voice().Id(), QStringLiteral("v0")); // the engine's default still

    QCOMPARE(c.FormatCB->ListCount(), 36);
    for (int i = 0; i < c.FormatCB->ListCount(); ++i)
        QCOMPARE(c.FormatCB->ItemData(i), i + 4);
    QCOMPARE(c.FormatCB->itemText(0), QStringLiteral("SAFT8kHz8BitMono"));
    QCOMPARE(c.FormatCB->itemText(35), QStringLiteral("SAFT48kHz16BitStereo"));
    QCOMPARE(c.FormatCB->Text(), QStringLiteral("SAFT44kHz16BitStereo"));
    QCOMPARE(p.voice()->AudioOutputStream()->Format().Type(), 35);

    QCOMPARE(c.RateSldr->value(), p.voice()->Rate());
    QCOMPARE(c.VolumeSldr->value(), p.voice()->Volume());
    QCOMPARE(p.speech_state().speak_flags, 1);
    QCOMPARE(p.speech_state().speaking, false);
    QCOMPARE(c.SpeakBtn->text(), QStringLiteral("Speak"));
    QVERIFY(c.SpeakBtn->isEnabled() && c.txt2wav->isEnabled() && c.openfile->isEnabled());
}

// Every voice of both engines is listed, flite's first, and the lists start on two
// different natural voices that alternate from the first word on.
void TestSpeechPanel::real_engines_fill_both_lists() {
    PanelFixture p(std::nullopt);
    QVERIFY2(p.f.loaded, qPrintable(p.f.load_error));
    const speech::VoiceTokens tokens = p.voice()->GetVoices();
    QStringList descriptions;
    QStringList engines;
    for (const speech::VoiceToken& t : tokens) {
        descriptions << t.GetDescription();
        engines << t.Engine();
    }
    QCOMPARE(list_entries(p.c().VoiceCB1), descriptions);
    QCOMPARE(list_entries(p.c().VoiceCB2), descriptions);
    // festival's voice after flite's where festival is installed.
    const int festival = int(engines.count(QStringLiteral("festival")));
    QCOMPARE(engines.mid(0, 3), QStringList(3, QStringLiteral("flite")));
    QCOMPARE(engines.mid(3, festival), QStringList(festival, QStringLiteral("festival")));
    QCOMPARE(engines.mid(3 + festival),
             QStringList(engines.size() - 3 - festival, QStringLiteral("espeak-ng")));
    for (const char* d :
         {"English (America), female, natural (slt)", "English (Scotland), male, natural (awb)",
          "English (America), male", "English (Great Britain), female", "Chinese (Mandarin)"})
        QVERIFY2(descriptions.contains(QString::fromUtf8(d)), d);
    QCOMPARE(p.c().VoiceCB1->Text(), QStringLiteral("English (America), male, natural (rms)"));
    QCOMPARE(p.c().VoiceCB2->Text(),
             festival ? QStringLiteral("English (America), female, natural (slt, HTS)")
                      : QStringLiteral("English (America), female, natural (slt)"));

    // The engine's default is voice A, so the first word and the ones after alternate.
    QCOMPARE(p.voice()->voice().GetDescription(), p.c().VoiceCB1->Text());
    p.panel()->voices().alternate_voice();
    QCOMPARE(p.voice()->voice().GetDescription(), p.c().VoiceCB2->Text());
    p.panel()->voices().alternate_voice();
    QCOMPARE(p.voice()->voice().GetDescription(), p.c().VoiceCB1->Text());

    // The README tells the same order.
    QFile readme(QStringLiteral(VT_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    const qsizetype at = text.indexOf(QStringLiteral("- **Browse**"));
    QVERIFY(at >= 0);
    const QString browse = text.mid(at, text.indexOf(QStringLiteral("- **"), at + 1) - at);
    QVERIFY2(browse.contains(QStringLiteral("alternately by voice A and voice B, voice A first")),
             qPrintable(browse));
}

// No voice: the lists stay empty, speaking does nothing, and the program runs on.
void TestSpeechPanel::no_voice_installed() {
    PanelFixture p(QStringList{});
    QVERIFY2(p.f.loaded, qPrintable(p.f.load_error));
    QCOMPARE(p.c().VoiceCB1->ListCount(), 0);
    QCOMPARE(p.c().VoiceCB1->ListIndex(), -1);
    QCOMPARE(p.c().VoiceCB2->ListIndex(), -1);
    p.panel()->voices().speak_word(QStringLiteral("hello"));
    p.panel()->voices().alternate_voice();
    p.panel()->voices().alternate_voice();
    p.c().MainTxtBox->setText(QStringLiteral("read me"));
    p.c().SpeakBtn->click();
    QVERIFY(p.voice()->WaitUntilDone(0)); // nothing was queued
    QVERIFY(p.log->calls().empty());
    QCOMPARE(p.speech_state().speaking, false);
    QVERIFY(p.c().SpeakBtn->isEnabled() && p.c().txt2wav->isEnabled());
}

void TestSpeechPanel::no_engine() {
    FormFixture f(false, [](Services& s) {
        s.create_voice = [](speech::Status* status) {
            *status = speech::Status::failure(QStringLiteral("espeak-ng data is missing"));
            return std::unique_ptr<speech::Voice>();
        };
    });
    QVERIFY(!f.loaded);
    QVERIFY(f.load_error.contains(QStringLiteral("speech engine could not be started")));
    QVERIFY(f.load_error.contains(QStringLiteral("espeak-ng data is missing")));
}

// Speak first, alternate after: default, B, A, B, ...; a pick waits for its list's turn.
void TestSpeechPanel::voice_sequence() {
    // A is "VW Paul" (v2), B "VW Kate" (v1), the engine's default v0.
    PanelFixture p(
        QStringList{QStringLiteral("Other"), QStringLiteral("VW Kate"), QStringLiteral("VW Paul")});
    SpeechPanel& panel = *p.panel();
    auto pronounce = [&](const QString& word) {
        panel.voices().speak_word(word);
        panel.voices().alternate_voice();
    };
    // No event is handled in between, so speaking stays false and nothing is purged.
    pronounce(QStringLiteral("one"));
    pronounce(QStringLiteral("two"));
    pronounce(QStringLiteral("three"));
    QCOMPARE(p.voice()->voice().Id(), QStringLiteral("v1"));
    // A pick applies at once, and the other list has the next turn.
    p.c().VoiceCB1->setListIndex(0);
    QCOMPARE(p.voice()->voice().Id(), QStringLiteral("v0"));
    pronounce(QStringLiteral("four"));
    pronounce(QStringLiteral("five"));
    p.c().VoiceCB2->setListIndex(2);
    QCOMPARE(p.voice()->voice().Id(), QStringLiteral("v2"));
    pronounce(QStringLiteral("six"));
    pronounce(QStringLiteral("seven"));
    QVERIFY(wait_for([&] { return p.log->calls().size() == 7; }));
    QCOMPARE(p.log->voice_ids(), (QStringList{"v0", "v1", "v2", "v0", "v1", "v2", "v0"}));
    QCOMPARE(p.speech_state().voice_toggle, false);
}

// The reader speaks, and a file is exported, in the voice just picked, before any word
// alternates.
void TestSpeechPanel::pick_applies_to_reader() {
    PanelFixture p(
        QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
    p.c().VoiceCB2->setListIndex(2);
    p.c().MainTxtBox->setText(QStringLiteral("read this"));
    p.c().SpeakBtn->click();
    QVERIFY(p.wait_ends(1));
    p.c().VoiceCB1->setListIndex(1);
    QTemporaryDir dir;
    p.f.dialog->pick(dir.filePath(QStringLiteral("picked.wav")));
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    QVERIFY(p.settle());
    QCOMPARE(p.log->voice_ids(), (QStringList{"v2", "v1"}));
}

void TestSpeechPanel::pronounce_by_mode_data() {
    QTest::addColumn<int>("option"); // 0: browse mode
    QTest::addColumn<bool>("pronounce_on");
    QTest::addColumn<bool>("spoken");
    QTest::newRow("browse, off") << 0 << false << true;
    QTest::newRow("mode 1, on") << 1 << true << true;
    QTest::newRow("mode 1, off") << 1 << false << false;
    QTest::newRow("mode 2, off") << 2 << false << false;
    QTest::newRow("mode 3, off") << 3 << false << true;
    QTest::newRow("mode 4, off") << 4 << false << true;
}

// The study loop's ticks reach the voice through the panel: quiz modes 1 and 2 with
// pronunciation off neither speak nor alternate.
void TestSpeechPanel::pronounce_by_mode() {
    QFETCH(int, option);
    QFETCH(bool, pronounce_on);
    QFETCH(bool, spoken);
    PanelFixture p(QStringList{QStringLiteral("Other"), QStringLiteral("VW Kate")});
    p.f.form->study_loop().set_random_source(std::make_unique<study::ScriptedRandomSource>());
    p.quiz().auto_mode = option == 0;
    if (option > 0)
        p.c().options()[std::size_t(option - 1)]->setChecked(true);
    p.toggles().pronounce_on = pronounce_on;
    emit p.c().Timer1->Timer();
    const QString word = p.book().en_list[std::size_t(p.quiz().cur_word)];
    if (spoken) {
        QVERIFY(wait_for([&] { return !p.log->calls().empty(); }));
        QCOMPARE(p.log->calls().front().text, word);
        QCOMPARE(p.speech_state().voice_toggle, false);
        QCOMPARE(p.voice()->voice().Id(), QStringLiteral("v1")); // B, "VW Kate"
    } else {
        QVERIFY(p.voice()->WaitUntilDone(0));
        QVERIFY(p.log->calls().empty());
        QCOMPARE(p.speech_state().voice_toggle, true);
        QCOMPARE(p.voice()->voice().Id(), QStringLiteral("v0"));
    }
}

void TestSpeechPanel::sound_on_data() {
    QTest::addColumn<bool>("timer_on");
    QTest::addColumn<bool>("speaking");
    QTest::newRow("timer stopped, silent") << false << false;
    QTest::newRow("timer running, silent") << true << false;
    QTest::newRow("while speaking") << false << true;
}

// The menu item flips pronounce_on, purges speech that runs and always leaves the timer on.
void TestSpeechPanel::sound_on() {
    QFETCH(bool, timer_on);
    QFETCH(bool, speaking);
    PanelFixture p(QStringList{QStringLiteral("A")}, Pace::Endless);
    p.c().Timer1->setInterval(60000);
    p.c().Timer1->setEnabled(timer_on);
    if (speaking) {
        p.panel()->voices().speak_word(QStringLiteral("on and on"));
        QVERIFY(wait_for([&] { return p.speech_state().speaking; }));
    }
    p.c().sound_on->trigger();
    QCOMPARE(p.toggles().pronounce_on, false);
    QCOMPARE(p.c().Timer1->Enabled(), true);
    QCOMPARE(p.c().Timer1->Interval(), 60000);
    if (speaking) {
        QVERIFY(p.settle());
        // The purge ends the stream at once; the engine's call returns a moment later.
        QVERIFY(wait_for([&] { return !p.log->calls().empty(); }));
        QVERIFY(p.log->calls().at(0).stopped);
    }
    p.c().sound_on->trigger();
    QCOMPARE(p.toggles().pronounce_on, true);
}

void TestSpeechPanel::sliders() {
    PanelFixture p;
    p.c().RateSldr->setValue(-7);
    p.c().VolumeSldr->setValue(35);
    QCOMPARE(p.voice()->Rate(), -7);
    QCOMPARE(p.voice()->Volume(), 35);
}

// The real engine reads the box: each word is selected in turn (positions count CR LF), the
// buttons follow the speaking state, and the caret ends after the last character.
void TestSpeechPanel::reader_selects_each_word() {
    PanelFixture p(std::nullopt);
    QVERIFY2(p.f.loaded, qPrintable(p.f.load_error));
    const QString text = QStringLiteral("one two\r\nthree\r\n\r\nfour five");
    p.c().MainTxtBox->setText(text);
    p.c().SpeakBtn->click();
    QVERIFY(p.wait_ends(1));

    QStringList words;
    for (const Seen& s : p.seen)
        if (s.kind == Seen::Word) {
            words << s.selected;
            QCOMPARE(s.sel_start, s.character);
            QCOMPARE(text.mid(s.character, s.sel_length), s.selected);
        }
    QCOMPARE(words, (QStringList{"one", "two", "three", "four", "five"}));

    const Seen& start = p.seen.front();
    QCOMPARE(start.kind, Seen::Start);
    QCOMPARE(start.caption, QStringLiteral("Stop"));
    QVERIFY(start.speaking && !start.txt2wav && !start.openfile && start.speak_btn);
    const Seen& end = p.seen.back();
    QCOMPARE(end.kind, Seen::End);
    QCOMPARE(end.caption, QStringLiteral("Speak"));
    QVERIFY(!end.speaking && end.txt2wav && end.openfile && end.speak_btn);
    QCOMPARE(end.sel_start, int(text.size()));
    QCOMPARE(end.sel_length, 0);
}

// A text far longer than what one speech holds is spoken piece by piece, each cut at a
// sentence end: together the pieces are the whole text, each word is selected where it is in
// the box, and the reading ends once, with the caret at the end.
void TestSpeechPanel::long_text_read_in_pieces() {
    PanelFixture p;
    QVERIFY2(p.f.loaded, qPrintable(p.f.load_error));
    // Long words: the fake engine gives each word a moment of audio at speaking pace.
    QString text;
    qsizetype last_line = 0;
    for (int i = 0; i < 40; ++i) {
        last_line = text.size();
        text += QStringLiteral("%1%2.\r\n").arg(i).arg(QString(2000, u'w'));
    }
    p.c().MainTxtBox->setText(text);
    p.c().SpeakBtn->click();
    QVERIFY(wait_for([&] { return !p.speech_state().speaking && p.count(Seen::End) > 0; }));
    QVERIFY(p.settle());

    const auto calls = p.log->calls();
    QVERIFY2(calls.size() >= 2, "one speech for the whole text");
    QString joined;
    for (const auto& call : calls) {
        QVERIFY(call.text.endsWith(u'.') || call.text.endsWith(u'\n'));
        joined += call.text;
    }
    QCOMPARE(joined, text);
    QCOMPARE(p.count(Seen::Start), int(calls.size()));

    int last_word = -1;
    for (const Seen& s : p.seen)
        if (s.kind == Seen::Word) {
            QVERIFY(s.sel_start > last_word);
            QVERIFY(s.sel_length > 0);
            QCOMPARE(text.mid(s.sel_start, s.sel_length), s.selected);
            last_word = s.sel_start;
        }
    QCOMPARE(last_word, int(last_line));
    const Seen& end = p.seen.back();
    QCOMPARE(end.kind, Seen::End);
    QCOMPARE(end.caption, QStringLiteral("Speak"));
    QCOMPARE(end.sel_start, int(text.size()));
}

void TestSpeechPanel::speak_button_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("empty box while a word is spoken") << QString();
    QTest::newRow("click while Stop shows") << QStringLiteral("a b c d e f g h i j");
}

// While Stop shows, a click cuts the speech off and nothing starts again; the caption goes
// back to Speak at once.
void TestSpeechPanel::speak_button() {
    QFETCH(QString, box);
    // The first text goes on until it is stopped.
    PanelFixture p(QStringList{QStringLiteral("A")}, Pace::Endless);
    if (!box.isEmpty()) {
        p.c().MainTxtBox->setText(box);
        p.c().SpeakBtn->click();
    } else {
        p.panel()->voices().speak_word(QStringLiteral("a word being said now"));
    }
    QVERIFY(wait_for([&] { return p.count(Seen::Word) >= 2; }));
    QCOMPARE(p.c().SpeakBtn->text(), QStringLiteral("Stop"));
    p.c().MainTxtBox->setText(box);
    p.c().SpeakBtn->click();
    QCOMPARE(p.c().SpeakBtn->text(), QStringLiteral("Speak"));
    QCOMPARE(p.speech_state().speaking, false);
    QVERIFY(p.wait_ends(1));
    QVERIFY(p.voice()->WaitUntilDone(-1));
    QCoreApplication::processEvents();
    const auto calls = p.log->calls();
    QCOMPARE(calls.size(), std::size_t(1));
    QCOMPARE(calls[0].stopped, true);
    QCOMPARE(p.count(Seen::Start), 1);
    QCOMPARE(p.c().SpeakBtn->text(), QStringLiteral("Speak"));
    QCOMPARE(p.c().txt2wav->isEnabled(), true);
}

// A word far down a long box is scrolled into view when it is selected.
// Keys and Speak over "One two. Three four! Five six?": what each press reads, from the caret
// (or the selection) it finds, each reading over before the next key.
void TestSpeechPanel::sentence_by_sentence_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selected"); // characters selected from the caret
    QTest::addColumn<QString>("keys"); // D Ctrl+Down, U Ctrl+Up, R Ctrl+R, S Speak
    QTest::addColumn<QStringList>("spoken");
    const QString one = QStringLiteral("One two."), three = QStringLiteral("Three four!"),
                  five = QStringLiteral("Five six?");
    QTest::newRow("down from the start") << 0 << 0 << "D" << QStringList{one};
    QTest::newRow("down through the text, then past its end")
        << 0 << 0 << "DDDD" << QStringList{one, three, five};
    QTest::newRow("down inside a sentence reads the next") << 3 << 0 << "D" << QStringList{three};
    QTest::newRow("down, down, up") << 0 << 0 << "DDU" << QStringList{one, three, one};
    QTest::newRow("up at the first reads it") << 2 << 0 << "U" << QStringList{one};
    QTest::newRow("up from the last") << 25 << 0 << "U" << QStringList{three};
    QTest::newRow("again") << 0 << 0 << "DRR" << QStringList{one, one, one};
    QTest::newRow("again inside a sentence") << 12 << 0 << "R" << QStringList{three};
    QTest::newRow("speak from the caret's sentence")
        << 12 << 0 << "S" << QStringList{three + u' ' + five};
    QTest::newRow("speak at the end starts over")
        << 30 << 0 << "S" << QStringList{one + u' ' + three + u' ' + five};
    QTest::newRow("speak a selection") << 4 << 9 << "S" << QStringList{QStringLiteral("two. Thre")};
    QTest::newRow("down after a sentence read by speak")
        << 9 << 11 << "SD" << QStringList{three, five};
}

void TestSpeechPanel::sentence_by_sentence() {
    QFETCH(int, caret);
    QFETCH(int, selected);
    QFETCH(QString, keys);
    QFETCH(QStringList, spoken);
    PanelFixture p;
    TextBox* box = p.c().MainTxtBox;
    box->setText(QStringLiteral("One two. Three four! Five six?"));
    box->setSelStart(caret);
    box->setSelLength(selected);
    for (const QChar key : keys) {
        if (key == u'S')
            p.c().SpeakBtn->click();
        else
            QTest::keyClick(box,
                            key == u'D'   ? Qt::Key_Down
                            : key == u'U' ? Qt::Key_Up
                                          : Qt::Key_R,
                            Qt::ControlModifier);
        QVERIFY(p.settle());
        QVERIFY(!p.speech_state().speaking);
    }
    QStringList texts;
    for (const auto& call : p.log->calls())
        texts << call.text;
    QCOMPARE(texts, spoken);
    // The words selected lie in the box where they were spoken, and the text is unchanged.
    for (const Seen& s : p.seen)
        if (s.kind == Seen::Word)
            QVERIFY2(spoken.join(u' ').contains(s.selected), qPrintable(s.selected));
    QCOMPARE(box->Text(), QStringLiteral("One two. Three four! Five six?"));
}

// Three passes with a second's pause after each but the last; the sentence shows as the
// selection at each pass and in the pauses, and Stop in a pause ends the repeats.
void TestSpeechPanel::repeats_with_pauses_for_shadowing() {
    PanelFixture p;
    TextBox* box = p.c().MainTxtBox;
    box->setText(QStringLiteral("First one. Second one."));
    p.c().RepeatSpin->setValue(3);
    p.c().PauseSpin->setValue(1);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(box, Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(p.wait_ends(1));
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("First one."));
    QCOMPARE(p.c().SpeakBtn->text(), QStringLiteral("Stop")); // in the pause
    QVERIFY(wait_for([&] { return p.count(Seen::End) >= 3 && !p.speech_state().speaking; }));
    QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
    QStringList texts;
    for (const auto& call : p.log->calls())
        texts << call.text;
    QCOMPARE(texts, QStringList(3, QStringLiteral("First one.")));
    for (const Seen& s : p.seen)
        if (s.kind == Seen::Start)
            QCOMPARE(s.selected, QStringLiteral("First one."));
    QCOMPARE(box->SelStart(), 10); // after the sentence: the next one follows
    QCOMPARE(box->SelLength(), 0);

    // Stop in the pause after the first pass: nothing more is read.
    QTest::keyClick(box, Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(p.wait_ends(4));
    p.c().SpeakBtn->click();
    QCOMPARE(p.c().SpeakBtn->text(), QStringLiteral("Speak"));
    QTest::qWait(1300);
    QCOMPARE(p.log->calls().size(), std::size_t(4));
    QCOMPARE(p.log->calls().back().text, QStringLiteral("Second one."));
}

void TestSpeechPanel::export_repeats_only_when_ticked_data() {
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked") << true;
    QTest::newRow("not ticked") << false;
}

// 3 repeats and a second's pause: ticked, the file holds three passes of each sentence and the
// pauses between; not ticked, the text once.
void TestSpeechPanel::export_repeats_only_when_ticked() {
    QFETCH(bool, ticked);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    PanelFixture p;
    p.c().MainTxtBox->setText(QStringLiteral("Aa bb. Cc."));
    p.c().RepeatSpin->setValue(3);
    p.c().PauseSpin->setValue(1);
    p.c().ExportRepeatCK->setChecked(ticked);
    p.c().FormatCB->setListIndex(12); // SAFT16kHz8BitMono: the fake engine's rate, 8-bit silence
    p.f.dialog->pick(path);
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    QCOMPARE(p.f.msgbox->shown.size(), std::size_t(1));
    QStringList texts;
    for (const auto& call : p.log->calls())
        texts << call.text;
    const WavInfo wav = read_wav(path);
    QVERIFY(wav.whole);
    QCOMPARE(wav.sample_rate, 16000);
    QCOMPARE(wav.bits, 8);
    const double seconds = double(wav.data_bytes) / 16000;
    // Each word is 50 ms.
    if (ticked) {
        QCOMPARE(texts, (QStringList{"Aa bb.", "Aa bb.", "Aa bb.", "Cc.", "Cc.", "Cc."}));
        QVERIFY2(std::abs(seconds - (9 * 0.05 + 5 * 1.0)) < 0.01,
                 qPrintable(QString::number(seconds)));
    } else {
        QCOMPARE(texts, QStringList{QStringLiteral("Aa bb. Cc.")});
        QVERIFY2(std::abs(seconds - 3 * 0.05) < 0.01, qPrintable(QString::number(seconds)));
    }
}

void TestSpeechPanel::word_stays_in_view() {
    PanelFixture p;
    QStringList lines = numbered(200, QStringLiteral("line %1"));
    const QString text = lines.join(QStringLiteral("\r\n"));
    p.c().MainTxtBox->setText(text);
    QCOMPARE(p.c().MainTxtBox->verticalScrollBar()->value(), 0);
    const int at = int(text.lastIndexOf(QStringLiteral("199")));
    p.panel()->reader().Voice_Word(1, 0, at, 3);
    QCOMPARE(p.c().MainTxtBox->textCursor().selectedText(), QStringLiteral("199"));
    const QScrollBar* bar = p.c().MainTxtBox->verticalScrollBar();
    QVERIFY(bar->value() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestSpeechPanel::silent_device_noted_once_data() {
    QTest::addColumn<bool>("device");
    QTest::newRow("no sound device") << true;
    QTest::newRow("null device") << false;
}

// Without a sound device the reader goes on at its pace, silently: the panel's heading says so
// in one line, the first time only. The null device, meant to be silent, says nothing.
void TestSpeechPanel::silent_device_noted_once() {
    QFETCH(bool, device);
    PanelFixture p(QStringList{QStringLiteral("A")}, Pace::Fast, device);
    QVERIFY(p.voice());
    const QString heading = p.c().Label1->text();
    p.c().MainTxtBox->setText(QStringLiteral("one two"));
    p.panel()->reader().SpeakBtn_Click();
    QVERIFY(p.wait_ends(1));
    const QString note = p.c().Label1->text();
    if (!device) {
        QCOMPARE(note, heading);
        return;
    }
    QVERIFY(note != heading);
    QVERIFY(!note.contains(u'\n'));
    QCOMPARE(p.c().Label1->toolTip(), note);
    p.c().Label1->setText(heading);
    p.panel()->reader().SpeakBtn_Click();
    QVERIFY(p.wait_ends(2));
    QCOMPARE(p.c().Label1->text(), heading);
}

void TestSpeechPanel::openfile_data() {
    QTest::addColumn<QByteArray>("bytes"); // written to the picked file; empty: no file
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("expected"); // the box's text afterwards
    QTest::addColumn<bool>("warned");
    const QString chinese = QStringLiteral("你好, world\r\n第二行");
    QTest::newRow("Chinese code page")
        << QByteArray(QStringEncoder("GBK").encode(chinese)) << true << chinese << false;
    QTest::newRow("UTF-8") << chinese.toUtf8() << true << chinese << false;
    QTest::newRow("empty file") << QByteArray() << true << QString() << false;
    QTest::newRow("cancel") << QByteArray("x") << false << QStringLiteral("kept") << false;
    QTest::newRow("file gone") << QByteArray() << true << QStringLiteral("kept") << true;
}

void TestSpeechPanel::openfile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, pick);
    QFETCH(QString, expected);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reader.txt"));
    if (!warned) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    PanelFixture p;
    p.c().MainTxtBox->setText(QStringLiteral("kept"));
    p.f.dialog->FileName = QStringLiteral("left by the book menu.txt");
    if (pick)
        p.f.dialog->pick(path);
    else
        p.f.dialog->cancel();
    p.c().openfile->click();

    QCOMPARE(p.c().MainTxtBox->Text(), expected);
    QCOMPARE(p.f.msgbox->shown.size(), std::size_t(warned ? 1 : 0));
    QCOMPARE(p.f.dialog->uses.size(), std::size_t(1));
    const ScriptedFileDialog::Use& use = p.f.dialog->uses.front();
    QCOMPARE(use.save, false);
    QCOMPARE(use.title, QStringLiteral("Open a Text File"));
    QCOMPARE(use.flags, ofn::OFN_FILEMUSTEXIST | ofn::OFN_PATHMUSTEXIST);
    QCOMPARE(use.init_dir, QCoreApplication::applicationDirPath());
    QCOMPARE(use.filter, all_and_text);
    QCOMPARE(use.filter_index, 2);
    // Its own name (none before its first pick), not what the book menu left.
    QCOMPARE(use.file_name_before, QString());
}

void TestSpeechPanel::export_formats_data() {
    QTest::addColumn<int>("pick"); // position picked in FormatCB; -1: the start-up default
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::newRow("default") << -1 << 44100 << 16 << 2;
    QTest::newRow("SAFT8kHz8BitMono") << 0 << 8000 << 8 << 1;
    QTest::newRow("SAFT22kHz16BitMono") << 18 << 22050 << 16 << 1;
    QTest::newRow("SAFT48kHz8BitStereo") << 33 << 48000 << 8 << 2;
}

// The real engine renders the box into the chosen format; the box comes after the file is
// whole, and speech goes back to the device stream afterwards.
void TestSpeechPanel::export_formats() {
    QFETCH(int, pick);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    PanelFixture p(std::nullopt);
    QVERIFY2(p.f.loaded, qPrintable(p.f.load_error));
    const auto device = p.voice()->AudioOutputStream();
    if (pick >= 0)
        p.c().FormatCB->setListIndex(pick);
    p.c().MainTxtBox->setText(QStringLiteral("Rendered to a file.\r\nSecond line."));
    p.f.dialog->pick(path);
    WavInfo at_box;
    p.f.msgbox->on_show = [&] { at_box = read_wav(path); };
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());

    const ScriptedFileDialog::Use& use = p.f.dialog->uses.at(0);
    QCOMPARE(use.save, true);
    QCOMPARE(use.title, QStringLiteral("Save to a Wave File"));
    QCOMPARE(use.flags,
             ofn::OFN_OVERWRITEPROMPT | ofn::OFN_PATHMUSTEXIST | ofn::OFN_NOREADONLYRETURN);
    QCOMPARE(use.filter, all_and_wave);
    QCOMPARE(use.filter_index, 2);
    QCOMPARE(use.cancel_error, true);

    QCOMPARE(p.f.msgbox->shown.size(), std::size_t(1));
    const RecordingMessageBox::Shown& box = p.f.msgbox->shown.front();
    QCOMPARE(box.prompt, QStringLiteral("WAV file successfully written!"));
    QCOMPARE(box.title, QStringLiteral("File Saved"));
    QCOMPARE(box.buttons, MessageBox::vbOKOnly);
    QCOMPARE(box.icon, MessageBox::Icon::None);
    QVERIFY(at_box.whole);
    QCOMPARE(at_box.sample_rate, rate);
    QCOMPARE(at_box.bits, bits);
    QCOMPARE(at_box.channels, channels);
    QVERIFY(at_box.data_bytes > rate / 2 * bits / 8 * channels); // more than half a second

    QCOMPARE(p.voice()->AudioOutputStream(), device);
    QCOMPARE(device->Format().Type(), pick >= 0 ? pick + 4 : 35);
    // The export's own events follow, and leave the reader idle with the caret at the end.
    QVERIFY(p.wait_ends(1));
    QCOMPARE(p.speech_state().speaking, false);
    QCOMPARE(p.c().MainTxtBox->SelStart(), int(p.c().MainTxtBox->Text().size()));
}

void TestSpeechPanel::focus_after_export_data() {
    QTest::addColumn<QString>("before"); // where the focus was before the press
    QTest::addColumn<bool>("by_key");    // pressed with the space bar, else clicked
    QTest::newRow("clicked from the text box") << "MainTxtBox" << false;
    QTest::newRow("clicked from the rate slider") << "RateSldr" << false;
    QTest::newRow("space bar on the button") << "txt2wav" << true;
}

// When the export ends the focus is where it was before TXT2WAV was pressed; at no time does
// it reach the voice A list, whose keys would change the voice.
void TestSpeechPanel::focus_after_export() {
    QFETCH(QString, before);
    QFETCH(bool, by_key);
    QTemporaryDir dir;
    QStringList visited; // outlives the window, whose end moves the focus too
    PanelFixture p;
    const Controls& c = p.c();
    p.f.form->resize(p.f.form->width(), 559); // the full view, where the panel shows
    p.f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.f.form.get()));
    auto* start = p.f.form->findChild<QWidget*>(before);
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);
    QObject::connect(qApp, &QApplication::focusChanged, p.panel(),
                     [&](QWidget*, QWidget* now) { visited << (now ? now->objectName() : "-"); });

    c.MainTxtBox->setText(QStringLiteral("Written to a file, then the focus comes back."));
    p.f.dialog->pick(dir.filePath(QStringLiteral("out.wav")));
    if (by_key) {
        QTest::keyClick(c.txt2wav, Qt::Key_Space);
    } else {
        c.txt2wav->setFocus(Qt::MouseFocusReason); // as a real click gives it
        QTest::mouseClick(c.txt2wav, Qt::LeftButton);
    }
    QVERIFY(p.export_ends());
    QCOMPARE(p.f.msgbox->shown.size(), std::size_t(1));
    QVERIFY(p.wait_ends(1));
    QVERIFY(c.txt2wav->isEnabled());
    QCOMPARE(QApplication::focusWidget(), start);
    QVERIFY2(!visited.contains(QStringLiteral("VoiceCB1")), qPrintable(visited.join(' ')));
}

// The save dialog's types: the file's extension, or the filter when the name has none. Each
// file is read by another program and is as long as the WAV export of the same text.
void TestSpeechPanel::compressed_export_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter"); // 0: left on Wave Files
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("caption");
    QTest::newRow("MP3 by its extension") << "a.mp3" << 0 << "a.mp3"
                                          << "mp3"
                                          << "MP3";
    QTest::newRow("Ogg Vorbis by its filter") << "b" << 4 << "b.ogg"
                                              << "vorbis"
                                              << "Ogg Vorbis";
    QTest::newRow("Opus by its extension, another filter") << "c.opus" << 3 << "c.opus"
                                                           << "opus"
                                                           << "Opus";
    QTest::newRow("FLAC by its filter") << "d" << 6 << "d.flac"
                                        << "flac"
                                        << "FLAC";
    QTest::newRow("WAV under All Files") << "e.wav" << 1 << "e.wav"
                                         << "pcm_s16le"
                                         << "WAV";
}

void TestSpeechPanel::compressed_export() {
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, file);
    QFETCH(QString, codec);
    QFETCH(QString, caption);
    if (!speech_test::can_run_programs())
        QSKIP("ffprobe cannot be started under the race detector");
    QTemporaryDir dir;
    PanelFixture p(std::nullopt);
    QVERIFY2(p.f.loaded, qPrintable(p.f.load_error));
    p.c().MainTxtBox->setText(QStringLiteral("你好, world. Hello, 世界。 A learner reads aloud."));
    p.f.dialog->pick(dir.filePath(QStringLiteral("reference.wav")));
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    const speech_test::AudioProbe wav = speech_test::probe_audio(dir.filePath("reference.wav"));
    QVERIFY(wav.ok && wav.seconds > 1);

    p.f.dialog->pick(dir.filePath(name), filter);
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    QCOMPARE(p.f.msgbox->shown.size(), std::size_t(2));
    QCOMPARE(p.f.msgbox->shown.back().prompt,
             QStringLiteral("%1 file successfully written!").arg(caption));
    const speech_test::AudioProbe out = speech_test::probe_audio(dir.filePath(file));
    QVERIFY2(out.ok, qPrintable(file));
    QCOMPARE(out.codec, codec);
    QVERIFY2(std::abs(out.seconds - wav.seconds) < 0.1,
             qPrintable(QStringLiteral("%1 s against %2 s").arg(out.seconds).arg(wav.seconds)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestSpeechPanel::compressed_export_cancelled_or_on_a_full_disk_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("MP3 cancelled") << "a.mp3" << true;
    QTest::newRow("Opus cancelled") << "a.opus" << true;
    QTest::newRow("MP3 on a full disk") << "b.mp3" << false;
    QTest::newRow("FLAC on a full disk") << "b.flac" << false;
}

// A cancel keeps what was rendered as a file another program plays; a full disk shows the
// box and leaves no file.
void TestSpeechPanel::compressed_export_cancelled_or_on_a_full_disk() {
    QFETCH(QString, name);
    QFETCH(bool, cancel);
    if (!speech_test::can_run_programs())
        QSKIP("ffprobe cannot be started under the race detector");
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    PanelFixture p(QStringList{QStringLiteral("A")}, cancel ? Pace::Endless : Pace::Fast);
    p.c().MainTxtBox->setText(numbered(2000, QStringLiteral("word%1")).join(u' '));
    p.panel()->exports().set_progress_delay(0);
    if (cancel) {
        p.progress->cancel_at_update = 0;
        p.progress->on_update = [&] { QThread::msleep(300); }; // some audio first
    }
    p.f.dialog->pick(path);
    QVERIFY(click_within_file_size(p, cancel ? 0 : 30000));
    if (cancel) {
        QVERIFY(p.f.msgbox->shown.empty());
        const speech_test::AudioProbe probe = speech_test::probe_audio(path);
        QVERIFY2(probe.ok && probe.seconds > 0.1, qPrintable(QString::number(probe.seconds)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    } else {
        QCOMPARE(p.f.msgbox->shown.size(), std::size_t(1));
        const RecordingMessageBox::Shown& box = p.f.msgbox->shown.front();
        QVERIFY2(box.prompt.contains(path), qPrintable(box.prompt));
        QCOMPARE(box.icon, MessageBox::Icon::Warning);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

void TestSpeechPanel::export_cancelled_in_dialog() {
    QTemporaryDir dir;
    PanelFixture p;
    const auto device = p.voice()->AudioOutputStream();
    p.c().MainTxtBox->setText(QStringLiteral("not written"));
    p.f.dialog->InitDir = dir.path();
    p.f.dialog->cancel();
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    QCOMPARE(p.f.dialog->uses.size(), std::size_t(1));
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(p.f.msgbox->shown.empty());
    QVERIFY(p.voice()->WaitUntilDone(0));
    QVERIFY(p.log->calls().empty());
    QCOMPARE(p.voice()->AudioOutputStream(), device);
}

void TestSpeechPanel::export_failures_data() {
    QTest::addColumn<QString>("target");         // relative to a fresh folder
    QTest::addColumn<qint64>("file_size_limit"); // 0: none
    QTest::addColumn<QString>("fault");          // what else goes wrong
    QTest::addColumn<bool>("file_made");
    QTest::addColumn<QString>("reason"); // named in the one failure box; empty: no box
    // One row per kind of ending: the file cannot be made, it cannot be written, a cancel. The
    // export's own test has the other ways a file fails.
    QTest::newRow("a folder") << QStringLiteral(".") << qint64(0) << QString() << false
                              << QStringLiteral("it is a folder");
    // A failure leaves nothing where nothing was (the partial file goes with its temporary).
    QTest::newRow("disk full") << QStringLiteral("out.wav") << qint64(16384) << QString() << false
                               << QStringLiteral("File too large");
    QTest::newRow("cancel in progress")
        << QStringLiteral("out.wav") << qint64(0) << QStringLiteral("cancel") << true << QString();
}

// A failure shows one box that names the file and the reason, never the success box; the
// file (if made) is closed as a whole WAV where it was asked for, no temporary file is left,
// and words still reach the device stream afterwards. A cancel ends quietly.
void TestSpeechPanel::export_failures() {
    QFETCH(QString, target);
    QFETCH(qint64, file_size_limit);
    QFETCH(QString, fault);
    QFETCH(bool, file_made);
    QFETCH(QString, reason);
    const bool cancel_progress = fault == QLatin1String("cancel");
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(target);
    const QString folder = QFileInfo(path).absolutePath();
    PanelFixture p(QStringList{QStringLiteral("A")}, cancel_progress ? Pace::Endless : Pace::Fast);
    const auto device = p.voice()->AudioOutputStream();
    p.c().MainTxtBox->setText(numbered(100, QStringLiteral("word%1")).join(u' '));
    p.panel()->exports().set_progress_delay(0);
    p.progress->cancel_at_update = cancel_progress ? 0 : -1;
    if (cancel_progress) // some audio is in the file, under whatever name, when Cancel comes
        p.progress->on_update = [&] {
            QElapsedTimer guard;
            guard.start();
            while (p.progress->updates == 0 && !folder_has_audio(folder) && guard.elapsed() < 10000)
                QThread::msleep(2);
        };
    p.f.dialog->pick(path);

    QVERIFY(click_within_file_size(p, file_size_limit));

    if (reason.isEmpty()) {
        QVERIFY(p.f.msgbox->shown.empty());
    } else {
        QCOMPARE(p.f.msgbox->shown.size(), std::size_t(1));
        const RecordingMessageBox::Shown& box = p.f.msgbox->shown.front();
        QVERIFY2(box.prompt.contains(path) && box.prompt.contains(reason), qPrintable(box.prompt));
        QCOMPARE(box.title, QStringLiteral("Save to a Wave File"));
        QCOMPARE(box.buttons, MessageBox::vbOKOnly);
        QCOMPARE(box.icon, MessageBox::Icon::Warning);
    }
    QCOMPARE(QFileInfo(path).isFile(), file_made);
    if (file_made)
        QVERIFY(read_wav(path).whole);
    QStringList left;
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        left << QDir(dir.path()).relativeFilePath(it.next());
    QCOMPARE(left, file_made ? QStringList{target} : QStringList{});
    if (cancel_progress) {
        const WavInfo wav = read_wav(path);
        QVERIFY(wav.whole);
        QVERIFY(wav.data_bytes > 0);
        QCOMPARE(p.progress->opened, 1);
        QCOMPARE(p.progress->closed, 1);
        QVERIFY(wait_for([&] { return !p.log->calls().empty(); }));
        QVERIFY(p.log->calls().at(0).stopped);
    }
    QCOMPARE(p.voice()->AudioOutputStream(), device);

    p.c().FormatCB->setListIndex(0);
    QCOMPARE(device->Format().Type(), 4);
    QVERIFY(p.settle());
    QCOMPARE(p.speech_state().speaking, false);
    const int ends = p.count(Seen::End);
    p.panel()->voices().speak_word(QStringLiteral("still"));
    QVERIFY(p.wait_ends(ends + 1));
    QCOMPARE(p.log->calls().back().text, QStringLiteral("still"));
}

// Cancel over a file that was there: that file stays as it was, the part rendered is kept
// beside it, and one box says where.
void TestSpeechPanel::cancel_over_a_file_keeps_it() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    const QByteArray before = "the learner's older file";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    PanelFixture p(QStringList{QStringLiteral("A")}, Pace::Endless);
    p.c().MainTxtBox->setText(numbered(100, QStringLiteral("word%1")).join(u' '));
    p.panel()->exports().set_progress_delay(0);
    p.progress->cancel_at_update = 0;
    p.progress->on_update = [&] { // some audio is rendered when Cancel comes
        QElapsedTimer guard;
        guard.start();
        while (guard.elapsed() < 10000 &&
               QDir(dir.path()).entryInfoList({"out.wav.*.part"}, QDir::Files).value(0).size() <=
                   44)
            QThread::msleep(2);
    };
    p.f.dialog->pick(path);
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());

    QFile older(path);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), before);
    const QStringList kept = QDir(dir.path()).entryList({"out.wav.*.stopped.wav"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const WavInfo wav = read_wav(dir.filePath(kept[0]));
    QVERIFY(wav.whole && wav.data_bytes > 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    QCOMPARE(p.f.msgbox->shown.size(), std::size_t(1));
    QVERIFY2(p.f.msgbox->shown[0].prompt.contains(kept[0]),
             qPrintable(p.f.msgbox->shown[0].prompt));
    QVERIFY(p.settle());
}

// Past the delay the export shows its progress in a modal window; the study timer and the
// voice's events wait meanwhile, and the file is whole when the success box shows.
void TestSpeechPanel::long_export_shows_progress() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    PanelFixture p(QStringList{QStringLiteral("A")}, Pace::Slow);
    p.panel()->exports().set_progress_delay(0);
    const QString text = numbered(200, QStringLiteral("w%1")).join(u' ');
    p.c().MainTxtBox->setText(text);
    bool tick_while_open = false;
    QObject::connect(p.c().Timer1, &FormTimer::Timer, p.panel(),
                     [&] { tick_while_open |= p.progress->opened > p.progress->closed; });
    p.c().Timer1->setInterval(1);
    p.c().Timer1->setEnabled(true);
    // The panel handles none of the export's events while the window is open.
    bool handled_while_open = false;
    QObject::connect(p.voice(), &speech::Voice::Word, p.panel(), [&] {
        handled_while_open |= p.progress->opened > p.progress->closed && p.speech_state().speaking;
    });
    WavInfo at_box;
    // The study timer stops as the export ends (the box shows then), before it asks a word.
    p.f.msgbox->on_show = [&] {
        at_box = read_wav(path);
        p.c().Timer1->setEnabled(false);
    };
    int caret_moves = 0;
    QObject::connect(p.c().MainTxtBox, &QPlainTextEdit::cursorPositionChanged, p.panel(),
                     [&] { ++caret_moves; });
    p.f.dialog->pick(path);
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    p.c().Timer1->setEnabled(false);

    QCOMPARE(p.progress->opened, 1);
    QCOMPARE(p.progress->closed, 1);
    QCOMPARE(p.progress->title, QStringLiteral("Save to a Wave File"));
    QCOMPARE(p.progress->maximum, int(text.size()));
    QVERIFY(p.progress->values.size() > 1);
    QVERIFY(std::is_sorted(p.progress->values.begin(), p.progress->values.end()));
    QVERIFY(p.progress->values.back() > 0);
    QVERIFY(!tick_while_open);
    QVERIFY(!handled_while_open);
    QCOMPARE(p.f.msgbox->shown.size(), std::size_t(1));
    QVERIFY(at_box.whole);
    const qint64 expected_bytes = qint64(200) * 800 * 44100 / 16000 * 4; // 200 words of 50 ms
    QVERIFY(qAbs(at_box.data_bytes - expected_bytes) < expected_bytes / 100);
    // The held events were handed on in order: the reader ends idle, caret at the end.
    QVERIFY(p.wait_ends(1));
    QCOMPARE(p.seen.front().kind, Seen::Start);
    QCOMPARE(p.speech_state().speaking, false);
    QCOMPARE(p.c().MainTxtBox->SelStart(), int(text.size()));
    // Not one selection per held word: only the last word's and the end's.
    QVERIFY2(caret_moves <= 4, qPrintable(QString::number(caret_moves)));
}

// Before the progress window shows, the window goes on repainting (its event loop runs), while
// the study timer waits for the export and is running again after it.
void TestSpeechPanel::export_before_the_progress_window() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.wav"));
    PanelFixture p(QStringList{QStringLiteral("A")}, Pace::Slow);
    p.panel()->exports().set_progress_delay(600000); // not reached
    p.c().MainTxtBox->setText(numbered(100, QStringLiteral("w%1")).join(u' '));
    int ticks_during = 0, loop_runs_during = 0;
    QObject::connect(p.c().Timer1, &FormTimer::Timer, p.panel(),
                     [&] { ticks_during += p.panel()->exports().exporting(); });
    p.c().Timer1->setInterval(1);
    p.c().Timer1->setEnabled(true);
    QTimer live;
    live.setInterval(5);
    QObject::connect(&live, &QTimer::timeout,
                     [&] { loop_runs_during += p.panel()->exports().exporting(); });
    live.start();
    p.f.dialog->pick(path);
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    live.stop();
    const bool timer_after = p.c().Timer1->Enabled();
    p.c().Timer1->setEnabled(false);

    QCOMPARE(p.progress->opened, 0);
    QVERIFY(timer_after);
    QVERIFY(loop_runs_during > 0);
    QCOMPARE(ticks_during, 0);
    QCOMPARE(p.f.msgbox->shown.size(), std::size_t(1));
    QVERIFY(read_wav(path).whole);
}

// The window unloads (a termination signal) while the export waits: the export ends as if
// cancelled, the file is whole, no box shows and the stopped timer stays stopped.
void TestSpeechPanel::unload_during_export() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.wav"));
    PanelFixture p(QStringList{QStringLiteral("A")}, Pace::Endless);
    p.panel()->exports().set_progress_delay(0);
    p.c().MainTxtBox->setText(QStringLiteral("on and on"));
    p.c().Timer1->setEnabled(true);
    p.progress->on_update = [&] { p.f.form->Unload(); };
    p.f.dialog->pick(path);
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    QCOMPARE(p.voice(), nullptr);
    QVERIFY(!p.panel()->exports().exporting());
    QVERIFY(p.f.msgbox->shown.empty());
    QCOMPARE(p.progress->closed, 1);
    QCOMPARE(p.c().Timer1->Enabled(), false);
    QVERIFY(read_wav(path).whole);
}

void TestSpeechPanel::qt_progress_dialog_cancel() {
    QWidget parent;
    QtProgressDialog progress(&parent);
    progress.open(QStringLiteral("Save to a Wave File"), QStringLiteral("Writing"), 10);
    auto* dialog = parent.findChild<QProgressDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QVERIFY(progress.setValue(3));
    QCOMPARE(dialog->value(), 3);
    dialog->cancel();
    QVERIFY(!progress.setValue(4));
    progress.close();
    QVERIFY(!parent.findChild<QProgressDialog*>());
}

// The one dialog serves the book menu, the reader's open and the export: each starts from its
// own last pick, never from another's, and the export starts beside the text opened in the
// reader, else in its own last folder, never in the program's.
void TestSpeechPanel::each_dialog_keeps_its_own_name_and_folder() {
    PanelFixture p;
    QTemporaryDir texts;
    QTemporaryDir exports;
    const QString story = texts.filePath(QStringLiteral("story.txt"));
    QFile file(story);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Hello there.");
    file.close();
    const auto& uses = p.f.dialog->uses;
    p.c().MainTxtBox->setText(QStringLiteral("read this"));

    const QString exported = exports.filePath(QStringLiteral("mixed.wav"));
    p.f.dialog->pick(exported);
    p.c().txt2wav->click();
    QVERIFY(p.export_ends());
    QVERIFY(p.settle());
    QVERIFY(QFileInfo(exported).size() > 44);
    QCOMPARE(uses.back().init_dir, QDir::homePath()); // nothing opened, nothing exported yet

    p.f.dialog->cancel();
    p.c().other_lib->trigger();
    QCOMPARE(uses.back().file_name_before, QString());
    QCOMPARE(uses.back().init_dir, wordbook::wordlib_start_folder());

    p.f.dialog->cancel();
    p.c().txt2wav->click();
    QCOMPARE(uses.back().file_name_before, exported);
    QCOMPARE(QDir(uses.back().init_dir), QDir(exports.path())); // the last export's folder

    p.f.dialog->pick(story);
    p.c().openfile->click();
    QCOMPARE(uses.back().file_name_before, QString());
    QCOMPARE(uses.back().init_dir, QCoreApplication::applicationDirPath());
    QCOMPARE(p.c().MainTxtBox->Text(), QStringLiteral("Hello there."));

    p.f.dialog->cancel();
    p.c().txt2wav->click();
    QCOMPARE(QDir(uses.back().init_dir), QDir(texts.path())); // beside the text in the reader
    QCOMPARE(QFileInfo(uses.back().file_name_before).fileName(), QStringLiteral("mixed.wav"));

    p.f.dialog->cancel();
    p.c().openfile->click();
    QCOMPARE(uses.back().file_name_before, story);
    QCOMPARE(QDir(uses.back().init_dir), QDir(texts.path()));
}

QTEST_MAIN(TestSpeechPanel)
#include "test_speech_panel.moc"
