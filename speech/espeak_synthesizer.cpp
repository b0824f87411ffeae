// The one file that talks to espeak-ng. The library is process-global and not thread-safe, so
// every call goes through one lock and each synthesize() re-applies its own voice and speed.

#include "speech/engine_tuning.h"
#include "speech/synthesizer.h"

#include <QCoreApplication>
#include <QStringList>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <mutex>

// espeak-ng 1.51 sets up an audio device whenever its output is initialised, in every mode,
// by opening a client of the sound server (which blocks for half a minute on a server that
// accepts and never answers). Its audio is only ever retrieved here, never played: the
// library is given no device at all.
extern "C" struct audio_object* create_audio_device_object(const char*, const char*, const char*) {
    return nullptr;
}

namespace speech {
namespace {

std::mutex engine_mutex;
bool engine_ready = false;
QString engine_voice;
int engine_wpm = 0;
int engine_gap = -1;
std::vector<VoiceToken> engine_tokens;
SynthesisSink* current_sink = nullptr; // set while a synthesize() runs, under engine_mutex
bool current_stopped = false;
int current_offset = 0; // code points of the text before the piece being spoken
// A piece is about a quarter of an hour of speech: its cut costs at most a slightly different
// pause, and the engine's copy of it a few tens of kilobytes.
constexpr qsizetype piece_units = 16384;

QString error_text(espeak_ng_STATUS status) {
    char buffer[512] = {};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
}

int synth_callback(short* wav, int count, espeak_EVENT* events) {
    if (current_sink == nullptr || current_stopped)
        return 1;
    std::vector<WordMark> words;
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD && e->text_position > 0)
            words.push_back({e->sample, current_offset + e->text_position});
    }
    const std::span<const qint16> samples(wav, wav ? static_cast<size_t>(count) : 0);
    if (samples.empty() && words.empty())
        return 0;
    if (!current_sink->audio(samples, words)) {
        current_stopped = true;
        return 1; // stops synchronous synthesis within a chunk
    }
    return 0;
}

const QString engine_name = QStringLiteral("espeak-ng");

struct Known {
    const char* id;
    const char* description;
};

// The order of the tokens; English voices not named here follow in the engine's order.
constexpr Known known[] = {
    {"gmw/en-US", "English (America)"},
    {"gmw/en", "English (Great Britain)"},
    {"gmw/en-GB-x-rp", "English (Received Pronunciation)"},
    {"gmw/en-GB-scotland", "English (Scotland)"},
    {"gmw/en-029", "English (Caribbean)"},
    {"gmw/en-US-nyc", "English (America, New York City)"},
    {"gmw/en-GB-x-gbclan", "English (Lancaster)"},
    {"gmw/en-GB-x-gbcwmd", "English (West Midlands)"},
};
// The pinyin voice reads Chinese characters with Mandarin sounds; "sit/cmn" reads them as
// English letters and tone numbers.
constexpr char mandarin_id[] = "sit/cmn-Latn-pinyin";
constexpr Known chinese[] = {
    {mandarin_id, "Chinese (Mandarin)"},
    {"sit/yue", "Chinese (Cantonese)"},
};

// Under engine_mutex.
Status load_voice(const QString& voice) {
    if (engine_voice == voice)
        return Status::success();
    if (espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK) {
        engine_voice.clear();
        return Status::failure(
            QCoreApplication::translate("speech", "The voice \"%1\" could not be loaded.")
                .arg(voice));
    }
    engine_voice = voice;
    engine_wpm = 0;
    engine_gap = -1;
    return Status::success();
}

