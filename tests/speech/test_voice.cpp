// The voice over the real engine (file and null streams) and over a fake one (failures).

#include "speech/engine_tuning.h"
#include "speech/sample_converter.h"
#include "speech_fixture.h"
#include "wav_file.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace speech;
using speech_test::CountingSynthesizer;
using speech_test::Event;
using speech_test::FakeSynthesizer;
using speech_test::find_voice;
using speech_test::read_wav;
using speech_test::Recorder;
using speech_test::selected_words;
using speech_test::WavInfo;

namespace {

// Takes speech as fast as it comes and raises its events at once.
class InstantStream final : public AudioStream {
public:
    // Raises the start before any audio is written and accepts whatever format is asked for. The
    // events object is only pointed to, so it has to live until the end is raised.
    Status begin(const AudioFormat& requested, StreamEvents& events, const std::atomic<bool>&,
                 AudioFormat& actual) override {
        m_events = &events;
        m_frames = 0;
        actual = requested;
        events.start(0);
        return Status::success();
    }
    // Counts whole frames from the byte count: 3200 bytes of 16-bit mono, 2 bytes a frame, add
    // 1600 frames.
    Status write(const char*, qint64 bytes) override {
        m_frames += bytes / Format().block_align();
        return Status::success();
    }
    // The voice names a word's place in frames, while events carry bytes, so frame 1600 becomes
    // position 3200 when a frame has 2 bytes.
    void word(qint64 frame, int character, int length) override {
        m_events->word(frame * Format().block_align(), character, length);
    }
    // The end lies at the total of what was written, whatever the flag says, and is raised inside
    // this call with no delay.
    void end(bool) override { m_events->end(m_frames * Format().block_align()); }

private:
    // Not owned. It is null until begin sets it, so a word or an end must not come before begin.
    StreamEvents* m_events = nullptr;
    qint64 m_frames = 0;
};

} // namespace

// The tests share one temporary directory, so each takes file names of its own, and one sample
// counter, which a test sets to zero before the speech it measures.
class TestVoice final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Samples the real engine has made, at 22050 a second. The voices hold a reference to it, so
    // it has to outlive them; they are locals of the tests.
    std::atomic<qint64> m_samples{0};

    // Makes a voice over the espeak engine, wrapped so that its samples are counted in m_samples.
    // With no stream given the voice speaks to the default output. On failure it logs the reason
    // and returns null, which the caller checks.
    std::unique_ptr<Voice> real_voice(std::shared_ptr<AudioStream> out = nullptr) {
        Status status;
        auto voice = Voice::create(
            std::make_unique<CountingSynthesizer>(make_espeak_synthesizer(), m_samples), &status,
            std::move(out));
        if (!voice)
            qWarning() << status.message;
        return voice;
    }
    // The type is set before Open because an open file keeps the format it was created in. Returns
    // null if the file cannot be opened.
    std::shared_ptr<FileStream> open_file(const QString& name, int type) {
        auto file = std::make_shared<FileStream>();
        file->Format().setType(type);
        const Status s = file->Open(m_dir.filePath(name));
        return s ? file : nullptr;
    }

private slots:
    void voices_are_listed_in_a_stable_order();
    void word_events_select_whole_words_data();
    void word_events_select_whole_words();
    void purge_ends_the_stream_and_the_voice_speaks_on();
    void default_output_keeps_speaking_pace_without_a_device();
    void file_has_the_stream_format_data();
    void file_has_the_stream_format();
    void file_is_complete_when_wait_returns();
    void rate_and_volume_shape_the_audio_data();
    void rate_and_volume_shape_the_audio();
    void events_come_later_through_the_event_queue();
    void output_format_changes_follow_the_allow_flag();
    void failures_end_the_stream_and_leave_the_voice_usable_data();
    void failures_end_the_stream_and_leave_the_voice_usable();
    void engine_that_cannot_start_is_reported();
    void voice_released_while_speaking_frees_its_stream_data();
    void voice_released_while_speaking_frees_its_stream();
    void end_handler_sees_the_voice_idle_data();
    void end_handler_sees_the_voice_idle();
    void events_queued_while_blocked_stay_bounded();
    void engine_rate_at_full_volume_gives_the_converted_bytes_data();
    void engine_rate_at_full_volume_gives_the_converted_bytes();
};

