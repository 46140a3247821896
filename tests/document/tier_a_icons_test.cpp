// Tier A on every real icon: the output parses again, a second run changes nothing,
// and an independent renderer (rsvg-convert) draws the same picture before and after.
#include "pass_test_support.h"
#include "test_data.h"

#include "document/svg_pipeline.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

using namespace norv;
namespace fs = std::filesystem;

namespace {

std::string optimize(std::string_view svg)
{
    SVGDocument doc = SVGParser().parse(svg);
    SVGPipeline::tierA(3).run(doc);
    return SVGSerializer::serialize(doc);
}

TEST(TierAIcons, OutputParsesAndASecondRunChangesNothing)
{
    auto icons = norv::test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    for (const fs::path& icon : icons) {
        std::string once;
        try {
            once = optimize(norv::test::readFile(icon));
        } catch (const SVGParseError& e) {
            ADD_FAILURE() << icon << ": " << e.description();
            continue;
        }
        std::string twice;
        ASSERT_NO_THROW(twice = optimize(once)) << icon;
        EXPECT_EQ(twice, once) << icon;
    }
}

// Runs a program (looked up on PATH) with arguments, no shell; true on exit status 0.
bool runTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool toolAvailable(const char* name)
{
    return runTool({name, "--version"});
}

void writeFile(const fs::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

struct Difference {
    int worstChannel = 0;   // largest premultiplied channel difference, 0...255
    double badShare = 0;    // share of pixels differing by more than kPixelTolerance
};

constexpr int kPixelTolerance = 48;

Difference compare(const std::string& a, const std::string& b)
{
    Difference d;
    std::size_t bad = 0, pixels = a.size() / 4;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        int worst = 0;
        int alphaA = static_cast<unsigned char>(a[i + 3]), alphaB = static_cast<unsigned char>(b[i + 3]);
        for (int c = 0; c < 3; ++c) {
            int va = static_cast<unsigned char>(a[i + c]) * alphaA / 255;
            int vb = static_cast<unsigned char>(b[i + c]) * alphaB / 255;
            worst = std::max(worst, std::abs(va - vb));
        }
        worst = std::max(worst, std::abs(alphaA - alphaB));
        d.worstChannel = std::max(d.worstChannel, worst);
        bad += worst > kPixelTolerance;
    }
    d.badShare = pixels ? static_cast<double>(bad) / static_cast<double>(pixels) : 0;
    return d;
}

// Renders both texts at size x size with rsvg-convert (files in dir) and compares them;
// nullopt when rendering failed.
std::optional<Difference> renderAndCompare(const fs::path& dir, std::string_view before, std::string_view after,
                                           int size)
{
    writeFile(dir / "before.svg", before);
    writeFile(dir / "after.svg", after);
    const std::string s = std::to_string(size);
    for (const char* which : {"before", "after"})
        if (!runTool({"rsvg-convert", "-w", s, "-h", s, "-f", "png", "-o", (dir / (std::string(which) + ".png")).string(),
                      (dir / (std::string(which) + ".svg")).string()}))
            return std::nullopt;
    // Both pictures as raw RGBA, one after the other.
    if (!runTool({"convert", (dir / "before.png").string(), (dir / "after.png").string(), "-depth", "8",
                  "rgba:" + (dir / "pixels.raw").string()}))
        return std::nullopt;
    std::string raw = norv::test::readFile(dir / "pixels.raw");
    const std::size_t frame = static_cast<std::size_t>(size) * size * 4;
    if (raw.size() != 2 * frame)
        return std::nullopt;
    return compare(raw.substr(0, frame), raw.substr(frame));
}

// Rounding coordinates may move an anti-aliased edge a little; more than a few edge
// pixels is a real change.
constexpr double kMaxBadShare = 0.002;

void requireRenderers()
{
    ASSERT_TRUE(toolAvailable("rsvg-convert")) << "rsvg-convert (librsvg2-bin) is needed";
    ASSERT_TRUE(toolAvailable("convert")) << "convert (imagemagick) is needed";
}

TEST(TierAIcons, RendersTheSameBeforeAndAfter)
{
    auto icons = norv::test::sharedIcons();
    if (icons.empty())
        GTEST_SKIP() << "no shared icons";
    requireRenderers();
    if (HasFatalFailure())
        return;

    norv::test::TempDir tmp;
    std::mutex mutex;
    std::vector<std::string> failures;
    std::atomic<std::size_t> next{0};
    auto worker = [&](int slot) {
        const fs::path dir = tmp.path() / std::to_string(slot);
        fs::create_directories(dir);
        while (true) {
            std::size_t i = next++;
            if (i >= icons.size())
                return;
            const fs::path& icon = icons[i];
            std::string before = norv::test::readFile(icon);
            std::string after;
            try {
                after = optimize(before);
            } catch (const SVGParseError& e) {
                std::lock_guard lock(mutex);
                failures.push_back(icon.string() + ": " + e.description());
                continue;
            }
            for (int size : {64, 256}) {
                std::optional<Difference> d = renderAndCompare(dir, before, after, size);
                std::ostringstream msg;
                if (!d)
                    msg << icon.string() << ": rendering failed at " << size;
                else if (d->badShare > kMaxBadShare)
                    msg << icon.string() << " at " << size << ": " << d->badShare * 100
                        << "% of pixels differ by more than " << kPixelTolerance << " (worst " << d->worstChannel
                        << ")";
                if (!msg.str().empty()) {
                    std::lock_guard lock(mutex);
                    failures.push_back(msg.str());
                }
            }
        }
    };
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker, t);
    for (auto& t : pool)
        t.join();
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
}

