/*
 * Works out how many worker processes the system leaves room for, from the affinity mask, the
 * cgroup files and the descriptor limit. The cgroup queries try v1 and v2 without asking which one
 * is mounted: a file that cannot be opened reads as empty text, which parses as no limit. Each
 * cgroup limit is looked up along the path from this process's group to the root, and the tighter
 * of the two versions counts. Nothing is cached, so a later call sees the system as it is then.
 */
#include "cli/machine.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>

#include <sched.h>
#include <sys/resource.h>

namespace cli {
namespace {

QByteArray read_small(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096).trimmed();
}

std::optional<qint64> number(const QByteArray& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<int> cores_of(qint64 quota, qint64 period) {
    // A quota of -1 is v1's way of saying unlimited, and a period of 0 would divide by zero below.
    if (quota <= 0 || period <= 0)
        return std::nullopt;
    // Rounds up: a quota of 150000 in a period of 100000 gives (150000 + 99999) / 100000 = 2
    // cores. The cap keeps the result within int.
    return int(std::min<qint64>((quota + period - 1) / period, 1 << 20));
}

const QString cgroup_root = QStringLiteral("/sys/fs/cgroup");

QByteArray proc_self_cgroup() {
    QFile f(QStringLiteral("/proc/self/cgroup"));
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 16) : QByteArray();
}

// The limit read at each folder from the process's cgroup up to the root: the smallest holds.
template <typename Read>
std::optional<qint64> smallest_up_the_tree(const QString& hierarchy, const QString& path,
                                           Read read) {
    std::optional<qint64> smallest;
    QString at = path;
    for (;;) {
        const std::optional<qint64> here = read(hierarchy + at);
        if (here && (!smallest || *here < *smallest))
            smallest = here;
        // Tested after the read, so the root's own files count too.
        if (at.isEmpty() || at == QLatin1String("/"))
            break;
        // Drops the last component: "/a/b" becomes "/a", then the empty path, which is the last
        // one read. Without the max, a path with no slash would call left(-1), which returns the
        // whole path, and the loop would not end.
        at = at.left(std::max<qsizetype>(at.lastIndexOf(u'/'), 0));
    }
    return smallest;
}

std::optional<int> cgroup_cores() {
    const QByteArray cgroups = proc_self_cgroup();
    const std::optional<qint64> v2 = smallest_up_the_tree(
        cgroup_root, cgroup_path(cgroups, {}), [](const QString& dir) -> std::optional<qint64> {
            const std::optional<int> c = cpu_limit_v2(read_small(dir + QLatin1String("/cpu.max")));
            return c ? std::optional<qint64>(*c) : std::nullopt;
        });
    const std::optional<qint64> v1 =
        smallest_up_the_tree(cgroup_root + QLatin1String("/cpu"), cgroup_path(cgroups, "cpu"),
                             [](const QString& dir) -> std::optional<qint64> {
                                 const std::optional<int> c = cpu_limit_v1(
                                     read_small(dir + QLatin1String("/cpu.cfs_quota_us")),
                                     read_small(dir + QLatin1String("/cpu.cfs_period_us")));
                                 return c ? std::optional<qint64>(*c) : std::nullopt;
                             });
    // v1 and v2 can be mounted side by side, so both may give a limit; the smaller one binds.
    std::optional<qint64> limit = v2;
    if (v1 && (!limit || *v1 < *limit))
        limit = v1;
    return limit ? std::optional<int>(int(*limit)) : std::nullopt;
}

// A memory limit less the usage beside it; "max" and v1's huge "no limit" count as none.
std::optional<qint64> memory_room(const QString& limit_file, const QString& usage_file) {
    const std::optional<qint64> limit = number(read_small(limit_file));
    // An unreadable file and the word "max" both fail to parse as a number and end here.
    if (!limit || *limit <= 0 || *limit >= (qint64(1) << 60))
        return std::nullopt;
    // Usage that cannot be read counts as 0, which leaves the whole limit as room.
    const qint64 used = number(read_small(usage_file)).value_or(0);
    // Usage can stand above the limit, for instance after the limit was lowered; the room is then
    // 0, not negative.
    return std::max<qint64>(*limit - used, 0);
}

} // namespace

