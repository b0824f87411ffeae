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

struct Unit {
    Kind kind;
    qsizetype from, to;
};

} // namespace

std::vector<ScriptRun> script_runs(QStringView text) {
    std::vector<Unit> units;
    for (qsizetype at = 0; at < text.size();) {
        char32_t c = text[at].unicode();
        qsizetype next = at + 1;
        if (QChar::isHighSurrogate(c) && next < text.size() && text[next].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[at], text[next]);
            ++next;
        }
        units.push_back({kind_of(c), at, next});
        at = next;
    }
    // Each stretch of Han characters and marks that holds a Han character is Han.
    std::vector<Script> script(units.size(), Script::Other);
    for (size_t i = 0; i < units.size();) {
        if (units[i].kind != Kind::Han && units[i].kind != Kind::Mark) {
            ++i;
            continue;
        }
        size_t end = i;
        bool han = false;
        while (end < units.size() &&
               (units[end].kind == Kind::Han || units[end].kind == Kind::Mark))
            han |= units[end++].kind == Kind::Han;
        if (han)
            std::fill(script.begin() + qsizetype(i), script.begin() + qsizetype(end), Script::Han);
        i = end;
    }
    // White space between two Han stretches joins them: one voice, no needless cut.
    for (size_t i = 0; i < units.size();) {
        if (units[i].kind != Kind::Space) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < units.size() && units[end].kind == Kind::Space)
            ++end;
        if (i > 0 && end < units.size() && script[i - 1] == Script::Han &&
            script[end] == Script::Han)
            std::fill(script.begin() + qsizetype(i), script.begin() + qsizetype(end), Script::Han);
        i = end;
    }
    std::vector<ScriptRun> runs;
    for (size_t i = 0; i < units.size(); ++i) {
        if (!runs.empty() && runs.back().script == script[i])
            runs.back().length = units[i].to - runs.back().from;
        else
            runs.push_back({script[i], units[i].from, units[i].to - units[i].from});
    }
    return runs;
}

bool has_han(const std::vector<ScriptRun>& runs) {
    return std::any_of(runs.begin(), runs.end(),
                       [](const ScriptRun& r) { return r.script == Script::Han; });
}

} // namespace speech
