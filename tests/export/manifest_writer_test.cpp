// Post-export manifests: parsed by Python's json and XML readers, the ICO by ImageMagick.
#include "export/manifest_writer.h"

#include "export/export_planner.h"
#include "export/ico_encoder.h"
#include "export/image_writer.h"

#include "export_test_tools.h"
#include "manifest_places.h"
#include "test_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace norv;
using namespace norv::test;

namespace {

// Reads a JSON file with Python, keeping every object's members in file order as
// [key, value] pairs, so one comparison checks keys, order and values.
nlohmann::json readJSONInOrder(const fs::path& file)
{
    // The script stands in single quotes for the shell, so it must not contain one itself; the
    // path travels separately as argv[1]. A key written twice would show up as two pairs instead
    // of being merged. Python's json.dumps escapes non-ASCII letters by default, so the output
    // does not depend on the console encoding.
    const CommandResult r = runCommand(
        shellQuote(test::python()) + " -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1], encoding=\"utf-8\"), "
        "object_pairs_hook=lambda p: [[k, v] for k, v in p])))' " +
        shellQuote(file));
    EXPECT_EQ(r.status, 0) << r.output;
    // EXPECT_EQ does not end the test, so a failed run returns null, which equals none of the
    // expected arrays.
    return r.status == 0 ? nlohmann::json::parse(r.output) : nlohmann::json();
}

// Parses an XML file with Python's ElementTree and prints "tag|text|attributes" per
// element in document order, names in {namespace}local form.
std::string readXMLWithPython(const fs::path& file)
{
    // Elements without text print an empty field, and strip() removes the indentation between
    // child elements. Attributes are sorted by name, so the result does not depend on their order
    // in the file.
    const CommandResult r = runCommand(
        shellQuote(test::python()) + " -c 'import sys, xml.etree.ElementTree as ET\n"
        "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
        "    print(e.tag + \"|\" + (e.text or \"\").strip() + \"|\" + \",\".join(k + \"=\" + v for k, v in sorted(e.attrib.items())))' " +
        shellQuote(file));
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

// Works on a copy, so the preset passed in stays as it was for other tests. An empty scales list
// means the base preset's own scales are kept; it cannot be used to ask for a preset without
// scales.
ExportPreset presetWith(const ExportPreset& base, std::vector<RasterFormat> formats, std::vector<ExportScale> scales = {})
{
    ExportPreset p = base;
    p.formats = std::move(formats);
    if (!scales.empty())
        p.scales = std::move(scales);
    return p;
}

// Writes every png job of a plan as a real PNG (one colour per job), as the renderer would.
void renderPlan(const ExportPlan& plan)
{
    // Only red differs between jobs: 10, 50, 90 and so on, wrapping past 255 (250 + 40 gives 34).
    // It advances for non-png jobs too, so a colour depends on the job's place in the whole plan.
    // The favicon frame checks rely on these values.
    std::uint8_t shade = 10;
    for (const ExportJob& job : plan.jobs) {
        fs::create_directories(job.outputURL.parent_path());
        if (job.format == RasterFormat::png)
            PNGWriter::write(Bitmap::filled(static_cast<int>(job.pixelWidth), static_cast<int>(job.pixelHeight), shade,
                                            100, 200, 255),
                             job.outputURL);
        else
            std::ofstream(job.outputURL) << "not a png";
        shade = static_cast<std::uint8_t>(shade + 40);
    }
}

std::vector<ExportScale> scalesOf(std::initializer_list<std::pair<double, const char*>> list)
{
    std::vector<ExportScale> out;
    for (auto [factor, label] : list)
        out.push_back({factor, label, std::nullopt});
    return out;
}

// Lists folders as well as files, so an empty result proves that not even a folder was made. A
// missing directory also counts as empty.
std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> out;
    if (!fs::exists(dir))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.push_back(fs::relative(e.path(), dir).string());
    // Directory iteration has no defined order, so the list is sorted before tests compare it.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(PostExportManifest, ImageSetListsThePngJobsInPlanOrder)
{
    TempDir dir;
    // The added jpg format gives the plan jobs that must not turn up in the catalog; the expected
    // list holds png names only.
    const ExportPreset preset = presetWith(ExportPreset::builtinIOSImageSet(), {RasterFormat::png, RasterFormat::jpg});
    const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dir.path(), [](std::string_view) {});
    renderPlan(plan);
    PostExportManifest::emit(preset, plan, "logo");
    EXPECT_EQ(readJSONInOrder(dir.path() / "Contents.json"), nlohmann::json::parse(R"([
        ["images", [
            [["filename", "logo@1x.png"], ["idiom", "universal"], ["scale", "1x"]],
            [["filename", "logo@2x.png"], ["idiom", "universal"], ["scale", "2x"]],
            [["filename", "logo@3x.png"], ["idiom", "universal"], ["scale", "3x"]]]],
        ["info", [["author", "norv"], ["version", 1]]]])"));
}

TEST(PostExportManifest, ImageSetScalesAreCutToWholeNumbersUnderAnyLocale)
{
    TempDir dir;
    const ExportPreset preset =
        presetWith(ExportPreset::builtinIOSImageSet(), {RasterFormat::png}, scalesOf({{1.5, "a"}, {0.5, "b"}, {2.99, "c"}}));
    const ExportPlan plan = ExportPlanner::plan("i", {10, 10}, preset, dir.path(), [](std::string_view) {});
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The text returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string saved = previous ? previous : "C";
    // German formatting uses a decimal comma, which would expose number formatting that follows
    // the C locale. If this locale is not installed, the call returns null and changes nothing,
    // and the test runs under the current one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    PostExportManifest::emit(preset, plan, "i");
    // The locale belongs to the whole process, so it is put back before other code or later tests
    // can depend on it.
    std::setlocale(LC_ALL, saved.c_str());
    std::vector<std::string> scales;
    const nlohmann::json catalog = readJSONInOrder(dir.path() / "Contents.json");
    // Each object is a list of pairs in file order: catalog[0][1] is the value of "images", and
    // image[2][1] is the value of the third pair, "scale".
    for (const auto& image : catalog[0][1])
        scales.push_back(image[2][1]);
    // The fraction is cut off, not rounded: 2.99 becomes 2x where rounding would give 3x, and 0.5
    // becomes 0x.
    EXPECT_EQ(scales, (std::vector<std::string>{"1x", "0x", "2x"}));
}

TEST(PostExportManifest, ImageSetWithoutPngJobsStillWritesTheCatalog)
{
    TempDir dir;
    // With jpg alone there is nothing to list, yet the catalog is still written with an empty
    // image list. The app icon test below expects the opposite for its preset: no file at all.
    const ExportPreset preset = presetWith(ExportPreset::builtinIOSImageSet(), {RasterFormat::jpg});
    const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dir.path(), [](std::string_view) {});
    PostExportManifest::emit(preset, plan, "logo");
    EXPECT_EQ(readJSONInOrder(dir.path() / "Contents.json"),
              nlohmann::json::parse(R"([["images", []], ["info", [["author", "norv"], ["version", 1]]]])"));
}

