#include "wordbook/splitter.h"

#include "wordbook/phonetic.h"

#include <QCoreApplication>

#include <algorithm>

namespace wordbook {
namespace {

// The 0-based positions of the first "[" and the first "]" of a line, when the "]" follows the
// "[". Plain loops: these scans are most of an intake's time.
bool find_brackets(const char16_t* line, qsizetype n, qsizetype& a, qsizetype& b) {
    a = -1;
    b = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (line[i] == u'[') {
            a = i;
            break;
        }
        if (line[i] == u']')
            return false;
    }
    if (a < 0)
        return false;
    for (qsizetype i = a + 1; i < n; ++i) {
        if (line[i] == u']') {
            b = i;
            return true;
        }
    }
    return false;
}

bool is_blank(QStringView line) {
    return line.trimmed().isEmpty();
}

// dst := the n characters at src, reusing dst's storage when it is its own and large enough
// (reloading a book then allocates nothing).
void assign(QString& dst, const char16_t* src, qsizetype n) {
    if (dst.isDetached() && dst.capacity() >= n) {
        dst.resize(n);
        std::copy_n(src, n, reinterpret_cast<char16_t*>(dst.data()));
    } else {
        dst = QString(reinterpret_cast<const QChar*>(src), n);
    }
}

// dst := the meaning with every "；" replaced by CR LF.
void assign_senses(QString& dst, const char16_t* rest, qsizetype n) {
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < n; ++i)
        breaks += rest[i] == u'；';
    if (breaks == 0) {
        assign(dst, rest, n);
        return;
    }
    if (dst.isDetached() && dst.capacity() >= n + breaks)
        dst.resize(n + breaks);
    else
        dst = QString(n + breaks, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(dst.data());
    for (qsizetype i = 0; i < n; ++i) {
        if (rest[i] == u'；') {
            *d++ = u'\r';
            *d++ = u'\n';
        } else {
            *d++ = rest[i];
        }
    }
}

// One source text per count form, so that the English stays right without a translation.
QString counted(int n, const char* one, const char* many) {
    return QCoreApplication::translate("wordbook", n == 1 ? one : many).arg(n);
}

// Calls `line(start, length)` for every line of `text` that ends with a line end, in order,
// until it returns false; returns where the text after the last line end starts. The line end is
// CR LF; a text without any CR LF ends its lines at every LF and at every CR instead.
template <typename Line> qsizetype each_line(const QString& text, Line line) {
    const auto* const s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype start = 0;
    // The first CR LF, found by the single-character search (much faster than a string search).
    qsizetype first = text.indexOf(u'\r');
    while (first >= 0 && (first + 1 == n || s[first + 1] != u'\n'))
        first = text.indexOf(u'\r', first + 1);
    if (first >= 0) {
        for (qsizetype i = first; i >= 0 && i + 1 < n; i = text.indexOf(u'\r', i + 1)) {
            if (s[i + 1] != u'\n')
                continue;
            if (!line(start, i - start))
                return start;
            start = i + 2;
        }
        return start;
    }
    // Each search runs once over the text: a text without CR costs one scan for it.
    qsizetype lf = text.indexOf(u'\n'), cr = text.indexOf(u'\r');
    while (lf >= 0 || cr >= 0) {
        const qsizetype i = lf < 0 ? cr : cr < 0 ? lf : std::min(lf, cr);
        if (!line(start, i - start))
            return start;
        start = i + 1;
        if (i == lf)
            lf = text.indexOf(u'\n', start);
        else
            cr = text.indexOf(u'\r', start);
    }
    return start;
}

// What a line of the text is to the intake.
enum class LineKind { Word, Blank, Malformed, TooLong, Undecodable };

LineKind kind_of(const char16_t* line, qsizetype n) {
    if (n > max_line_length)
        return LineKind::TooLong;
    // The decoder put U+FFFD where a byte fitted the file's encoding nowhere: the line's word or
    // meaning would be shown wrong.
    if (QStringView(line, n).contains(QChar::ReplacementCharacter))
        return LineKind::Undecodable;
    qsizetype a = 0, b = 0;
    if (find_brackets(line, n, a, b))
        // "[x]y" names no word: nothing could be asked, typed or found again by it.
        return is_blank(QStringView(line, a)) ? LineKind::Malformed : LineKind::Word;
    return is_blank(QStringView(line, n)) ? LineKind::Blank : LineKind::Malformed;
}

} // namespace