void TestVoice::voices_are_listed_in_a_stable_order() {
    auto voice = real_voice();
    QVERIFY(voice);
    const VoiceTokens a = voice->GetVoices();
    QStringList descriptions;
    for (const VoiceToken& t : a)
        descriptions << t.GetDescription(0);
    // value() gives an empty string past the end of the list, so a short list fails the comparison
    // instead of reading out of range.
    QCOMPARE(descriptions.value(0), QStringLiteral("English (America), male"));
    QCOMPARE(descriptions.value(1), QStringLiteral("English (America), female"));
    for (const char* d :
         {"English (Great Britain), female", "English (Received Pronunciation), male",
          "English (Scotland), female", "English (Caribbean), male",
          "English (America, New York City), female", "Chinese (Mandarin)", "Chinese (Cantonese)"})
        QVERIFY2(descriptions.contains(QString::fromUtf8(d)), d);
    QCOMPARE(descriptions.back(), QStringLiteral("Chinese (Cantonese)"));
    // The set drops duplicates, so equal sizes mean that no two voices share a description. Other
    // tests look a voice up by its description and need that.
    QCOMPARE(descriptions.size(), QSet<QString>(descriptions.begin(), descriptions.end()).size());

    // A second call and a second voice object list the same tokens at the same positions.
    const VoiceTokens b = voice->GetVoices();
    auto other = real_voice();
    const VoiceTokens c = other->GetVoices();
    QCOMPARE(b.Count(), a.Count());
    QCOMPARE(c.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        QCOMPARE(b.Item(i), a.Item(i));
        QCOMPARE(c.Item(i), a.Item(i));
    }
    // The last voice is chosen first, so that the refused token below has a choice other than the
    // first entry to disturb.
    QVERIFY(voice->setVoice(a.Item(a.Count() - 1)));
    QVERIFY(!voice->setVoice(VoiceToken(QStringLiteral("nope"), QStringLiteral("Nope"))));
    QCOMPARE(voice->voice(), a.Item(a.Count() - 1));
}

void TestVoice::word_events_select_whole_words_data() {
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    const QString en = QStringLiteral("English (America), male");
    QTest::newRow("hello world") << en << QStringLiteral("hello world")
                                 << QStringList{"hello", "world"};
    QTest::newRow("two lines") << en << QStringLiteral("first line\nsecond line")
                               << QStringList{"first", "line", "second", "line"};
    QTest::newRow("two lines crlf") << en << QStringLiteral("first line\r\nsecond line")
                                    << QStringList{"first", "line", "second", "line"};
    // Each Han character is a word of its own, while the Latin word stays whole.
    QTest::newRow("mandarin") << QStringLiteral("Chinese (Mandarin)")
                              << QStringLiteral("你好 world") << QStringList{"你", "好", "world"};
    // The emoji takes two UTF-16 units, so "pizza" starts at 10. Counted in code points it would
    // be 9, and the selection would be shifted by one.
    QTest::newRow("emoji") << en << QStringLiteral("I like 😀 pizza")
                           << QStringList{"I", "like", "😀", "pizza"};
    // Two emoji side by side, but the expected list has a single entry for them. The words after
    // them still have to be placed four units further on.
    QTest::newRow("emoji before a word")
        << en << QStringLiteral("😀😀 ok, it's fine") << QStringList{"😀", "ok", "it's", "fine"};
    QTest::newRow("hyphenated") << en << QStringLiteral("a well-known fact")
                                << QStringList{"a", "well-known", "fact"};
    // Brackets, quotes and commas stay outside the selected words.
    QTest::newRow("punctuation") << en << QStringLiteral("(Yes!) \"No,\" she said.")
                                 << QStringList{"Yes", "No", "she", "said"};
}

void TestVoice::word_events_select_whole_words() {
    QFETCH(QString, voice);
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    auto file = open_file(QStringLiteral("words.wav"), 22);
    auto v = real_voice(file);
    QVERIFY(v);
    const auto token = find_voice(v->GetVoices(), voice);
    QVERIFY(token);
    QVERIFY(v->setVoice(*token));
    // The recorder is attached before Speak, so that the start event is not missed.
    Recorder log(*v);
    int n = 0;
    QVERIFY(v->Speak(text, SVSFlagsAsync, &n));
    QVERIFY(log.wait_end(n));
    QCoreApplication::processEvents(); // nothing may follow the end

    QVERIFY(!log.events.empty());
    QCOMPARE(log.events.front().kind, Event::Start);
    QCOMPARE(log.events.back().kind, Event::End);
    QCOMPARE(log.ends(), 1);
    QCOMPARE(log.count(Event::Start), 1);
    // Both begin at -1 so that a first word at character 0 passes. Positions in the audio may
    // repeat but not go back, while each word has to start further on in the text than the one
    // before.
    int last = -1;
    qint64 last_position = -1;
    for (const Event& e : log.events) {
        QCOMPARE(e.stream, n);
        QVERIFY(e.position >= last_position);
        last_position = e.position;
        if (e.kind == Event::Word) {
            QVERIFY2(e.character > last, qPrintable(QString::number(e.character)));
            last = e.character;
        }
    }
    QCOMPARE(selected_words(log.events, text), words);
}

