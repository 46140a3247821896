#include "base/path_containment.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <fstream>

namespace norv {
namespace {

namespace fs = std::filesystem;

// Paths are compared after resolving links: a link inside the folder that leads out of it
// does not count as inside, a link that stays inside does.
TEST(FolderBoundary, ResolvesLinksOnBothSides)
{
    test::TempDir tmp;
    const fs::path dest = tmp.path() / "dest";
    const fs::path elsewhere = tmp.path() / "elsewhere";
    fs::create_directories(dest / "real");
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, dest / "out");
    fs::create_directory_symlink("real", dest / "in");
    fs::create_directory_symlink(dest, tmp.path() / "dest-link");
    std::ofstream(elsewhere / "victim.txt") << "x";
    fs::create_symlink(elsewhere / "victim.txt", dest / "file-link");
    fs::create_directory_symlink(elsewhere, dest / "real" / "deep-out");
    fs::create_directory_symlink(dest / "real", dest / "real" / "deep-in");
    std::ofstream(dest / "real" / "file.txt") << "x";
    fs::create_directory_symlink(tmp.path() / "loop", tmp.path() / "loop");

    const FolderBoundary boundary(dest);
    struct Case {
        fs::path path;
        bool inside;
        bool below;
    };
    const std::vector<Case> cases = {
        {dest, true, false},
        {dest / "a.txt", true, true},
        {dest / "new" / "deeper" / "a.txt", true, true},
        {dest / "real" / "a.txt", true, true},
        {dest / "in" / "a.txt", true, true},
        {dest / "out", false, false},
        {dest / "out" / "a.txt", false, false},
        {dest / "out" / "new" / "a.txt", false, false},
        {dest / "file-link", false, false},
        {dest / ".." / "dest2" / "a.txt", false, false},
        {dest / "new" / ".." / ".." / "a.txt", false, false},
        {tmp.path() / "dest-link" / "a.txt", true, true},
        {tmp.path() / "destination" / "a.txt", false, false},
        {elsewhere / "a.txt", false, false},
        // Links and files deeper down, below real folders.
        {dest / "real" / "deep-out" / "a.txt", false, false},
        {dest / "real" / "deep-out" / "new" / "a.txt", false, false},
        {dest / "real" / "deep-in" / "a.txt", true, true},
        {dest / "real" / "file.txt", true, true},
        {dest / "real" / "file.txt" / "a.txt", true, true}, // inside, though nothing can be written there
    };
    for (const auto& c : cases) {
        EXPECT_EQ(boundary.contains(c.path), c.inside) << c.path;
        EXPECT_EQ(boundary.containsBelow(c.path), c.below) << c.path;
        EXPECT_EQ(staysInside(c.path, dest), c.inside) << c.path;
    }
    // The folder named through a link resolves like the folder itself.
    EXPECT_TRUE(FolderBoundary(tmp.path() / "dest-link").containsBelow(dest / "a.txt"));
    EXPECT_FALSE(FolderBoundary("").contains(dest));
    // Written with a trailing separator, or through a loop of links.
    const FolderBoundary slashed(dest.string() + "/");
    EXPECT_TRUE(slashed.containsBelow(dest / "new" / "a.txt"));
    EXPECT_FALSE(slashed.contains(dest / "out" / "a.txt"));
    EXPECT_FALSE(FolderBoundary(tmp.path() / "loop").contains(tmp.path() / "loop" / "a.txt"));
    EXPECT_FALSE(FolderBoundary(tmp.path() / "loop").contains(tmp.path() / "loop"));
}

} // namespace
} // namespace norv
