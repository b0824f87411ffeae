#pragma once
// Speaking a text in two voices by script: its Han runs in the Mandarin voice, the rest in the
// chosen one, as one stream of audio and word marks.

#include "speech/status.h"
#include "speech/synthesizer.h"

#include <QString>

namespace speech {

// Speaks text through synth into sink at the sample rate of main_voice. With han_voice empty,
// or a text without Han, it is one synthesize() call in main_voice, exactly as without this.
// Otherwise each run is spoken in its voice at `rate`, resampled to main_voice's rate where
// the engines differ, its samples and marks following on from the runs before it; a sink that
// says stop ends it. Leaves main_voice selected.
Status synthesize_by_script(Synthesizer& synth, const QString& text, const QString& main_voice,
                            const QString& han_voice, int rate, SynthesisSink& sink);

} // namespace speech
