#pragma once
// Runs a function on another thread's event loop. The event that carries it is made before the
// hand-off is told to the thread sanitizer, so that the sanitizer sees the whole event, from
// its making to its deletion, ordered by the post (the system's Qt is not instrumented).

#include "speech/tsan_annotations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace speech {

class TaskEvent final : public QEvent {
public:
    static QEvent::Type kind() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit TaskEvent(std::function<void()> task) : QEvent(kind()), m_task(std::move(task)) {}
    // Also when the target goes away before the task ran.
    ~TaskEvent() override { tsan_acquire(this); }
    void run() {
        tsan_acquire(this);
        m_task();
    }

private:
    std::function<void()> m_task;
};

// Receives posted tasks and runs them on its own thread.
class TaskTarget final : public QObject {
public:
    bool event(QEvent* e) override {
        tsan_acquire(e); // before its type is read
        if (e->type() != TaskEvent::kind())
            return QObject::event(e);
        static_cast<TaskEvent*>(e)->run();
        return true;
    }
};

// Returns at once; the task runs on target's thread, unless the target is deleted first. The
// target is a TaskTarget or handles TaskEvent as it does.
inline void post_task(QObject* target, std::function<void()> task) {
    auto* e = new TaskEvent(std::move(task));
    tsan_release(e);
    QCoreApplication::postEvent(target, e);
}

} // namespace speech
