#pragma once
// The review book: the lines of the words a learner answered wrongly, kept in a word-book file of
// its own (UTF-8 with a byte-order mark, CR LF after every line), so it loads like any book.
// 生词本, the words a learner keeps from the look-up, is a book of the same kind beside it.
//
// Every change re-reads the file under a lock file and replaces it atomically, so two running
// copies of the program never lose each other's words.

#include "state/status.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

namespace wordbook {

class ReviewBook final {
public:
    // `name` names another book of the kind in messages ("生词本"); empty: the review book.
    explicit ReviewBook(QString path, QString name = {})
        : m_path(std::move(path)), m_name(std::move(name)) {}

    // "vocab-trainer/错词本.txt" in the user's data folder (XDG_DATA_HOME is honoured).
    static QString default_path();
    // The menu caption: "错词本 (N)".
    static QString caption(int words);
    // "vocab-trainer/生词本.txt" beside the review book, and its caption "生词本 (N)".
    static QString kept_words_path();
    static QString kept_words_caption(int words);

    const QString& path() const { return m_path; }

    // The word lines now in the file; none when it does not exist or cannot be read.
    QStringList lines() const;
    int count() const { return static_cast<int>(lines().size()); }

    // Whether the file changed; on failure the message names the file and the reason.
    struct [[nodiscard]] Change : Status {
        bool changed = false;
    };
    // Adds a word line as its book has it, unless a line with the same headword is there.
    Change add(QStringView line);
    // Takes out the line with the headword of `line`, if there is one.
    Change remove(QStringView line);

private:
    bool read(QStringList& lines) const;
    template <typename Edit> Change update(Edit edit);

    QString m_path;
    QString m_name;
};

// The headword of a word line: the text before its first "[", or the whole line.
QStringView headword_of(QStringView line);

} // namespace wordbook
