#pragma once
// The learner's stored progress: one SQLite file holding a memory card per answered word (by
// book and headword) and a log of every judged answer. Each answer is committed as it is
// judged (WAL journal, synchronous=NORMAL), so an answer shown as judged survives a crash of
// the program. A second running copy waits up to 5 s for the other's write instead of failing.
//
// This is the only module that talks to the database.

#include "progress/statistics.h"
#include "state/memory_card.h"
#include "state/status.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace progress {

inline constexpr int schema_version = 2;
inline constexpr int busy_timeout_ms = 5000;

struct Answer {
    qint64 time = 0; // ms since the epoch
    QString book;    // the key of the word's own book
    QString headword;
    QString line; // the word's line as its book has it, to ask it again later
    int mode = 0; // the quiz mode's option number
    bool right = false;
    int ms_to_answer = 0;
};

struct DueWord {
    QString book;
    QString headword;
    QString line;
    qint64 due = 0;
};

class ProgressStore final {
public:
    // "vocab-trainer/progress.sqlite" in the user's data folder (XDG_DATA_HOME is honoured).
    static QString default_path();

    explicit ProgressStore(QString path);
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    const QString& path() const { return m_path; }

    struct [[nodiscard]] OpenReport : Status {
        // Set when a damaged file was found: where it was moved. The store is open on a new
        // file then, and the message says what happened.
        QString moved_to;
    };
    // Opens the file, creating it and its folder, or bringing an older schema up to date.
    // A file that is not a database is moved aside as "<file>.damaged-YYYYMMDD-HHMMSS" and a
    // new one started. Fails with a message when the folder or file cannot be written; the
    // store stays closed then. The pages are not all read here (that grows with the history):
    // check_file does it, off the start path.
    OpenReport open();
    // The same, naming a damaged file by the time `now_ms` (a test's clock).
    OpenReport open_at(qint64 now_ms);
    // Reads the whole file at `path` through a connection of its own (any thread, also while a
    // store has it open): what is damaged, or none when the file is sound, missing or cannot
    // be read for another reason.
    static std::optional<QString> check_file(const QString& path);
    // The file was found damaged (why): it is moved aside as open() moves one, and the store
    // opens a new one. The report says so, or why it could not.
    OpenReport set_aside(qint64 now_ms, const QString& why);
    bool is_open() const;
    void close();

    // How the card of an answered word changes: given its card (a fresh one for a word never
    // answered), the card after the answer.
    using Schedule = std::function<MemoryCard(const MemoryCard&)>;
    // Logs the answer and updates its word's card in one committed transaction.
    Status record(const Answer& answer, const Schedule& schedule);

    std::optional<MemoryCard> card(const QString& book, const QString& headword) const;
    // Words due at `now`, across every book.
    int due_count(qint64 now) const;
    // The words due at `now`, the most overdue first.
    std::vector<DueWord> due_words(qint64 now) const;
    // When the next word falls due; none when no word is stored.
    std::optional<qint64> next_due() const;
    Statistics statistics(qint64 now) const;
    // Answers in the log.
    long long answer_count() const;

    struct Impl; // the connection, defined in the source file

private:
    QString m_path;
    std::unique_ptr<Impl> m_impl;
};

// The day an instant falls on, in local time, as the store counts days.
qint64 local_day(qint64 ms);

} // namespace progress
