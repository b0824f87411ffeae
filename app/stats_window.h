#pragma once
// 学习统计: a small window with the learner's figures. Per book the words seen, in review and
// held; the words due today, tomorrow and on each following day of the week as bars; the
// answers of each of the last 30 days with the share right; the streak of days studied.
// The only file that includes Qt Charts.

#include "progress/statistics.h"

#include <QWidget>

class QLabel;
class QTableWidget;
class QVBoxLayout;

class StatsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit StatsWindow(QWidget* parent = nullptr);
    // Draws these figures, replacing what was shown.
    void show_figures(const progress::Statistics& figures);

private:
    QLabel* m_summary = nullptr;
    QLabel* m_hard = nullptr; // the hard words (难词)
    QTableWidget* m_books = nullptr;
    QWidget* m_due_chart = nullptr;
    QWidget* m_days_chart = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
