#pragma once
// What the generator hunts (tools/*_hunt.cpp) share: the series they read from the command
// line, the processor time they report and how they write a find.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace norv::test {

// Documents `first` to `first + count - 1` of the generator's series `seed`, and the folder
// their finds are written to.
struct HuntSeries {
    std::uint64_t seed = 1;
    std::uint64_t count = 0;
    std::uint64_t first = 0;
    std::filesystem::path out;
};

// Reads `--key value` pairs and the bare options in `flags`: --seed, --count, --first and
// --out into `series`, every other key to `other` (its value, nullptr for a flag), which
// answers whether it knows the key. False on a key nobody knows or a value missing.
bool readHuntOptions(int argc, char** argv, HuntSeries& series,
                     const std::function<bool(const std::string& key, const char* value)>& other,
                     std::initializer_list<std::string_view> flags = {});

// The processor seconds spent so far by this process and the children it waited for (the
// engines' workers).
double huntProcessorSeconds();

// The name of a find: document `index` of series `seed` as "<seed>-<index>".
std::string findName(std::uint64_t seed, std::uint64_t index);

// Writes a find into `out` as <name>-whole.svg and, unless `shrunk` is empty, <name>.svg.
void writeFind(const std::filesystem::path& out, const std::string& name, const std::string& whole,
               const std::string& shrunk);

} // namespace norv::test
