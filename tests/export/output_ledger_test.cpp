// An export item taking back what it made: only what was not there before it, never what a
// link leads to outside its folder, and a folder only once nothing else is in it.
#include "export/output_ledger.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <fstream>

namespace norv {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(OutputLedger, TakesBackOnlyWhatTheItemMade)
{
    TempDir dir;
    const fs::path root = dir.path() / "chosen";
    const fs::path outside = dir.path() / "outside";
    write(root / "kept" / "old.png", "old");   // there before: replaced, not removed
    write(root / "shared" / "theirs.png", "x"); // a folder the item only adds to
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, root / "out"); // a link out of the chosen folder

    OutputLedger ledger(root);
    ledger.noteFolder(root / "a" / "a.imageset");
    const std::vector<fs::path> outputs = {root / "a" / "a.imageset" / "a@1x.png",
                                           root / "a" / "a.imageset" / "Contents.json",
                                           root / "kept" / "old.png",
                                           root / "kept" / "new.png",
                                           root / "shared" / "sub" / "new.png",
                                           root / "out" / "new.png",
                                           root / "b" / "never-written.png"};
    for (const fs::path& path : outputs)
        ledger.note(path);
    EXPECT_FALSE(ledger.empty());

    // The item writes some of them, then fails; a stranger drops a file into a new folder.
    for (std::size_t i = 0; i < 6; ++i)
        write(outputs[i], "new");
    write(root / "shared" / "sub" / "stranger.txt", "theirs");

    EXPECT_EQ(ledger.takeBack(), 6u); // four new files, a.imageset and a
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(readFile(root / "kept" / "old.png"), "new");
    EXPECT_FALSE(fs::exists(root / "kept" / "new.png"));
    EXPECT_EQ(readFile(root / "shared" / "theirs.png"), "x");
    EXPECT_EQ(readFile(root / "shared" / "sub" / "stranger.txt"), "theirs"); // and its folder stays
    EXPECT_FALSE(fs::exists(root / "shared" / "sub" / "new.png"));
    EXPECT_EQ(readFile(outside / "new.png"), "new"); // nothing removed through the link
    EXPECT_TRUE(fs::exists(root));
    EXPECT_TRUE(ledger.empty());
}

// A folder the item made itself is noted without looking into it: what is noted below it
// is taken back with it, and so is what the item made there before noting it. A stranger's
// file keeps it, and a folder noted as made that the item never made (a name taken by a
// link meanwhile) is not followed.
TEST(OutputLedger, AFolderNotedAsMadeIsTakenBackWithWhatTheItemWroteIntoIt)
{
    TempDir dir;
    const fs::path root = dir.path() / "chosen";
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(root / "made");
    fs::create_directories(root / "visited");
    fs::create_directories(outside);
    write(outside / "theirs.png", "x");
    fs::create_directory_symlink(outside, root / "linked");

    OutputLedger ledger(root);
    ledger.noteMadeFolder(root / "made" / ".");
    ledger.note(root / "made" / "a.png");
    ledger.note(root / "made" / "a@2x.png");
    ledger.noteMadeFolder(root / "visited");
    ledger.note(root / "visited" / "b.png");
    ledger.noteMadeFolder(root / "linked");
    ledger.note(root / "linked" / "theirs.png");
    write(root / "made" / "a.png", "new");
    write(root / "made" / "a@2x.png", "new");
    write(root / "visited" / "b.png", "new");
    write(root / "visited" / "stranger.txt", "theirs");

    EXPECT_EQ(ledger.takeBack(), 4u); // three images and the folder "made"
    EXPECT_FALSE(fs::exists(root / "made"));
    EXPECT_FALSE(fs::exists(root / "visited" / "b.png"));
    EXPECT_EQ(readFile(root / "visited" / "stranger.txt"), "theirs");
    EXPECT_EQ(readFile(outside / "theirs.png"), "x"); // nothing removed through the link
    EXPECT_TRUE(fs::is_symlink(root / "linked"));
}

} // namespace
} // namespace norv
