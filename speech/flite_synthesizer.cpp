// The one file that talks to flite. Its voices and lexicon are process-global and not
// thread-safe, so every call goes through one lock and each synthesize() sets its own speed
// and callback data on the voice it uses.
//
// flite times a word only once it has analysed the whole utterance, so the text is fed one
// sentence (a long sentence: one clause) at a time, and each utterance's word marks are
// taken from its tokens when its first audio arrives.

#include "speech/engine_tuning.h"
#include "speech/english_bytes.h"
#include "speech/synthesizer.h"

#include <QCoreApplication>
#include <flite/flite.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

extern "C" {
// Defined by the voice libraries; they ship no header.
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
}

namespace speech {
namespace {

const QString engine_name = QStringLiteral("flite");
constexpr int chunk_samples = 800; // 50 ms at 16 kHz: how soon a purge takes hold
constexpr int clause_tokens = 20;  // a sentence this long is split at its next clause mark
constexpr int max_tokens = 60;     // and one without any at this many tokens
// flite's analysis of one token slows sharply with its length (4,000 letters take 25 s), and
// holds the engine meanwhile: a longer token is spoken in pieces of this many letters, each
// an utterance of its own, so that a purge takes hold between them.
constexpr int max_token_letters = 64;

struct Known {
    const char* id;
    const char* description;
    cst_voice* (*load)(const char*);
};

// The order of the tokens. The 8 kHz voice is left out: one engine has one sample rate.
constexpr Known known[] = {
    {"rms", "English (America), male, natural (rms)", register_cmu_us_rms},
    {"slt", "English (America), female, natural (slt)", register_cmu_us_slt},
    {"awb", "English (Scotland), male, natural (awb)", register_cmu_us_awb},
};
constexpr size_t known_count = sizeof known / sizeof known[0];

std::mutex engine_mutex;
bool engine_ready = false;
cst_voice* engine_voices[known_count] = {};
cst_audio_streaming_info* engine_streams[known_count] = {};

// One synthesize() call, as the streaming callback sees it.
struct Run {
    SynthesisSink* sink = nullptr;
    const QByteArray* bytes = nullptr;
    const QString* text = nullptr; // what the bytes stand for, one byte per UTF-16 unit
    qsizetype cursor = 0;          // the byte whose code point was asked for last
    int cursor_code_point = 1;     // and its 1-based code point
    int sample_rate = 16000;
    const cst_utterance* marked = nullptr; // the utterance whose marks are below
    std::vector<WordMark> marks;
    size_t next_mark = 0;
    qint64 offset = 0;      // samples of the utterances before the current one
    qint64 utt_samples = 0; // samples of the current utterance so far
    bool stopped = false;
};

// The byte of a token's first letter or digit: file_pos marks the start of its leading
// punctuation, and may be one off at the end of the text; a token may begin with a mark
// flite does not count as punctuation (".Hello").
int token_start(const Run& run, const cst_item* token) {
    const QByteArray& bytes = *run.bytes;
    const char* name = item_feat_string(token, "name");
    const qsizetype length = qsizetype(std::strlen(name));
    const int guess = item_feat_int(token, "file_pos") +
                      int(std::strlen(item_feat_string(token, "prepunctuation")));
    int at = std::clamp(guess, 0, int(bytes.size()) - 1);
    for (int d : {0, -1, 1, -2, 2}) {
        const int i = guess + d;
        if (i >= 0 && i + length <= bytes.size() &&
            std::memcmp(bytes.constData() + i, name, size_t(length)) == 0) {
            at = i;
            for (qsizetype k = 0; k < length; ++k)
                if (std::isalnum(static_cast<unsigned char>(name[k]))) {
                    at = i + int(k);
                    break;
                }
            break;
        }
    }
    return at;
}

// The 1-based code point of a byte, counted from the one asked for before: tokens come in the
// order of the text, so a text costs one pass whatever its length.
int code_point_of(Run& run, qsizetype byte) {
    const QString& text = *run.text;
    auto starts = [&](qsizetype i) {
        return !(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate());
    };
    while (run.cursor < byte)
        if (starts(++run.cursor))
            ++run.cursor_code_point;
    for (; run.cursor > byte; --run.cursor)
        if (starts(run.cursor))
            --run.cursor_code_point;
    return run.cursor_code_point;
}

// A mark for each token that is spoken: its place in the text and where its first sound
// starts in the utterance's audio.
std::vector<WordMark> marks_of(Run& run, const cst_utterance* utt) {
    std::vector<WordMark> marks;
    if (run.bytes->isEmpty())
        return marks;
    for (cst_item* t = relation_head(utt_relation(utt, "Token")); t; t = item_next(t)) {
        const cst_item* segment = nullptr;
        for (cst_item* w = item_daughter(t); w && !segment; w = item_next(w))
            segment = path_to_item(w, "R:SylStructure.daughter1.daughter1");
        if (!segment)
            continue; // nothing of it is said (punctuation, skipped script)
        const cst_item* before = item_prev(item_as(segment, "Segment"));
        const double start = before ? item_feat_float(before, "end") : 0.0;
        const int byte = token_start(run, t);
        marks.push_back(
            {run.offset + qint64(std::lround(start * run.sample_rate)), code_point_of(run, byte)});
    }
    return marks;
}

int stream_chunk(const cst_wave* w, int start, int size, int last, cst_audio_streaming_info* asi) {
    Run& run = *static_cast<Run*>(asi->userdata);
    if (run.stopped)
        return CST_AUDIO_STREAM_STOP;
    if (asi->utt != run.marked) {
        run.marked = asi->utt;
        run.marks = marks_of(run, asi->utt);
        run.next_mark = 0;
    }
    const qint64 end = run.offset + start + size;
    const size_t first = run.next_mark;
    while (run.next_mark < run.marks.size() && (last || run.marks[run.next_mark].sample < end))
        ++run.next_mark;
    run.utt_samples = start + size;
    const std::span<const qint16> samples(w->samples + start, size_t(std::max(size, 0)));
    const std::span<const WordMark> words(run.marks.data() + first, run.next_mark - first);
    if (samples.empty() && words.empty())
        return CST_AUDIO_STREAM_CONT;
    if (!run.sink->audio(samples, words)) {
        run.stopped = true;
        return CST_AUDIO_STREAM_STOP;
    }
    return CST_AUDIO_STREAM_CONT;
}

// One byte per UTF-16 unit, so that flite's byte offsets are positions in the original.
// What the English voices cannot read becomes a space and is skipped without moving the
// words after it.
char flite_char(char16_t u) {
    return english_byte(u, true);
}

class FliteSynthesizer final : public Synthesizer {
public:
    Status open() override {
        std::lock_guard lock(engine_mutex);
        if (!engine_ready) {
            flite_init();
            for (size_t i = 0; i < known_count; ++i) {
                cst_voice* v = known[i].load(nullptr);
                if (!v)
                    continue;
                cst_audio_streaming_info* asi = new_audio_streaming_info();
                asi->min_buffsize = chunk_samples;
                asi->asc = stream_chunk;
                feat_set(v->features, "streaming_info", audio_streaming_info_val(asi));
                engine_voices[i] = v;
                engine_streams[i] = asi;
            }
            engine_ready = true;
        }
        m_voices.clear();
        for (size_t i = 0; i < known_count; ++i)
            if (engine_voices[i])
                m_voices.emplace_back(QLatin1String(known[i].id),
                                      QLatin1String(known[i].description), engine_name);
        if (m_voices.empty())
            return Status::failure(
                QCoreApplication::translate("speech", "The flite speech engine has no voice."));
        m_voice = 0;
        while (!engine_voices[m_voice])
            ++m_voice;
        return Status::success();
    }

