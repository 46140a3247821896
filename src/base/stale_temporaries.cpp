#include "base/stale_temporaries.h"

#include <chrono>
#include <cstdint>
#include <random>

#include <unistd.h>
#include <system_error>

namespace fs = std::filesystem;

namespace norv {

namespace {

// Taken while the program starts (static initialisation, before main).
const fs::file_time_type kProcessStart = fs::file_time_type::clock::now();
// File times come from a coarser clock than now(), and another copy of the program may be
// writing into the same folder: only what is clearly older than this process is stale.
constexpr auto kMargin = std::chrono::minutes(1);

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

bool isOwnTemporaryName(std::string_view name)
{
    constexpr std::string_view norvPrefix = ".norv-", norvSuffix = ".tmp";
    if (name.size() == norvPrefix.size() + 12 + norvSuffix.size() && name.starts_with(norvPrefix) &&
        name.ends_with(norvSuffix)) {
        const std::string_view digits = name.substr(norvPrefix.size(), 12);
        for (char c : digits)
            if (!isLowerHex(c))
                return false;
        return true;
    }
    constexpr std::string_view presetsPrefix = ".presets.json.tmp-";
    if (name.size() > presetsPrefix.size() && name.starts_with(presetsPrefix)) {
        for (char c : name.substr(presetsPrefix.size()))
            if (!isAlnum(c))
                return false;
        return true;
    }
    return false;
}

std::string newTemporaryName()
{
    // Seeded again in a forked child, which would otherwise repeat its parent's names.
    thread_local std::mt19937_64 rng{std::random_device{}()};
    thread_local pid_t seededIn = ::getpid();
    if (const pid_t now = ::getpid(); now != seededIn) {
        rng.seed(std::random_device{}());
        seededIn = now;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::uint64_t value = rng();
    std::string out = ".norv-000000000000.tmp";
    for (std::size_t i = 6; i < 18; ++i) {
        out[i] = digits[value & 15];
        value >>= 4;
    }
    return out;
}

fs::file_time_type processStartTime() { return kProcessStart; }

std::size_t removeStaleTemporaries(const fs::path& folder)
{
    std::size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (!isOwnTemporaryName(path.filename().native()))
            continue;
        std::error_code fileError;
        // The entry itself: a link with our name is not ours to follow.
        if (!fs::is_regular_file(fs::symlink_status(path, fileError)) || fileError)
            continue;
        const auto modified = fs::last_write_time(path, fileError);
        if (fileError || modified >= kProcessStart - kMargin)
            continue;
        if (fs::remove(path, fileError) && !fileError)
            ++removed;
    }
    return removed;
}

} // namespace norv
