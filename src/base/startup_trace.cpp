#include "base/startup_trace.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace norv {

namespace {

double nowMilliseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The process's start on the boot clock, in milliseconds (the kernel counts it in ticks).
double processStartMilliseconds()
{
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return nowMilliseconds(CLOCK_BOOTTIME);
    char line[1024] = {};
    const std::size_t n = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    line[n] = '\0';
    // Field 22; the command name (field 2) may hold spaces, so count from its closing ')'.
    const char* p = std::strrchr(line, ')');
    for (int field = 2; p && field < 22; ++field)
        p = std::strchr(p + 1, ' ');
    if (!p)
        return nowMilliseconds(CLOCK_BOOTTIME);
    return double(std::strtoull(p + 1, nullptr, 10)) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

void traceStartup(std::string_view step)
{
    static const bool on = std::getenv("NORV_STARTUP_TRACE") != nullptr;
    if (!on)
        return;
    static const double start = processStartMilliseconds();
    // to_chars, not printf: the application sets the user's locale, whose decimal mark may be a comma.
    char line[64] = "norv-trace ";
    char* end = line + std::strlen(line);
    char* const last = line + sizeof line;
    end = std::to_chars(end, last, nowMilliseconds(CLOCK_BOOTTIME) - start, std::chars_format::fixed, 1).ptr;
    *end++ = ' ';
    end = std::to_chars(end, last, nowMilliseconds(CLOCK_PROCESS_CPUTIME_ID), std::chars_format::fixed, 1).ptr;
    std::fprintf(stderr, "%.*s %.*s\n", int(end - line), line, int(step.size()), step.data());
}

} // namespace norv
