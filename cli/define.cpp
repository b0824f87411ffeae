/*
 * Turns the words of a command line into one normalised look-up and prints what it finds, as text
 * or as a single JSON object. Control runs straight down: options are parsed, help is answered,
 * the word is normalised, the books are searched, and the result goes to one of the two printers.
 * Both printers only read the finished result, so a change to the search itself belongs in the
 * look-up code. Each way out returns an exit status, and failures get theirs from report_failure.
 */
#include "cli/define.h"

#include "cli/cli.h"
#include "cli/report.h"
#include "lookup/lookup.h"
#include "wordbook/catalogue.h"
#include "wordbook/review_book.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

namespace cli {
namespace {

// Entries and senses are present even when empty, so a script can iterate over them without
// testing for the keys; "note" is the one key that may be absent.
QJsonObject as_json(const lookup::LookupResult& r) {
    QJsonArray entries;
    for (const lookup::BookEntry& e : r.entries)
        entries.append(QJsonObject{{"book", e.book},
                                   {"book_name", e.book_name},
                                   {"headword", e.headword},
                                   {"ipa", e.ipa},
                                   {"meaning", e.meaning},
                                   {"line", e.line}});
    QJsonArray senses;
    for (const lookup::Sense& s : r.senses)
        senses.append(QJsonObject{{"lemma", s.lemma},
                                  {"pos", lookup::part_of_speech_name(s.pos)},
                                  {"synonyms", QJsonArray::fromStringList(s.synonyms)},
                                  {"definition", s.definition},
                                  {"examples", QJsonArray::fromStringList(s.examples)}});
    QJsonObject out{{"word", r.word},
                    {"forms", QJsonArray::fromStringList(r.forms)},
                    {"entries", entries},
                    {"senses", senses}};
    if (!r.note.isEmpty())
        out.insert("note", r.note);
    return out;
}

void print_text(const lookup::LookupResult& r) {
    // The first form is skipped, so a word with a single form prints no line here.
    if (r.forms.size() > 1)
        print_line(QStringLiteral("%1: %2").arg(r.word, r.forms.mid(1).join(QStringLiteral(", "))));
    for (const lookup::BookEntry& e : r.entries) {
        const QString ipa = e.ipa.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(e.ipa);
        // The four values go in through one arg call, so a "%1" inside a meaning is printed as it
        // stands and not filled by a later value.
        print_line(QStringLiteral("%1%2 %3  (%4)").arg(e.headword, ipa, e.meaning, e.book_name));
    }
    // Only neighbouring senses share a heading: two under one heading and then one under another
    // are numbered 1, 2, 1. A heading that comes back later is printed again and restarts at 1.
    QString last;
    int number = 0;
    for (const lookup::Sense& s : r.senses) {
        const QString heading =
            QStringLiteral("%1 (%2)").arg(s.lemma, lookup::part_of_speech_name(s.pos));
        if (heading != last) {
            print_line(QString());
            print_line(heading);
            last = heading;
            number = 0;
        }
        print_line(QStringLiteral("  %1. %2").arg(++number).arg(s.definition));
        for (const QString& example : s.examples)
            print_line(QStringLiteral("       \"%1\"").arg(example));
    }
    if (!r.note.isEmpty())
        print_error(r.note);
}

} // namespace

int define_command(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Looks a word up: its base forms, its lines in every word book (the "
                       "built-in ones, wordlib, 错词本, 生词本) and WordNet's English senses."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows these options."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Prints the result as JSON (UTF-8)."));
    parser.addOptions({help, json});
    parser.addPositionalArgument(QStringLiteral("WORD"),
                                 QStringLiteral("The word, or the words of a phrase."),
                                 QStringLiteral("WORD..."));
    // parse() hands errors back here, where process() would end the program itself. It skips the
    // first element of args as the program's name, so callers must put something there.
    if (!parser.parse(args))
        return report_failure(Status::failure(parser.errorText(), Status::Kind::usage));
    // Tested before the word is, so that help alone succeeds.
    if (parser.isSet(help)) {
        std::fputs(parser.helpText()
                       .replace(QStringLiteral("[options]"), QStringLiteral("define [options]"))
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return exit_ok;
    }
    // Joining the arguments lets a phrase be typed without quotes.
    const QString word = lookup::normal_form(parser.positionalArguments().join(u' '));
    if (word.isEmpty())
        return report_failure(
            Status::failure(QStringLiteral("define takes a word. Try \"vocab-trainer --help\"."),
                            Status::Kind::usage));
    const lookup::Lookup lookup(lookup::program_books(wordbook::wordlib_start_folder(),
                                                      wordbook::ReviewBook::default_path(),
                                                      wordbook::ReviewBook::kept_words_path()));
    const lookup::LookupResult result = lookup.look_up(word);
    // Returns before the JSON choice, so a miss prints no JSON object even with --json.
    if (!result.found()) {
        QString why = QStringLiteral("\"%1\" is in no word book").arg(escape_controls(word));
        // Without WordNet the message claims only the book search and gives the result's note for
        // the rest.
        why += lookup.has_wordnet() ? QStringLiteral(" and not in WordNet.")
                                    : QStringLiteral("; %1").arg(result.note);
        return report_failure(Status::failure(why, Status::Kind::data));
    }
    if (parser.isSet(json))
        print_json(QJsonDocument(as_json(result)));
    else
        print_text(result);
    return exit_ok;
}

} // namespace cli