class EspeakSynthesizer final : public Synthesizer {
public:
    Status open() override {
        std::lock_guard lock(engine_mutex);
        if (!engine_ready) {
            espeak_ng_InitializePath(nullptr);
            espeak_ng_ERROR_CONTEXT context = nullptr;
            espeak_ng_STATUS status = espeak_ng_Initialize(&context);
            if (status != ENS_OK) {
                espeak_ng_ClearErrorContext(&context);
                return Status::failure(
                    QCoreApplication::translate("speech", "The speech engine could not start: %1")
                        .arg(error_text(status)));
            }
            status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
            if (status != ENS_OK)
                return Status::failure(
                    QCoreApplication::translate("speech", "The speech engine has no output: %1")
                        .arg(error_text(status)));
            espeak_SetSynthCallback(synth_callback);
            engine_ready = true;
        }
        m_rate = espeak_ng_GetSampleRate();
        // Listed once: the engine reads every voice file to list them.
        if (engine_tokens.empty())
            engine_tokens = list_voices();
        m_voices = engine_tokens;
        if (m_voices.empty())
            return Status::failure(
                QCoreApplication::translate("speech", "The speech engine has no English voice."));
        m_voice = m_voices.front().Id();
        return Status::success();
    }

    std::vector<VoiceToken> voices() override { return m_voices; }
    int sample_rate() const override { return m_rate; }

    Status select_voice(const QString& id) override {
        const bool found = std::any_of(m_voices.begin(), m_voices.end(),
                                       [&](const VoiceToken& t) { return t.Id() == id; });
        if (!found)
            return Status::failure(
                QCoreApplication::translate("speech", "There is no voice \"%1\".").arg(id));
        m_voice = id;
        return Status::success();
    }

    Status set_rate(int rate) override {
        m_speed = espeak_speed(rate);
        return Status::success();
    }

    QString han_voice_for(const QString& main_voice) const override {
        const bool installed =
            std::any_of(m_voices.begin(), m_voices.end(),
                        [](const VoiceToken& t) { return t.Id() == QLatin1String(mandarin_id); });
        // The Chinese voices read their own characters.
        if (!installed || main_voice.startsWith(QLatin1String("sit/")))
            return {};
        return QLatin1String(mandarin_id);
    }

    Status synthesize(const QString& text, SynthesisSink& sink) override {
        std::lock_guard lock(engine_mutex);
        if (const Status loaded = load_voice(m_voice); !loaded)
            return loaded;
        if (engine_wpm != m_speed.words_per_minute) {
            espeak_SetParameter(espeakRATE, m_speed.words_per_minute, 0);
            engine_wpm = m_speed.words_per_minute;
        }
        if (engine_gap != m_speed.word_gap) {
            espeak_SetParameter(espeakWORDGAP, m_speed.word_gap, 0);
            engine_gap = m_speed.word_gap;
        }
        current_sink = &sink;
        current_stopped = false;
        current_offset = 0;
        espeak_ERROR result = EE_OK;
        for (qsizetype from = 0; from < text.size() && result == EE_OK && !current_stopped;) {
            const qsizetype to = espeak_piece_end(text, from, piece_units);
            const QStringView piece = QStringView(text).sliced(from, to - from);
            const QByteArray utf8 = piece.toUtf8();
            result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                  espeakCHARS_UTF8, nullptr, nullptr);
            current_offset += int(piece.toUcs4().size());
            from = to;
        }
        current_sink = nullptr;
        if (result != EE_OK && !current_stopped)
            return Status::failure(
                QCoreApplication::translate("speech", "The speech engine failed to speak."));
        return Status::success();
    }

private:
    static std::vector<VoiceToken> list_voices() {
        std::vector<QString> installed;
        for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v)
            installed.push_back(QString::fromUtf8((*v)->identifier));
        std::vector<std::pair<QString, QString>> english; // id, base description
        for (const Known& k : known) {
            if (std::find(installed.begin(), installed.end(), QLatin1String(k.id)) !=
                installed.end())
                english.emplace_back(QLatin1String(k.id), QLatin1String(k.description));
        }
        for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
            const QString id = QString::fromUtf8((*v)->identifier);
            const bool listed = std::any_of(english.begin(), english.end(),
                                            [&](const auto& e) { return e.first == id; });
            if (!listed && id.startsWith(QLatin1String("gmw/en")))
                english.emplace_back(id, QString::fromUtf8((*v)->name));
        }
        std::vector<VoiceToken> tokens;
        for (const auto& [id, description] : english) {
            tokens.emplace_back(id, description + QLatin1String(", male"), engine_name);
            tokens.emplace_back(id + QLatin1String("+f3"), description + QLatin1String(", female"),
                                engine_name);
        }
        for (const Known& k : chinese) {
            if (std::find(installed.begin(), installed.end(), QLatin1String(k.id)) !=
                installed.end())
                tokens.emplace_back(QLatin1String(k.id), QLatin1String(k.description), engine_name);
        }
        return tokens;
    }

    int m_rate = 22050;
    EspeakSpeed m_speed;
    QString m_voice;
    std::vector<VoiceToken> m_voices;
};

} // namespace

