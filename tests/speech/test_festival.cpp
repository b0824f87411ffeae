// festival's HTS voice through its worker process: the line protocol both ways, the voice
// list, word marks in order and inside the audio, a purge inside a long text, a voice that is
// not there, and a worker that dies. The engine's rows beside the other engines' are in
// test_engines.cpp.

#include "speech/festival_protocol.h"
#include "speech/synthesizer.h"
#include "speech_fixture.h"

#include <QDir>
#include <QtTest>

#include <signal.h>

using namespace speech;
namespace fp = speech::festival_protocol;
using speech_test::Event;
using speech_test::find_voice;
using speech_test::Recorder;
using speech_test::selected_words;

Q_DECLARE_METATYPE(fp::Request)
Q_DECLARE_METATYPE(fp::Reply)

namespace {

const QString slt_hts = QStringLiteral("English (America), female, natural (slt, HTS)");
const QString slt_hts_id = QStringLiteral("cmu_us_slt_arctic_hts");

#define SKIP_WITHOUT_FESTIVAL()                                                                    \
    do {                                                                                           \
        if (!make_festival_synthesizer()->open())                                                  \
            QSKIP("festival or its slt HTS voice is not installed (festival, "                     \
                  "festvox-us-slt-hts)");                                                          \
    } while (false)

// Every sample and every mark, with the sample count at which each mark arrived; stops after
// stop_after marks when that is set.
struct Collect final : SynthesisSink {
    std::vector<qint16> samples;
    std::vector<WordMark> marks;
    std::vector<qint64> arrived_at;
    size_t stop_after = 0;
    bool audio(std::span<const qint16> s, std::span<const WordMark> w) override {
        for (const WordMark& m : w) {
            marks.push_back(m);
            arrived_at.push_back(qint64(samples.size()));
        }
        samples.insert(samples.end(), s.begin(), s.end());
        return stop_after == 0 || marks.size() < stop_after;
    }
};

std::unique_ptr<Synthesizer> open_festival() {
    auto synth = make_festival_synthesizer();
    if (!synth->open() || !synth->select_voice(slt_hts_id))
        return nullptr;
    return synth;
}

// The process ids of this process's children.
QList<int> child_processes() {
    QList<int> pids;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : f.readAll().split(' '))
            if (!pid.trimmed().isEmpty())
                pids << pid.trimmed().toInt();
    }
    return pids;
}

} // namespace

class TestFestival final : public QObject {
    Q_OBJECT

private slots:
    void requests_both_ways_data();
    void requests_both_ways();
    void replies_both_ways_data();
    void replies_both_ways();
    void replies_arrive_in_any_cuts();
    void unreadable_replies_data();
    void unreadable_replies();
    void voice_is_listed();
    void marks_in_order_inside_the_audio_data();
    void marks_in_order_inside_the_audio();
    void purge_inside_a_long_text();
    void long_word_in_pieces();
    void missing_voice_is_a_clear_error();
    void dead_worker_is_replaced();
};

void TestFestival::requests_both_ways_data() {
    QTest::addColumn<fp::Request>("request");
    QTest::addColumn<QByteArray>("line");
    using K = fp::Request::Kind;
    QTest::newRow("voices") << fp::Request{K::voices, {}, 1.0} << QByteArray("voices\n");
    QTest::newRow("voice") << fp::Request{K::voice, "cmu_us_slt_arctic_hts", 1.0}
                           << QByteArray("voice cmu_us_slt_arctic_hts\n");
    QTest::newRow("speed") << fp::Request{K::speed, {}, 0.25} << QByteArray("speed 0.25\n");
    QTest::newRow("say, punctuation and spaces kept")
        << fp::Request{K::say, "  \"Hi,\" (she) said \\ 3.5 ", 1.0}
        << QByteArray("say   \"Hi,\" (she) said \\ 3.5 \n");
    QTest::newRow("say nothing") << fp::Request{K::say, "", 1.0} << QByteArray("say \n");
}

