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
    if (m_store.is_open())
        m_check_delay.start();
    refresh();
}

void ProgressKeeper::check_file() {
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

std::optional<progress::Undo> ProgressKeeper::record(const study::AnswerEvent& a) {
    if (!m_store.is_open() || a.word.headword.isEmpty() || a.word.book.isEmpty())
        return std::nullopt;
    const progress::Answer answer{a.time,  a.word.book, a.word.headword, a.word.line, a.mode,
                                  a.right, a.ms};
    progress::Undo undo;
    const Status saved = m_store.record(
        answer,
        [&](const MemoryCard& card) {
            return study::review(card, study::rating_for(a.right), a.time);
        },
        &undo, a.book_path);
    refresh();
    if (!saved) {
        tell(saved.message);
        return std::nullopt;
    }
    return undo;
}

void ProgressKeeper::undo(const progress::Undo& undo) {
    if (const Status taken = m_store.undo(undo); !taken)
        tell(taken.message);
    refresh();
}

std::vector<study::DueEntry> ProgressKeeper::due_now() const {
    std::vector<study::DueEntry> due;
    for (const progress::DueWord& w : due_words())
        due.push_back({{w.book, w.headword, w.line}, w.due});
    return due;
}

void ProgressKeeper::tell(const QString& message) {
    if (m_failure_told)
        return;
    m_failure_told = true;
    m_box.show(message, MessageBox::vbOKOnly, tr("Progress"), MessageBox::Icon::Warning);
}

void ProgressKeeper::refresh() {
    emit due_count_changed(due_count());
}
