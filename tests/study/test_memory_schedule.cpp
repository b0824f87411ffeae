// The memory schedule against values worked out by hand from the published FSRS-5 formulas and
// default weights (w0..w18 = 0.40255 1.18385 3.173 15.69105 7.1949 0.5345 1.4604 0.0046 1.54575
// 0.1192 1.01925 1.9395 0.11 0.29605 2.2698 0.2315 2.9898 0.51655 0.6621), retention 0.9.
//
// Working shared by the rows (G: 1 again, 3 good; t: whole days since the last answer):
//   D0(3) = w4 - e^(2 w5) + 1 = 7.1949 - 2.912466 + 1 = 5.282434; D0(1) = w4 = 7.1949;
//   D0(4) = 7.1949 - e^(3 w5) + 1 = 3.224502, so w7 D0(4) = 0.014833.
//   I(S) = S / (19/81) * (0.9^-2 - 1) = S, rounded (at least one day).
//   Same day: S' = S e^(w17 (G - 3 + w18)): good x e^(0.342008) = 1.407771, again x 0.501029.
// "good", then "good" three days later:
//   R = (1 + 19/81 * 3/3.173)^-0.5 = 1.221779^-0.5 = 0.904698
//   S'r = 3.173 (e^w8 (11 - D) S^-w9 (e^(w10 (1-R)) - 1) + 1)
//       = 3.173 (4.691489 * 5.717566 * 0.871414 * 0.102011 + 1) = 10.738926 -> 11 days
//   D'' = 0.014833 + (1 - 0.0046) * 5.282434 = 5.272968 (good leaves D' = D)
// ... then "good" eleven days later: R = (1 + 19/81 * 11/10.738926)^-0.5 = 0.897929,
//   S'r = 34.577624 -> 35 days; D = 0.014833 + 0.9954 * 5.272968 = 5.263545.
// ... or "again" eleven days later: S'f = min(w11 D^-w12 ((S+1)^w13 - 1) e^(w14 (1-R)),
//   S / e^(w17 w18)) = min(2.185775, 7.628...) = 2.185775 -> 2 days (but asked again after the
//   relearning step); D' = D + 2 w6 (10 - D) / 9 = 6.807051, D'' = 6.790568.
// "good", then "again" three days later: S'f = 1.9395 * 5.282434^-0.11 = 1.615020,
//   (4.173^0.29605 - 1) = 0.526454, e^(2.2698 * 0.095302) = 1.241495: 1.615020 * 0.526454 *
//   1.241495 = 1.055561, under the cap 3.173 / 1.407771 = 2.253917; D' = 5.282434 + 2.9208 *
//   (10 - 5.282434) / 9 = 6.813442, D'' = 0.014833 + 0.9954 * 6.813442 = 6.796933.
// The other rows follow the same steps (worked with the same formulas, six decimals kept).

#include "study/memory_schedule.h"
#include "tests/study/fsrs_reference_rows.h"

#include <QTest>

#include <vector>

using namespace study;