// Each request is one line and reads back as itself.
void TestFestival::requests_both_ways() {
    QFETCH(fp::Request, request);
    QFETCH(QByteArray, line);
    const std::string encoded = fp::encode(request);
    QCOMPARE(QByteArray::fromStdString(encoded), line);
    const std::optional<fp::Request> decoded =
        fp::decode_request(std::string_view(encoded).substr(0, encoded.size() - 1));
    QVERIFY(decoded);
    QVERIFY(*decoded == request);
}

void TestFestival::replies_both_ways_data() {
    QTest::addColumn<fp::Reply>("reply");
    using K = fp::Reply::Kind;
    fp::Reply ok;
    fp::Reply error{K::error, "There is no festival voice \"x\".", {}, 0, {}, {}};
    fp::Reply voices{K::voices, {}, {"cmu_us_slt_arctic_hts", "kal_diphone"}, 0, {}, {}};
    fp::Reply none{K::voices, {}, {}, 0, {}, {}};
    fp::Reply audio{K::audio,
                    {},
                    {},
                    32000,
                    {{0, "The"}, {5280, "well-known"}, {9000, "42"}},
                    {0, 1, -1, 32767, -32768, 10, 0x0a0a, 0x0d0a}};
    fp::Reply silence{K::audio, {}, {}, 16000, {}, {}};
    QTest::newRow("ok") << ok;
    QTest::newRow("error") << error;
    QTest::newRow("voices") << voices;
    QTest::newRow("no voices") << none;
    QTest::newRow("audio, samples that look like line ends") << audio;
    QTest::newRow("audio, empty") << silence;
}

void TestFestival::replies_both_ways() {
    QFETCH(fp::Reply, reply);
    fp::ReplyDecoder decoder;
    decoder.feed(fp::encode(reply) + fp::encode(reply));
    for (int i = 0; i < 2; ++i) {
        const std::optional<fp::Reply> decoded = decoder.next();
        QVERIFY(decoded);
        QVERIFY(*decoded == reply);
    }
    QVERIFY(!decoder.next());
    QVERIFY(!decoder.failed());
    QVERIFY(decoder.idle());
}

// A reply split anywhere, even inside a sample, comes out whole once its last byte is in.
void TestFestival::replies_arrive_in_any_cuts() {
    fp::Reply audio{fp::Reply::Kind::audio, {}, {}, 32000, {{3, "Hello"}, {7, "world"}}, {}};
    for (int i = 0; i < 20; ++i)
        audio.samples.push_back(qint16(i * 1000 - 9000));
    const std::string bytes = fp::encode(audio) + fp::encode(fp::Reply{});
    fp::ReplyDecoder decoder;
    std::vector<fp::Reply> got;
    for (char c : bytes) {
        decoder.feed(std::string_view(&c, 1));
        while (std::optional<fp::Reply> r = decoder.next())
            got.push_back(*r);
    }
    QCOMPARE(got.size(), size_t(2));
    QVERIFY(got[0] == audio);
    QVERIFY(got[1].kind == fp::Reply::Kind::ok);
}

void TestFestival::unreadable_replies_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown word") << QByteArray("hello\n");
    QTest::newRow("audio without numbers") << QByteArray("audio x y z\n");
    QTest::newRow("negative sample count") << QByteArray("audio 32000 -2 0\n");
    QTest::newRow("no rate") << QByteArray("audio 0 2 0\n");
    QTest::newRow("mark without its token") << QByteArray("audio 32000 2 1\n12\n");
    QTest::newRow("mark that is no number") << QByteArray("audio 32000 2 1\nx Hello\n");
}

// A worker that says what cannot be read is taken as gone, never as a short answer.
void TestFestival::unreadable_replies() {
    QFETCH(QByteArray, bytes);
    fp::ReplyDecoder decoder;
    decoder.feed(bytes.toStdString());
    QVERIFY(!decoder.next());
    QVERIFY(decoder.failed());
    decoder.feed(fp::encode(fp::Reply{}));
    QVERIFY(!decoder.next());
}

