#pragma once
// The speech panel's flags: how words are spoken, whether the voice is speaking and which of
// the two voices speaks next. Written only by the speech panel; the study loop reads speaking.

#include <QtGlobal>

struct SpeechState {
    qint32 speak_flags = 0;
    bool speaking = false;
    bool voice_toggle = false;
};
