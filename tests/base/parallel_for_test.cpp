// Work spread over threads: every item runs once, whatever the count, and a failure is the
// one a loop in order would have met first.
#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace norv {
namespace {

TEST(ParallelFor, EveryItemRunsOnce)
{
    for (std::size_t count : {0u, 1u, 7u, 1000u}) {
        std::vector<std::atomic<int>> runs(count);
        parallelFor(count, [&](std::size_t i) { ++runs[i]; });
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << "item " << i << " of " << count;
    }
}

TEST(ParallelFor, TheLowestFailingItemsErrorComesOutAfterEveryItemRan)
{
    std::atomic<int> runs{0};
    try {
        parallelFor(500, [&](std::size_t i) {
            ++runs;
            if (i % 100 == 37)
                throw std::runtime_error("item " + std::to_string(i));
        });
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "item 37");
    }
    EXPECT_EQ(runs.load(), 500);
}

} // namespace
} // namespace norv
