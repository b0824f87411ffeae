#pragma once
// The line protocol between the festival engine and its worker process, with its one encoder
// and one decoder for each direction. Plain C++: the worker links neither Qt nor the program.
//
// Requests are single lines:  "voices", "voice NAME", "speed X", "say TEXT" (TEXT is ASCII
// without line breaks). Each request gets one reply, whose first line is one of
//   "ok"                           done
//   "error MESSAGE"                failed; the worker goes on
//   "voices NAME NAME ..."         the voices festival found installed
//   "audio RATE SAMPLES MARKS"     followed by MARKS lines "SAMPLE TOKEN" and then SAMPLES
//                                  16-bit little-endian mono samples

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace speech::festival_protocol {

struct Request {
    enum class Kind { voices, voice, speed, say };
    Kind kind = Kind::voices;
    std::string text;   // the voice's name, or the text to say
    double speed = 1.0; // for speed: 1 normal, 2 twice as fast

    friend bool operator==(const Request&, const Request&) = default;
};

// A spoken token of the text and the first sample of its first sound.
struct Mark {
    std::int64_t sample = 0;
    std::string token;

    friend bool operator==(const Mark&, const Mark&) = default;
};

struct Reply {
    enum class Kind { ok, error, voices, audio };
    Kind kind = Kind::ok;
    std::string message;             // error
    std::vector<std::string> voices; // voices
    int sample_rate = 0;             // audio
    std::vector<Mark> marks;
    std::vector<std::int16_t> samples;

    friend bool operator==(const Reply&, const Reply&) = default;
};

// Line breaks in a text or message become spaces, so that a request stays one line.
std::string encode(const Request& request);
std::optional<Request> decode_request(std::string_view line); // without its line break

std::string encode(const Reply& reply);

// Takes the worker's output as it arrives and hands out whole replies.
class ReplyDecoder final {
public:
    void feed(std::string_view bytes) { m_buffer.append(bytes); }
    // The next whole reply, if it has all arrived. A reply that cannot be read sets failed().
    std::optional<Reply> next();
    bool failed() const { return m_failed; }
    // Bytes fed and not yet handed out.
    bool idle() const { return m_buffer.size() == m_used; }

private:
    std::string m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
};

} // namespace speech::festival_protocol