TEST(PostExportManifest, AppIconTakesTheFirstPngJob)
{
    TempDir dir;
    // jpg is named ahead of png so that the choice has to go by format and not simply by position.
    const ExportPreset preset = presetWith(ExportPreset::builtinIOSAppIcon(), {RasterFormat::jpg, RasterFormat::png});
    const ExportPlan plan = ExportPlanner::plan("app", {100, 100}, preset, dir.path(), [](std::string_view) {});
    // The plan is not rendered here, so the catalog has to come from the plan alone, without the
    // PNG being on disk.
    PostExportManifest::emit(preset, plan, "app");
    EXPECT_EQ(readJSONInOrder(dir.path() / "Contents.json"), nlohmann::json::parse(R"([
        ["images", [[["filename", "icon-1024.png"], ["idiom", "universal"], ["platform", "ios"], ["size", "1024x1024"]]]],
        ["info", [["author", "norv"], ["version", 1]]]])"));

    TempDir none;
    const ExportPreset jpgOnly = presetWith(ExportPreset::builtinIOSAppIcon(), {RasterFormat::jpg});
    PostExportManifest::emit(jpgOnly, ExportPlanner::plan("app", {1, 1}, jpgOnly, none.path(), [](std::string_view) {}), "app");
    EXPECT_TRUE(filesIn(none.path()).empty());
}

