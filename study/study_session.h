#pragma once
// The study session: what the quiz asks next and what an answer means. It owns the question on
// the window, fixed when it is asked (the book's key, the headword and the word's line), so an
// answer names the word that was shown whatever happened to the book since. Three kinds:
//   draw       an ordinary book: the mode's random draw over it
//   due        今日复习: the words due now, the most overdue first, and nothing ahead of its
//              time; it ends when no word is due
//   new_words  the day's new words of a book, in the book's order; it ends when they are done
// Only the first judged answer to a question is an answer to the schedule.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace study {

// One word of its source book.
struct WordId {
    QString book; // the book's key
    QString headword;
    QString line; // the word's line as its book has it: phonetic, part of speech, meaning
    bool operator==(const WordId&) const = default;
};

// A judged answer, as the recorder takes it.
struct AnswerEvent {
    WordId word;
    int mode = 0; // the quiz mode's option number
    bool right = false;
    int ms = 0;        // from when the question was shown
    qint64 time = 0;   // when it was judged
    QString book_path; // where the book's file was when it was asked; empty when not known
};

struct DueEntry {
    WordId word;
    qint64 due = 0;
};

// Where 今日复习 learns what is due: the words due now, the most overdue first, and when the
// next one falls due.
class DueSource {
public:
    virtual std::vector<DueEntry> due_now() const = 0;
    virtual std::optional<qint64> next_due() const = 0;

protected:
    ~DueSource() = default;
};

// What the next question asks.
struct NextWord {
    enum class Kind {
        draw,  // the mode's draw over the book in use
        place, // `word`, asked in its own book or in the book of `pool`
        end    // the session is over: nothing is due, or the new words are done
    };
    Kind kind = Kind::draw;
    WordId word;
    // 今日复习's words so far as a book's lines; empty for the other kinds.
    QStringList pool;
    // Asked in its own book, whose words give the choices (too few due words for them, or
    // not 今日复习); else in the book of `pool`, or there when its own cannot be read.
    bool own_book = true;
    bool introduce = false; // shown and spoken as in browse before it is asked
};

struct SessionSummary {
    int answered = 0;
    int right = 0;
};

// Fewer due words than this are asked in their own books, whose words give the choices.
inline constexpr int min_pool_for_choices = 4;

class StudySession final {
public:
    enum class Kind { draw, due, new_words };

    // An ordinary book is in use: the question on the window, if any, is withdrawn.
    // path: where its file is (empty for a built-in book), passed on with each answer.
    void begin_draw(const QString& book_key, const QString& path = QString());
    // 今日复习: the words due when it starts give the choices while there are enough of them.
    void begin_due(const std::vector<DueEntry>& due);
    // The day's new words of a book, in its order.
    void begin_new_words(const QString& book_key, std::vector<WordId> words,
                         const QString& path = QString());

    Kind kind() const { return m_kind; }
    const QString& book_key() const { return m_book_key; }

    // The next question. `due_now`: the words due now, the most overdue first (read for 今日复习
    // only).
    NextWord next(const std::vector<DueEntry>& due_now);
    // The question now on the window.
    void asked(const WordId& word, int mode, qint64 now);
    // No question on the window any more (another book, an empty book). keep_again: a word
    // mode_changed() or undo_last() set aside is still asked next.
    void withdraw(bool keep_again = false);
    // The mode changed while a question was waiting: next() asks its word again.
    void mode_changed();
    const std::optional<WordId>& question() const { return m_question; }
    // A question is on the window and not judged yet.
    bool waiting() const { return m_question && !m_judged; }

    // A judgement of the question on the window: its answer for the first one, none for a
    // further key on the same question or when no question is on the window.
    std::optional<AnswerEvent> judge(bool right, qint64 now);
    // Takes back the last answer: it is returned for the recorder to take back too, and next()
    // asks its word again. None when there is nothing to take back.
    std::optional<AnswerEvent> undo_last();
    bool can_undo() const { return m_last.has_value(); }

    SessionSummary summary() const { return m_summary; }
    // New words of this session still to ask.
    int new_words_left() const { return int(m_new_words.size()); }

private:
    void reset(Kind kind, const QString& book_key);
    QStringList pool_lines() const;

    Kind m_kind = Kind::draw;
    QString m_book_key;
    QString m_book_path;
    std::optional<WordId> m_question;
    int m_mode = 0;
    qint64 m_asked_at = 0;
    bool m_judged = false;
    std::optional<WordId> m_again; // asked next, before anything else
    std::optional<AnswerEvent> m_last;
    SessionSummary m_summary;
    std::vector<WordId> m_pool;      // 今日复习: every word taken in, in order
    std::vector<WordId> m_new_words; // new words still to ask, first first
};

} // namespace study

Q_DECLARE_METATYPE(study::AnswerEvent)
