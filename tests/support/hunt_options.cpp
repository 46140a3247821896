/*
 * Turns a hunt's command line into a series of documents and saves finds under names that lead
 * back to them. The reader fills the caller's series in place and leaves other keys to a callback;
 * seed and index then form a find's name. No state is kept between calls.
 */
#include "hunt_options.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace norv::test {

namespace {

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text << '\n';
}

} // namespace

bool readHuntOptions(int argc, char** argv, HuntSeries& series,
                     const std::function<bool(const std::string& key, const char* value)>& other,
                     std::initializer_list<std::string_view> flags)
{
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        // Flags are matched before a value is looked for, so one may stand last or right before
        // another key: with "--quick" in `flags`, "--quick --seed 7" still reads seed 7.
        if (std::find(flags.begin(), flags.end(), key) != flags.end()) {
            if (!other(key, nullptr))
                return false;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (key == "--seed")
            series.seed = std::strtoull(value, nullptr, 10);
        else if (key == "--count")
            series.count = std::strtoull(value, nullptr, 10);
        else if (key == "--first")
            series.first = std::strtoull(value, nullptr, 10);
        else if (key == "--out")
            series.out = value;
        else if (!other(key, value))
            return false;
    }
    return true;
}

double huntProcessorSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage use{};
        getrusage(who, &use);
        // Microseconds are summed before dividing: 1 s + 2 s and 300000 + 900000 microseconds add
        // 4.2.
        total += static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

std::string findName(std::uint64_t seed, std::uint64_t index)
{
    return std::to_string(seed) + "-" + std::to_string(index);
}

void writeFind(const std::filesystem::path& out, const std::string& name, const std::string& whole,
               const std::string& shrunk)
{
    // For "7-42" this is 7-42-whole.svg, beside the shrunk 7-42.svg.
    writeText(out / (name + "-whole.svg"), whole);
    if (!shrunk.empty())
        writeText(out / (name + ".svg"), shrunk);
}

} // namespace norv::test
