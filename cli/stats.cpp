/*
 * Settles on one instant, gathers the study figures as of it and prints them as text or as one
 * JSON object. The instant comes from the program clock or from --at; the opening of the store,
 * the figures and the dates in both printers all use that same value, so the days in the output
 * agree with each other. Usage errors end the command before the progress file is touched. The two
 * printers share the figures and the rounding of shares and differ only in layout.
 */
#include "cli/stats.h"

#include "cli/cli.h"
#include "cli/report.h"
#include "progress/progress_store.h"
#include "study/clock.h"
#include "wordbook/catalogue.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace cli {
namespace {

// Rounded to three decimals: 2 right of 3 gives 666.67, rounded to 667, so 0.667. The 1000.0 comes
// first to keep the division out of integers, and a day without answers gives 0 instead of a
// division by zero.
double share_right(int right, int answers) {
    return answers > 0 ? std::round(1000.0 * right / answers) / 1000.0 : 0.0;
}

// `now` must be the instant the figures were made for: due_by_day holds bare counts, and their
// dates are counted from `now` here.
QJsonObject as_json(const progress::Statistics& f, qint64 now) {
    QJsonArray books;
    for (const progress::BookFigures& b : f.books)
        books.append(QJsonObject{{"book", b.book},
                                 {"name", wordbook::book_display_name(b.book)},
                                 {"seen", b.seen},
                                 {"in_review", b.in_review},
                                 {"held", b.held}});
    // The local calendar day, not the UTC one.
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    QJsonArray due;
    // Entry 0 is today and entry d is d days later. due_by_day must have due_days_shown entries
    // even in default-made figures, as stats_command sizes only answer_days when there is no file.
    for (int d = 0; d < progress::due_days_shown; ++d)
        due.append(QJsonObject{{"day", today.addDays(d).toString(Qt::ISODate)},
                               {"words", f.due_by_day[std::size_t(d)]}});
    QJsonArray days;
    for (const progress::DayFigures& d : f.answer_days)
        days.append(QJsonObject{{"day", d.day.toString(Qt::ISODate)},
                                {"answers", d.answers},
                                {"right", d.right},
                                {"share_right", share_right(d.right, d.answers)}});
    // QJsonObject sorts its keys, so the order written here is not the order printed. The answer
    // count goes in as a double, which is exact up to 2^53.
    return QJsonObject{{"now", QDateTime::fromMSecsSinceEpoch(now).toString(Qt::ISODate)},
                       {"due_now", f.due_now},
                       {"streak_days", f.streak},
                       {"answers", double(f.answers)},
                       {"books", books},
                       {"due_by_day", due},
                       {"answer_days", days}};
}

void print_text(const progress::Statistics& f, qint64 now) {
    print_line(QStringLiteral("Due now: %1   Streak: %2 %3   Answers logged: %4")
                   .arg(f.due_now)
                   .arg(f.streak)
                   .arg(f.streak == 1 ? QStringLiteral("day") : QStringLiteral("days"))
                   .arg(f.answers));
    print_line(QString());
    // A positive field width aligns right, so the titles end where the numbers below them end. The
    // widths 30, 7, 7 and 7 must match those of the rows.
    print_line(QStringLiteral("%1 %2 %3 %4")
                   .arg(padded(QStringLiteral("Book"), 30))
                   .arg(QStringLiteral("seen"), 7)
                   .arg(QStringLiteral("review"), 7)
                   .arg(QStringLiteral("held"), 7));
    for (const progress::BookFigures& b : f.books)
        print_line(QStringLiteral("%1 %2 %3 %4")
                       .arg(padded(wordbook::book_display_name(b.book), 30))
                       .arg(b.seen, 7)
                       .arg(b.in_review, 7)
                       .arg(b.held, 7));
    print_line(QString());
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    print_line(QStringLiteral("Due by day (today with the overdue words):"));
    for (int d = 0; d < progress::due_days_shown; ++d)
        print_line(QStringLiteral("  %1 %2")
                       .arg(today.addDays(d).toString(Qt::ISODate))
                       .arg(f.due_by_day[std::size_t(d)], 6));
    print_line(QString());
    print_line(QStringLiteral("Answers per day, last %1 days (share right):")
                   .arg(progress::answer_days_shown));
    // The share is rounded to three decimals before it becomes a percentage: 2 of 3 gives 0.667
    // and prints as 67. The last percent sign has no digit after it, so arg() leaves it as text.
    for (const progress::DayFigures& d : f.answer_days)
        print_line(QStringLiteral("  %1 %2 %3%")
                       .arg(d.day.toString(Qt::ISODate))
                       .arg(d.answers, 6)
                       .arg(int(std::round(100.0 * share_right(d.right, d.answers))), 4));
}

} // namespace

