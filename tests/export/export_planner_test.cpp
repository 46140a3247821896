/*
 * Checks how a base name, a view box and a preset become an ordered list of output files with
 * pixel sizes. A test takes a built-in preset or makes one with presetWith, passes it to
 * ExportPlanner::plan and often hands the result to expectPlan, which compares paths and sizes.
 * Expected rows are matched to jobs by index, so job order is part of what is tested. The later
 * tests cover dropped WebP entries, rounding up, saturation at the 64-bit limits and output names
 * that repeat.
 */
#include "export/export_planner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace norv;
namespace fs = std::filesystem;

namespace {

// One expected job; w and h are final pixel counts, after scaling and rounding up, not view box
// units.
struct Expected {
    std::string path; // relative to the destination
    std::int64_t w;
    std::int64_t h;
};

// Starts from a copy of the Web preset, so fields that are not passed in, such as the id and the
// JPEG settings, keep the Web values. The default pattern contains the scale label, which keeps
// the files of different scales apart in a flat folder.
ExportPreset presetWith(std::vector<RasterFormat> formats, std::vector<ExportScale> scales, OutputStructure structure,
                        std::string pattern = "{basename}@{scaleLabel}.{ext}", BaseSize base = BaseSize::viewBox())
{
    ExportPreset p = ExportPreset::builtinWeb();
    p.isBuiltin = false;
    p.name = "Test";
    p.formats = std::move(formats);
    p.scales = std::move(scales);
    p.outputStructure = structure;
    p.nameTemplate.pattern = std::move(pattern);
    p.baseSize = base;
    return p;
}

void expectPlan(const ExportPlan& plan, const fs::path& dest, const std::vector<Expected>& expected)
{
    EXPECT_EQ(plan.destination, dest);
    // ASSERT_EQ returns only from this helper. That keeps the loop from indexing past a shorter
    // list, while the calling test still runs on.
    ASSERT_EQ(plan.jobs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(plan.jobs[i].outputURL, dest / expected[i].path);
        EXPECT_EQ(plan.jobs[i].pixelWidth, expected[i].w);
        EXPECT_EQ(plan.jobs[i].pixelHeight, expected[i].h);
    }
}

} // namespace

