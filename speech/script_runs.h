#pragma once
// A text cut into runs by script, so that Chinese characters go to a Mandarin voice and the
// rest to the voice the learner chose.

#include <QStringView>

#include <vector>

namespace speech {

enum class Script { Other, Han };

// from and length in UTF-16 units of the text.
struct ScriptRun {
    Script script = Script::Other;
    qsizetype from = 0;
    qsizetype length = 0;
    friend bool operator==(const ScriptRun&, const ScriptRun&) = default;
};

// Runs that cover the whole text, in order, none empty, two neighbours never of the same
// script. A Han run is a stretch of Han characters together with the CJK punctuation and
// full-width forms inside or around it, and the white space between two such stretches; CJK
// punctuation or full-width forms with no Han character among them stay Other. A cut never
// falls inside a surrogate pair.
std::vector<ScriptRun> script_runs(QStringView text);

// Whether any run is Han.
bool has_han(const std::vector<ScriptRun>& runs);

} // namespace speech
