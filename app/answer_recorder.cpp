/*
 * Carries a judged answer into the review book and the stored progress, and can reverse this for
 * the latest answer alone. record notes in m_last what really changed; undo plays that back and
 * clears it, so a second undo of the same answer does nothing.
 */
#include "app/answer_recorder.h"

#include "state/book_key.h"

AnswerRecorder::AnswerRecorder(wordbook::ReviewBook review, ProgressKeeper* progress,
                               MessageBox& box, QObject* parent)
    : QObject(parent), m_review(std::move(review)), m_progress(progress), m_box(box) {}

void AnswerRecorder::tell(const QString& message) {
    if (m_review_failure_told)
        return;
    // The quiz goes on; the learner hears of it once a run.
    m_review_failure_told = true;
    m_box.show(message, MessageBox::vbOKOnly, tr("Word Book"), MessageBox::Icon::Warning);
}

void AnswerRecorder::record(const study::AnswerEvent& answer) {
    Last last{answer, std::nullopt, false, false};
    const bool in_review = book_key::role_of(answer.word.book) == BookRole::review;
    wordbook::ReviewBook::Change change;
    if (!answer.right)
        change = m_review.add(answer.word.line);
    else if (in_review)
        change = m_review.remove(answer.word.line);
    if (!change.ok)
        tell(change.message);
    if (change.changed) {
        // Without a change both flags stay false, and undo then leaves the review book as it is.
        last.added = !answer.right;
        last.removed = answer.right;
    }
    if (m_progress)
        last.progress = m_progress->record(answer);
    // Kept before the signals go out, so a slot already finds this answer as the last one.
    m_last = last;
    if (change.changed) {
        const int words = m_review.count();
        emit review_count_changed(words);
        if (last.removed && words == 0)
            emit review_emptied();
    }
}

void AnswerRecorder::undo(const study::AnswerEvent& answer) {
    // The time is compared too, since the same word can be answered more than once.
    if (!m_last || !(m_last->answer.word == answer.word) || m_last->answer.time != answer.time)
        return;
    const Last last = *m_last;
    m_last.reset();
    wordbook::ReviewBook::Change change;
    if (last.added)
        change = m_review.remove(answer.word.line);
    else if (last.removed)
        change = m_review.add(answer.word.line);
    if (!change.ok)
        tell(change.message);
    if (last.progress && m_progress)
        m_progress->undo(*last.progress);
    if (change.changed)
        emit review_count_changed(m_review.count());
}