TEST(ExportPlanner, EveryBuiltinForSquareAndOddViewBoxes)
{
    // The preset is held by address, which works because the accessors return references to
    // lasting objects, not temporaries.
    struct Case { const ExportPreset* preset; ExportSize viewBox; std::vector<Expected> jobs; };
    // With a fixed base, the base is the width and the height follows the view box ratio. Android
    // at 100 × 37 gives 144 × 0.37 = 53.28 for xxhdpi, so 54, where rounding to nearest would give
    // 53. Rounding has to come after scaling: a favicon has base width 1 and height 0.37, and 0.37
    // × 16 = 5.92 gives 6, while rounding 0.37 first would give 16.
    const Case cases[] = {
        {&ExportPreset::builtinWeb(), {24, 24}, {{"logo@1x.png", 24, 24}, {"logo@2x.png", 48, 48}}},
        {&ExportPreset::builtinWeb(), {100, 37}, {{"logo@1x.png", 100, 37}, {"logo@2x.png", 200, 74}}},
        {&ExportPreset::builtinIOS(), {24, 24}, {{"logo@1x.png", 24, 24}, {"logo@2x.png", 48, 48}, {"logo@3x.png", 72, 72}}},
        {&ExportPreset::builtinIOS(), {100, 37},
         {{"logo@1x.png", 100, 37}, {"logo@2x.png", 200, 74}, {"logo@3x.png", 300, 111}}},
        {&ExportPreset::builtinAndroid(), {24, 24},
         {{"drawable-mdpi/logo.png", 48, 48}, {"drawable-hdpi/logo.png", 72, 72}, {"drawable-xhdpi/logo.png", 96, 96},
          {"drawable-xxhdpi/logo.png", 144, 144}, {"drawable-xxxhdpi/logo.png", 192, 192}}},
        {&ExportPreset::builtinAndroid(), {100, 37},
         {{"drawable-mdpi/logo.png", 48, 18}, {"drawable-hdpi/logo.png", 72, 27}, {"drawable-xhdpi/logo.png", 96, 36},
          {"drawable-xxhdpi/logo.png", 144, 54}, {"drawable-xxxhdpi/logo.png", 192, 72}}},
        {&ExportPreset::builtinAndroid(), {100, 50},
         {{"drawable-mdpi/logo.png", 48, 24}, {"drawable-hdpi/logo.png", 72, 36}, {"drawable-xhdpi/logo.png", 96, 48},
          {"drawable-xxhdpi/logo.png", 144, 72}, {"drawable-xxxhdpi/logo.png", 192, 96}}},
        {&ExportPreset::builtinIOSImageSet(), {24, 24},
         {{"logo@1x.png", 24, 24}, {"logo@2x.png", 48, 48}, {"logo@3x.png", 72, 72}}},
        {&ExportPreset::builtinIOSImageSet(), {100, 37},
         {{"logo@1x.png", 100, 37}, {"logo@2x.png", 200, 74}, {"logo@3x.png", 300, 111}}},
        {&ExportPreset::builtinIOSAppIcon(), {24, 24}, {{"icon-1024.png", 1024, 1024}}},
        {&ExportPreset::builtinIOSAppIcon(), {100, 37}, {{"icon-1024.png", 1024, 379}}},
        {&ExportPreset::builtinWebFavicon(), {24, 24},
         {{"favicon-16.png", 16, 16}, {"favicon-32.png", 32, 32}, {"favicon-48.png", 48, 48},
          {"favicon-180.png", 180, 180}, {"favicon-192.png", 192, 192}, {"favicon-512.png", 512, 512}}},
        {&ExportPreset::builtinWebFavicon(), {100, 37},
         {{"favicon-16.png", 16, 6}, {"favicon-32.png", 32, 12}, {"favicon-48.png", 48, 18},
          {"favicon-180.png", 180, 67}, {"favicon-192.png", 192, 72}, {"favicon-512.png", 512, 190}}},
        {&ExportPreset::builtinWebFavicon(), {32, 16},
         {{"favicon-16.png", 16, 8}, {"favicon-32.png", 32, 16}, {"favicon-48.png", 48, 24},
          {"favicon-180.png", 180, 90}, {"favicon-192.png", 192, 96}, {"favicon-512.png", 512, 256}}},
        {&ExportPreset::builtinAndroidLauncher(), {24, 24},
         {{"mipmap-mdpi/ic_launcher.png", 48, 48}, {"mipmap-hdpi/ic_launcher.png", 72, 72},
          {"mipmap-xhdpi/ic_launcher.png", 96, 96}, {"mipmap-xxhdpi/ic_launcher.png", 144, 144},
          {"mipmap-xxxhdpi/ic_launcher.png", 192, 192}}},
        {&ExportPreset::builtinAndroidLauncher(), {100, 37},
         {{"mipmap-mdpi/ic_launcher.png", 48, 18}, {"mipmap-hdpi/ic_launcher.png", 72, 27},
          {"mipmap-xhdpi/ic_launcher.png", 96, 36}, {"mipmap-xxhdpi/ic_launcher.png", 144, 54},
          {"mipmap-xxxhdpi/ic_launcher.png", 192, 72}}},
        {&ExportPreset::builtinAndroidAdaptive(), {24, 24},
         {{"mipmap-mdpi/ic_launcher_foreground.png", 108, 108}, {"mipmap-hdpi/ic_launcher_foreground.png", 162, 162},
          {"mipmap-xhdpi/ic_launcher_foreground.png", 216, 216}, {"mipmap-xxhdpi/ic_launcher_foreground.png", 324, 324},
          {"mipmap-xxxhdpi/ic_launcher_foreground.png", 432, 432}}},
        {&ExportPreset::builtinAndroidAdaptive(), {100, 37},
         {{"mipmap-mdpi/ic_launcher_foreground.png", 108, 40}, {"mipmap-hdpi/ic_launcher_foreground.png", 162, 60},
          {"mipmap-xhdpi/ic_launcher_foreground.png", 216, 80}, {"mipmap-xxhdpi/ic_launcher_foreground.png", 324, 120},
          {"mipmap-xxxhdpi/ic_launcher_foreground.png", 432, 160}}},
    };
    const fs::path dest = "/tmp/export-dest";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset->name + " " + std::to_string(c.viewBox.width) + "x" + std::to_string(c.viewBox.height));
        const ExportPlan plan = ExportPlanner::plan("logo", c.viewBox, *c.preset, dest);
        expectPlan(plan, dest, c.jobs);
        for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
            const ExportJob& job = plan.jobs[i];
            // The job keeps the caller's base name even when the pattern ignores it, as in
            // favicon-16.png.
            EXPECT_EQ(job.basename, "logo");
            EXPECT_EQ(job.format, RasterFormat::png);
            // Each built-in has a single format, so job i belongs to scale i. A second format
            // would break this index.
            EXPECT_EQ(job.scale, c.preset->scales[i]);
            // The JPEG settings are carried into PNG jobs too. The quality passes through without
            // arithmetic, so an exact comparison of the double holds.
            EXPECT_EQ(job.jpgBackgroundHex, "#FFFFFF");
            EXPECT_EQ(job.jpgQuality, 0.92);
        }
    }
}

