// What the machine lets the parallel export use: a cgroup's CPU limit, the process's cgroup,
// and how many workers fit in the descriptors and memory left.

#include "cli/machine.h"

#include <QTest>

#include <optional>

#include <sched.h>

// Checks the parsing and arithmetic that decide how many parallel workers to run. The limit, path
// and worker tests feed literal text and numbers through data tables, so they don't depend on the
// host's cgroups or free memory. The last test is different: it asks the kernel for the real
// affinity mask, narrows it for a moment and puts it back.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class MachineTest final : public QObject {
    Q_OBJECT
private slots:
    void cpu_limit_data();
    void cpu_limit();
    void cgroup_path_data();
    void cgroup_path();
    void workers_that_fit_data();
    void workers_that_fit();
    void usable_cores_follow_the_affinity_mask();
};

void MachineTest::cpu_limit_data() {
    QTest::addColumn<bool>("v2");
    QTest::addColumn<QByteArray>("first");  // cpu.max, or v1's quota
    QTest::addColumn<QByteArray>("period"); // v1 only
    QTest::addColumn<std::optional<int>>("cores");
    // An empty optional means no limit was found, which differs from a limit of zero cores.
    QTest::newRow("v2 unlimited") << true << QByteArray("max 100000\n") << QByteArray()
                                  << std::optional<int>();
    QTest::newRow("v2 two cores") << true << QByteArray("200000 100000\n") << QByteArray()
                                  << std::optional<int>(2);
    // The limit is quota over period, rounded up: 150000 / 100000 is 1.5, so 2 cores.
    QTest::newRow("v2 a core and a half rounds up")
        << true << QByteArray("150000 100000") << QByteArray() << std::optional<int>(2);
    // 10000 / 100000 is 0.1, and rounding up keeps the result at 1 rather than 0.
    QTest::newRow("v2 a tenth of a core is one")
        << true << QByteArray("10000 100000") << QByteArray() << std::optional<int>(1);
    QTest::newRow("v2 empty") << true << QByteArray() << QByteArray() << std::optional<int>();
    QTest::newRow("v2 garbage") << true << QByteArray("lots of") << QByteArray()
                                << std::optional<int>();
    QTest::newRow("v1 no quota") << false << QByteArray("-1\n") << QByteArray("100000\n")
                                 << std::optional<int>();
    QTest::newRow("v1 four cores")
        << false << QByteArray("400000\n") << QByteArray("100000\n") << std::optional<int>(4);
    // A zero period can't be divided by, so the expected answer is no limit.
    QTest::newRow("v1 zero period")
        << false << QByteArray("400000") << QByteArray("0") << std::optional<int>();
}

void MachineTest::cpu_limit() {
    QFETCH(bool, v2);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, period);
    QFETCH(std::optional<int>, cores);
    // The v2 text holds quota and period together, so the period column is used only for v1.
    QCOMPARE(v2 ? cli::cpu_limit_v2(first) : cli::cpu_limit_v1(first, period), cores);
}

void MachineTest::cgroup_path_data() {
    QTest::addColumn<QByteArray>("proc");
    QTest::addColumn<QByteArray>("controller"); // empty: cgroup v2
    QTest::addColumn<QString>("path");
    // Each line reads id:controllers:path. The v2 entry has id 0 and an empty controller list,
    // which is why an empty controller selects it.
    const QByteArray hybrid = "12:cpu,cpuacct:/user.slice\n4:memory:/process_api/ab12\n"
                              "0::/user.slice/session-3.scope\n";
    QTest::newRow("v2 line") << hybrid << QByteArray() << "/user.slice/session-3.scope";
    // The controller must be found inside the comma-separated list "cpu,cpuacct", not just as the
    // whole field.
    QTest::newRow("v1 cpu among two controllers") << hybrid << QByteArray("cpu") << "/user.slice";
    QTest::newRow("v1 memory") << hybrid << QByteArray("memory") << "/process_api/ab12";
    QTest::newRow("v1 absent") << hybrid << QByteArray("pids") << QString();
    // A bare "/" gives the same empty string as a missing controller or empty input.
    QTest::newRow("the root is no path") << QByteArray("0::/\n") << QByteArray() << QString();
    QTest::newRow("unreadable") << QByteArray() << QByteArray() << QString();
}

void MachineTest::cgroup_path() {
    QFETCH(QByteArray, proc);
    QFETCH(QByteArray, controller);
    QFETCH(QString, path);
    QCOMPARE(cli::cgroup_path(proc, controller), path);
}

void MachineTest::workers_that_fit_data() {
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("descriptors");
    QTest::addColumn<std::optional<qint64>>("memory");
    QTest::addColumn<int>("workers");
    const qint64 mib = qint64(1) << 20;
    QTest::newRow("plenty") << 8 << 20000 << std::optional<qint64>() << 8;
    // With the reserve of descriptors_kept set aside, what remains covers exactly three workers,
    // so 8 jobs drop to 3.
    QTest::newRow("descriptors for three")
        << 8 << cli::descriptors_kept + 3 * cli::descriptors_per_worker << std::optional<qint64>()
        << 3;
    QTest::newRow("descriptors for one: one process")
        << 8 << cli::descriptors_kept + cli::descriptors_per_worker << std::optional<qint64>() << 1;
    // Even with no descriptors the answer is 1, never 0, so the work can still go on.
    QTest::newRow("none left") << 8 << 0 << std::optional<qint64>() << 1;
    // The spare MiB doesn't buy a third worker, as the count rounds down.
    QTest::newRow("memory for two")
        << 8 << 20000 << std::optional<qint64>(2 * cli::memory_per_worker + mib) << 2;
    QTest::newRow("memory for less than two")
        << 8 << 20000 << std::optional<qint64>(cli::memory_per_worker) << 1;
}

void MachineTest::workers_that_fit() {
    QFETCH(int, jobs);
    QFETCH(int, descriptors);
    QFETCH(std::optional<qint64>, memory);
    QFETCH(int, workers);
    QCOMPARE(cli::workers_that_fit(jobs, descriptors, memory), workers);
}

// The cores come from the mask this process may run on, never more than the cap.
void MachineTest::usable_cores_follow_the_affinity_mask() {
    cpu_set_t saved;
    CPU_ZERO(&saved);
    // Pid 0 means the calling thread, whose mask is kept here for restoring later.
    QCOMPARE(sched_getaffinity(0, sizeof saved, &saved), 0);
    const int all = cli::usable_cores();
    QVERIFY(all >= 1 && all <= cli::most_workers);
    QVERIFY(all <= CPU_COUNT(&saved));
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the lowest core already in the mask, since core 0 may not be allowed here.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved)) {
            CPU_SET(c, &one);
            break;
        }
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const int pinned = cli::usable_cores();
    // Restore before comparing pinned: a failed QCOMPARE returns at once and would leave the
    // thread tied to one core.
    QCOMPARE(sched_setaffinity(0, sizeof saved, &saved), 0);
    QCOMPARE(pinned, 1);
}

QTEST_GUILESS_MAIN(MachineTest)
#include "test_machine.moc"