void TestVoice::purge_ends_the_stream_and_the_voice_speaks_on() {
    // A null stream keeps speaking pace, so the text is still far from its end when the purge
    // comes. A file would take the audio as fast as it is made.
    auto v = real_voice(std::make_shared<NullStream>());
    QVERIFY(v);
    Recorder log(*v);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("This sentence is spoken again and again. ");
    int first = 0;
    QVERIFY(v->Speak(text, SVSFlagsAsync, &first));
    // Runs the event loop until two words have arrived, which shows that the speech is under way
    // and the purge has something to stop.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, first) >= 2, 10000);
    const qint64 purged_at = log.now();
    QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
    // The text lasts minutes; an end within a second shows that the purge stopped it.
    QVERIFY(log.wait_end(first, 1000));
    QVERIFY(log.events.back().at_ms - purged_at < 1000);
    // Kept to compare with later: a word of the first stream that arrives during the second speech
    // would raise this count.
    const int words_at_end = log.count(Event::Word, first);

    int second = 0;
    // The purge flag with a text does both things in one call: it clears what is there and speaks
    // the new words under a new stream number.
    QVERIFY(v->Speak(QStringLiteral("hello"), SVSFlagsAsync | SVSFPurgeBeforeSpeak, &second));
    QVERIFY(second != first);
    QVERIFY(log.wait_end(second, 10000));
    QCOMPARE(log.count(Event::Start, second), 1);
    QCOMPARE(log.count(Event::Word, second), 1);
    QCOMPARE(log.ends(first), 1);
    QCOMPARE(log.count(Event::Word, first), words_at_end); // nothing of the purged text later
    // A timeout of 0 does not wait; it only asks whether the voice is done.
    QVERIFY(v->WaitUntilDone(0));
}

void TestVoice::default_output_keeps_speaking_pace_without_a_device() {
    // This machine has no sound device: the default stream must fall back to the clock.
    auto v = real_voice();
    QVERIFY(v);
    QVERIFY(dynamic_cast<DeviceStream*>(v->AudioOutputStream().get()));
    Recorder log(*v);
    m_samples = 0;
    int n = 0;
    QVERIFY(v->Speak(QStringLiteral("one two three four five six"), SVSFlagsAsync, &n));
    QVERIFY(log.wait_end(n, 20000));
    // The engine makes 22050 samples a second, so 44100 samples are 2000 ms of speech.
    const qint64 audio_ms = m_samples * 1000 / 22050;
    const qint64 spoken_ms = log.events.back().at_ms - log.events.front().at_ms;
    QCOMPARE(log.count(Event::Word, n), 6);
    // A fifth less than the audio's length is allowed, so 2000 ms of speech must take at least
    // 1600 ms from the first event to the last.
    QVERIFY2(spoken_ms >= audio_ms * 8 / 10,
             qPrintable(QStringLiteral("%1 ms for %2 ms of audio").arg(spoken_ms).arg(audio_ms)));
    // The words are spread over the speech, not delivered at once.
    const auto words = std::count_if(log.events.begin(), log.events.end(), [&](const Event& e) {
        return e.kind == Event::Word && e.at_ms - log.events.front().at_ms > audio_ms / 2;
    });
    // Six evenly spread words would put about three in the second half. Two are enough, since
    // words differ in length.
    QVERIFY(words >= 2);
}

void TestVoice::file_has_the_stream_format_data() {
    QTest::addColumn<int>("type");
    // One row for each format in the table, so a format added there is tested without a change
    // here.
    for (const AudioFormatType& t : audio_format_types())
        QTest::newRow(t.name) << t.type;
}

