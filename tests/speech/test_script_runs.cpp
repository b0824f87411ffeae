// Cutting a text into runs by script, and speaking the runs in their voices as one stream.

#include "speech/script_runs.h"
#include "speech/script_voices.h"

#include <QtTest>

#include <mutex>

using namespace speech;

Q_DECLARE_METATYPE(std::vector<ScriptRun>)

namespace {

// "H" for a Han run, "O" for Other, each with its text: "H:你好|O:, world".
QString describe(QStringView text, const std::vector<ScriptRun>& runs) {
    QStringList parts;
    for (const ScriptRun& r : runs)
        parts << (r.script == Script::Han ? QStringLiteral("H:") : QStringLiteral("O:")) +
                     text.sliced(r.from, r.length).toString();
    return parts.join(u'|');
}

// Two voices at different rates: "main" at 16 kHz and "han" at 22.05 kHz. Each code point is
// 10 ms of a constant sample with a mark at its start; the calls are logged.
class TwoRateSynthesizer final : public Synthesizer {
public:
    struct Call {
        QString voice, text;
        int rate;
    };
    Status open() override { return Status::success(); }
    std::vector<VoiceToken> voices() override {
        return {VoiceToken(QStringLiteral("main"), QStringLiteral("Main")),
                VoiceToken(QStringLiteral("han"), QStringLiteral("Han"))};
    }
    int sample_rate() const override { return m_voice == QLatin1String("han") ? 22050 : 16000; }
    Status select_voice(const QString& id) override {
        m_voice = id;
        return Status::success();
    }
    Status set_rate(int rate) override {
        m_rate = rate;
        return Status::success();
    }
    Status synthesize(const QString& text, SynthesisSink& sink) override {
        calls.push_back({m_voice, text, m_rate});
        const QList<uint> points = text.toUcs4();
        const std::vector<qint16> chunk(size_t(sample_rate() / 100), 1000);
        for (int i = 0; i < points.size(); ++i) {
            const WordMark mark{qint64(i) * qint64(chunk.size()), i + 1};
            if (!sink.audio(chunk, {&mark, 1}))
                break;
        }
        return Status::success();
    }
    QString han_voice_for(const QString& main) const override {
        return main == QLatin1String("han") ? QString() : QStringLiteral("han");
    }

    std::vector<Call> calls;

private:
    QString m_voice = QStringLiteral("main");
    int m_rate = 0;
};

struct Collect final : SynthesisSink {
    std::vector<qint16> samples;
    std::vector<WordMark> marks;
    int stop_after = -1; // calls before it says stop
    bool audio(std::span<const qint16> s, std::span<const WordMark> w) override {
        samples.insert(samples.end(), s.begin(), s.end());
        marks.insert(marks.end(), w.begin(), w.end());
        return stop_after < 0 || --stop_after > 0;
    }
};

} // namespace

class TestScriptRuns final : public QObject {
    Q_OBJECT
private slots:
    void runs_by_script_data();
    void runs_by_script();
    void runs_are_spoken_in_their_voices_as_one_stream();
    void without_han_it_is_one_plain_call_data();
    void without_han_it_is_one_plain_call();
    void a_stop_ends_every_run();
};

void TestScriptRuns::runs_by_script_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("runs");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no Han") << QStringLiteral("Hello, world.\n")
                            << QStringLiteral("O:Hello, world.\n");
    QTest::newRow("mixed sentence") << QStringLiteral("你好, world. Hello, 世界。")
                                    << QStringLiteral("H:你好|O:, world. Hello, |H:世界。");
    QTest::newRow("Latin inside Han")
        << QStringLiteral("我喜欢Python编程") << QStringLiteral("H:我喜欢|O:Python|H:编程");
    QTest::newRow("full-width digits and punctuation")
        << QStringLiteral("（２０２６年）价格：１２元！OK")
        << QStringLiteral("H:（２０２６年）价格：１２元！|O:OK");
    QTest::newRow("full-width forms with no Han stay Other")
        << QStringLiteral("Ｈｉ！ yes") << QStringLiteral("O:Ｈｉ！ yes");
    QTest::newRow("white space between Han joins")
        << QStringLiteral("你好 　世界 end") << QStringLiteral("H:你好 　世界|O: end");
    QTest::newRow("quotes around Han") << QStringLiteral("He said \u201C你好\u201D.")
                                       << QStringLiteral("O:He said |H:\u201C你好\u201D|O:.");
    QTest::newRow("emoji beside Han")
        << QStringLiteral("😀你好😀") << QStringLiteral("O:😀|H:你好|O:😀");
    QTest::newRow("CR LF between scripts") << QStringLiteral("你好\r\nHello\r\n世界")
                                           << QStringLiteral("H:你好|O:\r\nHello\r\n|H:世界");
    QTest::newRow("CR LF between Han lines")
        << QStringLiteral("你好\r\n世界") << QStringLiteral("H:你好\r\n世界");
    QTest::newRow("Extension B ideograph")
        << QStringLiteral("a\U00020000b") << QStringLiteral("O:a|H:\U00020000|O:b");
}

