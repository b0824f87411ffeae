// Both engines behind the one voice: the voice list, the same sentence exported through each,
// a purge inside a long flite sentence, the default pair and the rate range.

#include "speech/default_voices.h"
#include "speech/engine_tuning.h"
#include "speech_fixture.h"
#include "wav_file.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace speech;
using speech_test::CountingSynthesizer;
using speech_test::Event;
using speech_test::find_voice;
using speech_test::read_wav;
using speech_test::Recorder;
using speech_test::selected_words;
using speech_test::WavInfo;

namespace {

const QString rms = QStringLiteral("English (America), male, natural (rms)");
const QString slt = QStringLiteral("English (America), female, natural (slt)");
const QString slt_hts = QStringLiteral("English (America), female, natural (slt, HTS)");
const QString awb = QStringLiteral("English (Scotland), male, natural (awb)");
const QString espeak_male = QStringLiteral("English (America), male");
const QString espeak_female = QStringLiteral("English (America), female");

// English words, a hyphenated word, numbers, Han characters and a CR LF line break.
const QString mixed = QStringLiteral("The well-known 42 birds, 你好 flew\r\nhome at 3.5 knots.");

// festival and its voice are recommended, not required: its rows skip without them.
bool have_festival() {
    static const bool found = bool(make_festival_synthesizer()->open());
    return found;
}

#define SKIP_ROW_WITHOUT_FESTIVAL(voice)                                                           \
    do {                                                                                           \
        if ((voice) == slt_hts && !have_festival())                                                \
            QSKIP("festival or its slt HTS voice is not installed (festival, "                     \
                  "festvox-us-slt-hts)");                                                          \
    } while (false)

struct Discard final : SynthesisSink {
    qint64 samples = 0;
    bool audio(std::span<const qint16> s, std::span<const WordMark>) override {
        samples += qint64(s.size());
        return true;
    }
};

// The median pitch in Hz of the voiced parts of mono samples, by autocorrelation.
double median_pitch(const std::vector<short>& samples, int rate) {
    const int frame = rate * 40 / 1000, hop = rate * 10 / 1000;
    const int min_lag = rate / 400, max_lag = rate / 60;
    double loudest = 0;
    std::vector<double> energy;
    for (size_t at = 0; at + size_t(frame + max_lag) <= samples.size(); at += size_t(hop)) {
        double e = 0;
        for (int i = 0; i < frame; ++i)
            e += double(samples[at + size_t(i)]) * samples[at + size_t(i)];
        energy.push_back(e);
        loudest = std::max(loudest, e);
    }
    std::vector<double> pitches;
    for (size_t f = 0; f < energy.size(); ++f) {
        if (energy[f] < loudest * 0.1)
            continue;
        const short* x = samples.data() + f * size_t(hop);
        double best = 0;
        int best_lag = 0;
        for (int lag = min_lag; lag <= max_lag; ++lag) {
            double c = 0, e = 0;
            for (int i = 0; i < frame; ++i) {
                c += double(x[i]) * x[i + lag];
                e += double(x[i + lag]) * x[i + lag];
            }
            const double r = c / std::sqrt(energy[f] * e + 1);
            if (r > best) {
                best = r;
                best_lag = lag;
            }
        }
        if (best > 0.6)
            pitches.push_back(double(rate) / best_lag);
    }
    if (pitches.empty())
        return 0;
    std::sort(pitches.begin(), pitches.end());
    return pitches[pitches.size() / 2];
}

} // namespace

