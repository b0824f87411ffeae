// The voice over the real engine (file and null streams) and over a fake one (failures).

#include "speech_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

using namespace speech;
using speech_test::CountingSynthesizer;
using speech_test::Event;
using speech_test::FakeSynthesizer;
using speech_test::Recorder;

namespace {

// The default values describe a file that could not be opened, so a test must check ok before it
// relies on the rest.
struct WavInfo {
    bool ok = false;
    int rate = 0, channels = 0, format = 0;
    qint64 frames = 0;
    std::vector<short> samples; // as libsndfile reads them, all channels
    std::vector<unsigned char> raw;
};

WavInfo read_wav(const QString& path) {
    WavInfo w;
    // libsndfile wants the format field to be zero when a file is opened for reading, hence the
    // empty braces.
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return w;
    w.ok = true;
    w.rate = info.samplerate;
    w.channels = info.channels;
    w.format = info.format;
    w.frames = info.frames;
    // A frame holds one sample for each channel, so 100 stereo frames need room for 200 samples.
    // The read call below counts frames, not samples, and delivers shorts even from an 8-bit file.
    w.samples.resize(size_t(info.frames * info.channels));
    sf_readf_short(f, w.samples.data(), info.frames);
    sf_close(f);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray all = file.readAll();
        const int data = all.indexOf("data");
        if (data >= 0)
            w.raw.assign(all.begin() + data + 8, all.end());
    }
    return w;
}

// The description must match exactly, and the first match wins. A missing voice gives nullopt,
// which the caller has to check before using the token.
std::optional<VoiceToken> find_voice(const VoiceTokens& tokens, const QString& description) {
    for (const VoiceToken& t : tokens)
        if (t.GetDescription() == description)
            return t;
    return std::nullopt;
}

// The words that the Word events of one stream select in text.
QStringList selected_words(const std::vector<Event>& events, const QString& text) {
    // The event offsets are used as UTF-16 positions in the text. Stream numbers are not compared,
    // so a log of several streams would mix their words.
    QStringList words;
    for (const Event& e : events)
        if (e.kind == Event::Word)
            words << text.mid(e.character, e.length);
    return words;
}

} // namespace

class TestVoice final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The counting synthesizers of all voices made here share this total. A test that measures
    // audio sets it to zero just before it speaks.
    std::atomic<qint64> m_samples{0};

    // Wraps the real engine so that its samples are counted. Without a stream the voice picks its
    // own default output. On failure the reason is logged and null is returned, so callers verify
    // the pointer first.
    std::unique_ptr<Voice> real_voice(std::shared_ptr<AudioStream> out = nullptr) {
        Status status;
        auto voice = Voice::create(
            std::make_unique<CountingSynthesizer>(make_espeak_synthesizer(), m_samples), &status,
            std::move(out));
        if (!voice)
            qWarning() << status.message;
        return voice;
    }
    // The format is set before the file is opened. A failed Open gives a null pointer, and the
    // file is placed in the temporary directory that goes away with the test object.
    std::shared_ptr<FileStream> open_file(const QString& name, int type) {
        auto file = std::make_shared<FileStream>();
        file->Format().setType(type);
        const Status s = file->Open(m_dir.filePath(name), 3, false);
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
};