void TestScriptRuns::runs_by_script() {
    QFETCH(QString, text);
    QFETCH(QString, runs);
    const std::vector<ScriptRun> got = script_runs(text);
    QCOMPARE(describe(text, got), runs);
    // They cover the text in order, never cut a surrogate pair, and alternate.
    qsizetype at = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].from, at);
        QVERIFY(got[i].length > 0);
        QVERIFY(!text.at(at).isLowSurrogate());
        if (i > 0)
            QVERIFY(got[i].script != got[i - 1].script);
        at += got[i].length;
    }
    QCOMPARE(at, text.size());
}

// Each run goes to its voice at the rate asked for; the marks point into the whole text and
// the Han run's audio is resampled to the main voice's rate, following the runs before it.
void TestScriptRuns::runs_are_spoken_in_their_voices_as_one_stream() {
    TwoRateSynthesizer synth;
    Collect sink;
    const QString text = QStringLiteral("ab 你好😀c");
    QVERIFY(synth.select_voice(QStringLiteral("main")));
    QVERIFY(
        synthesize_by_script(synth, text, QStringLiteral("main"), QStringLiteral("han"), 3, sink));
    QCOMPARE(synth.calls.size(), size_t(3));
    QCOMPARE(synth.calls[0].voice, QStringLiteral("main"));
    QCOMPARE(synth.calls[0].text, QStringLiteral("ab "));
    QCOMPARE(synth.calls[1].voice, QStringLiteral("han"));
    QCOMPARE(synth.calls[1].text, QStringLiteral("你好"));
    QCOMPARE(synth.calls[2].voice, QStringLiteral("main"));
    QCOMPARE(synth.calls[2].text, QStringLiteral("😀c"));
    for (const auto& call : synth.calls)
        QCOMPARE(call.rate, 3);
    QCOMPARE(synth.sample_rate(), 16000); // the main voice is selected again

    // Code points 1..7 in order (the emoji is one), each 10 ms after the one before at 16 kHz.
    QCOMPARE(int(sink.marks.size()), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(sink.marks[size_t(i)].code_point, i + 1);
        QVERIFY2(std::abs(sink.marks[size_t(i)].sample - i * 160) <= 2,
                 qPrintable(QString::number(sink.marks[size_t(i)].sample)));
    }
    // 70 ms at 16 kHz in all, the Han run's 20 ms resampled.
    QVERIFY2(std::abs(qint64(sink.samples.size()) - 1120) <= 4,
             qPrintable(QString::number(sink.samples.size())));
}

void TestScriptRuns::without_han_it_is_one_plain_call_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("han_voice");
    QTest::newRow("English text") << QStringLiteral("Hello, world.\r\n") << QStringLiteral("han");
    QTest::newRow("Mandarin off") << QStringLiteral("Hello 你好") << QString();
}

void TestScriptRuns::without_han_it_is_one_plain_call() {
    QFETCH(QString, text);
    QFETCH(QString, han_voice);
    TwoRateSynthesizer synth;
    Collect sink;
    QVERIFY(synthesize_by_script(synth, text, QStringLiteral("main"), han_voice, 0, sink));
    QCOMPARE(synth.calls.size(), size_t(1));
    QCOMPARE(synth.calls[0].text, text);
    QCOMPARE(synth.calls[0].voice, QStringLiteral("main"));
    QCOMPARE(qsizetype(sink.samples.size()), text.toUcs4().size() * 160);
}

// A purge says stop through the sink: no run after it is spoken.
void TestScriptRuns::a_stop_ends_every_run() {
    TwoRateSynthesizer synth;
    Collect sink;
    sink.stop_after = 2;
    QVERIFY(synthesize_by_script(synth, QStringLiteral("ab你好cd世界"), QStringLiteral("main"),
                                 QStringLiteral("han"), 0, sink));
    QCOMPARE(synth.calls.size(), size_t(1));
    QCOMPARE(sink.marks.size(), size_t(2));
}

QTEST_GUILESS_MAIN(TestScriptRuns)
#include "test_script_runs.moc"