TEST(ExportPlanner, SizeTokenUsesTheLargerSide)
{
    ExportPreset p = ExportPreset::builtinAndroid();
    // Only the file name changes; the density folder still comes from the preset's output
    // structure and scales.
    p.nameTemplate.pattern = "{basename}-{size}.{ext}";
    const ExportPlan plan = ExportPlanner::plan("logo", {100, 50}, p, "/d");
    EXPECT_EQ(plan.jobs[1].outputURL, fs::path("/d/drawable-hdpi/logo-72.png"));
    // The base fixes the width even for a tall view box: 48 wide gives 48 × 40 / 10 = 192 high, so
    // the token takes the height here.
    const ExportPlan tall = ExportPlanner::plan("logo", {10, 40}, p, "/d");
    EXPECT_EQ(tall.jobs[0].outputURL, fs::path("/d/drawable-mdpi/logo-192.png")); // 48 × 192
}

TEST(ExportPlanner, ScaleIsTheOuterLoopAndFormatsKeepTheirOrder)
{
    const ExportPreset p = presetWith({RasterFormat::png, RasterFormat::jpg}, {ExportScale::x1(), ExportScale::x2()},
                                      OutputStructure::perFormat);
    // Both formats of 1x come before the first file of 2x. The folder is named after the format
    // and does not affect this order.
    expectPlan(ExportPlanner::plan("a", {10, 10}, p, "/d"), "/d",
               {{"png/a@1x.png", 10, 10}, {"jpg/a@1x.jpg", 10, 10}, {"png/a@2x.png", 20, 20}, {"jpg/a@2x.jpg", 20, 20}});

    // A format listed twice yields two jobs with the same path, at its own places in the list.
    const ExportPreset dup = presetWith({RasterFormat::pdf, RasterFormat::avif, RasterFormat::pdf},
                                        {ExportScale::x1()}, OutputStructure::flat);
    expectPlan(ExportPlanner::plan("a", {10, 10}, dup, "/d"), "/d",
               {{"a@1x.pdf", 10, 10}, {"a@1x.avif", 10, 10}, {"a@1x.pdf", 10, 10}});
}

TEST(ExportPlanner, PerScaleFolders)
{
    // An absent folder means that the file goes straight into the destination.
    struct Case { ExportScale scale; std::optional<std::string> folder; };
    // A missing and an empty folder name both fall back to "@" plus the label, so an empty label
    // leaves just "@". A non-empty folder name is used as it is, without the "@".
    const Case cases[] = {
        {{2, "2x", std::nullopt}, "@2x"},
        {{2, "2x", std::string()}, "@2x"},
        {{2, "", std::nullopt}, "@"},
        {{2, "2x", std::string("retina")}, "retina"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportPlanner::subdirectory(OutputStructure::perScale, RasterFormat::png, c.scale), c.folder);
        EXPECT_EQ(ExportPlanner::subdirectory(OutputStructure::flat, RasterFormat::png, c.scale), std::nullopt);
        EXPECT_EQ(ExportPlanner::subdirectory(OutputStructure::perFormat, RasterFormat::avif, c.scale), "avif");
    }
    // The empty label shows up twice, in the folder "@" and in the file name "a@.png".
    const ExportPreset p = presetWith({RasterFormat::png}, {{2, "", std::nullopt}}, OutputStructure::perScale);
    expectPlan(ExportPlanner::plan("a", {5, 5}, p, "/d"), "/d", {{"@/a@.png", 10, 10}});
}

