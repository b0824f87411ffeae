#pragma once
// Output streams that play in real time: the default audio device (the sound server), and a
// null device that only keeps the time. Events of a speech stream fire when its audio is heard:
// by the server's clock of what was played, or by the real-time clock of the null device.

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
    void describe(const QString& text) override;

    // Whether the last speech stream played on an audio device (false: the real-time clock).
    bool played_on_device() const;
    // Whether any audio of the last speech stream was heard on an audio device.
    bool heard_on_device() const;
    // Whether the last speech stream that was played to its end, with audio in it, was heard on
    // no device at all (paced on the real-time clock only).
    bool ended_unheard() const;

protected:
    explicit PacedStream(bool use_device);

private:
    struct Player;
    std::unique_ptr<Player> m_player;
};

// The default audio output. When there is no server, or it goes away, the stream keeps speaking
// pace on the real-time clock instead; a server that is back later is used by the next stream.
class DeviceStream final : public PacedStream {
public:
    DeviceStream() : PacedStream(true) {}
};

// Discards the audio at speaking pace.
class NullStream final : public PacedStream {
public:
    NullStream() : PacedStream(false) {}
};

} // namespace speech
