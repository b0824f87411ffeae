/*
 * Maps the built-in books to numbered text resources compiled into the program, and finds the
 * folder of external books by probing the disk. A lookup in one constant table by entry name
 * yields the book whose resources are then read and joined; display names use the same lookup.
 * Nothing is cached, so each call reads the resources or the disk again.
 */
#include "wordbook/catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace wordbook {
namespace {

constexpr int zk1_resources[] = {108, 109};
constexpr int zk2_resources[] = {110, 111};
constexpr int cet4_resources[] = {101, 102, 103, 104, 105};
constexpr int cet6_resources[] = {106, 107};

// The views and spans refer to literals and the arrays above, so a pointer to a row stays valid
// for the whole run.
constexpr BuiltinBook books[] = {
    {u"ZK_1", u"大学自考(上)", zk1_resources, u"大学英语自学教程(上)", 1559},
    {u"ZK_2", u"大学自考(下)", zk2_resources, u"大学英语自学教程(下)", 1082},
    {u"CET_4", u"大学四级词汇", cet4_resources, u"大学英语四级词汇", 4614},
    {u"CET_6", u"大学六级词汇", cet6_resources, u"大学英语六级词汇", 2089},
};

bool is_dir(const QString& path) {
    return QFileInfo(path).isDir();
}

} // namespace

std::span<const BuiltinBook> builtin_books() {
    return books;
}

const BuiltinBook* find_builtin_book(QStringView entry) {
    for (const BuiltinBook& book : books) {
        if (book.entry == entry)
            return &book;
    }
    return nullptr;
}

text::TextResult builtin_resource_text(int id) {
    QFile file(QStringLiteral(":/wordbooks/%1.txt").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return text::TextResult::failure(
            QCoreApplication::translate("wordbook", "The built-in word list %1 is missing.")
                .arg(id));
    return text::TextResult::success(QString::fromUtf8(file.readAll()));
}

// The first resource that fails ends the join, and its failure is returned without the text
// gathered so far.
text::TextResult builtin_book_text(const BuiltinBook& book) {
    QString text;
    for (const int id : book.resources) {
        text::TextResult part = builtin_resource_text(id);
        if (!part.ok)
            return part;
        text += part.text;
        // Without a line end here, the last line of one resource would run into the first line of
        // the next.
        if (!text.endsWith(u"\r\n"))
            text += u"\r\n";
    }
    return text::TextResult::success(text);
}

QString book_display_name(const QString& key) {
    if (const BuiltinBook* book = find_builtin_book(key))
        return book->caption.toString();
    const QString name = QFileInfo(key).fileName();
    // Only a final ".txt" goes, in either case: "a.TXT" gives "a", "a.csv" stays whole.
    return name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

QString wordlib_folder(const QString& program_dir, const QStringList& data_dirs) {
    const QString beside = QDir(program_dir).filePath(QStringLiteral("wordlib"));
    // Returning here for an empty list also guards the first() call below.
    if (is_dir(beside) || data_dirs.isEmpty())
        return beside;
    for (const QString& dir : data_dirs) {
        const QString candidate = QDir(dir).filePath(QStringLiteral("wordlib"));
        if (is_dir(candidate))
            return candidate;
    }
    // This folder need not exist.
    return QDir(data_dirs.first()).filePath(QStringLiteral("wordlib"));
}

QStringList program_data_dirs() {
    // An installed program (PREFIX/bin) finds its own share/vocab-trainer first, wherever the
    // prefix is; then the standard data folders.
    QStringList dirs{QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/../share/vocab-trainer"))};
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation)) {
        // Paths are compared as text, so the ".." cleaned away above matters:
        // /usr/bin/../share/vocab-trainer becomes /usr/share/vocab-trainer.
        if (!dirs.contains(dir))
            dirs << dir;
    }
    return dirs;
}

QString wordlib_start_folder() {
    return wordlib_folder(QCoreApplication::applicationDirPath(), program_data_dirs());
}

} // namespace wordbook
