/*
 * Turns one record of study figures into a summary line, a table of books and two charts. The
 * constructor builds the lasting parts once; each call of show_figures then refills the text and
 * table in place, but deletes both chart views and has the free functions build new ones. Those
 * functions read only the record, dates included, and touch no window state. Ownership passes
 * upwards: series and axes to the chart, the chart to its view, and the view to the window once it
 * is in the layout.
 */
#include "app/stats_window.h"

#include "wordbook/catalogue.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// A count axis from 0 with round steps above the largest bar.
QValueAxis* count_axis(int largest) {
    // The top is at least 4, so a chart of zeros still has a range to draw, 0 to 4, and its steps
    // stay whole numbers, as the %d labels need.
    auto* axis = new QValueAxis;
    axis->setRange(0, std::max(4, largest));
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

// The view takes over the chart, so deleting the view frees the series and axes too. It has no
// parent yet; the layout gives it one.
QChartView* make_view(QChart* chart) {
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(190);
    return view;
}

QChartView* due_chart(const progress::Statistics& f) {
    auto* set = new QBarSet(StatsWindow::tr("Words due"));
    set->setColor(QColor(0x3a, 0x7b, 0xd5));
    QStringList days;
    // Day labels count from the record's last answer day, not from the clock: if that is 5/30,
    // position 3 of due_by_day is labelled 6/2. The check comes first because back() must not be
    // called on an empty list.
    const QDate today = f.answer_days.empty() ? QDate() : f.answer_days.back().day;
    int largest = 0;
    for (int d = 0; d < progress::due_days_shown; ++d) {
        const int n = f.due_by_day[std::size_t(d)];
        *set << n;
        largest = std::max(largest, n);
        if (d == 0)
            days << StatsWindow::tr("Today");
        else if (d == 1)
            days << StatsWindow::tr("Tomorrow");
        else
            days << today.addDays(d).toString(QStringLiteral("M/d"));
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(StatsWindow::tr("Words due in the coming days"));
    auto* x = new QBarCategoryAxis;
    x->append(days);
    auto* y = count_axis(largest);
    // The chart must hold both the series and the axes before attachAxis can join them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->hide();
    return make_view(chart);
}

// Bars are measured on the left axis and the share on the right, over one shared day axis.
// Category i lies at x value i, so a share point given x = i falls on the middle of its day's bar.
QChartView* days_chart(const progress::Statistics& f) {
    auto* answers = new QBarSet(StatsWindow::tr("Answers"));
    answers->setColor(QColor(0x9a, 0xb8, 0xe6));
    auto* share = new QLineSeries;
    share->setName(StatsWindow::tr("Share right (%)"));
    share->setColor(QColor(0x2e, 0x9e, 0x44));
    // A line needs two days; a single day of answers is a point all the same.
    share->setPointsVisible(true);
    share->setMarkerSize(7);
    // The category axis drops a name it already holds, which would shift later days out of their
    // slots. Unnamed days therefore get i + 1 zero-width spaces: one for i = 0, two for i = 1, all
    // different yet invisible.
    QStringList days;
    int largest = 0;
    for (std::size_t i = 0; i < f.answer_days.size(); ++i) {
        const progress::DayFigures& d = f.answer_days[i];
        *answers << d.answers;
        largest = std::max(largest, d.answers);
        // A day without answers gets no point, which avoids dividing by zero; the line runs
        // straight on to the next day that has one. 9 right of 12 gives 75.
        if (d.answers > 0)
            share->append(double(i), 100.0 * d.right / d.answers);
        // Every fifth day is named, so the labels stay readable.
        days << ((f.answer_days.size() - 1 - i) % 5 == 0 ? d.day.toString(QStringLiteral("M/d"))
                                                         : QString(int(i) + 1, QChar(0x200B)));
    }
    auto* bars = new QBarSeries;
    bars->append(answers);
    bars->setBarWidth(0.8);
    auto* chart = new QChart;
    chart->addSeries(bars);
    chart->addSeries(share);
    // Thirty dates do not fit under the bars: the title names the first and the last.
    if (!f.answer_days.empty())
        chart->setTitle(StatsWindow::tr("Answers per day, %1 to %2")
                            .arg(f.answer_days.front().day.toString(QStringLiteral("M/d")),
                                 f.answer_days.back().day.toString(QStringLiteral("M/d"))));
    auto* x = new QBarCategoryAxis;
    x->append(days);
    // Hidden labels still leave the categories in place, and these give each day its slot.
    x->setLabelsVisible(false);
    x->setGridLineVisible(false);
    auto* y = count_axis(largest);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat(QStringLiteral("%d%%"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignRight);
    bars->attachAxis(x);
    bars->attachAxis(y);
    share->attachAxis(x);
    share->attachAxis(percent);
    return make_view(chart);
}

} // namespace

StatsWindow::StatsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("study_stats_window"));
    setWindowTitle(tr("Study statistics"));
    m_layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_books = new QTableWidget(0, 4, this);
    m_books->setObjectName(QStringLiteral("books"));
    m_books->setHorizontalHeaderLabels(
        {tr("Word book"), tr("Words seen"), tr("In review"), tr("Held (over 21 days)")});
    m_books->verticalHeader()->hide();
    m_books->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_books->setSelectionMode(QAbstractItemView::NoSelection);
    m_books->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would otherwise undo the stretch of the name
    // column.
    m_books->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_books->setFocusPolicy(Qt::NoFocus);
    m_books->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_books->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_layout->addWidget(m_summary);
    m_layout->addWidget(m_books);
    resize(640, 720);
}