// `args` must start with the program's or command's name, because the parser skips the first
// element; an option in that place would be lost.
int stats_command(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the study statistics: per book the words seen, in review and "
                       "held, the words due in the coming days, the answers of the last 30 days "
                       "and the streak."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows these options."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Prints one JSON object."));
    const QCommandLineOption at(
        QStringLiteral("at"),
        QStringLiteral("The figures as of TIME (ISO 8601, or ms since the epoch) instead of now."),
        QStringLiteral("TIME"));
    parser.addOptions({help, json, at});
    // parse() returns false on a bad option, where process() would end the program itself; this
    // way the error leaves through report_failure like the others.
    if (!parser.parse(args)) {
        return report_failure(Status::failure(
            parser.errorText() + QStringLiteral(" Try \"vocab-trainer stats --help\"."),
            Status::Kind::usage));
    }
    // Tested before the positional arguments, so --help still prints the help when a needless
    // argument stands beside it.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return exit_ok;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return report_failure(
            Status::failure(QStringLiteral("stats takes no arguments."), Status::Kind::usage));
    }
    QString clock_problem;
    // A clock problem is told but does not stop the command: the time the clock gave is used,
    // unless --at replaces it.
    qint64 now = study::program_clock(&clock_problem)->now_ms();
    if (!clock_problem.isEmpty())
        print_error(clock_problem);
    if (parser.isSet(at)) {
        const std::optional<qint64> t = study::parse_instant(parser.value(at));
        if (!t) {
            return report_failure(Status::failure(
                QStringLiteral("--at takes an ISO 8601 time or milliseconds since the "
                               "epoch, not \"%1\".")
                    .arg(parser.value(at)),
                Status::Kind::usage));
        }
        now = *t;
    }

    progress::Statistics figures;
    const QString path = progress::ProgressStore::default_path();
    progress::ProgressStore store(path);
    // No answer yet, no file: the figures are all zero, and nothing is made.
    if (QFileInfo::exists(path)) {
        // A failed opening ends the command. One that succeeds with moved_to filled has something
        // to tell as well, so its message is printed and the figures still follow.
        if (const progress::ProgressStore::OpenReport opened = store.open_at(now); !opened) {
            return report_failure(Status::failure(opened.message, Status::Kind::io));
        } else if (!opened.moved_to.isEmpty()) {
            print_error(opened.message);
        }
        figures = store.statistics(now);
    } else {
        // The printers walk answer_days as it is, so without these entries the list of days would
        // be empty. The days run from oldest to today: with 30 shown, i = 0 is 29 days ago and i =
        // 29 is today.
        figures.answer_days.resize(progress::answer_days_shown);
        const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
        for (int i = 0; i < progress::answer_days_shown; ++i)
            figures.answer_days[std::size_t(i)].day =
                today.addDays(i - progress::answer_days_shown + 1);
    }
    // Indented toJson() ends with a line break, which trimmed() takes off before print_line.
    if (parser.isSet(json))
        print_line(QString::fromUtf8(
            QJsonDocument(as_json(figures, now)).toJson(QJsonDocument::Indented).trimmed()));
    else
        print_text(figures, now);
    return exit_ok;
}

} // namespace cli
