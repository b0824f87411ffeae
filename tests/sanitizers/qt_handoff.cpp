// Race-detector builds only: makes the hand-off of a functor through Qt's event queue
// (QMetaObject::invokeMethod with a lambda, queued or blocking) visible to the detector.
//
// Qt is not built with the detector, so the lock that guards its event queue is invisible: the
// functor is built on one thread and run on another with no ordering the detector can see, and
// every such hand-off is reported as a race. This file, compiled into each program of the build,
// stands in for Qt's invokeMethodImpl: it wraps the functor so that running it acquires what the
// posting thread released, dropping it acquires what the post and the call released, and a
// blocking call's caller acquires what the functor did. Nothing is hidden: every access is still
// checked, only the ordering Qt gives is made known.

#include <QObject>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
}

namespace {

using InvokeFn = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);

InvokeFn qt_invoke() {
    static const auto fn = reinterpret_cast<InvokeFn>(dlsym(
        RTLD_NEXT, "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt"
                   "14ConnectionTypeEPv"));
    if (!fn) {
        std::fputs("qt_handoff: QMetaObject::invokeMethodImpl not found in Qt\n", stderr);
        std::abort();
    }
    return fn;
}

class Handoff final : public QtPrivate::QSlotObjectBase {
public:
    Handoff(QtPrivate::QSlotObjectBase* inner, char* done)
        : QSlotObjectBase(&impl), m_inner(inner), m_done(done) {}

private:
    static void impl(int which, QSlotObjectBase* base, QObject* receiver, void** args, bool* ret) {
        auto* self = static_cast<Handoff*>(base);
        switch (which) {
        case Call:
            __tsan_acquire(self);
            self->m_inner->call(receiver, args);
            if (char* const done = self->m_done)
                __tsan_release(done);
            // Whichever thread drops the functor afterwards (for a blocking call, the caller's)
            // acquires this; nothing of it is read after.
            __tsan_release(self);
            break;
        case Destroy:
            __tsan_acquire(self); // after the post, or after the call
            self->m_inner->destroyIfLastRef();
            delete self;
            break;
        case Compare:
            *ret = self->m_inner->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_inner;
    char* m_done; // the blocked caller's flag; null for calls that do not wait
};

} // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret) {
    char done = 0;
    auto* handoff = new Handoff(slot, type == Qt::BlockingQueuedConnection ? &done : nullptr);
    __tsan_release(handoff);
    const bool ok = qt_invoke()(object, handoff, type, ret);
    if (type == Qt::BlockingQueuedConnection)
        __tsan_acquire(&done);
    return ok;
}