void TestVoice::file_has_the_stream_format() {
    QFETCH(int, type);
    const AudioFormatType expected = *audio_format_type(type);
    const QString path = m_dir.filePath(QStringLiteral("format%1.wav").arg(type));
    auto file = open_file(QFileInfo(path).fileName(), type);
    QVERIFY(file);
    auto v = real_voice(std::make_shared<NullStream>());
    // With the flag off the voice has to write in the stream's own format instead of setting the
    // engine's native one.
    v->setAllowAudioOutputFormatChangesOnNextSet(false);
    QVERIFY(v->setAudioOutputStream(file));
    QCOMPARE(file->Format().Type(), type);
    m_samples = 0;
    QVERIFY(v->Speak(QStringLiteral("The quick brown fox."), SVSFlagsAsync));
    // -1 waits without a time limit. Only then is the file closed, and only after that is it read
    // back.
    QVERIFY(v->WaitUntilDone(-1));
    QVERIFY(file->Close());

    const WavInfo wav = read_wav(path);
    QVERIFY(wav.ok);
    QCOMPARE(wav.rate, expected.sample_rate);
    QCOMPARE(wav.channels, expected.channels);
    // WAV keeps 8-bit samples unsigned and 16-bit ones signed, so the expected subtype depends on
    // the width.
    QCOMPARE(wav.format,
             SF_FORMAT_WAV | (expected.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
    // Engine and file differ in rate, so lengths are compared in seconds. The 3 ms allowed are
    // about 66 engine samples, or 132 frames at 44.1 kHz.
    const double synthesised = double(m_samples) / 22050.0;
    const double written = double(wav.frames) / expected.sample_rate;
    QVERIFY2(std::abs(written - synthesised) < 0.003,
             qPrintable(QStringLiteral("%1 s written, %2 s made").arg(written).arg(synthesised)));
    // Stereo samples are interleaved: frame f has its two channels at 2f and 2f + 1.
    if (expected.channels == 2) // both channels carry the same speech
        for (qint64 f = 0; f < wav.frames; ++f)
            QCOMPARE(wav.samples[size_t(2 * f)], wav.samples[size_t(2 * f + 1)]);
}

void TestVoice::file_is_complete_when_wait_returns() {
    QString text;
    for (int i = 0; i < 30; ++i)
        text +=
            QStringLiteral("Every word of this text must reach the file before the wait ends. ");
    const QString path = m_dir.filePath(QStringLiteral("complete.wav"));
    auto file = open_file(QStringLiteral("complete.wav"), 35);
    auto v = real_voice();
    v->setAllowAudioOutputFormatChangesOnNextSet(false);
    QVERIFY(v->setAudioOutputStream(file));
    Recorder log(*v);
    m_samples = 0;
    int n = 0;
    QVERIFY(v->Speak(text, SVSFlagsAsync, &n));
    // This blocks the thread without running its event loop, which is why the log is still empty
    // further down.
    QVERIFY(v->WaitUntilDone(-1));
    QVERIFY(file->Close()); // a write after this point would fail and shorten the file
    const WavInfo wav = read_wav(path);
    // More than a minute of speech, so a wait that returned too early would leave a clearly
    // shorter file.
    QVERIFY(m_samples > 22050 * 60);
    QVERIFY(std::abs(double(wav.frames) / 44100 - double(m_samples) / 22050) < 0.003);
    // The events were queued while the thread waited and come afterwards, in order.
    QVERIFY(log.events.empty());
    QVERIFY(log.wait_end(n, 5000));
    QCOMPARE(log.events.front().kind, Event::Start);
    // The sentence has 13 words and is repeated 30 times, 390 in all. The bound leaves room for
    // words the engine does not report one by one.
    QVERIFY(log.count(Event::Word, n) > 300);
    // Positions are in bytes. Type 35 has two channels of 2 bytes, so a frame is 4 bytes, and the
    // end lies exactly at the end of the file's audio.
    QCOMPARE(log.events.back().position, qint64(wav.frames) * 4);
}

// Unsigned 8-bit audio rests at the middle of its range, 128, and signed 16-bit audio at 0.
void TestVoice::rate_and_volume_shape_the_audio_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("silence");
    QTest::newRow("8-bit") << 4 << 128;
    QTest::newRow("16-bit") << 35 << 0;
}

void TestVoice::rate_and_volume_shape_the_audio() {
    QFETCH(int, type);
    QFETCH(int, silence);
    const QString text = QStringLiteral("Rate and volume change how this sentence sounds.");
    // Renders the same text with a new voice and file each time, so no setting carries over from
    // one call to the next. The file is closed even when speaking failed, and it is read only
    // after a successful close.
    auto render = [&](const QString& name, int rate, int volume) {
        auto file = open_file(name, type);
        auto v = real_voice();
        v->setAllowAudioOutputFormatChangesOnNextSet(false);
        const bool streamed = bool(v->setAudioOutputStream(file));
        v->setRate(rate);
        v->setVolume(volume);
        const bool rendered = streamed && v->Speak(text, SVSFDefault);
        const bool closed = bool(file->Close());
        // A failed step gives a WavInfo that is not ok.
        return rendered && closed ? read_wav(m_dir.filePath(name)) : WavInfo{};
    };
    const WavInfo slow = render(QStringLiteral("slow.wav"), -10, 100);
    const WavInfo normal = render(QStringLiteral("normal.wav"), 0, 100);
    const WavInfo fast = render(QStringLiteral("fast.wav"), 10, 100);
    const WavInfo mute = render(QStringLiteral("mute.wav"), 0, 0);
    const WavInfo half = render(QStringLiteral("half.wav"), 0, 50);
    for (const WavInfo* w : {&slow, &normal, &fast, &mute, &half})
        QVERIFY(w->ok);
    QVERIFY(fast.frames < normal.frames);
    QVERIFY(normal.frames < slow.frames);
    // The ends of the rate range have to be clearly apart: -10 takes more than twice as long as
    // 10.
    QVERIFY(fast.frames * 2 < slow.frames);

    // The engine's timing varies by a few samples from run to run.
    QVERIFY(std::abs(mute.frames - normal.frames) < mute.rate / 100);
    // all_of is true for an empty range, so without this check a file with no audio would pass as
    // silent.
    QVERIFY(!mute.raw.empty());
    if (silence == 128) {
        QVERIFY(std::all_of(mute.raw.begin(), mute.raw.end(),
                            [](unsigned char b) { return b == 128; }));
    } else {
        QVERIFY(
            std::all_of(mute.samples.begin(), mute.samples.end(), [](short s) { return s == 0; }));
    }
    // The largest distance from zero. The value is widened to int first, because -32768 has no
    // positive counterpart in 16 bits.
    auto peak = [](const WavInfo& w) {
        int p = 0;
        for (short s : w.samples)
            p = std::max(p, std::abs(int(s)));
        return p;
    };
    // The full-volume speech must be loud enough for the comparison with half volume to mean
    // something.
    QVERIFY(peak(normal) > 3000);
    // Twice the half-volume peak may differ by 5 percent: for a peak of 10000 the half has to lie
    // between 4750 and 5250.
    QVERIFY(std::abs(peak(half) * 2 - peak(normal)) <= peak(normal) / 20);
}

void TestVoice::events_come_later_through_the_event_queue() {
    auto file = open_file(QStringLiteral("queue.wav"), 22);
    auto v = real_voice(file);
    Recorder log(*v);
    // Even a speech that is over when Speak returns raises nothing inside the call.
    QVERIFY(v->Speak(QStringLiteral("hello world"), SVSFDefault));
    QVERIFY(v->WaitUntilDone(0));
    QVERIFY(log.events.empty());
    // One pass of the event loop delivers the whole speech: the start, two words and the end.
    QCoreApplication::processEvents();
    QCOMPARE(log.count(Event::Start), 1);
    QCOMPARE(log.count(Event::Word), 2);
    QCOMPARE(log.ends(), 1);
}

void TestVoice::output_format_changes_follow_the_allow_flag() {
    auto v = real_voice();
    auto null = std::make_shared<NullStream>();
    null->Format().setType(5);
    QVERIFY(v->AllowAudioOutputFormatChangesOnNextSet());
    // The flag is on by default, so setting the stream replaces its type 5 with the engine's
    // native type.
    QVERIFY(v->setAudioOutputStream(null));
    QCOMPARE(null->Format().Type(), engine_native_format_type);

    null->Format().setType(5);
    v->setAllowAudioOutputFormatChangesOnNextSet(false);
    // Setting the very same stream again must not count as a change of stream: it stays the same
    // object and keeps its type 5.
    QVERIFY(v->setAudioOutputStream(v->AudioOutputStream())); // what choosing a format does
    QCOMPARE(v->AudioOutputStream(), std::shared_ptr<AudioStream>(null));
    QCOMPARE(null->Format().Type(), 5);

    // An open file keeps the format it was created in.
    auto file = open_file(QStringLiteral("allow.wav"), 9);
    v->setAllowAudioOutputFormatChangesOnNextSet(true);
    QVERIFY(v->setAudioOutputStream(file));
    QCOMPARE(file->Format().Type(), 9);

    QVERIFY(v->setAudioOutputStream(nullptr)); // back to the audio device
    QVERIFY(dynamic_cast<DeviceStream*>(v->AudioOutputStream().get()));

    // A stream given at creation is set the same way: an open file keeps its format.
    auto created_null = std::make_shared<NullStream>();
    created_null->Format().setType(5);
    auto created_file = open_file(QStringLiteral("created.wav"), 9);
    // The voice is a temporary and is gone at the end of this statement. The change of format it
    // made stays with the stream.
    QVERIFY(real_voice(created_null));
    QCOMPARE(created_null->Format().Type(), engine_native_format_type);
    QVERIFY(real_voice(created_file));
    QCOMPARE(created_file->Format().Type(), 9);

    AudioFormat f;
    // Neither 40 nor 3 is taken as a type here; after each the format still reads as the default.
    f.setType(40);
    QCOMPARE(f.Type(), default_format_type);
    f.setType(3);
    QCOMPARE(f.Type(), default_format_type);
    QCOMPARE(audio_format_type(4)->name, "SAFT8kHz8BitMono");
    // Each engine's speed reaches its ends at the ends of the rate range.
    QCOMPARE(espeak_speed(-10).words_per_minute, 80);
    QCOMPARE(espeak_speed(0).words_per_minute, 175);
    QCOMPARE(espeak_speed(0).word_gap, 0);
    QCOMPARE(espeak_speed(10).words_per_minute, 450);
    // The stretch is a factor on duration, so it runs opposite to speed: 3.0 at the slowest rate,
    // a third at the fastest.
    QCOMPARE(flite_duration_stretch(-10), 3.0);
    QCOMPARE(flite_duration_stretch(0), 1.0);
    QCOMPARE(flite_duration_stretch(10), 1.0 / 3.0);
}

void TestVoice::failures_end_the_stream_and_leave_the_voice_usable_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("synthesis fails midway") << QStringLiteral("synthesis");
    QTest::newRow("file never opened") << QStringLiteral("unopened");
    QTest::newRow("file closed while rendering") << QStringLiteral("closed");
}

