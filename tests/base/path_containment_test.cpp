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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(boundary.contains(c.path), c.inside) << c.path;
        EXPECT_EQ(boundary.containsBelow(c.path), c.below) << c.path;
        EXPECT_EQ(staysInside(c.path, dest), c.inside) << c.path;
    }
    // The folder named through a link resolves like the folder itself.
    EXPECT_TRUE(FolderBoundary(tmp.path() / "dest-link").containsBelow(dest / "a.txt"));
    EXPECT_FALSE(FolderBoundary("").contains(dest));
}

} // namespace
} // namespace norv
