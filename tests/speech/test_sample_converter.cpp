// The sample converter: resampled, encoded speech keeps its shape in every kind of output,
// and samples past full scale clip instead of wrapping around.

#include "speech/sample_converter.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using namespace speech;

namespace {

constexpr int input_rate = 22050;

// Converts in pieces, as the voice hands them over, then flushes.
QByteArray convert(const std::vector<float>& in, const AudioFormat& format) {
    SampleConverter converter(input_rate, format);
    QByteArray out;
    for (size_t at = 0; at < in.size(); at += 1000)
        converter.process(std::span(in).subspan(at, std::min<size_t>(1000, in.size() - at)), out);
    converter.flush(out);
    return out;
}

} // namespace

class TestSampleConverter final : public QObject {
    Q_OBJECT
private slots:
    void keeps_the_shape_data();
    void keeps_the_shape();
    void clips_past_full_scale_data() { keeps_the_shape_data(); }
    void clips_past_full_scale();
};

void TestSampleConverter::keeps_the_shape_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("44.1 kHz 16-bit stereo") << 35;
    QTest::newRow("22.05 kHz 16-bit mono, no resampling") << 22;
    QTest::newRow("22.05 kHz 8-bit stereo, no resampling") << 21;
    QTest::newRow("8 kHz 8-bit mono") << 4;
    QTest::newRow("48 kHz 8-bit stereo") << 37;
    QTest::newRow("11.025 kHz 16-bit mono") << 10;
}

// A 440 Hz tone comes out as the same tone at the output rate, in both channels alike.
void TestSampleConverter::keeps_the_shape() {
    QFETCH(int, type);
    const AudioFormat format(type);
    const int n = input_rate / 2;
    const double w = 2 * std::numbers::pi * 440;
    std::vector<float> in(n);
    for (int i = 0; i < n; ++i)
        in[size_t(i)] = float(0.5 * std::sin(w * i / input_rate));
    const QByteArray out = convert(in, format);

    QCOMPARE(out.size() % format.block_align(), 0);
    const qint64 frames = out.size() / format.block_align();
    const qint64 expected = qint64(n) * format.sample_rate() / input_rate;
    QVERIFY2(std::abs(frames - expected) <= 2, qPrintable(QString::number(frames)));
    if (format.channels() == 2) {
        const int width = format.bits() / 8;
        for (qint64 f = 0; f < frames; ++f)
            QCOMPARE(out.mid(f * 2 * width, width), out.mid(f * 2 * width + width, width));
    }
    std::vector<float> mono;
    decode_to_mono(out.constData(), frames, format, mono);
    double error = 0;
    const qint64 edge = 64; // the resampler's filter rings at the two ends
    for (qint64 f = edge; f < frames - edge; ++f) {
        const double ideal = 0.5 * std::sin(w * double(f) / format.sample_rate());
        error += (mono[size_t(f)] - ideal) * (mono[size_t(f)] - ideal);
    }
    const double rms = std::sqrt(error / double(frames - 2 * edge));
    QVERIFY2(rms < (format.bits() == 8 ? 0.006 : 0.0005), qPrintable(QString::number(rms)));
}

// Half a second far above full scale, then half a second far below.
void TestSampleConverter::clips_past_full_scale() {
    QFETCH(int, type);
    const AudioFormat format(type);
    std::vector<float> in(input_rate, 1.5f);
    std::fill(in.begin() + input_rate / 2, in.end(), -1.5f);
    const QByteArray out = convert(in, format);
    const qint64 frames = out.size() / format.block_align();
    std::vector<float> mono;
    decode_to_mono(out.constData(), frames, format, mono);
    const float top = format.bits() == 8 ? 127.0f / 128 : 32767.0f / 32768;
    const qint64 half = frames / 2, edge = 64;
    for (qint64 f = edge; f < half - edge; ++f)
        QCOMPARE(mono[size_t(f)], top);
    for (qint64 f = half + edge; f < frames - edge; ++f)
        QCOMPARE(mono[size_t(f)], -1.0f);
}

QTEST_GUILESS_MAIN(TestSampleConverter)
#include "test_sample_converter.moc"
