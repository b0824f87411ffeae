#include "wordbook/splitter.h"

#include "wordbook/phonetic.h"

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

QString plural(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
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
    const qsizetype n = text.size();
    qsizetype start = 0;
    int line = 0;
    for (qsizetype i = text.indexOf(u'\r'); i >= 0 && i + 1 < n; i = text.indexOf(u'\r', i + 1)) {
        if (s[i + 1] != u'\n')
            continue;
        ++line;
        qsizetype a = 0, b = 0;
        if (!find_brackets(s + start, i - start, a, b)) {
            if (!is_blank(QStringView(s + start, i - start))) {
                ++report.skipped_lines;
                report.left_out.push_back({line, false});
            }
        } else if (kept == word_list_capacity) {
            ++report.over_capacity;
            report.left_out.push_back({line, true});
        } else {
            if (kept == lines.size())
                lines.emplace_back();
            assign(lines[kept++], s + start, i - start);
        }
        start = i + 2;
    }
    report.words = int(kept);
    lines.resize(kept);
    lines.append(text.sliced(start)); // the text after the last CR LF is never a word
    book.word_total = qint16(report.words);
    Spara_YEC(book);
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
    if (report.clean())
        return {};
    QString message = QStringLiteral("Loaded %1.").arg(plural(report.words, "word", "words"));
    if (report.skipped_lines > 0) {
        const bool one = report.skipped_lines == 1;
        message += QLatin1Char(' ') + plural(report.skipped_lines, "line was", "lines were") +
                   QLatin1String(one ? " left out because it is" : " left out because they are") +
                   QStringLiteral(" not of the form word[phonetic]meaning.");
    }
    if (report.over_capacity > 0) {
        message += QLatin1Char(' ') +
                   plural(report.over_capacity, "more word was", "more words were") +
                   QStringLiteral(" left out: a word book holds at most %1 words.")
                       .arg(word_list_capacity);
    }
    return message;
}

} // namespace wordbook