void TestVoice::failures_end_the_stream_and_leave_the_voice_usable() {
    QFETCH(QString, failure);
    auto fake = std::make_unique<FakeSynthesizer>();
    // The voice takes ownership of the engine below. This reference lets the test steer it
    // afterwards and is good only while the voice lives.
    FakeSynthesizer& engine = *fake;
    auto file = std::make_shared<FileStream>();
    file->Format().setType(18);
    if (failure != QLatin1String("unopened"))
        QVERIFY(file->Open(m_dir.filePath(QStringLiteral("fail.wav"))));
    Status status;
    auto v = Voice::create(std::move(fake), &status, file);
    QVERIFY(v);
    Recorder log(*v);
    // Failing after two of the four words puts the failure in the middle of a stream that has
    // already started.
    if (failure == QLatin1String("synthesis"))
        engine.fail_after_words = 2;
    if (failure == QLatin1String("closed")) // the file goes away before the audio arrives
        engine.on_synthesize = [&file] { file->Close().ignore_failure(); };
    int n = 0;
    // Speak succeeds in all three cases, since the trouble comes only once the text is being
    // rendered. The stream still has to raise one start and one end.
    QVERIFY(v->Speak(QStringLiteral("one two three four"), SVSFlagsAsync, &n));
    QVERIFY(v->WaitUntilDone(10000));
    QVERIFY(log.wait_end(n, 5000));
    QCOMPARE(log.count(Event::Start, n), 1);
    QCOMPARE(log.ends(n), 1);
    QCOMPARE(log.events.back().kind, Event::End);

    // The voice goes on: a working stream gets the whole next text.
    engine.fail_after_words = -1;
    engine.on_synthesize = nullptr;
    auto good = open_file(QStringLiteral("after.wav"), 18);
    v->setAllowAudioOutputFormatChangesOnNextSet(false);
    QVERIFY(v->setAudioOutputStream(good));
    int next = 0;
    QVERIFY(v->Speak(QStringLiteral("five six seven"), SVSFlagsAsync, &next));
    QVERIFY(v->WaitUntilDone(10000));
    QVERIFY(good->Close());
    QVERIFY(log.wait_end(next, 5000));
    // The log still holds the failed stream's events, so only the last five are looked at: a
    // start, three words and the end.
    QCOMPARE(selected_words(std::vector<Event>(log.events.end() - 5, log.events.end()),
                            QStringLiteral("five six seven")),
             (QStringList{"five", "six", "seven"}));
    // The fake engine's words are 1600 frames each in this format, so three words make 4800. A
    // lost or doubled word would show here.
    QCOMPARE(read_wav(m_dir.filePath(QStringLiteral("after.wav"))).frames, 3 * 1600);
}

