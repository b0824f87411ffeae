#include "cli/check_book.h"

#include "cli/cli.h"
#include "cli/report.h"
#include "state/word_book.h"
#include "text/text_file.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace cli {

int check_book(const QString& path) {
    const text::TextResult read = text::read_text_file(path);
    if (!read)
        return report_failure(read);
    auto book = std::make_unique<WordBook>();
    const wordbook::IntakeReport report = wordbook::book_intake(*book, read.text);
    print_line(QStringLiteral("Book: %1").arg(QDir::toNativeSeparators(path)));
    print_line(QStringLiteral("Encoding: %1").arg(text::encoding_name(read.encoding)));
    print_line(QStringLiteral("Words: %1").arg(report.words));
    print_line(QStringLiteral("Capacity reached: %1 (a book holds at most %2 words)")
                   .arg(report.capacity_reached() ? QStringLiteral("yes") : QStringLiteral("no"))
                   .arg(word_list_capacity));
    print_line(QStringLiteral("Lines left out: %1").arg(report.lines_left_out()));
    for (const wordbook::LeftOutLine& l : report.left_out) {
        QString why = QStringLiteral("not of the form word[phonetic]meaning");
        if (l.reason == wordbook::LeftOutLine::TooLong)
            why = QStringLiteral("longer than %1 characters").arg(wordbook::max_line_length);
        else if (l.reason == wordbook::LeftOutLine::OverCapacity)
            why = QStringLiteral("past the capacity");
        print_line(QStringLiteral("  line %1: %2").arg(l.line).arg(why));
    }
    return exit_status(report.clean() ? Status::success()
                                      : Status::failure(QString(), Status::Kind::data));
}

int list_books() {
    print_line(QStringLiteral("Built-in books:"));
    for (const wordbook::BuiltinBook& book : wordbook::builtin_books())
        print_line(QStringLiteral("  %1  %2 words  %3")
                       .arg(book.entry.toString(), -6)
                       .arg(book.words, 5)
                       .arg(book.title.toString()));
    const QString folder = wordbook::wordlib_start_folder();
    print_line(QStringLiteral("External books in %1:").arg(QDir::toNativeSeparators(folder)));
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        print_line(QStringLiteral("  ") + file.fileName());
    if (files.isEmpty())
        print_line(QStringLiteral("  (none)"));
    return exit_ok;
}

} // namespace cli