class TestEngines final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::atomic<qint64> m_samples{0};

    std::unique_ptr<Voice> voice(std::unique_ptr<Synthesizer> synth,
                                 std::shared_ptr<AudioStream> out = nullptr) {
        Status status;
        auto v = Voice::create(std::make_unique<CountingSynthesizer>(std::move(synth), m_samples),
                               &status, std::move(out));
        if (!v)
            qWarning() << status.message;
        return v;
    }
    std::shared_ptr<FileStream> open_file(const QString& name, int type) {
        auto file = std::make_shared<FileStream>();
        file->Format().setType(type);
        return file->Open(m_dir.filePath(name)) ? file : nullptr;
    }
    // Speaks text with the voice of that description into a new file of the type.
    WavInfo render(Voice& v, const QString& description, const QString& text, int type,
                   int rate = 0) {
        const auto token = find_voice(v.GetVoices(), description);
        if (!token || !v.setVoice(*token))
            return {};
        const QString name = QStringLiteral("render.wav");
        auto file = open_file(name, type);
        v.setAllowAudioOutputFormatChangesOnNextSet(false);
        if (!file || !v.setAudioOutputStream(file))
            return {};
        v.setRate(rate);
        if (!v.Speak(text, SVSFlagsAsync) || !v.WaitUntilDone(60000))
            return {};
        if (!file->Close())
            return {};
        return read_wav(m_dir.filePath(name));
    }

private slots:
    void voice_list_covers_both_engines();
    void engines_export_the_same_sentence_data();
    void engines_export_the_same_sentence();
    void engines_switch_between_texts();
    void purge_stops_inside_a_long_flite_sentence();
    void long_flite_word_in_pieces();
    void default_pair_is_two_voices_data();
    void default_pair_is_two_voices();
    void every_rate_step_changes_the_speed_data();
    void every_rate_step_changes_the_speed();
    void espeak_pieces_end_at_breaks_data();
    void espeak_pieces_end_at_breaks();
    void espeak_marks_words_across_its_pieces();
    void mandarin_voice_reads_chinese_sounds();
    void mixed_text_reads_each_script_in_its_voice();
};

// flite's voices first, then festival's where it is installed, then espeak-ng's own list in
// its own order; each token names its engine, and two voice objects list the same tokens.
void TestEngines::voice_list_covers_both_engines() {
    auto both = voice(make_speech_synthesizer());
    auto alone = voice(make_espeak_synthesizer());
    QVERIFY(both && alone);
    const VoiceTokens tokens = both->GetVoices();
    const VoiceTokens espeak = alone->GetVoices();
    const int festival = have_festival() ? 1 : 0;
    QCOMPARE(tokens.Count(), 3 + festival + espeak.Count());
    QCOMPARE(tokens.Item(0).GetDescription(), rms);
    QCOMPARE(tokens.Item(1).GetDescription(), slt);
    QCOMPARE(tokens.Item(2).GetDescription(), awb);
    if (festival)
        QCOMPARE(tokens.Item(3).GetDescription(), slt_hts);
    QSet<QString> ids;
    for (int i = 0; i < tokens.Count(); ++i) {
        const VoiceToken& t = tokens.Item(i);
        const int first_espeak = 3 + festival;
        QCOMPARE(t.Engine(), i < 3              ? QStringLiteral("flite")
                             : i < first_espeak ? QStringLiteral("festival")
                                                : QStringLiteral("espeak-ng"));
        if (i >= first_espeak)
            QCOMPARE(t.GetDescription(), espeak.Item(i - first_espeak).GetDescription());
        ids.insert(t.Id());
    }
    QCOMPARE(ids.size(), tokens.Count());
    const VoiceTokens again = voice(make_speech_synthesizer())->GetVoices();
    QCOMPARE(again.Count(), tokens.Count());
    for (int i = 0; i < tokens.Count(); ++i)
        QCOMPARE(again.Item(i), tokens.Item(i));
}

