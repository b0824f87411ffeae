#pragma once
// Where a voice's audio goes. Every stream has a format (a type code of audio_format.h); the
// voice converts its samples into that format before they reach the stream.
//
// The rendering side below is called by the voice's output thread, for one speech stream at a
// time: begin, then any number of write and word, then end. wake() may come from any thread.

#include "speech/audio_format.h"
#include "speech/status.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace speech {

// How a stream reports the progress of one speech stream back to the voice. Thread-safe.
class StreamEvents {
public:
    virtual ~StreamEvents() = default;
    virtual void start(qint64 stream_position) = 0;
    virtual void word(qint64 stream_position, int character_position, int length) = 0;
    virtual void end(qint64 stream_position) = 0;
};

class AudioStream {
public:
    virtual ~AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    AudioFormat& Format() { return m_format; }
    const AudioFormat& Format() const { return m_format; }

    // Whether setting the stream on a voice that allows format changes may change Format().
    virtual bool accepts_format_change() const { return true; }

    // --- rendering side ---
    // Starts a speech stream in `requested` (a snapshot of Format()); *actual receives the
    // format the stream takes, which is what write() gets. Raises start through events.
    // While *cancelled is true the stream must not block.
    virtual Status begin(const AudioFormat& requested, StreamEvents& events,
                         const std::atomic<bool>& cancelled, AudioFormat& actual) = 0;
    // Whole frames in the begun format. May wait while earlier audio is still to be heard.
    virtual Status write(const char* data, qint64 bytes) = 0;
    // The word starting at this frame of the speech stream (counted from its begin).
    virtual void word(qint64 frame, int character_position, int length) = 0;
    // Ends the speech stream and raises end, once its audio has been heard unless purged.
    virtual void end(bool purged) = 0;
    // The cancelled flag of the current speech stream was set: stop waiting.
    virtual void wake() {}
    // The text of the next speech stream, just before its begin (a device names its stream
    // after it).
    virtual void describe(const QString& /*text*/) {}

protected:
    explicit AudioStream(AudioFormat format = AudioFormat()) : m_format(format) {}

private:
    AudioFormat m_format;
};

} // namespace speech
