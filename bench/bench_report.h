#pragma once
// What benchmarks print beside their figures: the machine's load and locale-free numbers.
#include <charconv>
#include <fstream>
#include <string>

namespace norv::bench {

// The one-minute load average.
inline double loadAverage()
{
    double one = 0;
    std::ifstream("/proc/loadavg") >> one;
    return one;
}

// A number with `decimals` decimals, whatever the process locale.
inline std::string fixed(double value, int decimals)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

} // namespace norv::bench