void TestEngines::engines_export_the_same_sentence_data() {
    QTest::addColumn<QString>("voice");
    QTest::addColumn<int>("engine_rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    // flite's English voices pass over the Han characters; espeak-ng names them.
    const QStringList english{"The",  "well-known", "42",  "birds", "flew",
                              "home", "at",         "3.5", "knots"};
    QStringList with_han = english;
    with_han.insert(4, QStringLiteral("你"));
    QTest::newRow("flite rms") << rms << 16000 << mixed << english;
    QTest::newRow("flite slt") << slt << 16000 << mixed << english;
    QTest::newRow("flite awb") << awb << 16000 << mixed << english;
    QTest::newRow("espeak-ng") << espeak_male << 22050 << mixed << with_han;
    QTest::newRow("festival slt HTS") << slt_hts << 32000 << mixed << english;
    QTest::newRow("flite, Han first, emoji, quotes")
        << slt << 16000 << QStringLiteral("你好。😀 \u201CHello,\u201D it\u2019s caf\u00E9 time")
        << QStringList{"Hello", "it’s", "café", "time"};
    QTest::newRow("flite, short words after emoji")
        << rms << 16000 << QStringLiteral("😀😀 I am ok") << QStringList{"I", "am", "ok"};
    QTest::newRow("flite, nothing it reads")
        << slt << 16000 << QStringLiteral("你好 😀") << QStringList{};
    QTest::newRow("Mandarin through espeak-ng")
        << QStringLiteral("Chinese (Mandarin)") << 22050 << QStringLiteral("你好 world")
        << QStringList{"你", "好", "world"};
}

// The file holds exactly what the engine made, at the engine's own rate; the events select
// the words in order and one stream starts and ends.
void TestEngines::engines_export_the_same_sentence() {
    QFETCH(QString, voice);
    SKIP_ROW_WITHOUT_FESTIVAL(voice);
    QFETCH(int, engine_rate);
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    auto v = this->voice(make_speech_synthesizer());
    QVERIFY(v);
    Recorder log(*v);
    m_samples = 0;
    const WavInfo wav = render(*v, voice, text, 35);
    QVERIFY(wav.ok);
    QVERIFY(log.wait_end(1, 10000));
    QCoreApplication::processEvents();

    const double made = double(m_samples) / engine_rate;
    const double written = double(wav.frames) / wav.rate;
    QVERIFY2(std::abs(written - made) < 0.003,
             qPrintable(QStringLiteral("%1 s written, %2 s made").arg(written).arg(made)));
    QVERIFY2(written >= 0.15 * words.size() && written < 1.0 * words.size() + 1,
             qPrintable(QString::number(written)));

    QCOMPARE(selected_words(log.events, text), words);
    QCOMPARE(log.count(Event::Start), 1);
    QCOMPARE(log.ends(), 1);
    QCOMPARE(log.events.front().kind, Event::Start);
    QCOMPARE(log.events.back().kind, Event::End);
    QCOMPARE(log.events.back().position, wav.frames * 4);
    qint64 position = 0;
    for (const Event& e : log.events) {
        QVERIFY(e.position >= position);
        position = e.position;
    }
}

// Texts queued back to back in different engines each keep their engine's sample rate.
void TestEngines::engines_switch_between_texts() {
    auto v = voice(make_speech_synthesizer());
    QVERIFY(v);
    const QString text = QStringLiteral("Seven silver swans swam by.");
    // Each alone, for the durations to expect.
    const qint64 flite_frames = render(*v, slt, text, 22).frames;
    const qint64 espeak_frames = render(*v, espeak_male, text, 22).frames;
    QVERIFY(flite_frames > 22050 && espeak_frames > 22050);

    Recorder log(*v);
    v->setAllowAudioOutputFormatChangesOnNextSet(false);
    const QStringList order{slt, espeak_male, rms};
    std::vector<std::shared_ptr<FileStream>> files;
    for (int i = 0; i < order.size(); ++i) {
        files.push_back(open_file(QStringLiteral("switch%1.wav").arg(i), 22));
        QVERIFY(v->setAudioOutputStream(files.back()));
        QVERIFY(v->setVoice(*find_voice(v->GetVoices(), order[i])));
        QVERIFY(v->Speak(text, SVSFlagsAsync));
    }
    QVERIFY(v->WaitUntilDone(60000));
    for (auto& f : files)
        QVERIFY(f->Close());
    const qint64 slt_frames = read_wav(m_dir.filePath(QStringLiteral("switch0.wav"))).frames;
    const qint64 espeak_again = read_wav(m_dir.filePath(QStringLiteral("switch1.wav"))).frames;
    const qint64 rms_frames = read_wav(m_dir.filePath(QStringLiteral("switch2.wav"))).frames;
    QCOMPARE(slt_frames, flite_frames);
    QVERIFY(std::abs(espeak_again - espeak_frames) < 22050 / 100);
    QVERIFY(rms_frames > 22050 && rms_frames != slt_frames);
    QVERIFY(log.wait_end(3 + 2, 10000));
    for (int n = 3; n <= 5; ++n) { // the two renders above were streams 1 and 2
        QCOMPARE(log.count(Event::Start, n), 1);
        QCOMPARE(log.count(Event::Word, n), 5);
        QCOMPARE(log.ends(n), 1);
    }
}

// A "word" of 4,000 letters: flite hears it in pieces of 64, each marked where it stands in
// the text, so speech starts at once and a purge ends it between pieces (whole, it took 25 s
// in the engine before a sample came out, and a purge waited for all of it).
void TestEngines::long_flite_word_in_pieces() {
    QString word;
    quint32 x = 1;
    for (int i = 0; i < 4000; ++i) {
        x = x * 1103515245u + 12345u;
        word += QChar(u'a' + (x >> 16) % 26);
    }
    const QString text = QStringLiteral("Start ") + word + QStringLiteral(" end.");
    // Stops the speech at its fifth mark, as a purge does.
    struct Marks final : SynthesisSink {
        std::vector<int> at; // 0-based characters
        bool audio(std::span<const qint16>, std::span<const WordMark> marks) override {
            for (const WordMark& m : marks)
                at.push_back(m.code_point - 1);
            return at.size() < 5;
        }
    } marks;
    auto flite = make_flite_synthesizer();
    QVERIFY(flite->open());
    for (const VoiceToken& t : flite->voices()) {
        if (t.GetDescription() == rms)
            QVERIFY(flite->select_voice(t.Id()));
    }
    QVERIFY(flite->synthesize(text, marks));
    QCOMPARE(marks.at.size(), size_t(5));
    QCOMPARE(marks.at[0], 0);
    for (size_t i = 1; i < marks.at.size(); ++i)
        QCOMPARE(marks.at[i], 6 + int(i - 1) * 64);
}

// One sentence of about twenty seconds, purged after its second word: the stream ends once
// without waiting for the sentence to end, and the next text starts cleanly.
void TestEngines::purge_stops_inside_a_long_flite_sentence() {
    QString sentence = QStringLiteral("This");
    for (int i = 0; i < 50; ++i)
        sentence += QStringLiteral(" long sentence");
    sentence += u'.';
    auto alone = make_flite_synthesizer();
    QVERIFY(alone->open());
    Discard whole;
    QVERIFY(alone->synthesize(sentence, whole));
    QVERIFY(whole.samples > 16000 * 15);

    auto v = voice(make_speech_synthesizer(), std::make_shared<NullStream>());
    QVERIFY(v);
    QVERIFY(v->setVoice(*find_voice(v->GetVoices(), rms)));
    Recorder log(*v);
    m_samples = 0;
    int first = 0;
    QVERIFY(v->Speak(sentence, SVSFlagsAsync, &first));
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, first) >= 2, 20000);
    QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
    QVERIFY(log.wait_end(first, 10000));
    QVERIFY(v->WaitUntilDone(10000));
    const qint64 made = m_samples;
    QVERIFY2(made < whole.samples / 2,
             qPrintable(QStringLiteral("%1 of %2 samples made").arg(made).arg(whole.samples)));
    const int words_at_end = log.count(Event::Word, first);

    int second = 0;
    QVERIFY(v->Speak(QStringLiteral("hello"), SVSFlagsAsync, &second));
    QVERIFY(log.wait_end(second, 10000));
    QCOMPARE(log.ends(first), 1);
    QCOMPARE(log.count(Event::Word, first), words_at_end);
    QCOMPARE(log.count(Event::Start, second), 1);
    QCOMPARE(selected_words(std::vector<Event>(log.events.end() - 3, log.events.end()),
                            QStringLiteral("hello")),
             QStringList{QStringLiteral("hello")});
    QCOMPARE(log.ends(second), 1);
    QVERIFY(m_samples > made);
}

