/*
 * Connects the quiz to the progress store and keeps the due count current. open() opens the file,
 * starts the minute timer and arms one delayed check. The check works on a thread of its own from
 * the path alone and posts its finding to checked(), so m_store is used on the keeper's thread and
 * not by the worker. Answers come in through record(), and refresh() sends out the count after
 * each change.
 */
#include "app/progress_keeper.h"

#include "study/memory_schedule.h"

#include <QThread>

ProgressKeeper::ProgressKeeper(QString path, const study::Clock& clock, MessageBox& box,
                               QObject* parent)
    : QObject(parent), m_store(std::move(path)), m_clock(clock), m_box(box) {
    m_minute.setInterval(due_refresh_ms);
    connect(&m_minute, &QTimer::timeout, this, &ProgressKeeper::refresh);
    m_check_delay.setSingleShot(true);
    m_check_delay.setInterval(check_delay_ms);
    connect(&m_check_delay, &QTimer::timeout, this, &ProgressKeeper::check_file);
}

ProgressKeeper::~ProgressKeeper() {
    // The worker posts to this object, so it has to end before the members go. This blocks for as
    // long as the check still reads.
    if (m_check) {
        m_check->wait();
        delete m_check;
    }
}

void ProgressKeeper::open() {
    const progress::ProgressStore::OpenReport report = m_store.open_at(m_clock.now_ms());
    if (!report.ok)
        tell(report.message); // the quiz goes on unrecorded
    else if (!report.moved_to.isEmpty())
        m_box.show(report.message, MessageBox::vbOKOnly, tr("Progress"), MessageBox::Icon::Warning);
    m_minute.start();
    // A store that did not open has no file to check, but the minute timer runs all the same.
    if (m_store.is_open())
        m_check_delay.start();
    refresh();
}

void ProgressKeeper::check_file() {
    // m_check stays set until checked() clears it, so a second call in the meantime starts
    // nothing.
    if (m_check || !m_store.is_open())
        return;
    const QString path = m_store.path();
    m_check = QThread::create([this, path] {
        const std::optional<QString> damage = progress::ProgressStore::check_file(path);
        // Delivered on the keeper's thread; dropped if the keeper is gone (it waits for this
        // thread first).
        QMetaObject::invokeMethod(
            this, [this, damage] { checked(damage); }, Qt::QueuedConnection);
    });
    m_check->start(QThread::IdlePriority);
}

void ProgressKeeper::checked(const std::optional<QString>& damage) {
    if (m_check) {
        // The call was queued from inside the worker, which may still be returning when it
        // arrives. Deleting a QThread that still runs ends the program, hence the wait first.
        m_check->wait();
        delete m_check;
        m_check = nullptr;
    }
    if (!damage || !m_store.is_open())
        return;
    const progress::ProgressStore::OpenReport report = m_store.set_aside(m_clock.now_ms(), *damage);
    if (!report.ok)
        tell(report.message);
    else
        m_box.show(report.message, MessageBox::vbOKOnly, tr("Progress"), MessageBox::Icon::Warning);
    refresh();
}

void ProgressKeeper::record(const WordRef& word, int mode, bool right, int ms_to_answer) {
    if (!m_store.is_open() || word.headword.isEmpty())
        return;
    // One reading of the clock serves both the logged answer and the new schedule, so the two
    // agree on when the word was answered.
    const qint64 now = m_clock.now_ms();
    const progress::Answer answer{now,  word.book, word.headword, word.line,
                                  mode, right,     ms_to_answer};
    // The new schedule is computed in a callback, from the card the store passes in, so the caller
    // needs no copy of the word's state.
    const Status saved = m_store.record(answer, [&](const MemoryCard& card) {
        return study::review(card, study::rating_for(right), now);
    });
    if (!saved)
        tell(saved.message);
    refresh();
}

void ProgressKeeper::tell(const QString& message) {
    // The flag is shared by opening, checking and recording: with a file that cannot be written,
    // ten answers give one box, not ten. The boxes about a file moved aside do not pass through
    // here.
    if (m_failure_told)
        return;
    m_failure_told = true;
    m_box.show(message, MessageBox::vbOKOnly, tr("Progress"), MessageBox::Icon::Warning);
}

void ProgressKeeper::refresh() {
    emit due_count_changed(due_count());
}
