#pragma once
// Output streams that play in real time: the default audio device, and a null device that
// only keeps the time. Events of a speech stream fire when its audio is heard: by the
// device's playback clock, or by the real-time clock of the null device.

#include "speech/audio_stream.h"

#include <memory>

namespace speech {

class PacedStream : public AudioStream {
public:
    ~PacedStream() override;

    Status begin(const AudioFormat& requested, StreamEvents& events,
                 const std::atomic<bool>& cancelled, AudioFormat& actual) override;
    Status write(const char* data, qint64 bytes) override;
    void word(qint64 frame, int character_position, int length) override;
    void end(bool purged) override;
    void wake() override;

    // Whether the last speech stream played on an audio device (false: the real-time clock).
    bool played_on_device() const;

protected:
    explicit PacedStream(bool use_device);

private:
    struct Player;
    std::unique_ptr<Player> m_player;
};

// The default audio output. When no device opens, the stream keeps speaking pace on the
// real-time clock instead.
class DeviceStream final : public PacedStream {
public:
    DeviceStream() : PacedStream(true) {}
};

// Discards the audio at speaking pace.
class NullStream final : public PacedStream {
public:
    NullStream() : PacedStream(false) {}
};

// Ends the process once the program has saved and closed everything, without the exit
// handlers: Qt 6.4 tears its sound-server client down in one that races the client's own
// thread (an abort or a crash at exit, now and then). The leak checker still runs.
[[noreturn]] void end_process(int status);

} // namespace speech