void TestEngines::default_pair_is_two_voices_data() {
    QTest::addColumn<bool>("flite");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // B is festival's HTS voice where it is installed, flite's slt otherwise.
    QTest::newRow("both engines") << true << rms << QString();
    QTest::newRow("espeak-ng alone") << false << espeak_male << espeak_female;
}

// The default positions on this machine's voice list name two different voices, and the
// same word spoken by them differs in pitch: B (female) well above A (male).
void TestEngines::default_pair_is_two_voices() {
    QFETCH(bool, flite);
    QFETCH(QString, a);
    QFETCH(QString, b);
    if (b.isEmpty())
        b = have_festival() ? slt_hts : slt;
    auto v = voice(flite ? make_speech_synthesizer() : make_espeak_synthesizer());
    QVERIFY(v);
    QStringList entries;
    for (const VoiceToken& t : v->GetVoices())
        entries << t.GetDescription();
    const DefaultVoices defaults = default_voice_positions(entries);
    QVERIFY(defaults.a != defaults.b);
    QCOMPARE(entries.value(defaults.a), a);
    QCOMPARE(entries.value(defaults.b), b);

    const WavInfo wav_a = render(*v, a, QStringLiteral("water"), 22);
    const double pitch_a = median_pitch(wav_a.samples, wav_a.rate);
    const WavInfo wav_b = render(*v, b, QStringLiteral("water"), 22);
    const double pitch_b = median_pitch(wav_b.samples, wav_b.rate);
    QVERIFY2(pitch_a > 60 && pitch_b > pitch_a * 1.3,
             qPrintable(QStringLiteral("A %1 Hz, B %2 Hz").arg(pitch_a).arg(pitch_b)));
}

