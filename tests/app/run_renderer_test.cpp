// The lanes of a batch export: as many as the processors the process may use, not the
// machine's.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "app/run_renderer.h"
#include "base/usable_cpus.h"

namespace norv {
namespace {

TEST(BatchLanes, RenderersPagesAndTheExportEnvironmentFollowTheAffinityMask)
{
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    for (std::size_t count = 1; count <= std::min<std::size_t>(cpus.size(), 4); ++count) {
        SCOPED_TRACE(count);
        struct Seen {
            int usable = 0, renderers = 0, pages = 0, environmentPages = 0;
        } seen;
        // On a thread of its own, whose mask is its own.
        std::thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t i = 0; i < count; ++i)
                CPU_SET(cpus[i], &set);
            ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
            seen = {usableCpuCount(), batchRendererCount(), batchPageCount(),
                    makeStandardExportEnvironment()->batchPages};
        }).join();
        // (A control group's quota may allow fewer still.)
        EXPECT_LE(seen.usable, int(count));
        EXPECT_EQ(seen.renderers, std::clamp(seen.usable, 1, 8));
        EXPECT_EQ(seen.environmentPages, seen.renderers);
        EXPECT_EQ(seen.pages, std::clamp(seen.usable - 2, 1, 6));
    }
}

} // namespace
} // namespace norv
