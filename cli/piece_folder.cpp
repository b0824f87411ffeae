#include "cli/piece_folder.h"

#include "state/system_error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {
namespace {

// Made under the first name and locked, then renamed to the second: a folder under the
// second name is locked from the moment it has that name, so that only a folder whose export
// is gone is ever seen unlocked there.
constexpr const char* new_prefix = ".vocab-trainer-new-";
constexpr const char* prefix = ".vocab-trainer-";
// A folder still under its first name is only taken for stale this long after it was made.
constexpr qint64 new_stale_seconds = 60;

int open_folder(const QByteArray& path) {
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

} // namespace

PieceFolder::~PieceFolder() {
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PieceFolder::create(const QString& beside) {
    QByteArray name =
        QFile::encodeName(QDir(beside).filePath(QLatin1String(new_prefix))) + QByteArray("XXXXXX");
    if (::mkdtemp(name.data()) == nullptr) {
        m_why = system_error_text(errno);
        return false;
    }
    const QByteArray made = name;
    m_fd = open_folder(made);
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_why = system_error_text(errno);
        ::rmdir(made.constData());
        return false;
    }
    const QByteArray tag = made.right(6);
    const QByteArray final_name =
        QFile::encodeName(QDir(beside).filePath(QLatin1String(prefix))) + tag;
    if (::rename(made.constData(), final_name.constData()) != 0) {
        m_why = system_error_text(errno);
        ::rmdir(made.constData());
        return false;
    }
    m_path = QFile::decodeName(final_name);
    return true;
}

void remove_stale_piece_folders(const QString& folder) {
    const QDir dir(folder);
    static const QRegularExpression ours(
        QStringLiteral("^\\.vocab-trainer-(new-)?[A-Za-z0-9]{6}$"));
    for (const QString& name :
         dir.entryList({QLatin1String(prefix) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const int fd = open_folder(QFile::encodeName(path));
        if (fd < 0)
            continue;
        struct stat st {};
        const bool young = match.hasCaptured(1) && ::fstat(fd, &st) == 0 &&
                           ::time(nullptr) - st.st_ctime < new_stale_seconds;
        if (!young && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively();
        ::close(fd);
    }
}

} // namespace cli
