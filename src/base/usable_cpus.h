#pragma once
// How many processors this process may keep busy: the ones its affinity mask allows, no more
// than its control group's CPU quota gives it. std::thread::hardware_concurrency() counts
// every processor of the machine, so a process held to 2 of 8 cores (taskset, a container's
// cpuset) or given a quota of 2 cores (a container's --cpus) would start 8 lanes that take
// turns on 2. Everything that sizes a pool of threads, processes or pages asks here.
#include <filesystem>
#include <optional>

namespace norv {

// The processors this process may use now: its affinity mask's count, capped by its control
// group's CPU quota (rounded up); at least 1.
int usableCpuCount();

// The CPU quota of the control group the files under `root` describe for this process (as
// /proc/self/cgroup, /proc/self/mountinfo and the mounted hierarchies lay them out), in
// processors (quota ÷ period), the smallest of the group's and its ancestors', in the
// unified hierarchy (cpu.max) and the cpu controller's of the first (cpu.cfs_quota_us and
// cpu.cfs_period_us); nothing when there is none or it cannot be read.
std::optional<double> cgroupCpuQuota(const std::filesystem::path& root = "/");

} // namespace norv