void TestEngines::every_rate_step_changes_the_speed_data() {
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("rates");
    const QList<int> five{-10, -5, 0, 5, 10};
    QList<int> all;
    for (int r = -10; r <= 10; ++r)
        all << r;
    const QString word = QStringLiteral("pronunciation");
    const QString sentence = QStringLiteral("Slow speech helps a learner hear each word.");
    QTest::newRow("flite, one word") << rms << word << five;
    QTest::newRow("espeak-ng, one word") << espeak_male << word << five;
    QTest::newRow("flite, every step") << slt << sentence << all;
    QTest::newRow("espeak-ng, every step") << espeak_female << sentence << all;
    QTest::newRow("festival, one word") << slt_hts << word << five;
    QTest::newRow("festival, every step") << slt_hts << sentence << all;
}

// Each faster rate gives shorter audio; a sentence at -10 takes well over twice as long as
// at 0, and at 10 less than half as long.
void TestEngines::every_rate_step_changes_the_speed() {
    QFETCH(QString, voice);
    SKIP_ROW_WITHOUT_FESTIVAL(voice);
    QFETCH(QString, text);
    QFETCH(QList<int>, rates);
    auto v = this->voice(make_speech_synthesizer());
    QVERIFY(v);
    std::map<int, double> seconds;
    for (int rate : rates) {
        const WavInfo wav = render(*v, voice, text, 22, rate);
        QVERIFY(wav.ok);
        seconds[rate] = double(wav.frames) / wav.rate;
    }
    for (auto it = std::next(seconds.begin()); it != seconds.end(); ++it)
        QVERIFY2(it->second < std::prev(it)->second,
                 qPrintable(QStringLiteral("rate %1: %2 s, rate %3: %4 s")
                                .arg(std::prev(it)->first)
                                .arg(std::prev(it)->second)
                                .arg(it->first)
                                .arg(it->second)));
    if (rates.size() == 21) {
        QVERIFY(seconds[-10] > 2.5 * seconds[0]);
        QVERIFY(seconds[-10] > 1.2 * seconds[-7]);
        QVERIFY(seconds[10] < seconds[0] / 2);
    }
}

