#pragma once
// The key a word book's cards are stored under. It names the book, never where its file is, so
// moving the folder or reinstalling keeps every card:
//   a built-in book          its entry name            "CET_4"
//   a book of a wordlib folder  "wordlib/" + file name  "wordlib/家具GBK.txt"
//   a book opened elsewhere  "file/" + digest + "/" + file name
//   a user's own book        "role/" + its role         "role/错词本"
// The last part after "/" is always the name to show.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringView>

// The books the learner's own answers and look-ups fill, known by their role.
enum class BookRole { none, review, looked_up };

namespace book_key {

inline const QString wordlib_prefix = QStringLiteral("wordlib/");
inline const QString file_prefix = QStringLiteral("file/");
inline const QString role_prefix = QStringLiteral("role/");
inline const QString wordlib_folder_name = QStringLiteral("wordlib");

inline QString role_name(BookRole role) {
    switch (role) {
    case BookRole::review:
        return QStringLiteral("错词本");
    case BookRole::looked_up:
        return QStringLiteral("生词本");
    case BookRole::none:
        break;
    }
    return {};
}

inline QString for_role(BookRole role) {
    return role_prefix + role_name(role);
}

inline BookRole role_of(QStringView key) {
    for (BookRole role : {BookRole::review, BookRole::looked_up}) {
        if (key == for_role(role))
            return role;
    }
    return BookRole::none;
}

// The first 16 hex digits of the SHA-256 of the file's bytes: enough to tell two books of one
// name apart.
inline QString content_digest(const QByteArray& bytes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// A book file's key by where it lies: in a folder named wordlib by its file name, else by its
// name and the digest of its bytes (empty when the file cannot be read).
inline QString for_file(const QString& path) {
    const QFileInfo info(path);
    if (info.absoluteDir().dirName() == wordlib_folder_name)
        return wordlib_prefix + info.fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file_prefix + QStringLiteral("-/") + info.fileName();
    return file_prefix + content_digest(file.readAll()) + QLatin1Char('/') + info.fileName();
}

} // namespace book_key
