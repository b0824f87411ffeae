#pragma once
// After an answer: the one place that keeps what it means. A miss keeps the word's line in the
// review book, a right answer in the review book takes it out; every answer is logged and
// reschedules its word's card. The answer carries its word, so nothing is asked back. The last
// answer can be taken back (Ctrl+Z): its logged row, its card and the review book as before.

#include "app/dialogs.h"
#include "app/progress_keeper.h"
#include "study/study_session.h"
#include "wordbook/review_book.h"

#include <QObject>

#include <optional>

class AnswerRecorder final : public QObject {
    Q_OBJECT
public:
    // progress: null for a window without stored progress.
    AnswerRecorder(wordbook::ReviewBook review, ProgressKeeper* progress, MessageBox& box,
                   QObject* parent = nullptr);

    const wordbook::ReviewBook& review_book() const { return m_review; }

    // A judged answer (the first to its question).
    void record(const study::AnswerEvent& answer);
    // Takes back `answer`, the one recorded last.
    void undo(const study::AnswerEvent& answer);

signals:
    // The review book holds `words` words now.
    void review_count_changed(int words);
    // The last word of the review book was answered right there.
    void review_emptied();

private:
    void tell(const QString& message);

    wordbook::ReviewBook m_review;
    ProgressKeeper* m_progress = nullptr;
    MessageBox& m_box;
    bool m_review_failure_told = false;
    // What the last answer changed.
    struct Last {
        study::AnswerEvent answer;
        std::optional<progress::Undo> progress;
        bool added = false;   // its line went into the review book
        bool removed = false; // its line left the review book
    };
    std::optional<Last> m_last;
};