TEST(PostExportManifest, FaviconBundleHasManifestIconAndReadme)
{
    TempDir dir;
    // For this preset the factor acts as a target size in pixels, not as a multiplier: factor 16
    // on a 24x24 source gives a 16x16 file, as the expected manifest shows.
    const ExportPreset preset = presetWith(ExportPreset::builtinWebFavicon(), {RasterFormat::png},
                                           scalesOf({{16, "16"}, {32, "32"}, {180, "180"}, {192, "192"}, {512, "512"}}));
    const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dir.path(), [](std::string_view) {});
    renderPlan(plan);
    PostExportManifest::emit(preset, plan, "logo");

    EXPECT_EQ(readJSONInOrder(dir.path() / "manifest.webmanifest"), nlohmann::json::parse(R"([
        ["icons", [
            [["sizes", "16x16"], ["src", "favicon-16.png"], ["type", "image/png"]],
            [["sizes", "32x32"], ["src", "favicon-32.png"], ["type", "image/png"]],
            [["sizes", "180x180"], ["src", "favicon-180.png"], ["type", "image/png"]],
            [["sizes", "192x192"], ["src", "favicon-192.png"], ["type", "image/png"]],
            [["sizes", "512x512"], ["src", "favicon-512.png"], ["type", "image/png"]]]],
        ["name", "logo"], ["short_name", "logo"]])"));

    const fs::path ico = dir.path() / "favicon.ico";
    // Of the five sizes only 16 and 32 go into the icon; 180, 192 and 512 appear in the web
    // manifest only as separate files.
    EXPECT_EQ(identifyFrames(ico), (std::vector<std::string>{"16x16", "32x32"}));
    const auto frames = decodeFramesWithImageMagick(ico);
    ASSERT_EQ(frames.size(), 2u);
    // renderPlan gave the first job red 10 and the second red 50, so these colours prove that each
    // frame came from the file of its own size.
    EXPECT_EQ(frames[0], Bitmap::filled(16, 16, 10, 100, 200, 255));
    EXPECT_EQ(frames[1], Bitmap::filled(32, 32, 50, 100, 200, 255));

    EXPECT_EQ(readFile(dir.path() / "README.md"),
              "# logo favicon bundle\n"
              "\n"
              "Drop these files at the site root, then paste into <head>:\n"
              "\n"
              "```html\n"
              "<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"any\">\n"
              "<link rel=\"icon\" type=\"image/png\" sizes=\"16x16\" href=\"/favicon-16.png\">\n"
              "<link rel=\"icon\" type=\"image/png\" sizes=\"32x32\" href=\"/favicon-32.png\">\n"
              "<link rel=\"apple-touch-icon\" sizes=\"180x180\" href=\"/favicon-180.png\">\n"
              "<link rel=\"manifest\" href=\"/manifest.webmanifest\">\n"
              "```");
    EXPECT_TRUE(temporaryLeftovers(dir.path()).empty());
}

TEST(PostExportManifest, BuiltinFaviconIconHoldsSixteenThirtyTwoAndFortyEight)
{
    TempDir dir;
    const ExportPreset& preset = ExportPreset::builtinWebFavicon();
    const ExportPlan plan = ExportPlanner::plan("brand", {512, 512}, preset, dir.path(), [](std::string_view) {});
    renderPlan(plan);
    PostExportManifest::emit(preset, plan, "brand");
    EXPECT_EQ(identifyFrames(dir.path() / "favicon.ico"), (std::vector<std::string>{"16x16", "32x32", "48x48"}));
    // All six sizes of the preset are listed in the manifest, including those the icon leaves out.
    EXPECT_EQ(readJSONInOrder(dir.path() / "manifest.webmanifest")[0][1].size(), 6u);
}

