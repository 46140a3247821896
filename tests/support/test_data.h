#pragma once
// Access to the shared real-world icons and small file helpers for tests.
#include <filesystem>
#include <string>
#include <vector>

namespace norv::test {

// The shared data folder ($NORV_SHARED_DIR, else the one configured at build time).
std::filesystem::path sharedDir();

// The Python interpreter the build found, by its own path ("python3" if none was given): a
// version manager's shim in front of python3 costs about a second a call on a busy machine.
const std::string& python();

// Every *.svg under shared/data/icons, sorted; empty when the folder is missing.
std::vector<std::filesystem::path> sharedIcons();

// Every *.svg of shared/data/editor-icons/elementary (icons as a vector editor saves them),
// sorted; empty when the folder is missing.
std::vector<std::filesystem::path> editorIcons();

// The texts of sharedIcons(), read once and kept for the life of the process.
const std::vector<std::string>& sharedIconTexts();

// A small document (about 2 KB) the shape walker refuses: a path used ten times in each of
// six nested groups, a million shapes when expanded.
std::string nestedUseSVG();

// Whole file as bytes; throws std::runtime_error when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A fresh empty temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file system of its own, `bytes` large, mounted at `folder` (made when missing) and
// unmounted by the destructor: a full disk for a test. Mounting needs root; where it is not
// allowed, mounted() is false and the folder is an ordinary one.
class SmallDisk {
public:
    SmallDisk(std::filesystem::path folder, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

} // namespace norv::test