// The HTS voice, described as the lists show it, after flite's and before espeak-ng's.
void TestFestival::voice_is_listed() {
    SKIP_WITHOUT_FESTIVAL();
    auto synth = make_festival_synthesizer();
    QVERIFY(synth->open());
    const std::vector<VoiceToken> tokens = synth->voices();
    QCOMPARE(tokens.size(), size_t(1));
    QCOMPARE(tokens[0].GetDescription(), slt_hts);
    QCOMPARE(tokens[0].Id(), slt_hts_id);
    QCOMPARE(tokens[0].Engine(), QStringLiteral("festival"));
    QCOMPARE(synth->sample_rate(), 32000);

    auto all = make_speech_synthesizer();
    QVERIFY(all->open());
    QStringList engines;
    for (const VoiceToken& t : all->voices())
        if (engines.isEmpty() || engines.back() != t.Engine())
            engines << t.Engine();
    QCOMPARE(engines, (QStringList{"flite", "festival", "espeak-ng"}));
}

void TestFestival::marks_in_order_inside_the_audio_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("one word") << QStringLiteral("pronunciation") << QStringList{"pronunciation"};
    QTest::newRow("numbers, hyphens, punctuation")
        << QStringLiteral("The well-known 42 birds, (quietly) flew home at 3.5 knots.")
        << QStringList{"The",  "well-known", "42", "birds", "quietly",
                       "flew", "home",       "at", "3.5",   "knots"};
    QTest::newRow("three sentences over lines")
        << QStringLiteral("One bird sang.\r\nTwo birds sang!\nWhy? Three sang.")
        << QStringList{"One", "bird", "sang", "Two", "birds", "sang", "Why", "Three", "sang"};
    // Characters outside the BMP count as one code point; Han and emoji are passed over.
    QTest::newRow("emoji, Han, curly quotes, accents")
        << QStringLiteral("😀 \u201CHello,\u201D 你好 it\u2019s caf\u00E9 \U0001D400 time.")
        << QStringList{"Hello", "it’s", "café", "time"};
}

// Each mark names a word of the text where it stands, in order; it arrives with the audio it
// starts in, and starts inside the audio.
void TestFestival::marks_in_order_inside_the_audio() {
    SKIP_WITHOUT_FESTIVAL();
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    auto synth = open_festival();
    QVERIFY(synth);
    Collect sink;
    QVERIFY(synth->synthesize(text, sink));
    QVERIFY(sink.samples.size() > size_t(words.size()) * 32000 / 10);
    QStringList said;
    const QList<uint> code_points = text.toUcs4();
    qint64 last = -1;
    for (size_t i = 0; i < sink.marks.size(); ++i) {
        const WordMark& m = sink.marks[i];
        QVERIFY(m.sample > last);
        QVERIFY(m.sample < qint64(sink.samples.size()));
        QVERIFY(m.sample < sink.arrived_at[i] + 1600 + 1);
        last = m.sample;
        // The word from its code point to the next space or closing mark.
        QString word;
        for (qsizetype c = m.code_point - 1; c < code_points.size(); ++c) {
            const QString ch =
                QString::fromUcs4(reinterpret_cast<const char32_t*>(&code_points[c]), 1);
            const bool point_in_number =
                ch == u'.' && c + 1 < code_points.size() && QChar(code_points[c + 1]).isDigit();
            if (ch.at(0).isSpace() ||
                (QStringLiteral(",.!?)\u201D").contains(ch) && !point_in_number))
                break;
            word += ch;
        }
        said << word;
    }
    QCOMPARE(said, words);
}

