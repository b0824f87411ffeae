// The festival worker: the one file that includes festival's headers. It runs as a child of
// the program (vocab-trainer-festival), reads requests on its standard input and writes
// replies on its standard output (speech/festival_protocol.h).
//
// festival lives in a process of its own because it is one Scheme interpreter per process
// whose collector scans the stack of the thread that started it, and whose errors outside an
// error trap end the process: in a child, none of that can reach the program.

#include "speech/festival_protocol.h"

#include <festival/festival.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace fp = speech::festival_protocol;

namespace {

bool send(const fp::Reply& reply) {
    const std::string bytes = fp::encode(reply);
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            return false;
        at += size_t(n);
    }
    return true;
}

fp::Reply error(const std::string& message) {
    fp::Reply r;
    r.kind = fp::Reply::Kind::error;
    r.message = message;
    return r;
}

fp::Reply ok() {
    return {};
}

bool plain_name(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

fp::Reply voices() {
    fp::Reply r;
    r.kind = fp::Reply::Kind::voices;
    LISP list = NIL;
    if (festival_eval_command("(set! vt_voices (voice.list))"))
        list = siod_get_lval("vt_voices", nullptr);
    for (LISP v = list; v != NIL && consp(v); v = cdr(v))
        if (SYMBOLP(car(v)))
            r.voices.emplace_back(get_c_string(car(v)));
    return r;
}

std::string current_voice;

fp::Reply select_voice(const std::string& name) {
    if (!plain_name(name))
        return error("There is no festival voice \"" + name + "\".");
    if (name == current_voice)
        return ok();
    bool found = false;
    for (const std::string& v : voices().voices)
        found = found || v == name;
    // The voice's own parameters are kept, for the speed to be added to them.
    if (!found || !festival_eval_command(EST_String(("(voice_" + name + ")").c_str())) ||
        !festival_eval_command("(set! vt_voice_params hts_engine_params)"))
        return error("There is no festival voice \"" + name + "\".");
    current_voice = name;
    return ok();
}

fp::Reply set_speed(double speed) {
    char expression[128];
    std::snprintf(expression, sizeof expression,
                  "(set! hts_engine_params (append vt_voice_params (list (list \"-r\" %.6f))))",
                  speed);
    if (current_voice.empty() || !festival_eval_command(expression))
        return error("The festival voice cannot change its speed.");
    return ok();
}

// The first segment said of a token: of its first word that has one. (EST's inext and iprev, not
// next() and prev(), which std::next and std::prev shadow.)
EST_Item* first_segment(EST_Item* token) {
    for (EST_Item* w = daughter1(token); w; w = inext(w)) {
        EST_Item* in_syllables = w->as_relation("SylStructure");
        EST_Item* syllable = in_syllables ? daughter1(in_syllables) : nullptr;
        if (EST_Item* segment = syllable ? daughter1(syllable) : nullptr)
            return segment->as_relation("Segment");
    }
    return nullptr;
}

fp::Reply say(const std::string& text) {
    if (current_voice.empty())
        return error("No festival voice is chosen.");
    siod_set_lval("vt_text", strcons(long(text.size()), text.c_str()));
    if (!festival_eval_command(
            "(set! vt_utt (utt.synth (eval (list (quote Utterance) (quote Text) vt_text))))") ||
        !festival_eval_command("(set! vt_wave (utt.wave vt_utt))"))
        return error("festival could not speak the text.");
    EST_Utterance* utt = utterance(siod_get_lval("vt_utt", nullptr));
    fp::Reply r;
    r.kind = fp::Reply::Kind::audio;
    const EST_Wave* audio = wave(siod_get_lval("vt_wave", nullptr));
    r.sample_rate = audio && audio->sample_rate() > 0 ? audio->sample_rate() : 32000;
    if (audio)
        for (int i = 0; i < audio->num_samples(); ++i)
            r.samples.push_back(audio->a_no_check(i));
    if (utt && utt->relation_present("Token"))
        for (EST_Item* t = utt->relation("Token")->head(); t; t = inext(t)) {
            EST_Item* segment = first_segment(t);
            if (!segment)
                continue; // nothing of it is said
            EST_Item* before = iprev(segment);
            const double start = before ? before->F("end") : 0.0;
            r.marks.push_back({std::int64_t(std::lround(start * r.sample_rate)), t->name().str()});
        }
    // The utterance goes with the next one; nothing else holds it.
    festival_eval_command("(begin (set! vt_utt nil) (set! vt_wave nil))");
    return r;
}

} // namespace

int main() {
    // Nothing of the program's but the socket: a pipe it was given must not stay open here.
    ::close_range(3, ~0U, 0);
    // festival reads its own files at start: without them it would stop at its first error.
    if (::access((std::string(festival_datadir) + "/init.scm").c_str(), R_OK) != 0) {
        send(error("festival is not installed."));
        return 1;
    }
    festival_initialize(1, 1000000);
    fp::Reply ready;
    send(ready);
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::optional<fp::Request> request = fp::decode_request(line);
        fp::Reply reply;
        if (!request)
            reply = error("The festival worker did not understand \"" + line + "\".");
        else if (request->kind == fp::Request::Kind::voices)
            reply = voices();
        else if (request->kind == fp::Request::Kind::voice)
            reply = select_voice(request->text);
        else if (request->kind == fp::Request::Kind::speed)
            reply = set_speed(request->speed);
        else
            reply = say(request->text);
        if (!send(reply))
            break;
    }
    return 0;
}
