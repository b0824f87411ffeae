/*
 * Decides which word is asked next and turns the first judgement of it into an answer event. A
 * begin call clears the session and fills its word source; then next proposes a word, asked
 * records it as the open question, and judge closes it. A word set aside in m_again is proposed
 * first, and next leaves it there for asked to clear. undo_last reverses the latest judgement, one
 * step deep.
 */
#include "study/study_session.h"

#include <algorithm>
#include <limits>

namespace study {

// m_mode and m_asked_at keep their old values: judge reads them only while a question is set, and
// asked writes them together with it.
void StudySession::reset(Kind kind, const QString& book_key) {
    m_kind = kind;
    m_book_key = book_key;
    m_book_path.clear();
    m_question.reset();
    m_judged = false;
    m_again.reset();
    m_last.reset();
    m_summary = {};
    m_pool.clear();
    m_new_words.clear();
}

void StudySession::begin_draw(const QString& book_key, const QString& path) {
    reset(Kind::draw, book_key);
    m_book_path = path;
}

void StudySession::begin_due(const std::vector<DueEntry>& due) {
    reset(Kind::due, QString());
    for (const DueEntry& e : due)
        m_pool.push_back(e.word);
}

void StudySession::begin_new_words(const QString& book_key, std::vector<WordId> words,
                                   const QString& path) {
    reset(Kind::new_words, book_key);
    m_book_path = path;
    m_new_words = std::move(words);
}

QStringList StudySession::pool_lines() const {
    // One line once: two books may hold the same line, and one button each is enough.
    QStringList lines;
    for (const WordId& w : m_pool) {
        if (!lines.contains(w.line))
            lines << w.line;
    }
    return lines;
}

NextWord StudySession::next(const std::vector<DueEntry>& due_now) {
    NextWord n;
    switch (m_kind) {
    case Kind::draw:
        if (m_again) {
            n.kind = NextWord::Kind::place;
            n.word = *m_again;
        }
        return n;
    case Kind::new_words:
        if (m_again) {
            // introduce stays false, so a word that comes back is asked without being presented
            // first.
            n.kind = NextWord::Kind::place;
            n.word = *m_again;
            return n;
        }
        if (m_new_words.empty()) {
            n.kind = NextWord::Kind::end;
            return n;
        }
        n.kind = NextWord::Kind::place;
        // The word stays in the list until judge removes it, so an unanswered one is proposed
        // again.
        n.word = m_new_words.front();
        n.introduce = true;
        return n;
    case Kind::due:
        break;
    }
    n.kind = NextWord::Kind::place;
    if (m_again) {
        n.word = *m_again;
    } else if (due_now.empty()) {
        n.kind = NextWord::Kind::end;
        return n;
    } else {
        n.word = due_now.front().word;
    }
    if (std::find(m_pool.begin(), m_pool.end(), n.word) == m_pool.end())
        m_pool.push_back(n.word);
    n.pool = pool_lines();
    // Counts distinct lines, not words: five words sharing three lines still take their choices
    // from their own book.
    n.own_book = n.pool.size() < min_pool_for_choices;
    return n;
}

void StudySession::asked(const WordId& word, int mode, qint64 now) {
    m_question = word;
    m_mode = mode;
    m_asked_at = now;
    m_judged = false;
    m_again.reset();
}

void StudySession::withdraw(bool keep_again) {
    m_question.reset();
    m_judged = false;
    if (!keep_again)
        m_again.reset();
}

void StudySession::mode_changed() {
    if (m_question && !m_judged)
        m_again = m_question;
    m_question.reset();
}

std::optional<AnswerEvent> StudySession::judge(bool right, qint64 now) {
    if (!m_question || m_judged)
        return std::nullopt;
    m_judged = true;
    AnswerEvent e;
    e.word = *m_question;
    e.mode = m_mode;
    e.right = right;
    // A clock set back gives 0, and a wait too long for an int gives the largest int.
    e.ms = int(std::clamp<qint64>(now - m_asked_at, 0, std::numeric_limits<int>::max()));
    e.time = now;
    if (e.word.book == m_book_key)
        e.book_path = m_book_path;
    ++m_summary.answered;
    if (right)
        ++m_summary.right;
    // The word leaves the list whether the answer was right or wrong.
    if (m_kind == Kind::new_words) {
        auto it = std::find(m_new_words.begin(), m_new_words.end(), e.word);
        if (it != m_new_words.end())
            m_new_words.erase(it);
    }
    m_last = e;
    return e;
}

std::optional<AnswerEvent> StudySession::undo_last() {
    if (!m_last)
        return std::nullopt;
    const AnswerEvent e = *m_last;
    m_last.reset();
    --m_summary.answered;
    if (e.right)
        --m_summary.right;
    // Back to the front: with A and B to ask and A answered, the list goes from B to A, B, and
    // judge finds A there to remove again.
    if (m_kind == Kind::new_words)
        m_new_words.insert(m_new_words.begin(), e.word);
    // This also drops a question asked since the undone answer; that word is not set aside.
    m_question.reset();
    m_judged = false;
    m_again = e.word;
    return e;
}

} // namespace study
