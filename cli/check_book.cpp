/*
 * Checks one word book, or lists the books on offer, and prints the result as text or JSON. A book
 * is read to text, put through the intake into a fresh WordBook, and the intake's report alone
 * decides the exit status, which is fixed before anything is printed, so the quiet, JSON and text
 * paths return the same value. The listing joins the built-in catalogue with a direct scan of the
 * wordlib folder, whose file names stay raw bytes until they are printed. Neither command keeps
 * state between calls.
 */
#include "cli/check_book.h"

#include "cli/cli.h"
#include "cli/report.h"
#include "state/word_book.h"
#include "text/text_file.h"
#include "wordbook/catalogue.h"
#include "wordbook/splitter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace cli {

namespace {

// Gives the short reason codes of the JSON output, which scripts may compare, so changing one
// changes that output's format. A reason without its own case falls to the default and reads as
// "not-an-entry".
const char* reason_name(wordbook::LeftOutLine::Reason reason) {
    switch (reason) {
    case wordbook::LeftOutLine::TooLong:
        return "too-long";
    case wordbook::LeftOutLine::OverCapacity:
        return "over-capacity";
    case wordbook::LeftOutLine::Undecodable:
        return "not-text";
    default:
        return "not-an-entry";
    }
}

// The wording for people, used in the plain listing. Its cases mirror reason_name, so a new reason
// needs a case in both or it is reported as a malformed entry. The length limit is filled in from
// the constant and so follows any change to it.
QString reason_text(wordbook::LeftOutLine::Reason reason) {
    switch (reason) {
    case wordbook::LeftOutLine::TooLong:
        return QStringLiteral("longer than %1 characters").arg(wordbook::max_line_length);
    case wordbook::LeftOutLine::OverCapacity:
        return QStringLiteral("past the capacity");
    case wordbook::LeftOutLine::Undecodable:
        return QStringLiteral("bytes that are not text in the file's encoding");
    default:
        return QStringLiteral("not of the form word[phonetic]meaning");
    }
}

// The names of the word files in a folder, as their bytes: Qt's listing leaves out a name whose
// bytes are not text in the system's encoding, and a learner would never see it.
std::vector<QByteArray> external_books(const QString& folder) {
    std::vector<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // A folder that is absent or cannot be opened counts as one without books, so list_books
    // prints "(none)" or an empty array and still exits with 0.
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        struct stat info {};
        // The suffix is tested first, so other names cost no stat call. The match is
        // case-sensitive: "a.txt" passes, "a.TXT" does not. Flag 0 makes fstatat follow links, so
        // a link to a regular file counts, while a dangling link or a folder named "x.txt" is
        // skipped.
        if (!name.endsWith(".txt") || ::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting by bytes makes the listing the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int check_book(const QString& path, bool json, bool quiet) {
    const text::TextResult read = text::read_text_file(path);
    // This return comes before the test of quiet, so a file that cannot be read goes through
    // report_failure in quiet mode too.
    if (!read)
        return report_failure(read);
    auto book = std::make_unique<WordBook>();
    const wordbook::IntakeReport report = wordbook::book_intake(*book, read.text);
    // The failure carries an empty message because it is never printed: exit_status looks at the
    // kind, and data maps to exit_failed.
    const int status = exit_status(report.clean() ? Status::success()
                                                  : Status::failure(QString(), Status::Kind::data));
    // Tested before json, so with both flags set nothing is printed.
    if (quiet)
        return status;
    if (json) {
        QJsonArray left_out;
        for (const wordbook::LeftOutLine& l : report.left_out)
            left_out.append(QJsonObject{{"line", l.line}, {"reason", reason_name(l.reason)}});
        print_json(QJsonDocument(QJsonObject{{"book", QDir::toNativeSeparators(path)},
                                             {"encoding", text::encoding_name(read.encoding)},
                                             {"words", report.words},
                                             {"capacity", word_list_capacity},
                                             {"capacity_reached", report.capacity_reached()},
                                             {"lines_left_out", report.lines_left_out()},
                                             {"left_out", left_out}}));
        return status;
    }
    print_line(QStringLiteral("Book: %1").arg(QDir::toNativeSeparators(path)));
    print_line(QStringLiteral("Encoding: %1").arg(text::encoding_name(read.encoding)));
    print_line(QStringLiteral("Words: %1").arg(report.words));
    print_line(QStringLiteral("Capacity reached: %1 (a book holds at most %2 words)")
                   .arg(report.capacity_reached() ? QStringLiteral("yes") : QStringLiteral("no"))
                   .arg(word_list_capacity));
    print_line(QStringLiteral("Lines left out: %1").arg(report.lines_left_out()));
    for (const wordbook::LeftOutLine& l : report.left_out)
        print_line(QStringLiteral("  line %1: %2").arg(l.line).arg(reason_text(l.reason)));
    return status;
}

int list_books(bool json) {
    const QString folder = wordbook::wordlib_start_folder();
    const std::vector<QByteArray> files = external_books(folder);
    // The JSON form has no "(none)" marker; a folder without books gives an empty "external"
    // array.
    if (json) {
        QJsonArray builtin, external;
        for (const wordbook::BuiltinBook& book : wordbook::builtin_books())
            builtin.append(QJsonObject{{"entry", book.entry.toString()},
                                       {"words", book.words},
                                       {"title", book.title.toString()}});
        // A JSON string must be Unicode, so a name goes in unchanged only if it survives the trip
        // from UTF-8 and back. A lone byte FF decodes to U+FFFD, which encodes as EF BF BD, so the
        // comparison fails and the shown_file_name form is used instead.
        for (const QByteArray& file : files)
            external.append(QString::fromUtf8(file).toUtf8() == file ? QString::fromUtf8(file)
                                                                     : shown_file_name(file));
        print_json(QJsonDocument(QJsonObject{{"builtin", builtin},
                                             {"external_folder", QDir::toNativeSeparators(folder)},
                                             {"external", external}}));
        return exit_ok;
    }
    print_line(QStringLiteral("Built-in books:"));
    // A negative width pads on the right and a positive one on the left: the entry fills 6 columns
    // from the left, the word count 5 from the right.
    for (const wordbook::BuiltinBook& book : wordbook::builtin_books())
        print_line(QStringLiteral("  %1  %2 words  %3")
                       .arg(book.entry.toString(), -6)
                       .arg(book.words, 5)
                       .arg(book.title.toString()));
    print_line(QStringLiteral("External books in %1:").arg(QDir::toNativeSeparators(folder)));
    for (const QByteArray& file : files)
        print_line(QStringLiteral("  ") + shown_file_name(file));
    if (files.empty())
        print_line(QStringLiteral("  (none)"));
    return exit_ok;
}

} // namespace cli