// A text of about a minute stopped at its third word: the engine returns at once, having made
// little more than the sentence it was in, and then speaks the next text from its start.
void TestFestival::purge_inside_a_long_text() {
    SKIP_WITHOUT_FESTIVAL();
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Sentence %1 of a long reading goes on for a while. ").arg(i);
    auto synth = open_festival();
    QVERIFY(synth);
    Collect whole;
    QVERIFY(synth->synthesize(text, whole));
    QVERIFY(whole.samples.size() > size_t(32000 * 40));

    Collect stopped;
    stopped.stop_after = 3;
    QVERIFY(synth->synthesize(text, stopped));
    QCOMPARE(stopped.marks.size(), size_t(3));
    QVERIFY2(stopped.samples.size() < whole.samples.size() / 10,
             qPrintable(QStringLiteral("%1 of %2 samples")
                            .arg(stopped.samples.size())
                            .arg(whole.samples.size())));

    Collect next;
    QVERIFY(synth->synthesize(QStringLiteral("Hello there."), next));
    QCOMPARE(next.marks.size(), size_t(2));
    QCOMPARE(next.marks[0].code_point, 1);
    QCOMPARE(next.marks[1].code_point, 7);

    // Through the voice: the stream ends once, and the next text speaks.
    auto v = Voice::create(open_festival(), nullptr, std::make_shared<NullStream>());
    QVERIFY(v);
    Recorder log(*v);
    int first = 0, second = 0;
    QVERIFY(v->Speak(text, SVSFlagsAsync, &first));
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Event::Word, first) >= 2, 20000);
    QVERIFY(v->Speak(QString(), SVSFPurgeBeforeSpeak));
    QVERIFY(log.wait_end(first, 10000));
    QVERIFY(v->Speak(QStringLiteral("hello"), SVSFlagsAsync, &second));
    QVERIFY(log.wait_end(second, 10000));
    QCOMPARE(log.ends(first), 1);
    QCOMPARE(log.count(Event::Word, second), 1);
}

// A "word" of 4,000 letters is said in pieces of 64, each marked where it stands, so that a
// stop takes hold between them instead of after minutes of audio.
void TestFestival::long_word_in_pieces() {
    SKIP_WITHOUT_FESTIVAL();
    QString word;
    quint32 x = 1;
    for (int i = 0; i < 4000; ++i) {
        x = x * 1103515245u + 12345u;
        word += QChar(u'a' + (x >> 16) % 26);
    }
    auto synth = open_festival();
    QVERIFY(synth);
    Collect sink;
    sink.stop_after = 5;
    QVERIFY(synth->synthesize(QStringLiteral("Start ") + word + QStringLiteral(" end."), sink));
    QCOMPARE(sink.marks.size(), size_t(5));
    QCOMPARE(sink.marks[0].code_point, 1);
    for (size_t i = 1; i < sink.marks.size(); ++i)
        QCOMPARE(sink.marks[i].code_point, 7 + int(i - 1) * 64);
    QVERIFY(sink.samples.size() < size_t(32000 * 30));
}

void TestFestival::missing_voice_is_a_clear_error() {
    SKIP_WITHOUT_FESTIVAL();
    auto synth = make_festival_synthesizer();
    QVERIFY(synth->open());
    const Status status = synth->select_voice(QStringLiteral("cmu_us_awb_arctic_hts"));
    QVERIFY(!status);
    QVERIFY2(status.message.contains(QStringLiteral("\"cmu_us_awb_arctic_hts\"")),
             qPrintable(status.message));
    // The voice chosen before is kept.
    Collect sink;
    QVERIFY(synth->synthesize(QStringLiteral("Still here."), sink));
    QCOMPARE(sink.marks.size(), size_t(2));

    auto all = make_speech_synthesizer();
    QVERIFY(all->open());
    const Status through_all = all->select_voice(QStringLiteral("festival:nobody"));
    QVERIFY(!through_all);
    QVERIFY(through_all.message.contains(QStringLiteral("\"festival:nobody\"")));
}

// A worker killed between two texts is started again for the next one.
void TestFestival::dead_worker_is_replaced() {
    SKIP_WITHOUT_FESTIVAL();
    const QList<int> before = child_processes();
    auto synth = open_festival();
    QVERIFY(synth);
    QList<int> workers;
    for (int pid : child_processes())
        if (!before.contains(pid))
            workers << pid;
    QCOMPARE(workers.size(), 1);
    QCOMPARE(::kill(workers[0], SIGKILL), 0);
    Collect first;
    QVERIFY(synth->synthesize(QStringLiteral("Back again."), first));
    QCOMPARE(first.marks.size(), size_t(2));
    QVERIFY(first.samples.size() > 32000 / 2);
}

QTEST_GUILESS_MAIN(TestFestival)
#include "test_festival.moc"