void TestVoice::voices_are_listed_in_a_stable_order() {
    auto voice = real_voice();
    QVERIFY(voice);
    const VoiceTokens a = voice->GetVoices();
    QStringList descriptions;
    for (const VoiceToken& t : a)
        descriptions << t.GetDescription(0);
    qDebug() << descriptions;
    // value() yields an empty string when the list is too short, so a missing voice fails the
    // comparison instead of reading out of range.
    QCOMPARE(descriptions.value(0), QStringLiteral("English (America), male"));
    QCOMPARE(descriptions.value(1), QStringLiteral("English (America), female"));
    for (const char* d :
         {"English (Great Britain), female", "English (Received Pronunciation), male",
          "English (Scotland), female", "English (Caribbean), male",
          "English (America, New York City), female", "Chinese (Mandarin)", "Chinese (Cantonese)"})
        QVERIFY2(descriptions.contains(QString::fromUtf8(d)), d);
    QCOMPARE(descriptions.back(), QStringLiteral("Chinese (Cantonese)"));
    // A set drops duplicates, so equal sizes prove that each description is unique. Looking up a
    // voice by its description relies on that.
    QCOMPARE(descriptions.size(), QSet<QString>(descriptions.begin(), descriptions.end()).size());

    // A second call and a second voice object list the same tokens at the same positions.
    const VoiceTokens b = voice->GetVoices();
    auto other = real_voice();
    const VoiceTokens c = other->GetVoices();
    // The counts are compared before the loop, since it indexes all three lists by the length of
    // the first.
    QCOMPARE(b.Count(), a.Count());
    QCOMPARE(c.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        QCOMPARE(b.Item(i), a.Item(i));
        QCOMPARE(c.Item(i), a.Item(i));
    }
    QVERIFY(voice->setVoice(a.Item(a.Count() - 1)));
    // An unknown token has to be refused, and the refusal must leave the voice chosen just before
    // in place.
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
    // The line break takes two units here, so "second" starts at 12 and not at 11. Offsets that
    // treated the break as one character would select the wrong letters.
    QTest::newRow("two lines crlf") << en << QStringLiteral("first line\r\nsecond line")
                                    << QStringList{"first", "line", "second", "line"};
    QTest::newRow("mandarin") << QStringLiteral("Chinese (Mandarin)")
                              << QStringLiteral("你好 world") << QStringList{"你", "好", "world"};
    // The emoji takes units 7 and 8, which puts "pizza" at unit 10 although only nine code points
    // come before it.
    QTest::newRow("emoji") << en << QStringLiteral("I like 😀 pizza")
                           << QStringList{"I", "like", "😀", "pizza"};
    // Of two adjacent emoji only one is expected as a word. The comma stays outside "ok", while
    // the apostrophe belongs to "it's".
    QTest::newRow("emoji before a word")
        << en << QStringLiteral("😀😀 ok, it's fine") << QStringList{"😀", "ok", "it's", "fine"};
    QTest::newRow("hyphenated") << en << QStringLiteral("a well-known fact")
                                << QStringList{"a", "well-known", "fact"};
    // Brackets, quotes and sentence marks neither appear as words of their own nor widen the words
    // next to them.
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
    // The recorder is attached before Speak, so that the Start event cannot be missed. The call
    // returns early because of the async flag, and n then identifies the stream to wait for.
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
    // Starting at -1 lets a first word at offset 0 pass. Word offsets must grow strictly, so no
    // word is reported twice or out of order, whereas audio positions may repeat between
    // neighbouring events.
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
    auto v = real_voice(std::make_shared<NullStream>());
    QVERIFY(v);
    Recorder log(*v);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("This sentence is spoken again and again. ");
    int first = 0;
    QVERIFY(v->Speak(text, SVSFlagsAsync, &first));
    // Two words must have been reported before the purge; otherwise the test might purge a stream
    // that had not yet begun to speak.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, first) >= 2, 10000);
    const qint64 purged_at = log.now();
    QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
    // The text lasts minutes; an end within a second shows that the purge stopped it.
    QVERIFY(log.wait_end(first, 1000));
    QVERIFY(log.events.back().at_ms - purged_at < 1000);
    // Remembers how many words had been reported when the stream ended. The count is compared
    // again after the second stream, when any late event would have had time to arrive.
    const int words_at_end = log.count(Event::Word, first);

    int second = 0;
    QVERIFY(v->Speak(QStringLiteral("hello"), SVSFlagsAsync | SVSFPurgeBeforeSpeak, &second));
    // The new text must get its own stream number, because the counts below tell the two streams
    // apart by it.
    QVERIFY(second != first);
    QVERIFY(log.wait_end(second, 10000));
    QCOMPARE(log.count(Event::Start, second), 1);
    QCOMPARE(log.count(Event::Word, second), 1);
    QCOMPARE(log.ends(first), 1);
    QCOMPARE(log.count(Event::Word, first), words_at_end); // nothing of the purged text later
    // Both streams have ended, so even a wait of zero has to report that the voice is done.
    QVERIFY(v->WaitUntilDone(0));
}

