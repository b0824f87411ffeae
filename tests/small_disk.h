#pragma once
// The small file system tests/small_disk.sh gives a test (VT_SMALL_DISK), and filling it up.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace small_disk {

// The folder on the small file system; empty when the test runs without small_disk.sh.
inline QString folder() {
    return qEnvironmentVariable("VT_SMALL_DISK");
}

#define VT_SKIP_WITHOUT_SMALL_DISK()                                                               \
    do {                                                                                           \
        if (small_disk::folder().isEmpty())                                                        \
            QSKIP("needs a file system that can be filled: run under tests/small_disk.sh");        \
    } while (false)

// Fills the file system with the file `filler` until about `room` bytes (whole pages) are left.
inline bool fill(qint64 room) {
    const QByteArray path = QFile::encodeName(folder() + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray page(4096, 'x');
    qint64 written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, page.constData(), size_t(page.size()));
        if (n <= 0)
            break;
        written += n;
    }
    const bool full = errno == ENOSPC;
    const bool ok = full && ::ftruncate(fd, written > room ? written - room : 0) == 0;
    ::close(fd);
    return ok;
}

// Room again, for what the test does next.
inline void empty() {
    QFile::remove(folder() + QStringLiteral("/filler"));
}

} // namespace small_disk
