/*
 * Checks export presets as data: the built-in list, categories, equality, JSON in both directions
 * and the problems reported for unusable values. Built-ins are compared with a table kept
 * separately here, so a changed built-in fails until its row is changed too. Most other tests
 * start from userPreset, change one thing and look at the effect. That works because userPreset
 * itself has no problems and survives a JSON round trip unchanged.
 */
#include "export/export_json.h"
#include "export/export_preset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <unordered_set>

using namespace norv;
using nlohmann::json;

namespace {

// One row of expected values. Fields that are the same for all built-ins, such as the PNG format
// and the JPEG settings, are checked directly in the test instead.
struct BuiltinRow {
    const char* id;
    const char* name;
    std::vector<ExportScale> scales;
    BaseSize baseSize;
    const char* pattern;
    OutputStructure structure;
    ManifestKind manifest;
    PresetCategory category;
};

// Builds the five Android densities, with folders named prefix, dash, label, such as
// "drawable-hdpi". With a base width of 48 the factors give 48, 72, 96, 144 and 192 pixels.
std::vector<ExportScale> density(const std::string& prefix)
{
    return {{1, "mdpi", prefix + "-mdpi"},
            {1.5, "hdpi", prefix + "-hdpi"},
            {2, "xhdpi", prefix + "-xhdpi"},
            {3, "xxhdpi", prefix + "-xxhdpi"},
            {4, "xxxhdpi", prefix + "-xxxhdpi"}};
}

const std::vector<ExportScale> k123 = {{1, "1x", {}}, {2, "2x", {}}, {3, "3x", {}}};

// The built-ins in list order, written out by hand.
const std::vector<BuiltinRow>& builtinRows()
{
    // Rows must stay in list order, which is not id order: the id made of sevens comes fifth,
    // before those of fives and sixes. Where the base is fixed(1), the factor is itself the pixel
    // width, as in 1 × 1024 for the app icon.
    static const std::vector<BuiltinRow> rows = {
        {"11111111-1111-1111-1111-111111111111", "Web", {{1, "1x", {}}, {2, "2x", {}}}, BaseSize::viewBox(),
         "{basename}@{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::none, PresetCategory::web},
        {"22222222-2222-2222-2222-222222222222", "iOS", k123, BaseSize::viewBox(), "{basename}@{scaleLabel}.{ext}",
         OutputStructure::flat, ManifestKind::none, PresetCategory::iOS},
        {"33333333-3333-3333-3333-333333333333", "Android", density("drawable"), BaseSize::fixed(48),
         "{basename}.{ext}", OutputStructure::perScale, ManifestKind::none, PresetCategory::android},
        {"44444444-4444-4444-4444-444444444444", "iOS ImageSet", k123, BaseSize::viewBox(),
         "{basename}@{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::iOSImageSet, PresetCategory::iOS},
        {"77777777-7777-7777-7777-777777777777", "iOS AppIcon", {{1024, "1024", {}}}, BaseSize::fixed(1),
         "icon-{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::iOSAppIcon, PresetCategory::iOS},
        {"55555555-5555-5555-5555-555555555555", "Web Favicon",
         {{16, "16", {}}, {32, "32", {}}, {48, "48", {}}, {180, "180", {}}, {192, "192", {}}, {512, "512", {}}},
         BaseSize::fixed(1), "favicon-{scaleLabel}.{ext}", OutputStructure::flat, ManifestKind::webFavicon,
         PresetCategory::web},
        {"66666666-6666-6666-6666-666666666666", "Android Launcher", density("mipmap"), BaseSize::fixed(48),
         "ic_launcher.{ext}", OutputStructure::perScale, ManifestKind::none, PresetCategory::android},
        {"88888888-8888-8888-8888-888888888888", "Android Adaptive", density("mipmap"), BaseSize::fixed(108),
         "ic_launcher_foreground.{ext}", OutputStructure::perScale, ManifestKind::androidAdaptive,
         PresetCategory::android},
    };
    return rows;
}

// The manifest and the adaptive background differ from the values used when their keys are
// missing, so a lost field shows up. One scale has a folder name and the other has none, which
// covers both forms. Parsing the id is dereferenced unchecked, so the literal must stay a valid
// UUID.
ExportPreset userPreset()
{
    return ExportPreset{*Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E"),
                        "My Icons",
                        {RasterFormat::png, RasterFormat::jpg},
                        {{1, "1x", {}}, {2.5, "big", "large"}},
                        BaseSize::custom(64),
                        NameTemplate{"{basename}-{size}.{ext}"},
                        OutputStructure::perScale,
                        "#101010",
                        0.8,
                        false,
                        ManifestKind::iOSImageSet,
                        "#FF00FF00"};
}

} // namespace

TEST(BuiltinPresets, IdsOrderAndContents)
{
    const auto& list = ExportPreset::builtins();
    const auto& rows = builtinRows();
    // Stops the test on a length mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(list.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ExportPreset& p = list[i];
        const BuiltinRow& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(p.id.string(), r.id);
        EXPECT_EQ(p.name, r.name);
        EXPECT_EQ(p.formats, std::vector<RasterFormat>{RasterFormat::png});
        EXPECT_EQ(p.scales, r.scales);
        EXPECT_EQ(p.baseSize, r.baseSize);
        EXPECT_EQ(p.nameTemplate.pattern, r.pattern);
        EXPECT_EQ(p.outputStructure, r.structure);
        EXPECT_EQ(p.jpgBackgroundHex, "#FFFFFF");
        EXPECT_EQ(p.jpgQuality, 0.92);
        EXPECT_TRUE(p.isBuiltin);
        EXPECT_EQ(p.manifest, r.manifest);
        EXPECT_EQ(p.adaptiveIconBackgroundHex, "#FFFFFFFF");
        EXPECT_EQ(p.category(), r.category);
        EXPECT_TRUE(p.problems().empty());
    }
    // Named accessors reach the same shared values.
    EXPECT_EQ(&ExportPreset::builtins(), &ExportPreset::builtins());
    EXPECT_EQ(ExportPreset::builtinWeb(), list[0]);
    EXPECT_EQ(ExportPreset::builtinIOS(), list[1]);
    EXPECT_EQ(ExportPreset::builtinAndroid(), list[2]);
    EXPECT_EQ(ExportPreset::builtinIOSImageSet(), list[3]);
    EXPECT_EQ(ExportPreset::builtinIOSAppIcon(), list[4]);
    EXPECT_EQ(ExportPreset::builtinWebFavicon(), list[5]);
    EXPECT_EQ(ExportPreset::builtinAndroidLauncher(), list[6]);
    EXPECT_EQ(ExportPreset::builtinAndroidAdaptive(), list[7]);
}

// A category other than custom needs both the built-in flag and a known id; either one alone gives
// custom.
TEST(ExportPresetCategory, FollowsTheBuiltinFlagAndId)
{
    ExportPreset p = ExportPreset::builtinWeb();
    p.isBuiltin = false;
    EXPECT_EQ(p.category(), PresetCategory::custom); // a user copy carrying the built-in id
    ExportPreset q = userPreset();
    q.isBuiltin = true;
    EXPECT_EQ(q.category(), PresetCategory::custom); // marked built-in, unknown id
}

TEST(ExportPresetEquality, CoversEveryField)
{
    const ExportPreset base = userPreset();
    EXPECT_EQ(base, userPreset());
    // One variant per field, each changed in that field only. A new field needs another variant,
    // and both this count and the set size below must grow.
    std::vector<ExportPreset> variants(12, base);
    variants[0].id = Uuid::random();
    // Names are compared exactly, so a trailing space makes a different preset.
    variants[1].name += " ";
    variants[2].formats.pop_back();
    variants[3].scales[1].folderName.reset();
    // Same number, different kind: fixed(64) and custom(64) must not compare equal.
    variants[4].baseSize = BaseSize::fixed(64);
    variants[5].nameTemplate.pattern += "x";
    variants[6].outputStructure = OutputStructure::flat;
    variants[7].jpgBackgroundHex = "#101011";
    variants[8].jpgQuality = 0.81;
    variants[9].isBuiltin = true;
    variants[10].manifest = ManifestKind::none;
    variants[11].adaptiveIconBackgroundHex = "#FFFFFFFF";
    std::unordered_set<ExportPreset> set{base};
    for (const auto& v : variants) {
        EXPECT_NE(v, base);
        set.insert(v);
    }
    // The base plus twelve variants, so the variants also differ from one another. The set settles
    // hash collisions with ==, so this count says nothing about the quality of the hash.
    EXPECT_EQ(set.size(), 13u);
}

TEST(ExportPresetJSON, WritesAllTwelveKeysAndReadsBack)
{
    const ExportPreset p = userPreset();
    const json j = toJSON(p);
    // Parsed values are compared, so key order and spacing do not matter, and the integer 1 equals
    // the double 1.0. A scale without a folder name leaves the key out instead of writing null.
    EXPECT_EQ(j, json::parse(R"({
        "id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "name": "My Icons",
        "formats": ["png", "jpg"],
        "scales": [{"factor": 1, "label": "1x"}, {"factor": 2.5, "label": "big", "folderName": "large"}],
        "baseSize": {"custom": {"_0": 64}},
        "nameTemplate": {"pattern": "{basename}-{size}.{ext}"},
        "outputStructure": "perScale",
        "jpgBackgroundHex": "#101010",
        "jpgQuality": 0.8,
        "isBuiltin": false,
        "manifest": "iOSImageSet",
        "adaptiveIconBackgroundHex": "#FF00FF00"
    })"));
    EXPECT_EQ(exportPresetFromJSON(j), p);
    // The built-ins add the forms that userPreset lacks, such as the viewBox and fixed base sizes.
    for (const ExportPreset& b : ExportPreset::builtins())
        EXPECT_EQ(exportPresetFromJSON(toJSON(b)), b) << b.name;
}

TEST(ExportPresetJSON, OptionalKeysTakeDefaultsAndLowerCaseIdsRead)
{
    json j = toJSON(userPreset());
    j.erase("manifest");
    // An explicit null counts as a missing key, so the default applies just as it does for the
    // erased manifest.
    j["adaptiveIconBackgroundHex"] = nullptr;
    j["id"] = "0f8fad5b-d9cb-469f-a165-70867728950e";
    j["someFutureKey"] = 1;
    const ExportPreset read = exportPresetFromJSON(j);
    EXPECT_EQ(read.manifest, ManifestKind::none);
    EXPECT_EQ(read.adaptiveIconBackgroundHex, "#FFFFFFFF");
    EXPECT_EQ(read.id, userPreset().id);
    // Writing normalizes: defaults are spelled out, the id returns to upper case, and the unknown
    // key, ignored on reading, is not carried along.
    const json back = toJSON(read);
    EXPECT_EQ(back["manifest"], "none");
    EXPECT_EQ(back["adaptiveIconBackgroundHex"], "#FFFFFFFF");
    EXPECT_EQ(back["id"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_FALSE(back.contains("someFutureKey"));
}

TEST(ExportPresetJSON, BadValuesFailTheReadAndNameTheirPath)
{
    struct Case { const char* key; json value; const char* path; }; // value null means: remove the key
    // A missing key is reported at the object that lacks it, so its path is empty here, while a
    // wrong value is reported at its own key. Matching is strict: "PNG" fails at formats[1]
    // because case counts, 0 is no boolean, and "0.9" is no number. A base size must hold exactly
    // one kind, so both an empty object and one with two kinds fail.
    const Case cases[] = {
        {"id", nullptr, ""},
        {"id", "not-a-uuid", "id"},
        {"id", "0F8FAD5B-D9CB-469F-A165-70867728950", "id"},
        {"name", nullptr, ""},
        {"name", 3, "name"},
        {"formats", nullptr, ""},
        {"formats", "png", "formats"},
        {"formats", json::array({"png", "PNG"}), "formats[1]"},
        {"scales", json::array({json::object({{"factor", 1}})}), "scales[0]"},
        {"baseSize", json::object(), "baseSize"},
        {"baseSize", json::parse(R"({"fixed":{"_0":48},"viewBox":{}})"), "baseSize"},
        {"nameTemplate", "{basename}", "nameTemplate"},
        {"outputStructure", "PerScale", "outputStructure"},
        {"jpgBackgroundHex", 0xFFFFFF, "jpgBackgroundHex"},
        {"jpgQuality", "0.9", "jpgQuality"},
        {"jpgQuality", true, "jpgQuality"},
        {"isBuiltin", 0, "isBuiltin"},
        {"manifest", "iosimageset", "manifest"},
        {"manifest", 1, "manifest"},
        {"adaptiveIconBackgroundHex", false, "adaptiveIconBackgroundHex"},
    };
    for (const auto& c : cases) {
        json j = toJSON(userPreset());
        if (c.value.is_null())
            j.erase(c.key);
        else
            j[c.key] = c.value;
        try {
            // The second argument is the place of the preset in the surrounding document, here an
            // array element. Error paths must begin with it.
            exportPresetFromJSON(j, "[4]");
            ADD_FAILURE() << "accepted " << c.key << " = " << c.value.dump();
        } catch (const ExportDecodeError& e) {
            // Only the start of the path is compared, so an error that names a deeper spot passes
            // as well. The dot is added only when a key follows.
            const std::string expected = std::string("[4]") + (*c.path ? std::string(".") + c.path : "");
            EXPECT_EQ(e.codingPath.substr(0, expected.size()), expected) << c.key << ": " << e.description();
        }
    }
    EXPECT_THROW(exportPresetFromJSON(json::array()), ExportDecodeError);
}

TEST(ExportPresetJSON, NumbersAreLocaleFree)
{
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // German writes a decimal comma, so output that followed the locale would read 0,8. A failed
    // setlocale leaves the locale as it was, so skipping needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not available";
    const std::string text = toJSON(userPreset()).dump();
    EXPECT_NE(text.find("\"jpgQuality\":0.8"), std::string::npos) << text;
    EXPECT_NE(text.find("\"factor\":2.5"), std::string::npos) << text;
    const ExportPreset read = exportPresetFromJSON(json::parse(text));
    EXPECT_EQ(read.jpgQuality, 0.8);
    EXPECT_EQ(read.scales[1].factor, 2.5);
    // The locale belongs to the whole process and would leak into later tests. The checks above
    // use EXPECT, so a failed one still reaches this line.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ExportPresetProblems, PathEscapesAndHugeSizesAreReported)
{
    struct Case { const char* what; std::function<void(ExportPreset&)> change; };
    // Strings containing NUL are built with an explicit length, since a plain literal would end at
    // the NUL. The byte E9 opens a multi-byte UTF-8 sequence that never continues. 64 × 300 =
    // 19200 pixels is reported, although 300 alone is not an absurd factor, so the product has to
    // be checked. 2049 scales in two formats make 4098 files.
    const Case cases[] = {
        {"template with a slash", [](ExportPreset& p) { p.nameTemplate.pattern = "../{basename}.{ext}"; }},
        {"absolute template", [](ExportPreset& p) { p.nameTemplate.pattern = "/etc/{basename}"; }},
        {"template ..", [](ExportPreset& p) { p.nameTemplate.pattern = ".."; }},
        {"empty template", [](ExportPreset& p) { p.nameTemplate.pattern = ""; }},
        {"template with NUL", [](ExportPreset& p) { p.nameTemplate.pattern = std::string("a\0.png", 6); }},
        {"label with a slash", [](ExportPreset& p) { p.scales[0].label = "../../x"; }},
        {"label ..", [](ExportPreset& p) { p.scales[0].label = ".."; }},
        {"folder name ..", [](ExportPreset& p) { p.scales[1].folderName = ".."; }},
        {"absolute folder name", [](ExportPreset& p) { p.scales[1].folderName = "/tmp"; }},
        {"folder name with NUL", [](ExportPreset& p) { p.scales[1].folderName = std::string("a\0b", 3); }},
        {"name ..", [](ExportPreset& p) { p.name = " .. "; }},
        {"name with NUL", [](ExportPreset& p) { p.name = std::string("a\0", 2); }},
        {"name not UTF-8", [](ExportPreset& p) { p.name = "caf\xE9"; }},
        {"base width 0", [](ExportPreset& p) { p.baseSize = BaseSize::custom(0); }},
        {"base width huge", [](ExportPreset& p) { p.baseSize = BaseSize::fixed(1'000'000'000'000); }},
        {"negative factor", [](ExportPreset& p) { p.scales[0].factor = -1; }},
        {"zero factor", [](ExportPreset& p) { p.scales[0].factor = 0; }},
        {"huge factor", [](ExportPreset& p) { p.scales[0].factor = 1e300; }},
        {"NaN factor", [](ExportPreset& p) { p.scales[0].factor = std::nan(""); }},
        {"fixed × factor too wide", [](ExportPreset& p) { p.scales[1].factor = 300; }}, // 64 × 300
        {"too many files", [](ExportPreset& p) { p.scales.assign(2049, ExportScale::x1()); }},
        // Parts that pass alone but render a name that is empty, "." or "..".
        {"label alone, empty label", [](ExportPreset& p) {
             // With an empty label the whole file name is empty.
             p.nameTemplate.pattern = "{scaleLabel}";
             p.scales[0].label = "";
         }},
        {"label then dots, empty label", [](ExportPreset& p) {
             // Renders ".." for the first scale but "big.." for the second, so the finished name
             // has to be checked, not just its parts.
             p.nameTemplate.pattern = "{scaleLabel}..";
             p.scales[0].label = "";
         }},
        {"dot then label, empty label", [](ExportPreset& p) {
             // Here only the second scale renders a bare "."; the first gives ".1x". Checking a
             // single scale would miss it.
             p.nameTemplate.pattern = ".{scaleLabel}";
             p.scales[1].label = "";
         }},
    };
    // Shows that the starting preset is free of problems, so whatever is reported below comes from
    // the one change.
    EXPECT_TRUE(userPreset().problems().empty());
    for (const auto& c : cases) {
        ExportPreset p = userPreset();
        c.change(p);
        EXPECT_FALSE(p.problems().empty()) << c.what;
    }

    // Legitimate edge values stay usable.
    ExportPreset ok = userPreset();
    ok.name = "a/b:c"; // Quick Export turns "/" and ":" into "-"
    // An empty label is fine as long as the template supplies other text, and "..2x" is fine
    // because only an exact ".." is refused. Factor 256 gives 64 × 256 = 16384 pixels, which is
    // still accepted.
    ok.scales = {{1, "", std::nullopt}, {2, "..2x", std::string()}, {256, "max", "m"}};
    ok.nameTemplate.pattern = "..{basename}";
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(ok.problems().empty()) << ok.problems().front();
}