TEST(PostExportManifest, FaviconIconTakesOnlyTheFirstReadablePngOfASize)
{
    TempDir dir;
    ExportPlan plan;
    plan.destination = dir.path();
    // Builds jobs by hand so that the plan can hold two files with the same name and size in
    // different folders, a file that is never written and one that is not square.
    const auto job = [&](const char* path, std::int64_t w, std::int64_t h) {
        ExportJob j;
        j.format = RasterFormat::png;
        j.pixelWidth = w;
        j.pixelHeight = h;
        j.outputURL = dir.path() / path;
        return j;
    };
    plan.jobs = {job("a/icon.png", 32, 32), job("b/icon.png", 32, 32), job("missing-16.png", 16, 16),
                 job("wide-48.png", 48, 24)};
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    // The two 32 px files get different colours, so the decoded frame shows which of them was
    // used.
    PNGWriter::write(Bitmap::filled(32, 32, 1, 2, 3, 255), dir.path() / "a/icon.png");
    PNGWriter::write(Bitmap::filled(32, 32, 9, 9, 9, 255), dir.path() / "b/icon.png");
    PNGWriter::write(Bitmap::filled(48, 24, 9, 9, 9, 255), dir.path() / "wide-48.png");
    PostExportManifest::emit(presetWith(ExportPreset::builtinWebFavicon(), {RasterFormat::png}), plan, "x");

    // Both 32 px files are listed by file name; only the first goes into the icon, the
    // unreadable 16 px file and the non-square 48 px one are left out without an error.
    const auto manifest = readJSONInOrder(dir.path() / "manifest.webmanifest");
    // All four jobs are listed, even the one whose file does not exist: the manifest follows the
    // plan, while the icon depends on what can be read from disk.
    EXPECT_EQ(manifest[0][1].size(), 4u);
    // The path reads: value of "icons", first icon, second pair ("src"), its value. Only the file
    // name remains, so a/icon.png and b/icon.png look the same here.
    EXPECT_EQ(manifest[0][1][0][1][1], "icon.png");
    EXPECT_EQ(manifest[0][1][1][1][1], "icon.png");
    const auto frames = decodeFramesWithImageMagick(dir.path() / "favicon.ico");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], Bitmap::filled(32, 32, 1, 2, 3, 255));
}

TEST(PostExportManifest, FaviconWithoutSmallSizesWritesNoIcon)
{
    TempDir dir;
    const ExportPreset preset =
        presetWith(ExportPreset::builtinWebFavicon(), {RasterFormat::png}, scalesOf({{180, "180"}, {512, "512"}}));
    const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dir.path(), [](std::string_view) {});
    renderPlan(plan);
    PostExportManifest::emit(preset, plan, "logo");
    // Neither 180 nor 512 is a size the icon takes, so no favicon.ico appears, but the manifest
    // and the README are still written.
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"README.md", "favicon-180.png", "favicon-512.png", "manifest.webmanifest"}));
}

// A wide icon has no square frames: no favicon.ico is written, and the README links neither
// it nor a stale one left in the folder by an earlier export; its PNG links carry the real
// pixel sizes.
TEST(PostExportManifest, NonSquareFaviconLinksOnlyFilesItWrote)
{
    TempDir dir;
    // Left in place before the export, so the README cannot decide on its icon link merely by
    // checking whether favicon.ico exists.
    std::ofstream(dir.path() / "favicon.ico", std::ios::binary) << "stale icon from an earlier run";
    const ExportPreset& preset = ExportPreset::builtinWebFavicon();
    const ExportPlan plan = ExportPlanner::plan("wide", {640, 320}, preset, dir.path(), [](std::string_view) {});
    renderPlan(plan);
    PostExportManifest::emit(preset, plan, "wide");

    // The old file is neither deleted nor overwritten when the new export produces no icon.
    EXPECT_EQ(readFile(dir.path() / "favicon.ico"), "stale icon from an earlier run");
    // The height follows the 640x320 source: 16 wide gives 320 * 16 / 640 = 8, and 180 gives 90.
    // The link sizes therefore come from the job's pixels, not from the number in the file name.
    EXPECT_EQ(readFile(dir.path() / "README.md"),
              "# wide favicon bundle\n"
              "\n"
              "Drop these files at the site root, then paste into <head>:\n"
              "\n"
              "```html\n"
              "<link rel=\"icon\" type=\"image/png\" sizes=\"16x8\" href=\"/favicon-16.png\">\n"
              "<link rel=\"icon\" type=\"image/png\" sizes=\"32x16\" href=\"/favicon-32.png\">\n"
              "<link rel=\"apple-touch-icon\" sizes=\"180x90\" href=\"/favicon-180.png\">\n"
              "<link rel=\"manifest\" href=\"/manifest.webmanifest\">\n"
              "```");

    // Without the small sizes the README names only what exists.
    TempDir large;
    const ExportPreset big =
        presetWith(ExportPreset::builtinWebFavicon(), {RasterFormat::png}, scalesOf({{512, "512"}}));
    const ExportPlan bigPlan = ExportPlanner::plan("logo", {24, 24}, big, large.path(), [](std::string_view) {});
    renderPlan(bigPlan);
    PostExportManifest::emit(big, bigPlan, "logo");
    const std::string readme = readFile(large.path() / "README.md");
    EXPECT_EQ(readme.find("favicon.ico"), std::string::npos) << readme;
    EXPECT_EQ(readme.find("favicon-16.png"), std::string::npos) << readme;
    EXPECT_NE(readme.find("/manifest.webmanifest"), std::string::npos) << readme;
}

