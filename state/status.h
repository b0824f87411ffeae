#pragma once
// The outcome of an operation that can fail, as every module returns it: success, or failure
// with a message a person can read. It must be looked at; a caller that ends quietly on a
// failure by design says so with ignore_failure().

#include <QString>

#include <utility>

struct [[nodiscard]] Status {
    bool ok = true;
    QString message; // plain words naming what failed and why; empty on success

    static Status success() { return {}; }
    static Status failure(QString why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
    // The caller goes on the same way whether this succeeded or not.
    void ignore_failure() const {}
};
