#include "wordbook/splitter.h"

#include "wordbook/phonetic.h"

namespace wordbook {
namespace {

constexpr QStringView line_end = u"\r\n";

// The 0-based positions of the first "[" and the first "]", when the "]" follows the "[".
bool find_brackets(QStringView line, qsizetype& a, qsizetype& b) {
    a = line.indexOf(u'[');
    b = line.indexOf(u']');
    return a >= 0 && b > a;
}

bool is_blank(QStringView line) {
    return line.trimmed().isEmpty();
}

QString plural(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

IntakeReport book_intake(FormState& state, const QString& text) {
    IntakeReport report;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(line_end); end >= 0;
         start = end + line_end.size(), end = text.indexOf(line_end, start)) {
        const QStringView line = QStringView(text).sliced(start, end - start);
        qsizetype a = 0, b = 0;
        if (!find_brackets(line, a, b)) {
            if (!is_blank(line))
                ++report.skipped_lines;
        } else if (lines.size() == word_list_capacity) {
            ++report.over_capacity;
        } else {
            lines.append(line.toString());
        }
    }
    report.words = int(lines.size());
    lines.append(text.sliced(start)); // the text after the last CR LF is never a word
    state.book_lines = std::move(lines);
    state.word_total = qint16(report.words);
    Spara_YEC(state);
    return report;
}

void Spara_YEC(FormState& state) {
    const qint16 total = qMin<qint16>(state.word_total, qint16(state.book_lines.size()));
    for (state.loop_i = 0; state.loop_i < total; ++state.loop_i) {
        const qsizetype i = state.loop_i;
        state.book_text = state.book_lines.at(i);
        const QString& line = state.book_text;
        qsizetype a = 0, b = 0;
        if (!find_brackets(line, a, b)) {
            state.en_list[i] = line;
            state.yb_list[i].clear();
            state.cn_list[i].clear();
            continue;
        }
        state.en_list[i] = line.left(a);
        QString cn = line.sliced(b + 1);
        if (cn.contains(u'；'))
            cn.replace(QChar(u'；'), QStringLiteral("\r\n"));
        state.cn_list[i] = std::move(cn);
        QString yb = line.sliced(a + 1, b - a - 1);
        state.yb_list[i] = cover_yb(yb);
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
