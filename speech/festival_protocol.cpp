/*
 * Turns requests and replies into bytes and back. Both encoders build a complete message, and the
 * decoders share two helpers, one matching a leading word and one reading a number. Requests are
 * decoded from one line already cut out, while replies are decoded from a growing buffer that may
 * end anywhere. The reply decoder therefore reads with a local position and stores it only after a
 * whole reply, so a short buffer changes nothing and the next call starts again at the same first
 * line.
 */
#include "speech/festival_protocol.h"

#include <charconv>

namespace speech::festival_protocol {
namespace {

// Each break character becomes one space, so "a\r\nb" gets two. A break left in would end the line
// early and its remainder would be read as a new message.
std::string one_line(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

// The word must fill the line or be followed by a space, so "voice" does not match "voices". Only
// that one space is dropped, and *rest is untouched on a mismatch.
bool starts(std::string_view line, std::string_view word, std::string_view* rest) {
    if (line == word) {
        *rest = {};
        return true;
    }
    if (line.size() > word.size() && line.substr(0, word.size()) == word &&
        line[word.size()] == ' ') {
        *rest = line.substr(word.size() + 1);
        return true;
    }
    return false;
}

// Consumes leading spaces and the number but leaves the space after it, so callers can test for
// more fields. "12x" and out-of-range values fail.
template <typename T> bool number(std::string_view& rest, T* value) {
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), *value);
    if (ec != std::errc())
        return false;
    rest.remove_prefix(size_t(end - rest.data()));
    return rest.empty() || rest.front() == ' ';
}

} // namespace

std::string encode(const Request& request) {
    switch (request.kind) {
    case Request::Kind::voices:
        return "voices\n";
    case Request::Kind::voice:
        return "voice " + one_line(request.text) + '\n';
    case Request::Kind::speed: {
        char digits[32];
        // The shortest form that reads back as the same double, whatever the locale.
        const auto end = std::to_chars(digits, digits + sizeof digits, request.speed).ptr;
        return "speed " + std::string(digits, end) + '\n';
    }
    case Request::Kind::say:
        return "say " + one_line(request.text) + '\n';
    }
    return {};
}

std::optional<Request> decode_request(std::string_view line) {
    std::string_view rest;
    if (line == "voices")
        return Request{Request::Kind::voices, {}, 1.0};
    if (starts(line, "voice", &rest) && !rest.empty())
        return Request{Request::Kind::voice, std::string(rest), 1.0};
    if (starts(line, "say", &rest))
        return Request{Request::Kind::say, std::string(rest), 1.0};
    double speed = 0;
    // Trailing text, even a single space, is refused, and the comparison also rules out NaN.
    if (starts(line, "speed", &rest) && number(rest, &speed) && rest.empty() && speed > 0)
        return Request{Request::Kind::speed, {}, speed};
    return std::nullopt;
}

std::string encode(const Reply& reply) {
    switch (reply.kind) {
    case Reply::Kind::ok:
        return "ok\n";
    case Reply::Kind::error:
        return "error " + one_line(reply.message) + '\n';
    case Reply::Kind::voices: {
        std::string line = "voices";
        for (const std::string& v : reply.voices)
            line += ' ' + one_line(v);
        return line + '\n';
    }
    case Reply::Kind::audio: {
        // The counts come first because sample bytes may equal '\n', so their end cannot be found
        // by searching.
        std::string out = "audio " + std::to_string(reply.sample_rate) + ' ' +
                          std::to_string(reply.samples.size()) + ' ' +
                          std::to_string(reply.marks.size()) + '\n';
        for (const Mark& m : reply.marks)
            out += std::to_string(m.sample) + ' ' + one_line(m.token) + '\n';
        out.reserve(out.size() + reply.samples.size() * 2);
        for (std::int16_t s : reply.samples) {
            const auto u = std::uint16_t(s);
            out += char(u & 0xff);
            out += char(u >> 8);
        }
        return out;
    }
    }
    return {};
}

// An empty result means either incomplete or failed. Failure is permanent, since the start of the
// next reply is then unknown.
std::optional<Reply> ReplyDecoder::next() {
    if (m_failed)
        return std::nullopt;
    size_t at = m_used;
    auto line = [&](std::string_view* out) {
        const size_t end = m_buffer.find('\n', at);
        if (end == std::string::npos)
            return false;
        *out = std::string_view(m_buffer).substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string_view first, rest;
    if (!line(&first))
        return std::nullopt;
    Reply reply;
    if (first == "ok") {
        reply.kind = Reply::Kind::ok;
    } else if (starts(first, "error", &rest)) {
        reply.kind = Reply::Kind::error;
        reply.message = std::string(rest);
    } else if (starts(first, "voices", &rest)) {
        reply.kind = Reply::Kind::voices;
        // An empty name between two spaces is skipped: "a  b" gives "a" and "b".
        while (!rest.empty()) {
            const size_t space = rest.find(' ');
            if (space != 0)
                reply.voices.emplace_back(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
    } else if (starts(first, "audio", &rest)) {
        reply.kind = Reply::Kind::audio;
        std::int64_t samples = 0, marks = 0;
        if (!number(rest, &reply.sample_rate) || !number(rest, &samples) || !number(rest, &marks) ||
            !rest.empty() || reply.sample_rate <= 0 || samples < 0 || marks < 0 ||
            samples > (std::int64_t(1) << 31) || marks > 1'000'000) {
            m_failed = true;
            return std::nullopt;
        }
        for (std::int64_t i = 0; i < marks; ++i) {
            std::string_view mark;
            if (!line(&mark))
                return std::nullopt;
            Mark m;
            // What remains starts with the separating space, so "480 hello" gives 480 and "hello".
            if (!number(mark, &m.sample) || mark.empty()) {
                m_failed = true;
                return std::nullopt;
            }
            m.token = std::string(mark.substr(1));
            reply.marks.push_back(std::move(m));
        }
        if (m_buffer.size() - at < size_t(samples) * 2)
            return std::nullopt;
        reply.samples.resize(size_t(samples));
        for (auto& s : reply.samples) {
            // Unsigned bytes prevent sign extension: FE FF becomes 0xFFFE, which is -2.
            const auto lo = std::uint8_t(m_buffer[at]), hi = std::uint8_t(m_buffer[at + 1]);
            s = std::int16_t(std::uint16_t(lo | hi << 8));
            at += 2;
        }
    } else {
        m_failed = true;
        return std::nullopt;
    }
    m_used = at;
    // Consumed bytes are erased only past 1 MiB, so small replies do not each shift the rest.
    if (m_used == m_buffer.size()) {
        m_buffer.clear();
        m_used = 0;
    } else if (m_used > (1u << 20)) {
        m_buffer.erase(0, m_used);
        m_used = 0;
    }
    return reply;
}

} // namespace speech::festival_protocol
