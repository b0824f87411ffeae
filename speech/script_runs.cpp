#include "speech/script_runs.h"

#include <QChar>

#include <algorithm>

namespace speech {
namespace {

enum class Kind { Han, Mark, Space, Other };

// Marks go with Han characters when they touch them: the CJK symbols and punctuation, the
// full-width and vertical forms, and the quotes, dash and ellipsis Chinese text uses.
bool cjk_mark(char32_t c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0xFE10 && c <= 0xFE1F) || (c >= 0xFE30 && c <= 0xFE4F) || c == 0x2018 ||
           c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x2014 || c == 0x2026 || c == 0x00B7;
}

Kind kind_of(char32_t c) {
    const QChar::Script script = QChar::script(c);
    if (script == QChar::Script_Han || script == QChar::Script_Bopomofo)
        return Kind::Han;
    if (cjk_mark(c))
        return Kind::Mark; // before spaces: U+3000 is the ideographic space
    if (QChar::isSpace(c))
        return Kind::Space;
    return Kind::Other;
}

// What a stretch of units is made of: Han characters and marks, white space, or the rest.
enum class Stretch { HanOrMark, Space, Other };

Stretch stretch_of(Kind kind) {
    return kind == Kind::Han || kind == Kind::Mark ? Stretch::HanOrMark
           : kind == Kind::Space                   ? Stretch::Space
                                                   : Stretch::Other;
}

} // namespace

// One pass over the text, holding only the runs: a text of megabytes is spoken with memory
// for its runs, not for each of its characters.
std::vector<ScriptRun> script_runs(QStringView text) {
    std::vector<ScriptRun> runs;
    auto add = [&](Script script, qsizetype from, qsizetype to) {
        if (!runs.empty() && runs.back().script == script)
            runs.back().length = to - runs.back().from;
        else
            runs.push_back({script, from, to - from});
    };
    // The kind of the unit at `at`, and where the next unit starts.
    auto unit = [&](qsizetype at, qsizetype& next) {
        char32_t c = text[at].unicode();
        next = at + 1;
        if (QChar::isHighSurrogate(c) && next < text.size() && text[next].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[at], text[next]);
            ++next;
        }
        return kind_of(c);
    };
    bool after_han = false;                   // the stretch before is Han
    qsizetype space_from = -1, space_to = -1; // white space waiting for what follows it
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype from = at;
        qsizetype next = at;
        Kind kind = unit(at, next);
        const Stretch stretch = stretch_of(kind);
        bool han = false;
        // The whole stretch; a stretch of Han characters and marks that holds a Han character
        // is Han.
        while (true) {
            han |= kind == Kind::Han;
            at = next;
            if (at >= text.size())
                break;
            kind = unit(at, next);
            if (stretch_of(kind) != stretch)
                break;
        }
        if (stretch == Stretch::Space) {
            space_from = from;
            space_to = at;
            continue;
        }
        const Script script = han ? Script::Han : Script::Other;
        // White space between two Han stretches joins them: one voice, no needless cut.
        if (space_from >= 0)
            add(after_han && script == Script::Han ? Script::Han : Script::Other, space_from,
                space_to);
        space_from = -1;
        add(script, from, at);
        after_han = script == Script::Han;
    }
    if (space_from >= 0)
        add(Script::Other, space_from, space_to);
    return runs;
}

bool has_han(const std::vector<ScriptRun>& runs) {
    return std::any_of(runs.begin(), runs.end(),
                       [](const ScriptRun& r) { return r.script == Script::Han; });
}

} // namespace speech
