// The processors a process may use: its affinity mask, capped by its control group's quota,
// read from files laid out as the kernel shows them.
#include "base/usable_cpus.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_data.h"

namespace norv {
namespace {

namespace fs = std::filesystem;

// The processors this thread may run on now.
std::vector<int> allowedProcessors()
{
    // Room for CPU_SETSIZE processors. The set starts out indeterminate, so it is cleared before
    // use.
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 asks about the calling thread. An ASSERT cannot be used in a function that returns a
    // value, so a failed call is only recorded here; the cleared set then yields an empty list,
    // which the test below stops on.
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> cpus;
    // The list holds processor numbers in rising order and may have gaps: a mask of processors 2
    // and 5 gives {2, 5}.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

TEST(UsableCpus, FollowTheAffinityMask)
{
    const std::vector<int> allowed = allowedProcessors();
    ASSERT_FALSE(allowed.empty());
    // The quota of the machine running the test counts too, so the expected numbers also hold
    // inside a limited container.
    const std::optional<double> quota = cgroupCpuQuota();
    // A quota is rounded up and is at least one: with four processors allowed, 1.5 gives 2 and 0.5
    // gives 1. Without a quota the count stands as it is.
    const auto capped = [&](int count) { return quota ? std::min(count, std::max(1, int(std::ceil(*quota)))) : count; };
    EXPECT_EQ(usableCpuCount(), capped(int(allowed.size())));
    for (std::size_t count = 1; count <= std::min<std::size_t>(allowed.size(), 3); ++count) {
        SCOPED_TRACE(count);
        // On a thread of its own, whose mask is its own: the test's threads keep theirs.
        int seen = 0;
        // An ASSERT inside the lambda leaves only the lambda, so after a failed sched_setaffinity
        // seen stays 0 and the comparison below fails, as capped() gives at least 1 here. The join
        // comes before seen is read, so the two threads do not race on it.
        std::thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            // Takes numbers from the allowed list, not 0 to count - 1, since this process may be
            // barred from processor 0.
            for (std::size_t i = 0; i < count; ++i)
                CPU_SET(allowed[i], &set);
            ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
            seen = usableCpuCount();
        }).join();
        EXPECT_EQ(seen, capped(int(count)));
    }
}

TEST(UsableCpus, TheControlGroupQuotaIsReadFromBothHierarchies)
{
    // In each line the fourth field is the group shown at the mount, the fifth the mount point,
    // and the type follows the lone hyphen. Here the cpu controller and the unified hierarchy have
    // separate mounts, hence the "cpu,cpuacct/" and "unified/" prefixes of the files below.
    const std::string hybridMounts =
        "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
        "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:12 - cgroup cgroup rw,cpu,cpuacct\n"
        "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
        "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
    const std::string unifiedMount = "30 25 0:26 / /sys/fs/cgroup rw,nosuid,nodev shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
    // A container's view: the hierarchy shown from its own group down.
    const std::string containerMount = "40 30 0:26 /kubepods/pod1 /sys/fs/cgroup ro,nosuid - cgroup2 cgroup rw\n";
    struct Case {
        const char* what;
        std::string cgroup, mountinfo;
        std::map<std::string, std::string> files; // under /sys/fs/cgroup
        std::optional<double> quota;
    };
    // A quota is the allowed time divided by its period: 150000 / 100000 is 1.5 processors. The
    // smallest limit on the way up counts: 4.0 in the group and 2.0 in its parent give 2.0. "max"
    // and -1 mean no limit. Under containerMount the mount's own root is cut from the group path,
    // so /kubepods/pod1/c1 is read at c1/cpu.max.
    const std::vector<Case> cases = {
        {"unified, no limit", "0::/user.slice/session-2.scope\n", unifiedMount,
         {{"user.slice/session-2.scope/cpu.max", "max 100000\n"}, {"user.slice/cpu.max", "max 100000\n"}}, std::nullopt},
        {"unified, a quota of a core and a half", "0::/app.slice/norv.service\n", unifiedMount,
         {{"app.slice/norv.service/cpu.max", "150000 100000\n"}}, 1.5},
        {"unified, the parent's quota is smaller", "0::/app.slice/norv.service\n", unifiedMount,
         {{"app.slice/norv.service/cpu.max", "400000 100000\n"}, {"app.slice/cpu.max", "200000 100000\n"}}, 2.0},
        {"unified, in a container's namespace", "0::/\n", unifiedMount, {{"cpu.max", "300000 100000\n"}}, 3.0},
        {"unified, the hierarchy shown from the container's group", "0::/kubepods/pod1/c1\n", containerMount,
         {{"c1/cpu.max", "50000 100000\n"}}, 0.5},
        {"first hierarchy, no limit", "4:cpu,cpuacct:/docker/abc\n0::/\n", hybridMounts,
         {{"cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "-1\n"}, {"cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"first hierarchy, two cores", "4:cpu,cpuacct:/docker/abc\n3:memory:/docker/abc\n0::/\n", hybridMounts,
         {{"cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "200000\n"}, {"cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
         2.0},
        {"both hierarchies: the smaller", "4:cpu,cpuacct:/docker/abc\n0::/docker/abc\n", hybridMounts,
         {{"cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "600000\n"},
          {"cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"},
          {"unified/docker/abc/cpu.max", "250000 100000\n"}},
         2.5},
        {"a damaged file", "0::/a\n", unifiedMount, {{"a/cpu.max", "lots\n"}}, std::nullopt},
        {"no files of the groups", "0::/a\n", unifiedMount, {}, std::nullopt},
        {"no cgroup file at all", "", "", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir root;
        // An ofstream does not create folders, so they are made first.
        const auto write = [&](const fs::path& file, const std::string& text) {
            fs::create_directories(file.parent_path());
            std::ofstream(file) << text;
        };
        // An empty text leaves the file out altogether, which is what the last case needs;
        // mountinfo is written even when empty.
        if (!c.cgroup.empty())
            write(root.path() / "proc/self/cgroup", c.cgroup);
        write(root.path() / "proc/self/mountinfo", c.mountinfo);
        for (const auto& [file, text] : c.files)
            write(root.path() / "sys/fs/cgroup" / file, text);
        const std::optional<double> quota = cgroupCpuQuota(root.path());
        // Must stop here on a mismatch: the comparison below dereferences both optionals after
        // testing only one.
        ASSERT_EQ(quota.has_value(), c.quota.has_value());
        if (quota)
            EXPECT_DOUBLE_EQ(*quota, *c.quota);
    }
}

} // namespace
} // namespace norv
