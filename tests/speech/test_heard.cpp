// Word events and the end of each stream as the learner hears them: the sound server's sink is
// recorded from its monitor while words are spoken, and the onsets found in the recording are
// set against the events. Run against a server named by PULSE_SERVER (sound_server.sh or
// sound_server.sh --pipewire start one).

#include "monitor.h"
#include "speech_fixture.h"

#include "speech/device_stream.h"

#include <QProcessEnvironment>
#include <QtTest>

using namespace speech;
using speech_test::Event;
using speech_test::Monitor;
using speech_test::Recorder;

namespace {

// Each word is 80 ms of tone and then 220 ms of silence (none after the last), with its mark
// at the tone's start: every word has an onset that can be found.
class GappedSynthesizer final : public Synthesizer {
public:
    Status open() override { return Status::success(); }
    std::vector<VoiceToken> voices() override {
        return {{QStringLiteral("a"), QStringLiteral("A")}};
    }
    int sample_rate() const override { return 16000; }
    Status select_voice(const QString&) override { return Status::success(); }
    Status set_rate(int) override { return Status::success(); }
    Status synthesize(const QString& text, SynthesisSink& sink) override {
        std::vector<qint16> word(16000 * 300 / 1000, 0);
        for (size_t i = 0; i < size_t(16000 * 80 / 1000); ++i)
            word[i] = qint16(i % 32 < 16 ? 12000 : -12000);
        const std::span<const qint16> tone(word.data(), size_t(16000 * 80 / 1000));
        qint64 sample = 0;
        int code_point = 1;
        const QStringList words = text.split(u' ');
        for (const QString& w : words) {
            const WordMark mark{sample, code_point};
            // The last word ends with its tone: its stream's end is its last audible sample.
            if (!sink.audio(&w == &words.back() ? tone : std::span<const qint16>(word), {&mark, 1}))
                return Status::success();
            sample += qint64(word.size());
            code_point += int(w.toUcs4().size()) + 1;
        }
        return Status::success();
    }
};

} // namespace

class TestHeard final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("PULSE_SERVER names no sound server (run through sound_server.sh)");
    }

    // Six words, one stream each as browse mode speaks them, then a sentence of six. The times
    // are real ones, taken by this process and the server: a machine busy with other work can
    // delay either by more than the bounds, so the whole recording is made up to three times
    // and the bounds must hold in one of them.
    void words_are_heard_when_their_events_come() {
        QStringList tries;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            Timing t;
            record_words(t);
            if (QTest::currentTestFailed())
                return;
            tries << QStringLiteral("attempt %1:\n%2").arg(attempt).arg(t.figures.join(u'\n'));
            if (qEnvironmentVariableIsSet("VT_SHOW_TIMES"))
                qInfo("%s", qPrintable(tries.back()));
            if (t.worst_word <= 50 && t.worst_end <= 150)
                return;
        }
        QFAIL(qPrintable(QStringLiteral("no attempt within 50 ms of each onset and 150 ms of "
                                        "each last sample:\n") +
                         tries.join(u'\n')));
    }

private:
    struct Timing {
        QStringList figures;
        double worst_word = 0, worst_end = 0;
    };

    // One recording of the six words and the sentence, with each event set against its sound.
    void record_words(Timing& t) {
        Status status;
        auto v = Voice::create(std::make_unique<GappedSynthesizer>(), &status);
        QVERIFY(v);
        auto device = std::dynamic_pointer_cast<DeviceStream>(v->AudioOutputStream());
        QVERIFY(device);
        Recorder log(*v);
        Monitor monitor(log.clock(), QProcessEnvironment::systemEnvironment());
        QVERIFY(monitor.start());
        QTest::qWait(300);
        std::vector<int> streams;
        const QStringList texts = {QStringLiteral("one"),
                                   QStringLiteral("two"),
                                   QStringLiteral("three"),
                                   QStringLiteral("four"),
                                   QStringLiteral("five"),
                                   QStringLiteral("six"),
                                   QStringLiteral("a sentence of six words here")};
        for (const QString& text : texts) {
            int n = 0;
            QVERIFY(v->Speak(text, SVSFlagsAsync, &n));
            QVERIFY(log.wait_end(n, 10000));
            QVERIFY2(device->heard_on_device(), qPrintable(text));
            streams.push_back(n);
            QTest::qWait(400);
        }
        monitor.stop();
        const std::vector<Monitor::Burst> bursts = monitor.bursts();
        std::vector<const Event*> words;
        for (const Event& e : log.events)
            if (e.kind == Event::Word)
                words.push_back(&e);
        QCOMPARE(int(words.size()), 12);
        QCOMPARE(int(bursts.size()), 12);
        for (size_t i = 0; i < words.size(); ++i) {
            const double heard = monitor.time_ms(bursts[i].first);
            const double off = double(words[i]->at_ms) - heard;
            t.worst_word = std::max(t.worst_word, std::abs(off));
            t.figures << QStringLiteral("word %1: event %2 ms after its onset")
                             .arg(i)
                             .arg(off, 0, 'f', 1);
        }
        // Each stream's end against its last audible sample (the sentence's is its last word's).
        for (size_t s = 0; s < streams.size(); ++s) {
            const size_t last_burst = s < 6 ? s : 11;
            const double last_heard = monitor.time_ms(bursts[last_burst].last);
            for (const Event& e : log.events)
                if (e.kind == Event::End && e.stream == streams[s]) {
                    const double off = double(e.at_ms) - last_heard;
                    t.worst_end = std::max(t.worst_end, std::abs(off));
                    t.figures << QStringLiteral("stream %1: end %2 ms after its last sample")
                                     .arg(s)
                                     .arg(off, 0, 'f', 1);
                }
        }
    }
};

QTEST_GUILESS_MAIN(TestHeard)
#include "test_heard.moc"
