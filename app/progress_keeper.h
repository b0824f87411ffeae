#pragma once
// The window's part of the stored progress: opens the progress file at start-up, records every
// judged answer with its word's new schedule, and tells the due count after each answer and
// once a minute. The whole file is checked a few seconds after start-up, on a thread of low
// priority (it reads every page, which takes longer as the history grows). A damaged file or one
// that cannot be written is told in one box; the quiz goes on either way.

#include "app/dialogs.h"
#include "progress/progress_store.h"
#include "study/clock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

// A word as its own book has it: the book's key, the headword and the whole line.
struct WordRef {
    QString book;
    QString headword;
    QString line;
};

class QThread;

class ProgressKeeper final : public QObject {
    Q_OBJECT
public:
    static constexpr int due_refresh_ms = 60'000;
    static constexpr int check_delay_ms = 5'000; // the window is up and settled by then

    ProgressKeeper(QString path, const study::Clock& clock, MessageBox& box,
                   QObject* parent = nullptr);
    ~ProgressKeeper() override; // waits for a check that runs

    // Start-up: opens the file (one box when it was damaged or cannot be written), starts the
    // minute's refresh of the due count and, check_delay_ms later, the check of the file.
    void open();
    // Starts the check of the whole file now, on its own thread; a damaged file is then moved
    // aside, a new one started and the learner told, as at the opening.
    void check_file();
    bool checking() const { return m_check != nullptr; }
    // A judged answer: logged and the word rescheduled, committed before this returns.
    void record(const WordRef& word, int mode, bool right, int ms_to_answer);

    int due_count() const { return m_store.due_count(m_clock.now_ms()); }
    std::vector<progress::DueWord> due_words() const { return m_store.due_words(m_clock.now_ms()); }
    std::optional<qint64> next_due() const { return m_store.next_due(); }
    progress::Statistics statistics() const { return m_store.statistics(m_clock.now_ms()); }
    const study::Clock& clock() const { return m_clock; }
    const progress::ProgressStore& store() const { return m_store; }
    // Tells the due count now (the minute's timer does this too).
    void refresh();
    const QTimer& minute_timer() const { return m_minute; }

signals:
    void due_count_changed(int due);

private:
    void tell(const QString& message);

    progress::ProgressStore m_store;
    const study::Clock& m_clock;
    MessageBox& m_box;
    void checked(const std::optional<QString>& damage);

    QTimer m_minute;
    QTimer m_check_delay;
    QThread* m_check = nullptr;  // the running check
    bool m_failure_told = false; // one box a run
};