void TestEngines::espeak_pieces_end_at_breaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("next"); // the text after the cut
    QTest::newRow("the rest fits") << QStringLiteral("One. Two.") << 0 << 9 << QString();
    QTest::newRow("blank line before a sentence end")
        << QStringLiteral("Aa aa.\n\nBb. Cc dd ee ff") << 0 << 14
        << QStringLiteral("Bb. Cc dd ee ff");
    QTest::newRow("blank line of spaces, CR LF") << QStringLiteral("Aa aa\r\n \r\nBb cc. Dd ee ff")
                                                 << 0 << 18 << QStringLiteral("Bb cc. Dd ee ff");
    QTest::newRow("sentence end before white space")
        << QStringLiteral("Aa bb. Cc dd ee ff gg") << 0 << 12 << QStringLiteral("Cc dd ee ff gg");
    QTest::newRow("two spaces after a full stop")
        << QStringLiteral("Aa bb.  Cc dd ee ff gg") << 0 << 12 << QStringLiteral("Cc dd ee ff gg");
    QTest::newRow("full-width stop")
        << QStringLiteral("\u4F60\u597D\u3002 \u4F60\u597D\u4F60\u597D") << 0 << 6
        << QStringLiteral("\u4F60\u597D\u4F60\u597D");
    QTest::newRow("white space only")
        << QStringLiteral("aaaa bbbb cccc dddd") << 0 << 12 << QStringLiteral("cccc dddd");
    QTest::newRow("from inside the text")
        << QStringLiteral("Aa. Bb cc. Dd ee. Ff gg") << 4 << 10 << QStringLiteral("Dd ee. Ff gg");
    QTest::newRow("no break: not inside a pair")
        << QStringLiteral("aaa\U0001F600bbb") << 0 << 4 << QStringLiteral("\U0001F600bbb");
    QTest::newRow("a break only in the first half is not taken")
        << QStringLiteral("A. bbbbbbbbbbbbbbbbb") << 0 << 10 << QStringLiteral("bbbbbbbbbb");
}

void TestEngines::espeak_pieces_end_at_breaks() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, most);
    QFETCH(QString, next);
    const qsizetype end = espeak_piece_end(text, from, most);
    QVERIFY(end > from && end - from <= most);
    QCOMPARE(text.mid(end), next);
}

