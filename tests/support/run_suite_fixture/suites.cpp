// Suites with known outcomes for run_suite_test.py: what the suite runner must report of each.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int left = 0;  // state one test leaves for the next in the same process

TEST(AllPass, First) { EXPECT_EQ(1 + 1, 2); }
TEST(AllPass, Second) { EXPECT_TRUE(true); }

TEST(OneFails, Before) { EXPECT_TRUE(true); }
TEST(OneFails, Fails) { EXPECT_EQ(1, 2) << "planted"; }
TEST(OneFails, After) { EXPECT_TRUE(true); }

TEST(OneAborts, Aborts) { std::abort(); }
TEST(OneAborts, After) { EXPECT_TRUE(true); }

TEST(SharedState, Leaves) { left = 1; }
TEST(SharedState, NeedsAFreshProcess) { EXPECT_EQ(left, 0); }

TEST(AllSkipped, First) { GTEST_SKIP() << "not here"; }
TEST(AllSkipped, Second) { GTEST_SKIP() << "not here"; }

}  // namespace