std::optional<int> cpu_limit_v2(const QByteArray& cpu_max) {
    const QList<QByteArray> f = cpu_max.simplified().split(' ');
    if (f.size() != 2 || f[0] == "max")
        return std::nullopt;
    const std::optional<qint64> quota = number(f[0]), period = number(f[1]);
    return quota && period ? cores_of(*quota, *period) : std::nullopt;
}

std::optional<int> cpu_limit_v1(const QByteArray& quota, const QByteArray& period) {
    const std::optional<qint64> q = number(quota), p = number(period);
    return q && p ? cores_of(*q, *p) : std::nullopt;
}

// Each line reads ID:CONTROLLERS:PATH. For "4:cpu,cpuacct:/x" the colons are at 1 and 13, the
// controllers are "cpu,cpuacct" and the path is "/x". When no line matches, the result is empty,
// and the walk up the tree reads only the hierarchy's root.
QString cgroup_path(const QByteArray& proc_self_cgroup, const QByteArray& controller) {
    for (const QByteArray& line : proc_self_cgroup.split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        // The list is split before comparing, so "cpu" does not match a line that names only
        // "cpuset" or "cpuacct".
        const bool wanted = controller.isEmpty() ? line.left(first) == "0" && controllers.isEmpty()
                                                 : controllers.split(',').contains(controller);
        if (wanted) {
            QString path = QString::fromUtf8(line.mid(second + 1));
            // The root becomes the empty path, so that appending a file name does not double the
            // slash.
            return path == QLatin1String("/") ? QString() : path;
        }
    }
    return {};
}

int usable_cores() {
    int cores = 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    // If the call fails, one core is assumed.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cores = std::max(1, CPU_COUNT(&set));
    if (const std::optional<int> limit = cgroup_cores())
        cores = std::min(cores, std::max(*limit, 1));
    return std::min(cores, most_workers);
}

std::optional<qint64> cgroup_memory_room() {
    const QByteArray cgroups = proc_self_cgroup();
    const std::optional<qint64> v2 =
        smallest_up_the_tree(cgroup_root, cgroup_path(cgroups, {}), [](const QString& dir) {
            return memory_room(dir + QLatin1String("/memory.max"),
                               dir + QLatin1String("/memory.current"));
        });
    const std::optional<qint64> v1 =
        smallest_up_the_tree(cgroup_root + QLatin1String("/memory"), cgroup_path(cgroups, "memory"),
                             [](const QString& dir) {
                                 return memory_room(dir + QLatin1String("/memory.limit_in_bytes"),
                                                    dir + QLatin1String("/memory.usage_in_bytes"));
                             });
    if (v1 && (!v2 || *v1 < *v2))
        return v1;
    return v2;
}

int free_descriptors() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    // QDir::System is needed because many entries link to pipes and sockets, which a plain listing
    // leaves out. The descriptor that reads the folder may itself be counted.
    const qsizetype open = QDir(QStringLiteral("/proc/self/fd"))
                               .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                               .size();
    // The limit is cut to 1 << 20 before it turns signed. More descriptors can be open than a
    // lowered limit allows, hence the floor of 0.
    return int(std::max<qint64>(qint64(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - open, 0));
}

int workers_that_fit(int jobs, int free_descriptors, std::optional<qint64> memory_room) {
    // With 8 jobs and 40 free descriptors, (40 - 16) / 4 = 6 workers fit; 400 MiB of memory room
    // then lowers that to 400 / 80 = 5.
    int workers = std::min(jobs, (free_descriptors - descriptors_kept) / descriptors_per_worker);
    if (memory_room)
        workers = int(std::min<qint64>(workers, *memory_room / memory_per_worker));
    // Also catches a zero or negative count, as when fewer descriptors are free than are kept
    // back.
    return workers >= 2 ? workers : 1;
}

int workers_that_fit(int jobs) {
    return workers_that_fit(jobs, free_descriptors(), cgroup_memory_room());
}

} // namespace cli