    std::vector<VoiceToken> voices() override { return m_voices; }
    // All three voices are 16 kHz voices.
    int sample_rate() const override { return 16000; }

    Status select_voice(const QString& id) override {
        for (size_t i = 0; i < known_count; ++i)
            if (engine_voices[i] && id == QLatin1String(known[i].id)) {
                m_voice = i;
                return Status::success();
            }
        return Status::failure(
            QCoreApplication::translate("speech", "There is no voice \"%1\".").arg(id));
    }

    Status set_rate(int rate) override {
        m_stretch = flite_duration_stretch(rate);
        return Status::success();
    }

    Status synthesize(const QString& text, SynthesisSink& sink) override {
        QByteArray bytes(text.size(), ' ');
        for (qsizetype i = 0; i < text.size(); ++i)
            bytes[i] = flite_char(text.at(i).unicode());

        std::lock_guard lock(engine_mutex);
        cst_voice* voice = engine_voices[m_voice];
        feat_set_float(voice->features, "duration_stretch", float(m_stretch));
        Run run;
        run.sink = &sink;
        run.bytes = &bytes;
        run.text = &text;
        run.sample_rate = sample_rate();
        engine_streams[m_voice]->userdata = &run;
        speak(voice, bytes, run);
        engine_streams[m_voice]->userdata = nullptr;
        return Status::success();
    }

private:
    // Tokenises the text as flite's own file reader does and synthesises each utterance.
    static void speak(cst_voice* voice, const QByteArray& bytes, Run& run) {
        cst_tokenstream* ts = ts_open_string(
            bytes.constData(), get_param_string(voice->features, "text_whitespace", nullptr),
            get_param_string(voice->features, "text_singlecharsymbols", nullptr),
            get_param_string(voice->features, "text_prepunctuation", nullptr),
            get_param_string(voice->features, "text_postpunctuation", nullptr));
        if (!ts)
            return;
        cst_breakfunc breaks = default_utt_break;
        if (feat_present(voice->features, "utt_break"))
            breaks = val_breakfunc(feat_val(voice->features, "utt_break"));

        cst_utterance* utt = nullptr;
        cst_relation* tokens = nullptr;
        int count = 0;
        auto fresh = [&] {
            utt = new_utterance();
            tokens = utt_relation_create(utt, "Token");
            count = 0;
        };
        // False when the sink stopped the speech.
        auto say = [&] {
            utt = flite_do_synth(utt, voice, utt_synth_tokens);
            const bool go_on = utt && !run.stopped && !feat_present(utt->features, "Interrupted");
            run.offset += run.utt_samples;
            run.utt_samples = 0;
            run.marked = nullptr;
            if (utt)
                delete_utterance(utt);
            utt = nullptr;
            return go_on;
        };
        fresh();
        for (;;) {
            const bool at_end = ts_eof(ts);
            const char* token = at_end ? "" : ts_get(ts);
            const bool empty = token == nullptr || *token == '\0';
            if (count > 0 && (empty || count >= max_tokens || breaks(ts, token, tokens) ||
                              clause_ends(tokens, count))) {
                if (!say())
                    break;
                fresh();
            }
            if (empty) {
                if (at_end)
                    break;
                continue;
            }
            // The stream has read one character past the token.
            const int token_length = int(std::strlen(token));
            const int pre_length = int(std::strlen(ts->prepunctuation));
            const int file_pos = ts->file_pos - int(1 + token_length + pre_length +
                                                    std::strlen(ts->postpunctuation));
            if (token_length <= max_token_letters) {
                append_token(tokens, token, ts->whitespace, ts->prepunctuation, ts->postpunctuation,
                             file_pos, ts->line_number);
                ++count;
                continue;
            }
            // Each piece at its own place in the text, so that its word mark is there.
            if (count > 0) {
                if (!say())
                    break;
                fresh();
            }
            bool go_on = true;
            for (int at = 0; go_on && at < token_length; at += max_token_letters) {
                const std::string piece(token + at,
                                        size_t(std::min(max_token_letters, token_length - at)));
                const bool first = at == 0;
                const bool last = at + max_token_letters >= token_length;
                append_token(tokens, piece.c_str(), first ? ts->whitespace : "",
                             first ? ts->prepunctuation : "", last ? ts->postpunctuation : "",
                             first ? file_pos : file_pos + pre_length + at, ts->line_number);
                count = 1;
                go_on = say();
                fresh();
            }
            if (!go_on)
                break;
        }
        if (utt)
            delete_utterance(utt);
        ts_close(ts);
    }

    static void append_token(cst_relation* tokens, const char* name, const char* whitespace,
                             const char* prepunctuation, const char* punc, int file_pos,
                             int line_number) {
        cst_item* t = relation_append(tokens, nullptr);
        item_set_string(t, "name", name);
        item_set_string(t, "whitespace", whitespace);
        item_set_string(t, "prepunctuation", prepunctuation);
        item_set_string(t, "punc", punc);
        item_set_int(t, "file_pos", file_pos);
        item_set_int(t, "line_number", line_number);
    }

    // A long sentence is cut after a clause, so that its first words come out sooner.
    static bool clause_ends(cst_relation* tokens, int count) {
        if (count < clause_tokens)
            return false;
        const char* punc = item_feat_string(relation_tail(tokens), "punc");
        return std::strpbrk(punc, ",;:") != nullptr;
    }

    std::vector<VoiceToken> m_voices;
    size_t m_voice = 0;
    double m_stretch = 1.0;
};

} // namespace

double flite_duration_stretch(int rate) {
    return std::pow(3.0, -std::clamp(rate, -10, 10) / 10.0);
}

std::unique_ptr<Synthesizer> make_flite_synthesizer() {
    return std::make_unique<FliteSynthesizer>();
}

} // namespace speech
