// The POSIX reader of text files.
#include "text/text_file.h"

#include "state/system_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {
namespace {

QString cannot_read(const QString& path, const QString& reason) {
    return QCoreApplication::translate("text", "The file \"%1\" could not be read: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString system_reason(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("text", "it no longer exists");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("text", "you have no permission to read it");
    case ENXIO:
        return QCoreApplication::translate("text", "it is not a regular file");
    case EAGAIN:
        return QCoreApplication::translate("text", "it gives no data without waiting");
    default:
        return system_error_text(error);
    }
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

TextResult read_text_file(const QString& path) {
    if (path.isEmpty())
        return TextResult::failure(QCoreApplication::translate("text", "No file was chosen."));
    // Opened without waiting, and then checked through the descriptor itself: a FIFO or a device
    // put at the path can neither block the open nor be read.
    Descriptor file;
    file.fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0)
        return TextResult::failure(cannot_read(path, system_reason(errno)));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return TextResult::failure(cannot_read(path, system_reason(errno)));
    if (S_ISDIR(info.st_mode))
        return TextResult::failure(
            cannot_read(path, QCoreApplication::translate("text", "it is a folder, not a file")));
    if (!S_ISREG(info.st_mode))
        return TextResult::failure(
            cannot_read(path, QCoreApplication::translate("text", "it is not a regular file")));
    const QString too_large =
        cannot_read(path, QCoreApplication::translate("text", "it is larger than 256 MB"));
    if (info.st_size > max_text_file_bytes)
        return TextResult::failure(too_large);

    // Read in pieces into a buffer of the size the file says. Past that, a probe read tells the
    // end from more data: a file may grow while it is read, and files under /proc say 0. The
    // buffer then grows, never past the limit.
    constexpr qsizetype piece = 1 << 20;
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype at = 0;
    char probe[64 * 1024];
    for (;;) {
        const bool full = at == bytes.size();
        char* const into = full ? probe : bytes.data() + at;
        const qsizetype room = full ? qsizetype(sizeof probe) : qMin(piece, bytes.size() - at);
        const ssize_t got = ::read(file.fd, into, size_t(room));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return TextResult::failure(cannot_read(path, system_reason(errno)));
        }
        if (got == 0)
            break;
        if (full) {
            if (at + got > max_text_file_bytes)
                return TextResult::failure(too_large);
            bytes.resize(qMin<qsizetype>(max_text_file_bytes, at + qMax(at / 2, piece)));
            std::memcpy(bytes.data() + at, probe, size_t(got));
        }
        at += got;
    }
    bytes.truncate(at);
    ::close(file.fd);
    file.fd = -1;
    TextEncoding encoding = TextEncoding::Utf8;
    QString text = decode_text(bytes, &encoding);
    if (!looks_like_text(text))
        return TextResult::failure(cannot_read(
            path, QCoreApplication::translate(
                      "text", "it is not a text file (most of its bytes are no letters in any "
                              "encoding the program reads)")));
    return TextResult::success(std::move(text), encoding);
}

} // namespace text