void TestVoice::default_output_keeps_speaking_pace_without_a_device() {
    // This machine has no sound device: the default stream must fall back to the clock.
    auto v = real_voice();
    QVERIFY(v);
    // Confirms that the voice took the device stream as its default; with another kind of stream
    // the timing below would not test the fallback.
    QVERIFY(dynamic_cast<DeviceStream*>(v->AudioOutputStream().get()));
    Recorder log(*v);
    m_samples = 0;
    int n = 0;
    QVERIFY(v->Speak(QStringLiteral("one two three four five six"), SVSFlagsAsync, &n));
    QVERIFY(log.wait_end(n, 20000));
    // The engine's samples are counted at 22050 per second: 44100 samples make 2000 ms.
    const qint64 audio_ms = m_samples * 1000 / 22050;
    const qint64 spoken_ms = log.events.back().at_ms - log.events.front().at_ms;
    QCOMPARE(log.count(Event::Word, n), 6);
    // Speech may run up to a fifth faster than the audio lasts: for 2000 ms of audio, at least
    // 1600 ms must pass between the first and the last event. An output that took the samples
    // without waiting would finish far sooner.
    QVERIFY2(spoken_ms >= audio_ms * 8 / 10,
             qPrintable(QStringLiteral("%1 ms for %2 ms of audio").arg(spoken_ms).arg(audio_ms)));
    // The words are spread over the speech, not delivered at once.
    const auto words = std::count_if(log.events.begin(), log.events.end(), [&](const Event& e) {
        return e.kind == Event::Word && e.at_ms - log.events.front().at_ms > audio_ms / 2;
    });
    // With 2000 ms of audio, at least two of the six words must arrive more than 1000 ms after the
    // first event.
    QVERIFY(words >= 2);
}

void TestVoice::file_has_the_stream_format_data() {
    QTest::addColumn<int>("type");
    // The rows come from the library's own table, so a format added there is tested without a
    // change here.
    for (const AudioFormatType& t : audio_format_types())
        QTest::newRow(t.name) << t.type;
}

void TestVoice::file_has_the_stream_format() {
    QFETCH(int, type);
    const AudioFormatType expected = *audio_format_type(type);
    // The type number in the name gives each row a file of its own.
    const QString path = m_dir.filePath(QStringLiteral("format%1.wav").arg(type));
    auto file = open_file(QFileInfo(path).fileName(), type);
    QVERIFY(file);
    auto v = real_voice(std::make_shared<NullStream>());
    // This has to come before the stream is set, because it governs the next set. The file then
    // keeps the format it was opened with, which the check of its type confirms.
    v->setAllowAudioOutputFormatChangesOnNextSet(false);
    QVERIFY(v->setAudioOutputStream(file));
    QCOMPARE(file->Format().Type(), type);
    m_samples = 0;
    QVERIFY(v->Speak(QStringLiteral("The quick brown fox."), SVSFlagsAsync));
    QVERIFY(v->WaitUntilDone(-1));
    // The file is closed before it is read back, so that the reader finds it complete.
    QVERIFY(file->Close());

    const WavInfo wav = read_wav(path);
    QVERIFY(wav.ok);
    QCOMPARE(wav.rate, expected.sample_rate);
    QCOMPARE(wav.channels, expected.channels);
    // WAV stores 8-bit samples unsigned and 16-bit samples signed. Any width other than 8 is
    // expected to be 16.
    QCOMPARE(wav.format,
             SF_FORMAT_WAV | (expected.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16));
    // The file may have another sample rate than the engine, so durations are compared and not
    // counts. 44100 engine samples last 2 s, which is 16000 frames at 8000 Hz; the tolerance of
    // 0.003 s then allows for less than 24 frames.
    const double synthesised = double(m_samples) / 22050.0;
    const double written = double(wav.frames) / expected.sample_rate;
    QVERIFY2(std::abs(written - synthesised) < 0.003,
             qPrintable(QStringLiteral("%1 s written, %2 s made").arg(written).arg(synthesised)));
    // Stereo samples are interleaved: frame 3 has its two channels at indexes 6 and 7.
    if (expected.channels == 2) // both channels carry the same speech
        for (qint64 f = 0; f < wav.frames; ++f)
            QCOMPARE(wav.samples[size_t(2 * f)], wav.samples[size_t(2 * f + 1)]);
}

QTEST_GUILESS_MAIN(TestVoice)
#include "tst_voice.moc"