TEST(PostExportManifest, FaviconStopsAtTheFirstFailedFile)
{
    const ExportPreset& preset = ExportPreset::builtinWebFavicon();
    struct Case {
        const char* blocked; // made a folder, so the file cannot replace it
        std::vector<std::string> written;
    };
    // The rows follow the write order: web manifest, then icon, then README. Blocking one of them
    // leaves exactly the files before it. Each list of written names is in the order of the name
    // loop below, not in write order, because the vectors are compared element by element.
    const Case cases[] = {
        {"manifest.webmanifest", {}},
        {"favicon.ico", {"manifest.webmanifest"}},
        {"README.md", {"favicon.ico", "manifest.webmanifest"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ExportPlan plan = ExportPlanner::plan("logo", {1, 1}, preset, dir.path(), [](std::string_view) {});
        renderPlan(plan);
        // The blocking folder is made after renderPlan, so the images are already complete and
        // only the manifest step can fail.
        fs::create_directory(dir.path() / c.blocked);
        EXPECT_THROW(PostExportManifest::emit(preset, plan, "logo"), fs::filesystem_error) << c.blocked;
        std::vector<std::string> written;
        for (const char* name : {"README.md", "favicon.ico", "manifest.webmanifest"})
            if (fs::is_regular_file(dir.path() / name))
                written.push_back(name);
        EXPECT_EQ(written, c.written) << c.blocked;
        // A failed write must clean up its temporary file as well, not only a successful one.
        EXPECT_TRUE(temporaryLeftovers(dir.path()).empty());
    }
}

TEST(PostExportManifest, NamesWithQuotesAndNonAsciiLettersStayValidJSON)
{
    TempDir dir;
    // Quotes and the backslash need escaping in JSON, and the first letters take more than one
    // byte in UTF-8. Reading the manifest with Python must give back exactly this string.
    const std::string name = "Ünïcode \"quoted\" \\ name";
    const ExportPreset preset = presetWith(ExportPreset::builtinWebFavicon(), {RasterFormat::png}, scalesOf({{16, "16"}}));
    const ExportPlan plan = ExportPlanner::plan(name, {1, 1}, preset, dir.path(), [](std::string_view) {});
    renderPlan(plan);
    PostExportManifest::emit(preset, plan, name);
    const auto manifest = readJSONInOrder(dir.path() / "manifest.webmanifest");
    // Pairs 1 and 2 are "name" and "short_name"; both carry the full, unshortened name.
    EXPECT_EQ(manifest[1][1], name);
    EXPECT_EQ(manifest[2][1], name);

    TempDir bad;
    // The byte 0xff never occurs in valid UTF-8. The plan is made with the plain name "x", so the
    // bad text reaches emit only through its name argument.
    const std::string invalid = "bad\xff";
    EXPECT_THROW(PostExportManifest::emit(preset, ExportPlanner::plan("x", {1, 1}, preset, bad.path(), [](std::string_view) {}),
                                          invalid),
                 ManifestError);
    EXPECT_FALSE(fs::exists(bad.path() / "manifest.webmanifest"));
}

TEST(PostExportManifest, AndroidAdaptiveWritesBothResourceFiles)
{
    TempDir dir;
    const ExportPreset& preset = ExportPreset::builtinAndroidAdaptive();
    const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dir.path(), [](std::string_view) {});
    // No images are rendered first: both XML files are written without the foreground PNGs being
    // there.
    PostExportManifest::emit(preset, plan, "logo");

    const fs::path launcher = dir.path() / "mipmap-anydpi-v26" / "ic_launcher.xml";
    const fs::path background = dir.path() / "values" / "ic_launcher_background.xml";
    // The comparison is byte for byte, so the missing line break after the last tag is part of the
    // expected output.
    EXPECT_EQ(readFile(launcher),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<adaptive-icon xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
              "    <background android:drawable=\"@color/ic_launcher_background\"/>\n"
              "    <foreground android:drawable=\"@mipmap/ic_launcher_foreground\"/>\n"
              "</adaptive-icon>");
    EXPECT_EQ(readFile(background),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<resources>\n"
              "    <color name=\"ic_launcher_background\">#FFFFFFFF</color>\n"
              "</resources>");

    // ElementTree replaces the android: prefix with the namespace address in braces, so this also
    // checks that the prefix is bound to the right namespace.
    const std::string ns = "{http://schemas.android.com/apk/res/android}";
    EXPECT_EQ(readXMLWithPython(launcher), "adaptive-icon||\n"
                                           "background||" + ns + "drawable=@color/ic_launcher_background\n"
                                           "foreground||" + ns + "drawable=@mipmap/ic_launcher_foreground\n");
    EXPECT_EQ(readXMLWithPython(background), "resources||\ncolor|#FFFFFFFF|name=ic_launcher_background\n");
}

TEST(PostExportManifest, AndroidBackgroundColourIsCheckedBeforeAnythingIsWritten)
{
    // Valid means a hash sign followed by exactly six or eight hex digits in either case. Unlike
    // the JPEG background, the short forms, a missing hash sign and surrounding blanks are
    // refused. The value is placed inside an XML element, so markup characters must not get
    // through either.
    const struct {
        const char* hex;
        bool valid;
    } cases[] = {
        {"#FFFFFFFF", true}, {"#80112233", true}, {"#abcdef", true}, {"#AbCdEf", true},
        {"#FFF", false}, {"#FFFF", false}, {"FFFFFFFF", false}, {"white", false}, {"", false},
        {"#GGGGGG", false}, {"#FFFFFFFFFF", false}, {" #FFFFFF", false}, {"#FFFFFF ", false},
        {"#FFFFFF</color><evil/>", false}, {"#FFF\"FF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PostExportManifest::isValidAndroidColor(c.hex), c.valid) << c.hex;
        TempDir dir;
        ExportPreset preset = ExportPreset::builtinAndroidAdaptive();
        preset.adaptiveIconBackgroundHex = c.hex;
        const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dir.path(), [](std::string_view) {});
        if (c.valid) {
            PostExportManifest::emit(preset, plan, "logo");
            // An accepted colour appears in the file exactly as given, with its letter case kept
            // and no alpha added to a six-digit value.
            EXPECT_NE(readFile(dir.path() / "values" / "ic_launcher_background.xml").find(std::string(">") + c.hex + "<"),
                      std::string::npos);
            continue;
        }
        try {
            PostExportManifest::emit(preset, plan, "logo");
            // Reached only when emit did not throw. It records the failure without stopping, so
            // the remaining colours are still tried.
            ADD_FAILURE() << "accepted " << c.hex;
        } catch (const ManifestError& e) {
            EXPECT_EQ(e.kind, ManifestError::Kind::invalidAdaptiveIconBackground);
            EXPECT_NE(e.description().find("#AARRGGBB"), std::string::npos);
        }
        // filesIn counts folders too, so the colour has to be checked before the resource folders
        // are created.
        EXPECT_TRUE(filesIn(dir.path()).empty()) << c.hex;
    }
}

TEST(PostExportManifest, AndroidFolderThatCannotBeCreatedStopsEverything)
{
    TempDir dir;
    // An ordinary file with the folder's name makes creating the folder fail.
    std::ofstream(dir.path() / "mipmap-anydpi-v26") << "a file in the way";
    const ExportPreset& preset = ExportPreset::builtinAndroidAdaptive();
    const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dir.path(), [](std::string_view) {});
    EXPECT_THROW(PostExportManifest::emit(preset, plan, "logo"), fs::filesystem_error);
    // Only the blocking file remains: the values folder and its colour file must not appear once
    // the launcher part has failed.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"mipmap-anydpi-v26"});
}