TEST(ExportPlanner, WebpIsDroppedWithOneLogLinePerEntry)
{
    std::vector<std::string> lines;
    // The sink receives a view, so the text is copied into a string that can outlive the call.
    const auto sink = [&](std::string_view line) { lines.emplace_back(line); };

    ExportPreset onlyWebp = presetWith({RasterFormat::webp}, {ExportScale::x1(), ExportScale::x2()}, OutputStructure::flat);
    onlyWebp.name = "Shop";
    EXPECT_TRUE(ExportPlanner::plan("a", {24, 24}, onlyWebp, "/d", sink).jobs.empty());
    // Two scales but one line: the count follows the entries in the format list, not the jobs that
    // are dropped.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[ExportPlanner] skipping webp jobs for preset 'Shop' — encoder not yet available (QZX-27)");

    lines.clear();
    ExportPreset twice = presetWith({RasterFormat::webp, RasterFormat::png, RasterFormat::webp}, {ExportScale::x1()},
                                    OutputStructure::flat);
    EXPECT_EQ(ExportPlanner::plan("a", {24, 24}, twice, "/d", sink).jobs.size(), 1u);
    // Each WebP entry is reported, duplicates included, while the PNG between them is still
    // planned.
    EXPECT_EQ(lines.size(), 2u);

    lines.clear();
    // Without scales there is no job to drop, yet the line still appears, so logging must not
    // depend on the scale loop running.
    ExportPreset noScales = presetWith({RasterFormat::webp}, {}, OutputStructure::flat);
    EXPECT_TRUE(ExportPlanner::plan("a", {24, 24}, noScales, "/d", sink).jobs.empty());
    EXPECT_EQ(lines.size(), 1u);
}

TEST(ExportPlanner, CeilingOfTheDoubleProduct)
{
    struct Case { BaseSize base; ExportSize viewBox; double factor; std::int64_t w; std::int64_t h; };
    // Rounding is a true ceiling, so -3.5 becomes -3 and 0.1 becomes 1. An empty or negative view
    // box is neither clamped nor refused; it still yields one job.
    const Case cases[] = {
        {BaseSize::fixed(100), {1, 1}, 1.1, 111, 111}, // 100 × 1.1 is slightly above 110
        {BaseSize::viewBox(), {24, 24}, 1.5, 36, 36},
        {BaseSize::viewBox(), {0, 0}, 2, 0, 0},
        {BaseSize::viewBox(), {10.2, 0.1}, 1, 11, 1},
        {BaseSize::viewBox(), {-3.5, 4}, 1, -3, 4},
    };
    for (const auto& c : cases) {
        const ExportPreset p = presetWith({RasterFormat::png}, {{c.factor, "s", std::nullopt}}, OutputStructure::flat,
                                          "{basename}.{ext}", c.base);
        const ExportPlan plan = ExportPlanner::plan("a", c.viewBox, p, "/d");
        ASSERT_EQ(plan.jobs.size(), 1u);
        EXPECT_EQ(plan.jobs[0].pixelWidth, c.w) << c.factor;
        EXPECT_EQ(plan.jobs[0].pixelHeight, c.h) << c.factor;
    }
}

TEST(ExportPlanner, AbsurdProductsSaturate)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // Converting a double outside the int64 range is undefined behavior in C++, so the limits must
    // be applied before the cast. NaN fails every ordered comparison and needs its own care; it
    // ends at the maximum. 9.3e18 lies just above 2^63, about 9.22e18.
    EXPECT_EQ(ExportPlanner::pixelCount(1e300), kMax);
    EXPECT_EQ(ExportPlanner::pixelCount(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(ExportPlanner::pixelCount(std::nan("")), kMax);
    EXPECT_EQ(ExportPlanner::pixelCount(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ExportPlanner::pixelCount(9.3e18), kMax);
    EXPECT_EQ(ExportPlanner::pixelCount(4.5), 5);

    // 1e308 × 2 exceeds the largest double and becomes infinity, which then saturates like any
    // other value that is too large.
    const ExportPreset p = presetWith({RasterFormat::png}, {ExportScale::x2()}, OutputStructure::flat);
    const ExportPlan plan = ExportPlanner::plan("a", {1e308, 1e308}, p, "/d");
    EXPECT_EQ(plan.jobs[0].pixelWidth, kMax);
}

TEST(ExportPlanner, SameNamesAreNotMerged)
{
    // The pattern has no scale label, so both scales render "a.png". The planner keeps both jobs
    // and leaves the clash in the plan.
    const ExportPreset p = presetWith({RasterFormat::png}, {ExportScale::x1(), ExportScale::x2()}, OutputStructure::flat,
                                      "{basename}.{ext}");
    expectPlan(ExportPlanner::plan("a", {8, 8}, p, "/d"), "/d", {{"a.png", 8, 8}, {"a.png", 16, 16}});
}
