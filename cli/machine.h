#pragma once
// What the machine lets this process use for worker processes: cores, memory, descriptors.

#include <QByteArray>
#include <QString>

#include <optional>

namespace cli {

// However many cores there are, no more workers than this.
inline constexpr int most_workers = 64;

// The cores this process may run on: its affinity mask, within its cgroup's CPU limit, at most
// most_workers; at least 1.
int usable_cores();

// A cgroup's CPU limit as whole cores (rounded up), from cgroup v2's cpu.max ("max 100000" or
// "QUOTA PERIOD"), or from v1's quota and period (quota -1: none); nothing when unlimited.
std::optional<int> cpu_limit_v2(const QByteArray& cpu_max);
std::optional<int> cpu_limit_v1(const QByteArray& quota, const QByteArray& period);

// The cgroup (v2 or v1) of this process, as a path relative to the hierarchy's root, from the
// text of /proc/self/cgroup: the v2 line ("0::PATH"), or the v1 line naming `controller`.
QString cgroup_path(const QByteArray& proc_self_cgroup, const QByteArray& controller);

// The memory this process's cgroup (v2 or v1, and those above it) may still take: its limit
// less what it uses; nothing without a limit.
std::optional<qint64> cgroup_memory_room();

// Descriptors this process may still open (soft limit less those open).
int free_descriptors();

// What a worker takes: memory (the worker and the piece's process beside it, at their peak)
// and descriptors in this process (its two pipes, and two more while it starts).
inline constexpr qint64 memory_per_worker = qint64(80) << 20;
inline constexpr int descriptors_per_worker = 4;
// Kept for the rest of the export: the output, a piece being joined, the libraries' own.
inline constexpr int descriptors_kept = 16;

// How many of `jobs` workers fit in the descriptors left and the cgroup's memory; 1 (the
// one-process path) when fewer than two do.
int workers_that_fit(int jobs);
int workers_that_fit(int jobs, int free_descriptors, std::optional<qint64> memory_room);

} // namespace cli