TEST(PostExportManifest, NoneWritesNothingAndNeverFails)
{
    TempDir dir;
    ExportPreset preset = ExportPreset::builtinWeb();
    ASSERT_EQ(preset.manifest, ManifestKind::none);
    // The Android test above expects this kind of colour to be refused. With no manifest requested
    // it must not even be looked at.
    preset.adaptiveIconBackgroundHex = "not a colour";
    // The destination does not exist, and emit must not create it, which the empty listing of its
    // parent confirms.
    ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dir.path() / "missing", [](std::string_view) {});
    PostExportManifest::emit(preset, plan, "logo");
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// Every file a manifest writes stays in the plan's folder: a link at any folder it writes
// into (or at the file itself) that leads elsewhere is refused, and nothing lands there.
TEST(PostExportManifest, LinksOutOfTheFolderAtEachPlaceAManifestWritesAreRefused)
{
    for (const auto& c : manifestPlaces()) {
        const char* const link = c.path;
        TempDir dir;
        // The export folder is a subfolder here, so that its sibling "elsewhere" lies outside it
        // but still inside the temporary directory.
        const fs::path dest = dir.path() / "out";
        const fs::path elsewhere = dir.path() / "elsewhere";
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "keep") << "keep";
        const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, c.preset, dest, [](std::string_view) {});
        renderPlan(plan);
        // The link is made after renderPlan, so the images are written before it exists and only
        // emit can run into it.
        linkOut(dest / link, elsewhere, c.folder);
        try {
            PostExportManifest::emit(c.preset, plan, "logo");
            ADD_FAILURE() << c.preset.name << ": wrote through " << link;
        } catch (const ExportError& e) {
            EXPECT_EQ(e.kind(), ExportError::Kind::writeFailed) << link;
            EXPECT_NE(e.description().find("a symbolic link leads outside the export folder"), std::string::npos)
                << e.description();
        }
        // The listing catches a new file or folder behind the link, and the content check after it
        // catches an overwritten one.
        EXPECT_EQ(filesIn(elsewhere), std::vector<std::string>{"keep"}) << c.preset.name << " wrote through " << link;
        EXPECT_EQ(readFile(elsewhere / "keep"), "keep") << c.preset.name << " wrote through " << link;
    }
}

