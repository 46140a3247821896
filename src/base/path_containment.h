#pragma once
// Keeping writes inside a chosen folder when symbolic links lie along the way: a path is
// compared with the folder after every link along both is resolved.
#include <filesystem>
#include <memory>
#include <vector>

namespace norv {

class FolderBoundary {
public:
    // The folder, its links resolved on first need (a part that does not exist yet is
    // taken as written).
    explicit FolderBoundary(const std::filesystem::path& folder);

    // Whether the path, with its links resolved the same way, is the folder or lies below
    // it. False when the path cannot be resolved. Any thread.
    bool contains(const std::filesystem::path& path) const;
    // Whether the path lies strictly below the folder (a file to write in it).
    bool containsBelow(const std::filesystem::path& path) const;

private:
    // Whether the path, links resolved, lies in the folder; `below`: not the folder itself.
    bool within(const std::filesystem::path& path, bool& below) const;

    struct State;
    std::shared_ptr<State> state_;
};

// FolderBoundary(folder).contains(path).
bool staysInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// The non-empty components of a path ("/a/b/" gives "/", "a", "b").
std::vector<std::filesystem::path> pathComponents(const std::filesystem::path& p);

} // namespace norv
