#include "base/startup_trace.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

namespace norv {
namespace {

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The start-up benchmark reads these lines from the application, which runs in the user's
// locale: under a comma locale they must still read "norv-trace MS CPU STEP" with points,
// and CPU must be the processor time the process had spent when the step was traced.
TEST(StartupTrace, ALineCarriesTimeAndProcessorTimeWithPointsInACommaLocale)
{
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not available";
    setenv("NORV_STARTUP_TRACE", "1", 1);
    // Some processor time first, so that a comma (or a zero) would show.
    volatile double sink = 0;
    const double begun = cpuMilliseconds();
    while (cpuMilliseconds() - begun < 30)
        for (int i = 0; i < 10000; ++i)
            sink = sink + i * 0.5;

    testing::internal::CaptureStderr();
    const double before = cpuMilliseconds();
    traceStartup("window shown");
    const double after = cpuMilliseconds();
    const std::string line = testing::internal::GetCapturedStderr();
    std::setlocale(LC_ALL, "C");

    const std::string prefix = "norv-trace ";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    ASSERT_EQ(line.back(), '\n') << line;
    const char* p = line.data() + prefix.size();
    const char* const end = line.data() + line.size();
    double sinceStart = -1, cpu = -1;
    auto read = std::from_chars(p, end, sinceStart);
    ASSERT_EQ(read.ec, std::errc()) << line;
    ASSERT_EQ(*read.ptr, ' ') << "the time is not one number with a point: " << line;
    read = std::from_chars(read.ptr + 1, end, cpu);
    ASSERT_EQ(read.ec, std::errc()) << line;
    ASSERT_EQ(*read.ptr, ' ') << "the processor time is not one number with a point: " << line;
    EXPECT_EQ(std::string(read.ptr + 1, end), "window shown\n");

    EXPECT_GE(sinceStart, 0.0) << line;
    // Printed to a tenth of a millisecond.
    EXPECT_GE(cpu, before - 0.1) << line;
    EXPECT_LE(cpu, after + 0.1) << line;
    EXPECT_GE(cpu, 30.0) << line;
}

} // namespace
} // namespace norv
