#pragma once
// Playback streams on the sound server. One connection per process, on a thread of its own; it
// is made again after any failure, with a growing pause between tries, for as long as the
// program runs. Nothing here waits on the server for longer than its bounded waits: a server
// that stopped answering costs a stream its device, never a hang.

#include "speech/audio_format.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace speech {

class PulseConnection;

class ServerStream {
public:
    // What the stream is to the server: speech, or a short sound such as one word.
    enum class Role { speech, event };

    // A playback stream in format, ready to take audio; null when there is no server, it did
    // not answer in time, or cancelled was set meanwhile.
    static std::unique_ptr<ServerStream> open(const AudioFormat& format, const QString& name,
                                              Role role, const std::atomic<bool>& cancelled);
    // Silences the stream and closes it at once.
    ~ServerStream();
    ServerStream(const ServerStream&) = delete;
    ServerStream& operator=(const ServerStream&) = delete;

    // Whole frames; kept until the server asks for them.
    void write(const char* data, qint64 bytes);
    // Nothing more comes: the server plays all it holds, also less than it waits for to start.
    void drain();
    // The frames heard so far, by the server's clock; none once the stream failed (its server
    // went away).
    std::optional<qint64> heard_frames() const;
    // Frames written but not yet taken by the server.
    qint64 queued_frames() const;

    // Closes a stream that was played to its end once the server has played what it holds
    // (its drain was answered), or after a bounded wait.
    static void play_out(std::unique_ptr<ServerStream> stream);

    // Streams of this process still open on the server, playing out included.
    static int open_count();

    struct Impl;

private:
    explicit ServerStream(Impl* impl) : m_impl(impl) {}
    Impl* m_impl; // closed and freed under the connection's lock
    std::shared_ptr<PulseConnection> m_connection;
};

} // namespace speech