// What a manifest says it may write is everything it writes (an item that fails takes those
// files back): for every built-in preset, the plan's images and the manifest's files are all
// that lie in the folder afterwards.
TEST(PostExportManifest, ItsListOfFilesHoldsEveryFileItWrites)
{
    for (const ExportPreset& preset : ExportPreset::builtins()) {
        SCOPED_TRACE(preset.name);
        TempDir dir;
        const fs::path dest = dir.path() / "out";
        const ExportPlan plan = ExportPlanner::plan("logo", {24, 24}, preset, dest, [](std::string_view) {});
        renderPlan(plan);
        PostExportManifest::emit(preset, plan, "logo");
        // Holds the paths relative to the export folder, from both the plan's jobs and the
        // manifest's own list, in the same form that filesIn returns.
        std::set<std::string> listed;
        for (const ExportJob& job : plan.jobs)
            listed.insert(fs::relative(job.outputURL, dest).string());
        for (const fs::path& file : PostExportManifest::files(preset, plan))
            listed.insert(fs::relative(file, dest).string());
        // The check goes one way: each file on disk must be listed, but a listed file may be
        // absent, for example when an icon has no usable frames. Folders are skipped because
        // filesIn returns them and the lists name files.
        for (const std::string& written : filesIn(dest))
            if (!fs::is_directory(dest / written))
                EXPECT_TRUE(listed.count(written)) << written << " is not listed";
        // The list is empty exactly when the preset asks for no manifest, so a kind that writes
        // something cannot report nothing.
        EXPECT_EQ(preset.manifest == ManifestKind::none, PostExportManifest::files(preset, plan).empty());
    }
}
