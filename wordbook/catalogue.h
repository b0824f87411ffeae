#pragma once
// The built-in word books, in the order of the book menu, and where external books are found.

#include "text/text_file.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

namespace wordbook {

struct BuiltinBook {
    QStringView entry;              // menu entry name: "ZK_1", "ZK_2", "CET_4", "CET_6"
    QStringView caption;            // menu caption
    std::span<const int> resources; // text resources joined in this order
    QStringView title;              // shown in bookname
    int words;                      // words of the joined text
};

// The four built-in books in menu order.
std::span<const BuiltinBook> builtin_books();

// The built-in book of a menu entry, or nullptr.
const BuiltinBook* find_builtin_book(QStringView entry);

// The text of one resource (as compiled into the program).
text::TextResult builtin_resource_text(int id);

// How a book named by its key (a built-in book's entry name or a file path) is shown: the
// built-in book's menu caption, else the file's name without its folder and ".txt".
QString book_display_name(const QString& key);

// The joined text of a built-in book: its resources in order, with CR LF inserted exactly where a
// resource lacks its final one, so the text ends with CR LF.
text::TextResult builtin_book_text(const BuiltinBook& book);

// The external books' folder: "wordlib" beside the program when it exists, else the first
// `data_dirs` entry holding a "wordlib" folder, else "wordlib" in the first data folder.
QString wordlib_folder(const QString& program_dir, const QStringList& data_dirs);

// Where the running program's data may be: PREFIX/share/vocab-trainer beside its PREFIX/bin,
// then the standard application data folders.
QStringList program_data_dirs();

// wordlib_folder() for the running program and its data folders.
QString wordlib_start_folder();

} // namespace wordbook
