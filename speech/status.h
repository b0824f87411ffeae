#pragma once
// The result of a speech operation: success, or failure with a message a person can read.

#include <QString>

#include <utility>

namespace speech {

struct Status {
    bool ok = true;
    QString message;

    static Status success() { return {}; }
    static Status failure(QString why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

} // namespace speech
