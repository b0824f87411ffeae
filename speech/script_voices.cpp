/*
 * Cuts a text by script and speaks the runs one after another, so that the caller's sink sees a
 * single synthesis. Each run gets its own RunSink, which shifts the word marks, resamples where
 * needed and hands the result on. Two running totals, samples at the main rate and code points,
 * tell the next run where it starts. A run's voice has to be selected before the sample rate is
 * read, since the rate can differ between voices.
 */
#include "speech/script_voices.h"

#include "speech/audio_format.h"
#include "speech/sample_converter.h"
#include "speech/script_runs.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace speech {
namespace {

// The mono 16-bit format at a rate, when one of the types has it.
std::optional<AudioFormat> mono16_at(int rate) {
    for (const AudioFormatType& t : audio_format_types())
        if (t.sample_rate == rate && t.bits == 16 && t.channels == 1)
            return AudioFormat(t.type);
    return std::nullopt;
}

// One run's audio and marks, moved on to where the run starts in the whole text and resampled
// to the main rate when the run's engine has another.
class RunSink final : public SynthesisSink {
public:
    RunSink(SynthesisSink& out, qint64 first_sample, int first_code_point,
            std::unique_ptr<SampleConverter> converter)
        : m_out(out), m_first_sample(first_sample), m_first_code_point(first_code_point),
          m_converter(std::move(converter)) {}

    bool audio(std::span<const qint16> samples, std::span<const WordMark> words) override {
        m_words.clear();
        // The first sample is already at the main rate, so only the mark's own offset is
        // converted. Code points count from 1 within the run, so adding the number before it keeps
        // them 1-based: after 5 code points, a mark at 1 becomes 6.
        for (const WordMark& w : words)
            m_words.push_back(
                {m_first_sample + (m_converter ? m_converter->output_frame(w.sample) : w.sample),
                 m_first_code_point + w.code_point});
        if (!m_converter)
            return forward(samples);
        m_floats.resize(samples.size());
        std::transform(samples.begin(), samples.end(), m_floats.begin(),
                       [](qint16 s) { return float(s) / 32768.0f; });
        m_bytes.clear();
        m_converter->process(m_floats, m_bytes);
        // Handed on even when the resampler has given nothing yet, or this piece's marks would be
        // lost.
        return forward(as_samples(m_bytes));
    }

    // What the resampler still holds; false when the sink said stop.
    bool finish() {
        // Without a converter nothing is held back, and a sink that said stop is not called again.
        if (!m_converter || m_stopped)
            return !m_stopped;
        m_bytes.clear();
        m_converter->flush(m_bytes);
        // The marks of the last piece went out in audio(); left here, they would be sent twice.
        m_words.clear();
        return m_bytes.isEmpty() || forward(as_samples(m_bytes));
    }

    qint64 samples_out() const { return m_samples_out; }
    bool stopped() const { return m_stopped; }

private:
    static std::span<const qint16> as_samples(const QByteArray& bytes) {
        // Valid only because the converter writes mono 16-bit, the format mono16_at() looks for.
        // The span points into the byte array and lasts until that is next changed.
        return {reinterpret_cast<const qint16*>(bytes.constData()),
                size_t(bytes.size()) / sizeof(qint16)};
    }
    bool forward(std::span<const qint16> samples) {
        if (m_stopped)
            return false;
        // Counts what was really handed on, after resampling, so the next run's marks start
        // exactly where this audio ends.
        m_samples_out += qint64(samples.size());
        m_stopped = !m_out.audio(samples, m_words);
        return !m_stopped;
    }

    SynthesisSink& m_out;
    const qint64 m_first_sample;
    const int m_first_code_point;
    std::unique_ptr<SampleConverter> m_converter;
    std::vector<WordMark> m_words;
    std::vector<float> m_floats;
    QByteArray m_bytes;
    qint64 m_samples_out = 0;
    bool m_stopped = false;
};

// The rate is set again after every change of voice, so both voices speak at the same setting.
Status select(Synthesizer& synth, const QString& voice, int rate) {
    Status status = synth.select_voice(voice);
    if (status)
        status = synth.set_rate(rate);
    return status;
}

} // namespace

Status synthesize_by_script(Synthesizer& synth, const QString& text, const QString& main_voice,
                            const QString& han_voice, int rate, SynthesisSink& sink) {
    const std::vector<ScriptRun> runs =
        han_voice.isEmpty() ? std::vector<ScriptRun>{} : script_runs(text);
    // Neither voice nor rate is set on this path: the caller must have selected main_voice
    // already.
    if (!has_han(runs))
        return synth.synthesize(text, sink);
    // Read before the loop changes voices, so it is the rate of the voice selected on entry.
    const int main_rate = synth.sample_rate();
    qint64 samples = 0;
    int code_points = 0;
    Status status;
    for (const ScriptRun& run : runs) {
        const bool han = run.script == Script::Han;
        status = select(synth, han ? han_voice : main_voice, rate);
        // Leaves the loop rather than the function, so that the main voice is selected again
        // below.
        if (!status)
            break;
        std::unique_ptr<SampleConverter> converter;
        if (synth.sample_rate() != main_rate) {
            const std::optional<AudioFormat> format = mono16_at(main_rate);
            if (!format) {
                status = Status::failure(QCoreApplication::translate(
                    "speech", "The Mandarin voice cannot be joined to this voice."));
                break;
            }
            // A new converter for each run, because finish() flushes it and it cannot be used
            // after that.
            converter = std::make_unique<SampleConverter>(synth.sample_rate(), *format);
            if (!converter->status()) {
                status = converter->status();
                break;
            }
        }
        const QString piece = text.sliced(run.from, run.length);
        RunSink run_sink(sink, samples, code_points, std::move(converter));
        status = synth.synthesize(piece, run_sink);
        // A stop from the sink ends the loop with the status still good: it is not a failure.
        if (!status || !run_sink.finish())
            break;
        samples += run_sink.samples_out();
        // Counted as code points, not UTF-16 units, to match the marks: a character stored as a
        // surrogate pair has length 2 but counts once.
        code_points += int(piece.toUcs4().size());
    }
    // The main voice stays selected, as after a plain synthesize().
    if (const Status back = select(synth, main_voice, rate); status && !back)
        status = back;
    // A failure while speaking outranks one from restoring the main voice.
    return status;
}

} // namespace speech