namespace {

constexpr qint64 start = 1'780'000'000'000; // a fixed instant; no test reads the real clock
constexpr qint64 minute = 60'000;

struct Step {
    bool right;
    double days_after_previous; // fractions of a day stay on the same day
};

MemoryCard run(const std::vector<Step>& steps, qint64* last_time = nullptr) {
    MemoryCard card;
    qint64 now = start;
    for (const Step& s : steps) {
        now += qint64(s.days_after_previous * double(fsrs::day_ms));
        card = review(card, rating_for(s.right), now);
    }
    if (last_time)
        *last_time = now;
    return card;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Step>)

class TestMemorySchedule : public QObject {
    Q_OBJECT
private slots:
    void hand_computed_data();
    void hand_computed();
    void intervals_grow_and_fall_back();
    void model_matches_reference_data();
    void model_matches_reference();
    void misses_and_gaps_stay_within_bounds();
};

void TestMemorySchedule::hand_computed_data() {
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("difficulty");
    QTest::addColumn<int>("interval_days"); // I(S)
    QTest::addColumn<qint64>("due_after_ms");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("lapses");

    const qint64 day = fsrs::day_ms;
    const int review = int(CardPhase::review);
    const int learning = int(CardPhase::learning);
    const int relearning = int(CardPhase::relearning);
    QTest::newRow("good") << std::vector<Step>{{true, 0}} << 3.173 << 5.282434 << 3 << 3 * day
                          << review << 0;
    QTest::newRow("again") << std::vector<Step>{{false, 0}} << 0.40255 << 7.1949 << 1 << minute
                           << learning << 0;
    QTest::newRow("good, good after 3 days") << std::vector<Step>{{true, 0}, {true, 3}} << 10.738926
                                             << 5.272968 << 11 << 11 * day << review << 0;
    QTest::newRow("good, good 3, good 11")
        << std::vector<Step>{{true, 0}, {true, 3}, {true, 11}} << 34.577624 << 5.263545 << 35
        << 35 * day << review << 0;
    QTest::newRow("good, good 3, good 11, good 38")
        << std::vector<Step>{{true, 0}, {true, 3}, {true, 11}, {true, 38}} << 105.799751 << 5.254165
        << 106 << 106 * day << review << 0;
    QTest::newRow("good 20 days late") << std::vector<Step>{{true, 0}, {true, 20}} << 36.577587
                                       << 5.272968 << 37 << 37 * day << review << 0;
    QTest::newRow("good, again after 3 days")
        << std::vector<Step>{{true, 0}, {false, 3}} << 1.055561 << 6.796933 << 1 << 10 * minute
        << relearning << 1;
    QTest::newRow("good, good 3, again 11")
        << std::vector<Step>{{true, 0}, {true, 3}, {false, 11}} << 2.185775 << 6.790568 << 2
        << 10 * minute << relearning << 1;
    // Relearnt the same day (S x 1.407771), then a day later: R = (1 + 19/81 / 3.077071)^-0.5.
    QTest::newRow("lapse, then good same day, good next day")
        << std::vector<Step>{{true, 0}, {true, 3}, {false, 11}, {true, 0.01}, {true, 1}} << 5.074914
        << 6.757835 << 5 << 5 * day << review << 1;
    QTest::newRow("again, good same day") << std::vector<Step>{{false, 0}, {true, 0.01}} << 0.566698
                                          << 7.176636 << 1 << day << review << 0;
    QTest::newRow("good, good same day") << std::vector<Step>{{true, 0}, {true, 0.5}} << 4.466858
                                         << 5.272968 << 4 << 4 * day << review << 0;
    // again x3 the same day: S halves each time (x 0.501029), D climbs towards 10.
    QTest::newRow("again three times")
        << std::vector<Step>{{false, 0}, {false, 0.001}, {false, 0.001}} << 0.101052 << 8.679783
        << 1 << minute << learning << 0;
}

void TestMemorySchedule::hand_computed() {
    QFETCH(std::vector<Step>, steps);
    QFETCH(double, stability);
    QFETCH(double, difficulty);
    QFETCH(int, interval_days);
    QFETCH(qint64, due_after_ms);
    QFETCH(int, phase);
    QFETCH(int, lapses);
    qint64 last = 0;
    const MemoryCard card = run(steps, &last);
    QVERIFY2(std::abs(card.stability - stability) < 1e-4,
             qPrintable(QString::number(card.stability, 'f', 6)));
    QVERIFY2(std::abs(card.difficulty - difficulty) < 1e-4,
             qPrintable(QString::number(card.difficulty, 'f', 6)));
    QCOMPARE(fsrs::next_interval_days(card.stability), interval_days);
    QCOMPARE(card.due - last, due_after_ms);
    QCOMPARE(card.last_review, last);
    QCOMPARE(int(card.phase), phase);
    QCOMPARE(card.lapses, lapses);
    QCOMPARE(card.reps, int(steps.size()));
}

void TestMemorySchedule::intervals_grow_and_fall_back() {
    // Right answers each on the day they fall due: every interval is longer than the last.
    MemoryCard card;
    qint64 now = start;
    int previous = 0;
    for (int i = 0; i < 8; ++i) {
        card = review(card, Rating::good, now);
        const int interval = int((card.due - now) / fsrs::day_ms);
        QVERIFY2(interval > previous, qPrintable(QString::number(interval)));
        previous = interval;
        now = card.due;
    }
    QVERIFY(previous > 365);
    // A miss on the due day: asked again within minutes, and its next good interval is far
    // shorter than the one before the miss.
    const double held = card.stability;
    card = review(card, Rating::again, now);
    QCOMPARE(card.phase, CardPhase::relearning);
    QCOMPARE(card.due - now, fsrs::relearning_step_ms);
    QVERIFY(card.stability < held / 4);
    now = card.due;
    card = review(card, Rating::good, now);
    QVERIFY(int((card.due - now) / fsrs::day_ms) < previous / 4);
    QCOMPARE(card.lapses, 1);
    // Stability never reaches beyond the longest interval.
    QVERIFY(fsrs::next_interval_days(1e9) == fsrs::maximum_interval_days);
}

void TestMemorySchedule::model_matches_reference_data() {
    QTest::addColumn<int>("first"); // the sequence's first row in the table
    QTest::addColumn<int>("count");
    const int total = int(std::size(fsrs_reference::rows));
    for (int i = 0; i < total;) {
        int n = 1;
        while (i + n < total && fsrs_reference::rows[i + n].step > 0)
            ++n;
        const fsrs_reference::Row& row = fsrs_reference::rows[i];
        const QByteArray name = QByteArray(row.sequence) +
                                (row.short_term ? ", short-term steps on" : ", short-term off");
        QTest::newRow(name.constData()) << i << n;
        i += n;
    }
}

// Every answer of each sequence, from the state the one before left: S and D as ts-fsrs
// computes them (it keeps eight decimals).
void TestMemorySchedule::model_matches_reference() {
    QFETCH(int, first);
    QFETCH(int, count);
    std::optional<fsrs::Memory> memory;
    for (int i = first; i < first + count; ++i) {
        const fsrs_reference::Row& row = fsrs_reference::rows[i];
        memory = fsrs::next_memory(memory, row.elapsed_days, Rating(row.rating), row.short_term);
        QVERIFY2(std::abs(memory->stability - row.stability) < 1e-6 * std::max(1.0, row.stability),
                 qPrintable(QStringLiteral("step %1: S %2, ts-fsrs %3")
                                .arg(row.step)
                                .arg(memory->stability, 0, 'f', 8)
                                .arg(row.stability, 0, 'f', 8)));
        QVERIFY2(std::abs(memory->difficulty - row.difficulty) < 1e-6,
                 qPrintable(QStringLiteral("step %1: D %2, ts-fsrs %3")
                                .arg(row.step)
                                .arg(memory->difficulty, 0, 'f', 8)
                                .arg(row.difficulty, 0, 'f', 8)));
    }
}

void TestMemorySchedule::misses_and_gaps_stay_within_bounds() {
    // Twelve misses on one day: S stops at its floor (it fell to 0.000201 unheld), D at 10.
    std::vector<Step> misses(12, Step{false, 0.001});
    MemoryCard card = run(misses);
    QCOMPARE(card.stability, fsrs::min_stability);
    QVERIFY(card.difficulty <= fsrs::max_difficulty);
    // A card stored before the bounds were kept comes back within them at its next answer.
    MemoryCard stored = card;
    stored.stability = 0.000201;
    stored.difficulty = 10.4;
    const MemoryCard next = review(stored, Rating::good, stored.last_review + 2 * fsrs::day_ms);
    QVERIFY(next.stability >= fsrs::min_stability);
    QVERIFY(next.difficulty <= fsrs::max_difficulty);
    // Right answers far past their time never reach beyond the ceiling.
    card = run({{true, 0}, {true, 3000}, {true, 30000}, {true, 300000}});
    QVERIFY(card.stability <= fsrs::max_stability);
    QCOMPARE(fsrs::next_interval_days(card.stability), fsrs::maximum_interval_days);
}

QTEST_GUILESS_MAIN(TestMemorySchedule)
#include "test_memory_schedule.moc"
