#pragma once
// The reason a file operation failed, in the program's own words and the current language for
// the errors a user meets; the system's own text (English) for the rest.

#include <QCoreApplication>
#include <QString>

#include <cerrno>

inline QString system_error_text(int error) {
    switch (error) {
    case ENOENT:
        return QCoreApplication::translate("system", "no such file or folder");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("system", "permission denied");
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("system", "no space left on the disk");
    case EROFS:
        return QCoreApplication::translate("system", "the disk is read-only");
    case EISDIR:
        return QCoreApplication::translate("system", "it is a folder");
    case ENAMETOOLONG:
        return QCoreApplication::translate("system", "the name is too long");
    case EIO:
        return QCoreApplication::translate("system", "the disk could not be read or written");
    default:
        return qt_error_string(error);
    }
}
