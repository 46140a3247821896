/*
 * Finds and reads the icon files tests run on, and supplies scratch storage and a document that
 * grows hugely when expanded. Icon lists come from a recursive, sorted walk below the shared
 * folder, and the texts of one list are loaded through readFile on first request. Two classes tie
 * a folder or a mount to an object's lifetime.
 */
#include "test_data.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <sys/mount.h>

namespace fs = std::filesystem;

namespace norv::test {

const std::string& python()
{
    static const std::string interpreter = NORV_PYTHON[0] ? NORV_PYTHON : "python3";
    return interpreter;
}

fs::path sharedDir()
{
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("NORV_SHARED_DIR"); env && *env)
        return env;
    return NORV_SHARED_DIR;
}

namespace {

std::vector<fs::path> svgFilesUnder(const fs::path& root)
{
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".svg")
            out.push_back(entry.path());
    // Directory iteration has no specified order, so sorting keeps runs comparable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::vector<fs::path> sharedIcons()
{
    return svgFilesUnder(sharedDir() / "data" / "icons");
}

std::vector<fs::path> editorIcons()
{
    return svgFilesUnder(sharedDir() / "data" / "editor-icons" / "elementary");
}

const std::vector<std::string>& sharedIconTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const auto& p : sharedIcons())
            out.push_back(readFile(p));
        return out;
    }();
    return texts;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TempDir::TempDir()
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("norv-test-" + std::to_string(rd()));
        // False means the name is already taken, so another is tried; other errors throw at once.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

SmallDisk::SmallDisk(fs::path folder, std::size_t bytes) : path_(std::move(folder))
{
    fs::create_directories(path_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount succeed while files there are still open; the folder itself
    // stays.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
}

std::string nestedUseSVG()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><defs>"
                      "<path id=\"l0\" d=\"M0 0L1 1L2 0Z\" fill=\"#ff0000\"/>";
    // Each level multiplies by ten: l1 draws 10 shapes, l2 100, l6 1,000,000, from only 61 use
    // elements.
    for (int level = 1; level <= 6; ++level) {
        svg += "<g id=\"l" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k)
            svg += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
        svg += "</g>";
    }
    return svg + "</defs><use href=\"#l6\"/></svg>";
}

} // namespace norv::test