IntakeReport book_intake(WordBook& book, const QString& book_text) {
    // A shared copy: the text may be a line of book_lines, which the intake overwrites.
    const QString text = book_text;
    IntakeReport report;
    // The lines are written over the previous book's, so their storage is reused.
    QStringList& lines = book.book_lines;
    qsizetype kept = 0;
    // Word lines are rarely shorter than eight characters.
    lines.reserve(qMin<qsizetype>(word_list_capacity + 1, text.size() / 8 + 1));
    const auto* const s = reinterpret_cast<const char16_t*>(text.constData());
    int line = 0;
    const qsizetype tail = each_line(text, [&](qsizetype start, qsizetype length) {
        ++line;
        switch (kind_of(s + start, length)) {
        case LineKind::TooLong:
            ++report.long_lines;
            report.left_out.push_back({line, LeftOutLine::TooLong});
            break;
        case LineKind::Malformed:
            ++report.skipped_lines;
            report.left_out.push_back({line, LeftOutLine::Malformed});
            break;
        case LineKind::Undecodable:
            ++report.undecodable_lines;
            report.left_out.push_back({line, LeftOutLine::Undecodable});
            break;
        case LineKind::Blank:
            break;
        case LineKind::Word:
            if (kept == word_list_capacity) {
                ++report.over_capacity;
                report.left_out.push_back({line, LeftOutLine::OverCapacity});
                break;
            }
            if (kept == lines.size())
                lines.emplace_back();
            assign(lines[kept++], s + start, length);
            break;
        }
        return true;
    });
    report.words = int(kept);
    lines.resize(kept);
    // The text after the last line end is never a word; an overlong one is not kept either.
    lines.append(text.size() - tail > max_line_length ? QString() : text.sliced(tail));
    book.word_total = qint16(report.words);
    Spara_YEC(book);
    return report;
}

IntakeReport book_intake_unless_empty(WordBook& book, const QString& text) {
    const auto* const s = reinterpret_cast<const char16_t*>(text.constData());
    bool any = false;
    each_line(text, [&](qsizetype start, qsizetype length) {
        any = kind_of(s + start, length) == LineKind::Word;
        return !any;
    });
    if (any)
        return book_intake(book, text);
    IntakeReport report;
    each_line(text, [&](qsizetype start, qsizetype length) {
        const LineKind kind = kind_of(s + start, length);
        report.long_lines += kind == LineKind::TooLong;
        report.skipped_lines += kind == LineKind::Malformed;
        report.undecodable_lines += kind == LineKind::Undecodable;
        return true;
    });
    return report;
}

void Spara_YEC(WordBook& book) {
    // Never past the lines there are or the lists' capacity, whatever word_total says.
    const qsizetype lists =
        qsizetype(std::min({book.en_list.size(), book.yb_list.size(), book.cn_list.size()}));
    const auto total =
        qint16(std::clamp<qsizetype>(std::min(book.book_lines.size(), lists), 0, book.word_total));
    for (qsizetype i = 0; i < total; ++i) {
        const QString text = book.book_lines.at(i); // shared, not copied
        const auto* const line = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        qsizetype a = 0, b = 0;
        if (!find_brackets(line, n, a, b)) {
            book.en_list[i] = text;
            book.yb_list[i].clear();
            book.cn_list[i].clear();
            continue;
        }
        assign(book.en_list[i], line, a);
        assign_senses(book.cn_list[i], line + b + 1, n - b - 1);
        assign(book.yb_list[i], line + a + 1, b - a - 1);
        cover_yb(book.yb_list[i]);
    }
}

QString intake_message(const IntakeReport& report) {
    if (report.words > 0 && report.clean())
        return {};
    QString message = report.words > 0
                          ? counted(report.words, QT_TRANSLATE_NOOP("wordbook", "Loaded %1 word."),
                                    QT_TRANSLATE_NOOP("wordbook", "Loaded %1 words."))
                          : QCoreApplication::translate(
                                "wordbook", "The file holds no words, so the current book stays.");
    if (report.words == 0 && report.clean())
        message += QLatin1Char(' ') +
                   QCoreApplication::translate(
                       "wordbook", "Each line of a word book reads word[phonetic]meaning.");
    if (report.skipped_lines > 0) {
        message += QLatin1Char(' ') +
                   counted(report.skipped_lines,
                           QT_TRANSLATE_NOOP("wordbook", "%1 line was left out because it is not "
                                                         "of the form word[phonetic]meaning."),
                           QT_TRANSLATE_NOOP("wordbook", "%1 lines were left out because they "
                                                         "are not of the form "
                                                         "word[phonetic]meaning."));
    }
    if (report.long_lines > 0) {
        message += QLatin1Char(' ') +
                   counted(report.long_lines,
                           QT_TRANSLATE_NOOP("wordbook", "%1 line was left out because it is "
                                                         "longer than %2 characters."),
                           QT_TRANSLATE_NOOP("wordbook", "%1 lines were left out because they "
                                                         "are longer than %2 characters."))
                       .arg(max_line_length);
    }
    if (report.undecodable_lines > 0) {
        message += QLatin1Char(' ') +
                   counted(report.undecodable_lines,
                           QT_TRANSLATE_NOOP("wordbook", "%1 line was left out because it holds "
                                                         "bytes that are not text in the file's "
                                                         "encoding."),
                           QT_TRANSLATE_NOOP("wordbook", "%1 lines were left out because they "
                                                         "hold bytes that are not text in the "
                                                         "file's encoding."));
    }
    if (report.over_capacity > 0) {
        message += QLatin1Char(' ') +
                   counted(report.over_capacity,
                           QT_TRANSLATE_NOOP("wordbook", "%1 more word was left out: a word book "
                                                         "holds at most %2 words."),
                           QT_TRANSLATE_NOOP("wordbook", "%1 more words were left out: a word "
                                                         "book holds at most %2 words."))
                       .arg(word_list_capacity);
    }
    return message;
}

} // namespace wordbook