// Small drawings of the cases the corpus lacks, each of which an unguarded pass would
// draw differently.
TEST(TierAIcons, FixturesRenderTheSame)
{
    requireRenderers();
    if (HasFatalFailure())
        return;
    struct Fixture {
        const char* name;
        const char* body;
    };
    const Fixture fixtures[] = {
        {"style element in defs", R"~(<defs><style>.a{fill:#0a0}</style></defs><rect class="a" width="24" height="24"/>)~"},
        {"gradient used from CSS",
         R"~(<defs><style>.a{fill:url(#g)}</style><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient></defs><rect class="a" width="24" height="24"/>)~"},
        {"quoted url reference",
         R"~(<defs><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient></defs><rect fill="url('#g')" width="24" height="24"/>)~"},
        {"translucent colours",
         R"~(<rect fill="blue" width="24" height="24"/><rect fill="rgba(255,0,0,0.5)" width="12" height="24"/><rect fill="#ff000080" x="12" width="12" height="12"/><rect style="fill:rgba(0,255,0,.25)" x="12" y="12" width="12" height="12"/>)~"},
        {"invalid rgb inherits", R"~(<g fill="red"><rect fill="rgb(a,b,c)" width="24" height="24"/></g>)~"},
        {"compact arc flags", R"~(<path d="M4 12a8 8 0 0116 0z" fill="#000"/><path d="M4 14a8 8 0 0016.0001 0z" fill="#00f"/>)~"},
        {"numbers that would merge", R"~(<path d="M2 2l20.0001.5 0 20z" fill="#000"/>)~"},
        {"scale factor", R"~(<g transform="translate(.5 .5)scale(.15055)"><rect width="140" height="100" fill="#000"/></g>)~"},
    };
    norv::test::TempDir tmp;
    for (const Fixture& f : fixtures) {
        std::string svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)") + f.body +
                          "</svg>";
        std::string after = optimize(svg);
        std::optional<Difference> d = renderAndCompare(tmp.path(), svg, after, 256);
        ASSERT_TRUE(d) << f.name;
        EXPECT_LE(d->worstChannel, 8) << f.name << "\n" << svg << "\n" << after;
    }
}

} // namespace
