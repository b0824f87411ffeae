#pragma once
// Converts mono float samples at one rate into PCM bytes of an AudioFormat: resampling (high
// quality), channel duplication and 8- or 16-bit encoding, in pieces as they arrive.

#include "speech/audio_format.h"
#include "speech/status.h"

#include <QByteArray>

#include <span>
#include <vector>

namespace speech {

class SampleConverter final {
public:
    SampleConverter(int input_rate, AudioFormat output);
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // Failure when the resampler could not be set up; nothing is converted then.
    const Status& status() const { return m_status; }
    const AudioFormat& output() const { return m_output; }

    // Appends the bytes for samples (nominal range -1..1) to out.
    void process(std::span<const float> samples, QByteArray& out);
    // True when the output keeps the input's rate: 16-bit samples at full volume then need no
    // float pass, and mono 16-bit output is the samples' own bytes.
    bool keeps_rate() const { return m_input_rate == m_output.sample_rate(); }
    // The bytes process() gives for samples / 32768, without the float pass; keeps_rate() only.
    void process_unscaled(std::span<const qint16> samples, QByteArray& out) const;
    // Appends what the resampler still holds; the converter is spent afterwards.
    void flush(QByteArray& out);

    // The output frame at which the input sample lands.
    qint64 output_frame(qint64 input_sample) const;

private:
    static qint16 to_int16(float sample);
    // The 16-bit samples as the output's bytes: channels duplicated, 8 bits made unsigned.
    void encode(std::span<const qint16> samples, QByteArray& out) const;

    int m_input_rate;
    AudioFormat m_output;
    Status m_status;
    void* m_soxr = nullptr; // soxr_t, kept out of the header
    std::vector<qint16> m_scratch;
};

// Mixes PCM bytes of a format down to mono float samples, appended to out.
void decode_to_mono(const char* data, qint64 frames, const AudioFormat& format,
                    std::vector<float>& out);

} // namespace speech
