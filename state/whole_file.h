#pragma once
// Replacing a file only by a whole copy. QSaveFile::commit() renames what was written over the
// file even when the end of it never reached the disk: a full disk is met as the write buffer is
// flushed inside commit(), which does not count it, or, with delayed allocation, only at the
// sync, whose failure it ignores.

#include <QByteArrayView>
#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

// Writes bytes into `file` (open for writing), makes sure they are on the disk, and commits.
// The first failure cancels the copy and leaves what was there. Returns 0, or the errno of the
// failure (EIO where the system named none).
[[nodiscard]] inline int commit_whole(QSaveFile& file, QByteArrayView bytes) {
    auto failed = [&file](int error) {
        file.cancelWriting();
        return error != 0 ? error : EIO;
    };
    errno = 0;
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        return failed(errno);
    if (::fsync(file.handle()) != 0)
        return failed(errno);
    errno = 0;
    if (!file.commit())
        return errno != 0 ? errno : EIO;
    return 0;
}
