// The one file that uses libsoxr.
#include "speech/sample_converter.h"

#include <QCoreApplication>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace speech {

// Leaves one of three states that the other methods tell apart: good status without a resampler
// (same rate, samples are only encoded), good status with one, or a failure, after which process()
// and flush() append nothing.
SampleConverter::SampleConverter(int input_rate, AudioFormat output)
    : m_input_rate(input_rate), m_output(output) {
    if (input_rate == output.sample_rate())
        return; // same rate: samples pass through untouched
    soxr_error_t error = nullptr;
    // soxr rounds and clips into int16 itself; no dither, so silence stays exact zeros.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // The resampler works on a single channel; encode() duplicates channels afterwards, so stereo
    // costs no second resampling.
    m_soxr = soxr_create(input_rate, output.sample_rate(), 1, &error, &io, &quality, nullptr);
    if (error != nullptr) {
        m_soxr = nullptr;
        m_status = Status::failure(
            QCoreApplication::translate("speech", "The resampler could not start: %1")
                .arg(QString::fromLatin1(error)));
    }
}

SampleConverter::~SampleConverter() {
    if (m_soxr)
        soxr_delete(static_cast<soxr_t>(m_soxr));
}

qint64 SampleConverter::output_frame(qint64 input_sample) const {
    if (m_input_rate == m_output.sample_rate())
        return input_sample;
    // Multiplied before dividing, in 64 bits, and rounded down: from 22050 to 16000 Hz, sample 100
    // gives 1600000 / 22050, frame 72. Dividing first would lose nearly all precision.
    return input_sample * m_output.sample_rate() / m_input_rate;
}

void SampleConverter::process(std::span<const float> samples, QByteArray& out) {
    if (!m_status)
        return;
    if (!m_soxr) {
        m_scratch.resize(samples.size());
        std::transform(samples.begin(), samples.end(), m_scratch.begin(), to_int16);
        encode(m_scratch, out);
        return;
    }
    const double ratio = double(m_output.sample_rate()) / m_input_rate;
    // Room for this piece's share plus some slack, as the resampler may also give out audio held
    // from earlier pieces. 1000 samples from 22050 to 44100 Hz get 2064 places.
    m_scratch.resize(size_t(std::ceil(double(samples.size()) * ratio)) + 64);
    size_t done_in = 0;
    while (done_in < samples.size()) {
        size_t used = 0, made = 0;
        soxr_process(static_cast<soxr_t>(m_soxr), samples.data() + done_in,
                     samples.size() - done_in, &used, m_scratch.data(), m_scratch.size(), &made);
        encode({m_scratch.data(), made}, out);
        done_in += used;
        // With nothing taken and nothing made, another turn would change nothing and the loop
        // would never end.
        if (used == 0 && made == 0)
            break;
    }
}

void SampleConverter::process_unscaled(std::span<const qint16> samples, QByteArray& out) const {
    if (m_status && keeps_rate())
        encode(samples, out);
}

void SampleConverter::flush(QByteArray& out) {
    if (!m_status || !m_soxr)
        return;
    m_scratch.resize(4096);
    for (;;) {
        size_t made = 0;
        // The null input tells soxr that no more samples come, so it gives out its tail, piece by
        // piece until a call makes nothing.
        soxr_process(static_cast<soxr_t>(m_soxr), nullptr, 0, nullptr, m_scratch.data(),
                     m_scratch.size(), &made);
        if (made == 0)
            break;
        encode({m_scratch.data(), made}, out);
    }
}

qint16 SampleConverter::to_int16(float sample) {
    // Full scale 1.0 becomes 32768, one more than int16 holds, hence the upper clamp. The cast
    // below cuts towards zero, so the added half makes it round: 2.5 becomes 3 and -2.5 becomes
    // -3.
    const float v = std::clamp(sample * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<qint16>(v < 0 ? v - 0.5f : v + 0.5f); // to nearest, halves away from 0
}

void SampleConverter::encode(std::span<const qint16> samples, QByteArray& out) const {
    const int channels = m_output.channels();
    // Output is appended after what earlier calls left. The write pointer is taken only after
    // resize(), which may move the buffer.
    const qsizetype start = out.size();
    if (m_output.bits() == 16) {
        out.resize(start + qsizetype(samples.size()) * 2 * channels);
        char* p = out.data() + start;
        if (channels == 1) {
            std::memcpy(p, samples.data(), samples.size_bytes());
            return;
        }
        for (qint16 v : samples) {
            std::memcpy(p, &v, 2);
            std::memcpy(p + 2, &v, 2);
            p += 4;
        }
    } else {
        out.resize(start + qsizetype(samples.size()) * channels);
        auto* p = reinterpret_cast<unsigned char*>(out.data() + start);
        // Silence 0 becomes 128 and -32768 becomes 0. For 32767 the rounding gives 128, which
        // min() holds at 127, so the byte is 255 instead of wrapping round to 0.
        for (qint16 s : samples) {
            // The top byte, rounded, offset to unsigned.
            const auto v = static_cast<unsigned char>(std::min((int(s) + 128) >> 8, 127) + 128);
            for (int c = 0; c < channels; ++c)
                *p++ = v;
        }
    }
}

// Channels are averaged, not added, so the result stays within -1..1 and duplicated channels come
// back at their own level: a 16-bit frame of 16384 and 0 gives 0.25. The data must hold all the
// frames, with channels interleaved.
void decode_to_mono(const char* data, qint64 frames, const AudioFormat& format,
                    std::vector<float>& out) {
    const int channels = format.channels();
    out.reserve(out.size() + size_t(frames));
    for (qint64 f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            if (format.bits() == 16) {
                qint16 v;
                // Copied rather than read through a cast pointer, as the bytes need not be aligned
                // for a qint16.
                std::memcpy(&v, data + (f * channels + c) * 2, 2);
                sum += float(v) / 32768.0f;
            } else {
                sum +=
                    (float(static_cast<unsigned char>(data[f * channels + c])) - 128.0f) / 128.0f;
            }
        }
        out.push_back(sum / float(channels));
    }
}

} // namespace speech