void TestVoice::engine_that_cannot_start_is_reported() {
    auto fake = std::make_unique<FakeSynthesizer>();
    fake->fail_open = true;
    Status status;
    auto v = Voice::create(std::move(fake), &status);
    // No half-made voice comes back: the pointer is null and the status carries the engine's own
    // message.
    QVERIFY(!v);
    QVERIFY(!status);
    QCOMPARE(status.message, QStringLiteral("no engine here"));
}

void TestVoice::voice_released_while_speaking_frees_its_stream_data() {
    QTest::addColumn<bool>("file");
    QTest::newRow("paced stream") << false;
    QTest::newRow("file stream") << true;
}

void TestVoice::voice_released_while_speaking_frees_its_stream() {
    QFETCH(bool, file);
    // The stream outlives the voice, as one the program keeps for later does.
    std::shared_ptr<AudioStream> stream;
    if (file)
        stream = open_file(QStringLiteral("released.wav"), 18);
    else
        stream = std::make_shared<NullStream>();
    QVERIFY(stream);
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("word ");
    {
        Status status;
        auto v = Voice::create(std::make_unique<FakeSynthesizer>(), &status, stream);
        QVERIFY(v);
        // Declared after the voice, so it is destroyed before it when the block ends.
        Recorder log(*v);
        QVERIFY(v->Speak(text.trimmed(), SVSFlagsAsync));
        // The block must end in the middle of the speech. Two words having arrived out of a
        // hundred shows that it does.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word) >= 2, 10000);
    }
    // The stream's clock runs on after the voice is gone; what it had queued must not reach
    // the voice's freed parts.
    QTest::qWait(400);

    // The stream serves the next voice from a clean start.
    Status status;
    // The same stream object goes to a second voice, with a new engine behind it.
    auto v = Voice::create(std::make_unique<FakeSynthesizer>(), &status, stream);
    QVERIFY(v);
    Recorder log(*v);
    int n = 0;
    QVERIFY(v->Speak(QStringLiteral("one two"), SVSFlagsAsync, &n));
    QVERIFY(log.wait_end(n, 5000));
    // The counts take in every stream number, so an event left over from the first speech would
    // show up as one too many.
    QCOMPARE(log.count(Event::Start), 1);
    QCOMPARE(selected_words(log.events, QStringLiteral("one two")), (QStringList{"one", "two"}));
    QCOMPARE(log.ends(), 1);
}

