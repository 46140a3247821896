#include "base/stale_temporaries.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace norv {
namespace {

namespace fs = std::filesystem;

TEST(StaleTemporaries, OnlyOurExactNames)
{
    struct Case {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        {".norv-0123456789ab.tmp", true},
        {".norv-ffffffffffff.tmp", true},
        {".presets.json.tmp-AbC123", true},
        {".norv-0123456789AB.tmp", false},  // upper-case hex is not ours
        {".norv-0123456789a.tmp", false},   // eleven digits
        {".norv-0123456789abc.tmp", false}, // thirteen digits
        {"norv-0123456789ab.tmp", false},
        {".norv-0123456789ab.tmp~", false},
        {".norv-0123456789ab.txt", false},
        {".presets.json.tmp-", false},
        {".presets.json.tmp-a/b", false},
        {".presets.json.tmp-a.b", false},
        {"presets.json", false},
        {"icon.svg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOwnTemporaryName(c.name), c.ours) << c.name;
}

// Only our stale files go: not a file of ours written since shortly before this process
// started (a write in progress), not a file of another name, not a link, not a folder, nothing below.
TEST(StaleTemporaries, RemovesOnlyOursAndOnlyStale)
{
    test::TempDir tmp;
    const fs::path dir = tmp.path();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    auto make = [&](const fs::path& p, bool stale) {
        std::ofstream(p) << "partial";
        if (stale)
            fs::last_write_time(p, old);
    };
    make(dir / ".norv-0123456789ab.tmp", true);
    make(dir / ".presets.json.tmp-x1Y2", true);
    make(dir / ".norv-aaaaaaaaaaaa.tmp", false);
    // Older than this process but only just: perhaps another copy's write in progress.
    std::ofstream(dir / ".norv-eeeeeeeeeeee.tmp") << "partial";
    fs::last_write_time(dir / ".norv-eeeeeeeeeeee.tmp", processStartTime() - std::chrono::seconds(20));
    make(dir / "keep.tmp", true);
    make(dir / ".norv-0123456789AB.tmp", true);
    fs::create_directory(dir / "sub");
    make(dir / "sub" / ".norv-bbbbbbbbbbbb.tmp", true);
    fs::create_directory(dir / ".norv-cccccccccccc.tmp");
    make(dir / "target.txt", true);
    fs::create_symlink(dir / "target.txt", dir / ".norv-dddddddddddd.tmp");

    EXPECT_EQ(removeStaleTemporaries(dir), 2u);
    EXPECT_FALSE(fs::exists(dir / ".norv-0123456789ab.tmp"));
    EXPECT_FALSE(fs::exists(dir / ".presets.json.tmp-x1Y2"));
    for (const char* kept : {".norv-aaaaaaaaaaaa.tmp", ".norv-eeeeeeeeeeee.tmp", "keep.tmp", ".norv-0123456789AB.tmp",
                             "sub/.norv-bbbbbbbbbbbb.tmp", ".norv-cccccccccccc.tmp", "target.txt"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(dir / ".norv-dddddddddddd.tmp"));
    EXPECT_LT(processStartTime(), fs::file_time_type::clock::now());

    // A missing folder is no error.
    EXPECT_EQ(removeStaleTemporaries(dir / "missing"), 0u);
}


// Fresh names are ours, and a forked child does not repeat its parent's next names (a
// killed and re-forked writer would otherwise meet its own leftovers).
TEST(StaleTemporaries, FreshNamesAreOursAndDifferAcrossFork)
{
    const std::string first = newTemporaryName();
    EXPECT_TRUE(isOwnTemporaryName(first)) << first;
    EXPECT_NE(first, newTemporaryName());

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string name = newTemporaryName();
        [[maybe_unused]] auto n = ::write(pipeEnds[1], name.data(), name.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    char buffer[64] = {};
    const auto got = ::read(pipeEnds[0], buffer, sizeof buffer);
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    ASSERT_GT(got, 0);
    EXPECT_NE(std::string(buffer, std::size_t(got)), newTemporaryName());
}

} // namespace
} // namespace norv
