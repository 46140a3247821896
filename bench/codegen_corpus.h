#pragma once
// The corpus of the code generation benchmarks: the shared icons repeated to a fixed count
// in a scratch folder, and the pinned npm toolchain that holds the peer tools they race.
#include "test_data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace norv::bench {

// `count` icon files under <scratch>/in, made once per process. NORV_BENCH_DIR puts the
// scratch folder elsewhere (a RAM-backed folder takes the disk's cost of creating files out
// of every tool's figure).
inline const std::filesystem::path& corpusDir(const std::string& label, int count)
{
    static const std::filesystem::path dir = [&] {
        const char* base = std::getenv("NORV_BENCH_DIR");
        const std::filesystem::path d =
            (base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
            ("norv-" + label + "-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d / "in");
        const auto icons = test::sharedIcons();
        for (int i = 0; i < count && !icons.empty(); ++i) {
            const auto& src = icons[static_cast<std::size_t>(i) % icons.size()];
            const std::string name =
                src.parent_path().filename().string() + "-" + src.stem().string() + "-" + std::to_string(i) + ".svg";
            std::filesystem::copy_file(src, d / "in" / name, std::filesystem::copy_options::overwrite_existing);
        }
        return d;
    }();
    return dir;
}

// The corpus files, sorted.
inline std::vector<std::filesystem::path> corpusFiles(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir / "in"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A command of the pinned toolchain (node_modules/.bin/<name>), installed with npm on first
// use; empty when npm cannot install it.
inline std::filesystem::path toolchainBinary(const std::string& name)
{
    const std::filesystem::path dir = NORV_WEB_TOOLCHAIN_DIR;
    const std::filesystem::path bin = dir / "node_modules" / ".bin" / name;
    if (std::filesystem::exists(bin))
        return bin;
    std::filesystem::create_directories(dir);
    for (const char* file : {"package.json", "package-lock.json", ".npmrc"})
        std::filesystem::copy_file(std::filesystem::path(NORV_WEB_TOOLCHAIN_SRC) / file, dir / file,
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string cmd = "cd '" + dir.string() + "' && npm ci --ignore-scripts --no-audit --no-fund >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(bin))
        return {};
    return bin;
}

// Regular files below `dir` with the extension, and their total size in bytes.
inline std::pair<int, std::uintmax_t> filesBelow(const std::filesystem::path& dir, const std::string& extension = {})
{
    int count = 0;
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && (extension.empty() || it->path().extension() == extension)) {
            ++count;
            bytes += it->file_size();
        }
    return {count, bytes};
}

} // namespace norv::bench