void TestVoice::end_handler_sees_the_voice_idle_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("purged");
    // The ways an end can come about: on the stream's clock, by a purge, from a file, and from
    // inside the stream's end call, where the voice has the least time to become idle.
    QTest::newRow("null stream, spoken to the end") << QStringLiteral("null") << false;
    QTest::newRow("null stream, purged") << QStringLiteral("null") << true;
    QTest::newRow("file stream") << QStringLiteral("file") << false;
    QTest::newRow("instant stream") << QStringLiteral("instant") << false;
}

// A handler of EndStream that asks whether the voice is done must hear yes: the speech panel
// enables its buttons there.
void TestVoice::end_handler_sees_the_voice_idle() {
    QFETCH(QString, output);
    QFETCH(bool, purged);
    std::shared_ptr<AudioStream> stream;
    if (output == QLatin1String("null"))
        stream = std::make_shared<NullStream>();
    else if (output == QLatin1String("file"))
        stream = open_file(QStringLiteral("idle.wav"), 18);
    else
        stream = std::make_shared<InstantStream>();
    Status status;
    auto v = Voice::create(std::make_unique<FakeSynthesizer>(), &status, stream);
    QVERIFY(v);
    Recorder log(*v);
    std::vector<bool> idle_at_end;
    // Asks from inside the handler, with a timeout of 0, so the answer is the state at that moment
    // and no waiting can hide a voice that is still busy.
    connect(v.get(), &Voice::EndStream, this, [&] { idle_at_end.push_back(v->WaitUntilDone(0)); });
    // Whether the voice is idle in time depends on how its threads interleave, so one good round
    // would prove little.
    for (int round = 0; round < 5; ++round) {
        int n = 0;
        // The purged case needs a longer text, so that words are left to cut off after the first
        // one is heard.
        QVERIFY(v->Speak(purged ? QStringLiteral("one two three four five six seven eight")
                                : QStringLiteral("one two"),
                         SVSFlagsAsync, &n));
        if (purged) {
            QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, n) >= 1, 5000);
            QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
        }
        QVERIFY(log.wait_end(n, 10000));
    }
    // Compares the number of ends as well as the answers: a missing or a doubled end gives a
    // vector of another length.
    QCOMPARE(idle_at_end, std::vector<bool>(5, true));
}

// While the voice's thread is blocked, a long text's words pile up no further than a backlog:
// the first ones and the latest one are kept, and the start and the end always come.
void TestVoice::events_queued_while_blocked_stay_bounded() {
    Status status;
    auto v = Voice::create(std::make_unique<FakeSynthesizer>(), &status,
                           std::make_shared<InstantStream>());
    QVERIFY(v);
    Recorder log(*v);
    QStringList words;
    // Each word is different, so the text behind an event tells exactly which word was delivered.
    for (int i = 0; i < 20000; ++i)
        words << QStringLiteral("w%1").arg(i);
    const QString text = words.join(u' ');
    int first = 0, second = 0;
    QVERIFY(v->Speak(text, SVSFlagsAsync, &first));
    // Queued behind the long text. It shows that dropping words from the first stream takes
    // nothing from the next one.
    QVERIFY(v->Speak(QStringLiteral("short text"), SVSFlagsAsync, &second));
    // No event is delivered during this wait, so the words of both texts pile up while the instant
    // stream takes the audio at full speed.
    QVERIFY(v->WaitUntilDone(60000));
    QVERIFY(log.events.empty());
    QVERIFY(log.wait_end(second, 5000));

    QCOMPARE(log.count(Event::Start, first), 1);
    QCOMPARE(log.ends(first), 1);
    const int delivered = log.count(Event::Word, first);
    // Of the 20000 words some hundreds are kept. The lower bound shows that the backlog is not cut
    // to almost nothing, the upper one that it does not grow with the text.
    QVERIFY2(delivered > 300 && delivered < 2000, qPrintable(QString::number(delivered)));
    QStringList seen;
    for (const Event& e : log.events)
        if (e.kind == Event::Word && e.stream == first)
            seen << text.mid(e.character, e.length);
    // The first word and the very last one have to be among those kept, whatever was dropped in
    // between.
    QCOMPARE(seen.front(), QStringLiteral("w0"));
    QCOMPARE(seen.back(), QStringLiteral("w19999"));
    // The next stream's events are whole and come after the first stream's end.
    QCOMPARE(selected_words(std::vector<Event>(log.events.end() - 4, log.events.end()),
                            QStringLiteral("short text")),
             (QStringList{"short", "text"}));
    QCOMPARE(log.events.back().kind, Event::End);
}

