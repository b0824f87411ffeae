#include "wordbook/review_book.h"

#include "state/system_error.h"
#include "state/whole_file.h"
#include "text/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/statvfs.h>

namespace wordbook {
namespace {

// Long enough for another copy to finish one small rewrite; a lock older than this is stale.
constexpr int lock_wait_ms = 5000;

// Lines end in CR LF as the program writes them, or in LF alone as an editor may leave them.
QStringList word_lines(const QString& text) {
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines.append(line.toString());
    }
    return lines;
}

Status cannot_save(const QString& name, const QString& path, const QString& why) {
    const QString shown = QDir::toNativeSeparators(path);
    return Status::failure(
        name.isEmpty()
            ? QCoreApplication::translate("wordbook", "The review book %1 cannot be saved: %2.")
                  .arg(shown, why)
            : QCoreApplication::translate("wordbook", "The word book %1 (%2) cannot be saved: %3.")
                  .arg(name, shown, why),
        Status::Kind::io);
}

// Why the lock file could not be made: the lock does not say, the folder's file system does.
QString lock_failure_reason(const QString& folder) {
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_bavail == 0 &&
        (disk.f_flag & ST_RDONLY) == 0)
        return system_error_text(ENOSPC);
    return QCoreApplication::translate("wordbook", "its folder cannot be written");
}

} // namespace

QStringView headword_of(QStringView line) {
    const qsizetype bracket = line.indexOf(u'[');
    return (bracket < 0 ? line : line.first(bracket)).trimmed();
}

QString ReviewBook::default_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vocab-trainer/错词本.txt");
}

QString ReviewBook::caption(int words) {
    return QStringLiteral("错词本 (%1)").arg(words);
}

QString ReviewBook::kept_words_path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vocab-trainer/生词本.txt");
}

QString ReviewBook::kept_words_caption(int words) {
    return QStringLiteral("生词本 (%1)").arg(words);
}

QStringList ReviewBook::lines() const {
    QStringList lines;
    (void)read(lines);
    return lines;
}

bool ReviewBook::read(QStringList& lines) const {
    lines.clear();
    if (!QFileInfo::exists(m_path))
        return true;
    const text::TextResult text = text::read_text_file(m_path);
    if (text.ok)
        lines = word_lines(text.text);
    return text.ok;
}

template <typename Edit> ReviewBook::Change ReviewBook::update(Edit edit) {
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return {cannot_save(m_name, m_path,
                            QCoreApplication::translate("wordbook", "its folder cannot be made"))};
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(lock_wait_ms);
    if (!lock.tryLock(lock_wait_ms)) {
        return {
            cannot_save(m_name, m_path,
                        lock.error() == QLockFile::LockFailedError
                            ? QCoreApplication::translate("wordbook", "another program holds it")
                            : lock_failure_reason(info.absolutePath()))};
    }
    // Re-read under the lock: another copy of the program may have written since.
    // A file that exists but cannot be read is never replaced: its words would be lost.
    QStringList lines;
    if (!read(lines))
        return {cannot_save(m_name, m_path,
                            QCoreApplication::translate("wordbook", "it cannot be read"))};
    if (!edit(lines))
        return {};

    // The system's reason, in the program's words, where the failing call left one.
    QSaveFile file(m_path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return {cannot_save(m_name, m_path,
                            errno != 0 ? system_error_text(errno) : file.errorString())};
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // A copy that did not reach the disk whole is never put in the book's place.
    if (const int error = commit_whole(file, bytes); error != 0)
        return {cannot_save(m_name, m_path, system_error_text(error))};
    return {Status::success(), true};
}

ReviewBook::Change ReviewBook::add(QStringView line) {
    const QString entry = line.trimmed().toString();
    if (entry.isEmpty())
        return {};
    return update([&](QStringList& lines) {
        const QStringView word = headword_of(entry);
        for (const QString& existing : lines) {
            if (headword_of(existing) == word)
                return false;
        }
        lines.append(entry);
        return true;
    });
}

ReviewBook::Change ReviewBook::remove(QStringView line) {
    const QString word = headword_of(line).toString();
    if (!QFileInfo::exists(m_path))
        return {};
    return update([&](QStringList& lines) {
        return lines.removeIf([&](const QString& l) { return headword_of(l) == word; }) > 0;
    });
}

} // namespace wordbook