// The speed follows 3^(rate/10) of normal, as flite's does. The words per minute are spread
// over the engine's whole range, so every step changes them; below normal, where the engine
// cannot reach a third of the speed, pauses between words make up the rest. The engine
// stretches its word gaps with the speech: one unit adds about 40 ms per word here (measured).
EspeakSpeed espeak_speed(int rate) {
    constexpr double gap_unit_ms = 40.0;
    rate = std::clamp(rate, -10, 10);
    const double normal = espeakRATE_NORMAL;
    const double end = rate < 0 ? espeakRATE_MINIMUM : espeakRATE_MAXIMUM;
    EspeakSpeed speed;
    const double wpm = normal * std::pow(end / normal, std::abs(rate) / 10.0);
    speed.words_per_minute = static_cast<int>(std::lround(wpm));
    if (rate < 0) {
        const double wanted_ms = 60000.0 / (normal * std::pow(3.0, rate / 10.0));
        const double missing_ms = wanted_ms - 60000.0 / wpm;
        speed.word_gap = static_cast<int>(std::lround(std::max(0.0, missing_ms) / gap_unit_ms));
    }
    return speed;
}

qsizetype espeak_piece_end(const QString& text, qsizetype from, qsizetype most) {
    const qsizetype size = text.size();
    if (most <= 0 || size - from <= most)
        return size;
    const qsizetype limit = from + most;
    const qsizetype half = from + most / 2;
    auto last = [&](auto ends_here) -> qsizetype {
        for (qsizetype at = limit; at > half; --at)
            if (ends_here(at))
                return at;
        return -1;
    };
    auto space = [&](qsizetype at) { return text.at(at).isSpace(); };
    // After white space that ends a blank line.
    const qsizetype paragraph = last([&](qsizetype at) {
        if (text.at(at - 1) != u'\n')
            return false;
        qsizetype k = at - 2;
        while (k >= from && text.at(k) != u'\n' && space(k))
            --k;
        return k >= from && text.at(k) == u'\n';
    });
    if (paragraph > 0)
        return paragraph;
    const qsizetype sentence = last([&](qsizetype at) {
        static const QString ends = QStringLiteral(".!?\u3002\uFF01\uFF1F");
        if (!space(at - 1) || space(at))
            return false;
        qsizetype k = at - 1;
        while (k > from && space(k))
            --k;
        return ends.contains(text.at(k));
    });
    if (sentence > 0)
        return sentence;
    const qsizetype gap = last([&](qsizetype at) { return space(at - 1) && !space(at); });
    if (gap > 0)
        return gap;
    return text.at(limit).isLowSurrogate() && text.at(limit - 1).isHighSurrogate() ? limit - 1
                                                                                   : limit;
}

QString espeak_phonemes(const QString& voice_id, const QString& text, Status* status, bool ipa) {
    EspeakSynthesizer engine;
    Status opened = engine.open();
    std::lock_guard lock(engine_mutex);
    if (opened)
        opened = load_voice(voice_id);
    if (status)
        *status = opened;
    if (!opened)
        return {};
    const QByteArray utf8 = text.toUtf8();
    const void* rest = utf8.constData();
    QStringList phonemes;
    while (rest != nullptr) {
        const char* p =
            espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, ipa ? espeakPHONEMES_IPA : 0);
        if (p == nullptr)
            break;
        phonemes << QString::fromUtf8(p);
    }
    return phonemes.join(u' ');
}

std::unique_ptr<Synthesizer> make_espeak_synthesizer() {
    return std::make_unique<EspeakSynthesizer>();
}

} // namespace speech