namespace {

// Every 16-bit value once, at espeak-ng's rate, in chunks of an odd size.
class RampSynthesizer final : public Synthesizer {
public:
    Status open() override { return Status::success(); }
    std::vector<VoiceToken> voices() override {
        return {{QStringLiteral("ramp"), QStringLiteral("Ramp")}};
    }
    int sample_rate() const override { return 22050; }
    Status select_voice(const QString&) override { return Status::success(); }
    Status set_rate(int) override { return Status::success(); }
    // Ignores the text and gives no word marks. A sink that says stop ends the loop, and that
    // still counts as success.
    Status synthesize(const QString&, SynthesisSink& sink) override {
        std::vector<qint16> all(65536);
        // Shifts 0..65535 to -32768..32767, so each value of the 16-bit range occurs exactly once.
        for (int i = 0; i < 65536; ++i)
            all[size_t(i)] = qint16(i - 32768);
        // 65 chunks of 999 samples make 64935, and the last one has the remaining 601; min() keeps
        // it from running past the end.
        for (size_t at = 0; at < all.size(); at += 999)
            if (!sink.audio(std::span(all).subspan(at, std::min<size_t>(999, all.size() - at)), {}))
                break;
        return Status::success();
    }
};

} // namespace

void TestVoice::engine_rate_at_full_volume_gives_the_converted_bytes_data() {
    // These types all have the engine's rate, so no resampling takes place and only width and
    // channel count vary.
    QTest::addColumn<int>("type");
    QTest::newRow("22.05 kHz 16-bit mono, the engine's own") << 22;
    QTest::newRow("22.05 kHz 16-bit stereo") << 23;
    QTest::newRow("22.05 kHz 8-bit mono") << 20;
    QTest::newRow("22.05 kHz 8-bit stereo") << 21;
}

// At the engine's rate and volume 100 the samples skip the float pass: the file holds exactly
// the bytes the converting path makes of them.
void TestVoice::engine_rate_at_full_volume_gives_the_converted_bytes() {
    QFETCH(int, type);
    Status status;
    // Created with the default output; the file replaces it before anything is spoken.
    auto voice = Voice::create(std::make_unique<RampSynthesizer>(), &status);
    QVERIFY2(voice, qPrintable(status.message));
    auto file = open_file(QStringLiteral("ramp.wav"), type);
    QVERIFY(file);
    voice->setAllowAudioOutputFormatChangesOnNextSet(false);
    QVERIFY(voice->setAudioOutputStream(file));
    // The direct path is meant for full volume only, so the test makes sure that a new voice
    // starts there.
    QCOMPARE(voice->Volume(), 100);
    QVERIFY(voice->Speak(QStringLiteral("ramp"), SVSFDefault));
    QVERIFY(file->Close());
    const WavInfo wav = read_wav(m_dir.filePath(QStringLiteral("ramp.wav")));
    QVERIFY(wav.ok);

    // The reference bytes come from the converter alone, without a voice. It gets the samples in
    // one piece while the voice got them in 66, so the bytes must not depend on the cuts.
    SampleConverter converter(22050, AudioFormat(type));
    std::vector<float> floats(65536);
    // Dividing by 32768, a power of two, is exact in float: -32768 becomes -1.0, and the way back
    // to 16 bits can be free of rounding.
    for (int i = 0; i < 65536; ++i)
        floats[size_t(i)] = float(i - 32768) / 32768.0f;
    QByteArray expected;
    converter.process(floats, expected);
    converter.flush(expected);
    // The sizes are compared first because std::equal reads as many expected bytes as the file
    // has. In 16-bit stereo that is 65536 frames of 4 bytes, 262144 in all.
    QCOMPARE(qsizetype(wav.raw.size()), expected.size());
    QVERIFY(std::equal(wav.raw.begin(), wav.raw.end(),
                       reinterpret_cast<const unsigned char*>(expected.constData())));
}

// Runs the tests under a QCoreApplication, which the queued events need; no window system is
// required.
QTEST_GUILESS_MAIN(TestVoice)
#include "test_voice.moc"
