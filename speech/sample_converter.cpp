// The one file that uses libsoxr.
#include "speech/sample_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace speech {

SampleConverter::SampleConverter(int input_rate, AudioFormat output)
    : m_input_rate(input_rate), m_output(output) {
    if (input_rate == output.sample_rate())
        return; // same rate: samples pass through untouched
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    m_soxr = soxr_create(input_rate, output.sample_rate(), 1, &error, &io, &quality, nullptr);
    if (error != nullptr) {
        m_soxr = nullptr;
        m_status = Status::failure(
            QStringLiteral("The resampler could not start: %1").arg(QString::fromLatin1(error)));
    }
}

SampleConverter::~SampleConverter() {
    if (m_soxr)
        soxr_delete(static_cast<soxr_t>(m_soxr));
}

qint64 SampleConverter::output_frame(qint64 input_sample) const {
    if (m_input_rate == m_output.sample_rate())
        return input_sample;
    return input_sample * m_output.sample_rate() / m_input_rate;
}

void SampleConverter::process(std::span<const float> samples, QByteArray& out) {
    if (!m_status)
        return;
    if (!m_soxr) {
        encode(samples, out);
        return;
    }
    const double ratio = double(m_output.sample_rate()) / m_input_rate;
    m_scratch.resize(size_t(std::ceil(double(samples.size()) * ratio)) + 64);
    size_t done_in = 0;
    while (done_in < samples.size()) {
        size_t used = 0, made = 0;
        soxr_process(static_cast<soxr_t>(m_soxr), samples.data() + done_in,
                     samples.size() - done_in, &used, m_scratch.data(), m_scratch.size(), &made);
        encode({m_scratch.data(), made}, out);
        done_in += used;
        if (used == 0 && made == 0)
            break;
    }
}

void SampleConverter::flush(QByteArray& out) {
    if (!m_status || !m_soxr)
        return;
    m_scratch.resize(4096);
    for (;;) {
        size_t made = 0;
        soxr_process(static_cast<soxr_t>(m_soxr), nullptr, 0, nullptr, m_scratch.data(),
                     m_scratch.size(), &made);
        if (made == 0)
            break;
        encode({m_scratch.data(), made}, out);
    }
}

void SampleConverter::encode(std::span<const float> samples, QByteArray& out) const {
    const int channels = m_output.channels();
    const qsizetype start = out.size();
    if (m_output.bits() == 16) {
        out.resize(start + qsizetype(samples.size()) * 2 * channels);
        auto* p = reinterpret_cast<qint16*>(out.data() + start);
        for (float s : samples) {
            const auto v =
                static_cast<qint16>(std::lrintf(std::clamp(s * 32768.0f, -32768.0f, 32767.0f)));
            for (int c = 0; c < channels; ++c)
                *p++ = v;
        }
    } else {
        out.resize(start + qsizetype(samples.size()) * channels);
        auto* p = reinterpret_cast<unsigned char*>(out.data() + start);
        for (float s : samples) {
            const auto v = static_cast<unsigned char>(
                std::lrintf(std::clamp(s * 128.0f + 128.0f, 0.0f, 255.0f)));
            for (int c = 0; c < channels; ++c)
                *p++ = v;
        }
    }
}

void decode_to_mono(const char* data, qint64 frames, const AudioFormat& format,
                    std::vector<float>& out) {
    const int channels = format.channels();
    out.reserve(out.size() + size_t(frames));
    for (qint64 f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            if (format.bits() == 16) {
                qint16 v;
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