void StatsWindow::show_figures(const progress::Statistics& f) {
    int answered = 0, right = 0;
    for (const progress::DayFigures& d : f.answer_days) {
        answered += d.answers;
        right += d.right;
    }
    // Adding 0.5 before the cut to int rounds to the nearest percent: 2 of 3 gives 66.67, then
    // 67.17, shown as 67. Without answers the share is 0.
    const int share = answered > 0 ? int(100.0 * right / answered + 0.5) : 0;
    m_summary->setText((f.streak == 1
                            ? tr("Due now: %1    Streak: %2 day    Last 30 days: %3 answers, %4% "
                                 "right")
                            : tr("Due now: %1    Streak: %2 days    Last 30 days: %3 answers, %4% "
                                 "right"))
                           .arg(f.due_now)
                           .arg(f.streak)
                           .arg(answered)
                           .arg(share));

    m_books->setRowCount(int(f.books.size()));
    for (int row = 0; row < int(f.books.size()); ++row) {
        const progress::BookFigures& b = f.books[std::size_t(row)];
        // The order must match the header labels set in the constructor.
        const QString cells[] = {wordbook::book_display_name(b.book), QString::number(b.seen),
                                 QString::number(b.in_review), QString::number(b.held)};
        for (int col = 0; col < 4; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (col > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces, so repeated calls do not
            // pile up items.
            m_books->setItem(row, col, item);
        }
    }
    // Comes before the height is added up, since the sum below reads the final row heights.
    m_books->resizeRowsToContents();
    // As tall as its rows, up to six of them.
    int height = m_books->horizontalHeader()->height() + 2 * m_books->frameWidth();
    // With nine books, six rows count towards the height and the other three are reached by
    // scrolling; with none, only the header and frame remain.
    for (int row = 0; row < std::min(6, m_books->rowCount()); ++row)
        height += m_books->rowHeight(row);
    m_books->setFixedHeight(height);

    // Both pointers are null on the first call. After the delete they dangle until they are
    // reassigned just below, so nothing in between may use them.
    for (QWidget** chart : {&m_due_chart, &m_days_chart}) {
        if (*chart) {
            m_layout->removeWidget(*chart);
            delete *chart;
        }
    }
    m_due_chart = due_chart(f);
    m_due_chart->setObjectName(QStringLiteral("due_chart"));
    m_days_chart = days_chart(f);
    m_days_chart->setObjectName(QStringLiteral("days_chart"));
    // Both views go in below the table with equal stretch, so they share the height that the
    // summary and the fixed table leave.
    m_layout->addWidget(m_due_chart, 1);
    m_layout->addWidget(m_days_chart, 1);
}
