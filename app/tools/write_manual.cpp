// Build tool: writes the manual page from its template and the program's own --help texts, so
// the page's commands, options and exit status are always the ones the program prints.
// Usage: write_manual PROGRAM TEMPLATE OUT VERSION DATE

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace {

struct Entry {
    QString head;      // a command's synopsis or an option's spelling
    QStringList text;  // its description
    QStringList lines; // a command's examples, kept as written
};

// Text for roff: backslashes and minus signs spelled out, no line that starts a request.
QString roff(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), "\\-");
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

int indent(const QString& line) {
    int n = 0;
    while (n < line.size() && line[n] == QLatin1Char(' '))
        ++n;
    return n;
}

// The lines of the block under a heading ("Commands:"), up to the next blank line.
QStringList block(const QStringList& help, const QString& heading) {
    QStringList lines;
    const qsizetype at = help.indexOf(heading);
    for (qsizetype i = at + 1; at >= 0 && i < help.size() && !help[i].trimmed().isEmpty(); ++i)
        lines << help[i];
    return lines;
}

// Commands as the main help lists them: the synopsis at two spaces (a continuation deeper,
// before the description), the description at six, the examples at eight.
QList<Entry> commands(const QStringList& lines) {
    QList<Entry> entries;
    for (const QString& line : lines) {
        const int depth = indent(line);
        if (depth == 2)
            entries.append({line.trimmed(), {}, {}});
        else if (entries.isEmpty())
            continue;
        else if (depth == 6)
            entries.last().text << line.trimmed();
        else if (entries.last().text.isEmpty())
            entries.last().head += QLatin1Char(' ') + line.trimmed();
        else
            entries.last().lines << line.trimmed();
    }
    return entries;
}

// Options: the spelling, two or more spaces, the description; continuations indented deeper.
QList<Entry> options(const QStringList& lines) {
    static const QRegularExpression split(QStringLiteral("^\\s+(-\\S.*?)(?:\\s{2,}(.*))?$"));
    QList<Entry> entries;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = split.match(line);
        if (m.hasMatch())
            entries.append({m.captured(1), {m.captured(2)}, {}});
        else if (!entries.isEmpty())
            entries.last().text << line.trimmed();
    }
    return entries;
}

QString command_name(const Entry& command) {
    return command.head.section(QLatin1Char(' '), 0, 0);
}

QString render_options(const QList<Entry>& entries, bool with_help) {
    QStringList out;
    for (const Entry& e : entries) {
        if (!with_help && e.head.contains(QLatin1String("--help")))
            continue;
        out << QStringLiteral(".TP") << QStringLiteral(".B \"%1\"").arg(roff(e.head))
            << roff(e.text.join(QLatin1Char(' ')).trimmed());
    }
    return out.join(QLatin1Char('\n'));
}

QString render_commands(const QList<Entry>& entries) {
    QStringList out;
    for (const Entry& e : entries) {
        out << QStringLiteral(".TP")
            << QStringLiteral(".B \"vocab\\-trainer %1\"").arg(roff(e.head))
            << roff(e.text.join(QLatin1Char(' ')));
        if (!e.lines.isEmpty()) {
            out << QStringLiteral(".RS") << QStringLiteral(".PP") << QStringLiteral(".nf");
            for (const QString& example : e.lines)
                out << roff(example);
            out << QStringLiteral(".fi") << QStringLiteral(".RE");
        }
    }
    return out.join(QLatin1Char('\n'));
}

QString render_synopsis(const QString& usage, const QList<Entry>& entries) {
    QStringList out{QStringLiteral(".B vocab\\-trainer"),
                    roff(usage.section(QLatin1Char(' '), 2).trimmed())};
    for (const Entry& e : entries)
        out << QStringLiteral(".br") << QStringLiteral(".B vocab\\-trainer") << roff(e.head);
    return out.join(QLatin1Char('\n'));
}

// What follows "Exit status:" in the help, as one paragraph.
QString exit_status(const QStringList& help) {
    QStringList words;
    bool in = false;
    for (const QString& line : help) {
        if (line.startsWith(QLatin1String("Exit status:"))) {
            in = true;
            words << line.mid(int(std::strlen("Exit status:"))).trimmed();
        } else if (in && line.trimmed().isEmpty()) {
            break;
        } else if (in) {
            words << line.trimmed();
        }
    }
    QString text = words.join(QLatin1Char(' '));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return roff(text);
}

bool run(const QString& program, const QStringList& args, QStringList* lines) {
    QProcess p;
    // The page is English: the program's help in the locale's language would not be.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("en_US.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    *lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    return true;
}

int fail(const QString& why) {
    std::fprintf(stderr, "write_manual: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6)
        return fail(QStringLiteral("usage: write_manual PROGRAM TEMPLATE OUT VERSION DATE"));
    const QString program = args[1];
    QStringList help;
    if (!run(program, {QStringLiteral("--help")}, &help))
        return fail(program + QStringLiteral(" --help failed"));
    const QList<Entry> command_list = commands(block(help, QStringLiteral("Commands:")));
    const QList<Entry> option_list = options(block(help, QStringLiteral("Options:")));
    if (command_list.isEmpty() || option_list.isEmpty() || !help.value(0).startsWith("Usage:"))
        return fail(QStringLiteral("the help text has no usage, commands or options"));

    // Each command that takes options explains them in its own --help.
    QStringList command_options;
    for (const Entry& command : command_list) {
        QStringList own;
        if (!run(program, {command_name(command), QStringLiteral("--help")}, &own))
            continue;
        const QString rendered =
            render_options(options(block(own, QStringLiteral("Options:"))), false);
        if (!rendered.isEmpty())
            command_options << QStringLiteral(".SS \"Options of %1\"").arg(command_name(command))
                            << rendered;
    }

    QFile in(args[2]);
    if (!in.open(QIODevice::ReadOnly))
        return fail(args[2] + QStringLiteral(": ") + in.errorString());
    QString page = QString::fromUtf8(in.readAll());
    page.replace(QStringLiteral("@DATE@"), args[5])
        .replace(QStringLiteral("@VERSION@"), args[4])
        .replace(QStringLiteral("@SYNOPSIS@"), render_synopsis(help[0], command_list))
        .replace(QStringLiteral("@COMMANDS@"), render_commands(command_list))
        .replace(QStringLiteral("@OPTIONS@"), render_options(option_list, true))
        .replace(QStringLiteral("@COMMAND_OPTIONS@"), command_options.join(QLatin1Char('\n')))
        .replace(QStringLiteral("@EXIT_STATUS@"), exit_status(help));
    QFile out(args[3]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page.toUtf8()) < 0)
        return fail(args[3] + QStringLiteral(": ") + out.errorString());
    return 0;
}
