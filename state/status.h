#pragma once
// The outcome of an operation that can fail, as every module returns it: success, or failure
// with a message a person can read and the kind of failure it is. It must be looked at; a
// caller that ends quietly on a failure by design says so with ignore_failure().

#include <QString>

#include <utility>

struct [[nodiscard]] Status {
    // Set where the failure is found; callers that answer kinds differently (the command
    // line's exit status) look at it rather than guessing from the context.
    enum class Kind {
        none,   // success
        usage,  // the request itself is wrong (an unknown name, a bad option)
        io,     // a file or stream could not be read or written
        engine, // the speech engine or the sound output failed
        data,   // the content is not what it should be (a book's lines)
    };

    bool ok = true;
    QString message; // plain words naming what failed and why; empty on success
    Kind kind = Kind::none;

    static Status success() { return {}; }
    // Without a kind: the speech engine's, the most common finder of failures.
    static Status failure(QString why, Kind kind = Kind::engine) {
        return {false, std::move(why), kind};
    }
    explicit operator bool() const { return ok; }
    // The caller goes on the same way whether this succeeded or not.
    void ignore_failure() const {}
};