// A text several times the engine's piece: every word is marked once, in order, at its own
// place, also after the cuts and after characters outside the BMP.
void TestEngines::espeak_marks_words_across_its_pieces() {
    const QStringList vocabulary{"apple", "river", "window", "garden", "music", "yellow"};
    QString text;
    std::vector<qsizetype> starts; // UTF-16 start of each word
    for (int i = 0; i < 9000; ++i) {
        if (i % 100 == 0 && i > 0)
            text += QStringLiteral("\n\n\U0001D400 "); // a blank line, a letter outside the BMP
        starts.push_back(text.size());
        text += vocabulary[i % vocabulary.size()];
        text += i % 10 == 9 ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    QVERIFY(text.size() > 3 * 16384);
    struct Marks final : SynthesisSink {
        std::vector<int> code_points;
        bool audio(std::span<const qint16>, std::span<const WordMark> words) override {
            for (const WordMark& w : words)
                code_points.push_back(w.code_point);
            return true;
        }
    } marks;
    auto engine = make_espeak_synthesizer();
    QVERIFY(engine->open());
    QVERIFY(engine->select_voice(QStringLiteral("gmw/en-US")));
    QVERIFY(engine->synthesize(text, marks));
    std::vector<qsizetype> utf16_of; // code point (0-based) to UTF-16 position
    for (qsizetype at = 0; at < text.size(); ++at)
        if (!text.at(at).isLowSurrogate())
            utf16_of.push_back(at);
    std::vector<qsizetype> marked;
    for (const int cp : marks.code_points) {
        QVERIFY(cp >= 1 && cp <= int(utf16_of.size()));
        qsizetype at = utf16_of[size_t(cp - 1)];
        while (at < text.size() && text.at(at).isSpace())
            ++at; // after a sentence end the engine marks the space before the word
        if (text.at(at).isHighSurrogate())
            continue; // the letter outside the BMP may be read as a word of its own
        marked.push_back(at);
    }
    for (size_t i = 0; i < std::min(marked.size(), starts.size()); ++i)
        QVERIFY2(
            marked[i] == starts[i],
            qPrintable(
                QStringLiteral("word %1 at %2, marked %3").arg(i).arg(starts[i]).arg(marked[i])));
    QCOMPARE(marked.size(), starts.size());
}

// "Chinese (Mandarin)" is the pinyin voice: 你好 in Mandarin sounds with tones, not English
// letters and tone numbers.
void TestEngines::mandarin_voice_reads_chinese_sounds() {
    auto v = voice(make_espeak_synthesizer());
    QVERIFY(v);
    const auto mandarin = find_voice(v->GetVoices(), QStringLiteral("Chinese (Mandarin)"));
    QVERIFY(mandarin);
    Status status;
    const QString phonemes = espeak_phonemes(mandarin->Id(), QStringLiteral("你好"), &status);
    QVERIFY2(status, qPrintable(status.message));
    QVERIFY2(phonemes.contains(QStringLiteral("n'i")) &&
                 phonemes.contains(QStringLiteral("X'Au214")),
             qPrintable(phonemes));
    QVERIFY2(!phonemes.contains(QStringLiteral("(en)")), qPrintable(phonemes));
    const QString english =
        espeak_phonemes(QStringLiteral("gmw/en-US"), QStringLiteral("你好"), &status);
    QVERIFY(status);
    QVERIFY(english != phonemes);
    // In IPA, as the look-up writes a new word's transcription from it.
    const QString ipa =
        espeak_phonemes(QStringLiteral("gmw/en"), QStringLiteral("abandon"), &status, true);
    QVERIFY2(status, qPrintable(status.message));
    QCOMPARE(ipa, QStringLiteral("ɐbˈandən"));
}

// A mixed text through a flite voice: each run is spoken by its own voice, as long as it is
// alone, and the words of both scripts are selected in order within one stream.
void TestEngines::mixed_text_reads_each_script_in_its_voice() {
    const QString text = QStringLiteral("你好, world. Hello, 世界。");
    auto counting =
        std::make_unique<CountingSynthesizer>(make_speech_synthesizer(), m_samples, true);
    CountingSynthesizer* log = counting.get();
    Status status;
    auto v = Voice::create(std::move(counting), &status);
    QVERIFY2(v, qPrintable(status.message));
    const auto mandarin = find_voice(v->GetVoices(), QStringLiteral("Chinese (Mandarin)"));
    const auto english = find_voice(v->GetVoices(), slt);
    QVERIFY(mandarin && english);
    Recorder events(*v);
    const WavInfo mixed_wav = render(*v, slt, text, 22);
    QVERIFY(mixed_wav.ok);
    QVERIFY(events.wait_end(1, 10000));
    QCoreApplication::processEvents();

    const std::vector<CountingSynthesizer::Call> calls = log->calls();
    QCOMPARE(int(calls.size()), 3);
    const QStringList runs{QStringLiteral("你好"), QStringLiteral(", world. Hello, "),
                           QStringLiteral("世界。")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(calls[size_t(i)].text, runs[i]);
        QCOMPARE(calls[size_t(i)].voice, i == 1 ? english->Id() : mandarin->Id());
    }
    QCOMPARE(events.count(Event::Start), 1);
    QCOMPARE(events.ends(), 1);
    QCOMPARE(selected_words(events.events, text),
             QStringList({"你", "好", "world", "Hello", "世", "界"}));
    int last = -1;
    for (const Event& e : events.events) {
        if (e.kind != Event::Word)
            continue;
        QVERIFY(e.character > last);
        last = e.character;
        const QString word = text.mid(e.character, e.length);
        QVERIFY2(!word.trimmed().isEmpty() && word.trimmed() == word, qPrintable(word));
    }

    // The same runs, each alone in its voice, add up to the mixed export.
    v->setMandarinForChinese(false);
    double alone = 0;
    for (int i = 0; i < 3; ++i) {
        const WavInfo part = render(*v, i == 1 ? slt : mandarin->GetDescription(), runs[i], 22);
        QVERIFY(part.ok);
        alone += double(part.frames) / part.rate;
    }
    const double together = double(mixed_wav.frames) / mixed_wav.rate;
    QVERIFY2(std::abs(together - alone) < 0.02,
             qPrintable(QStringLiteral("%1 s mixed, %2 s alone").arg(together).arg(alone)));
    // Off, the English voice takes the whole text in one call and passes over the Han.
    const size_t before = log->calls().size();
    const WavInfo off = render(*v, slt, text, 22);
    QVERIFY(off.ok);
    QCOMPARE(log->calls().size(), before + 1);
    QVERIFY(double(off.frames) / off.rate < together - 0.3);
}

QTEST_GUILESS_MAIN(TestEngines)
#include "test_engines.moc"
