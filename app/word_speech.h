#pragma once
// How the study loop reaches the voice. speak_word and alternate_voice are the speech panel's
// procedures (purge first while speaking, then speak asynchronously; flip voice_toggle and
// apply list A or B). purge speaks the empty text with the purge flag. Unset members do
// nothing, so the loop runs before the voice exists.

#include <QString>

#include <functional>

struct WordSpeech {
    std::function<void(const QString&)> speak_word;
    std::function<void()> alternate_voice;
    std::function<void()> purge;
};
