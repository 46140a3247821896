/*
 * Pins down the value types behind an export run: enum spellings, base sizes, scales, progress,
 * errors, path components and file name templates. Each test feeds literal inputs to a
 * constructor, parser or renderer and compares the result with a literal, so the strings and JSON
 * here act as the stored format. The JSON tests cover both directions, from value to JSON and
 * back, and expect malformed input to end in ExportDecodeError. The tests share no fixture and can
 * run in any order; the locale test changes process-wide state and puts it back before it ends.
 */
#include "export/export_json.h"
#include "export/export_types.h"
#include "export/name_template.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace norv;
using nlohmann::json;

// The literal lists run in parallel with the kAll arrays, so reordering an array fails here even
// when each spelling still parses.
TEST(ExportEnums, RawValuesRoundTripExactlyAndCaseSensitively)
{
    const std::vector<std::string> formats = {"png", "webp", "jpg", "pdf", "avif"};
    // An assertion rather than an expectation, because the loop below indexes kAllRasterFormats
    // with positions taken from the literal list.
    ASSERT_EQ(kAllRasterFormats.size(), formats.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        EXPECT_EQ(rawValue(kAllRasterFormats[i]), formats[i]);
        EXPECT_EQ(fileExtension(kAllRasterFormats[i]), formats[i]);
        EXPECT_EQ(rasterFormatFromRaw(formats[i]), kAllRasterFormats[i]);
    }
    // Near misses: wrong case, the longer spelling of jpg, a space before or after, and empty
    // text. Parsing has to compare whole strings, with no trimming or case folding.
    for (const char* bad : {"PNG", "Png", "jpeg", " png", "", "webp "})
        EXPECT_FALSE(rasterFormatFromRaw(bad)) << bad;

    const std::vector<std::string> structures = {"flat", "perFormat", "perScale"};
    for (std::size_t i = 0; i < structures.size(); ++i)
        EXPECT_EQ(outputStructureFromRaw(structures[i]), kAllOutputStructures[i]);
    EXPECT_FALSE(outputStructureFromRaw("performat"));

    // Mixed-case spellings are part of the stored form, which is why "iosImageSet" with a small o
    // is refused further down.
    const std::vector<std::string> manifests = {"none", "iOSImageSet", "iOSAppIcon", "webFavicon", "androidAdaptive"};
    for (std::size_t i = 0; i < manifests.size(); ++i)
        EXPECT_EQ(manifestKindFromRaw(manifests[i]), kAllManifestKinds[i]);
    EXPECT_FALSE(manifestKindFromRaw("iosImageSet"));
}

TEST(ExportEnums, PresetCategoriesHaveTitlesAndSymbolsInSectionOrder)
{
    // One row per category, in the order the array must have. The loop checks position, raw text,
    // title and symbol together, then parses the raw text back to the same category.
    struct Row { PresetCategory c; const char* raw; const char* title; const char* symbol; };
    const Row rows[] = {
        {PresetCategory::web, "web", "Web", "globe"},
        {PresetCategory::iOS, "iOS", "iOS", "applelogo"},
        {PresetCategory::android, "android", "Android", "smartphone"},
        {PresetCategory::custom, "custom", "Custom", "wrench.and.screwdriver"},
    };
    ASSERT_EQ(kAllPresetCategories.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(kAllPresetCategories[i], rows[i].c);
        EXPECT_EQ(rawValue(rows[i].c), rows[i].raw);
        EXPECT_EQ(displayName(rows[i].c), rows[i].title);
        EXPECT_EQ(symbol(rows[i].c), rows[i].symbol);
        EXPECT_EQ(presetCategoryFromRaw(rows[i].raw), rows[i].c);
    }
    EXPECT_FALSE(presetCategoryFromRaw("ios"));
}

TEST(BaseSize, ResolvesWidthAndAspect)
{
    // The number is the target width, and the height follows the view box's aspect: 48 on 100x50
    // gives 50 / 100 * 48 = 24. A zero or negative side has no usable aspect, so the result falls
    // back to a 48x48 square. The viewBox case returns the box untouched, even with a negative
    // width.
    struct Case { BaseSize base; ExportSize viewBox; ExportSize expected; };
    const Case cases[] = {
        {BaseSize::fixed(48), {24, 24}, {48, 48}},
        {BaseSize::fixed(48), {100, 50}, {48, 24}},
        {BaseSize::fixed(48), {24, 48}, {48, 96}},
        {BaseSize::fixed(48), {0, 0}, {48, 48}},
        {BaseSize::fixed(48), {-10, 20}, {48, 48}},
        {BaseSize::fixed(48), {20, -10}, {48, 48}},
        {BaseSize::custom(48), {100, 50}, {48, 24}},
        {BaseSize::fixed(1), {32, 16}, {1, 0.5}},
        {BaseSize::viewBox(), {0, 0}, {0, 0}},
        {BaseSize::viewBox(), {-3, 7.5}, {-3, 7.5}},
        {BaseSize::viewBox(), {100, 37}, {100, 37}},
    };
    for (const auto& c : cases) {
        const ExportSize r = c.base.resolve(c.viewBox);
        EXPECT_EQ(r.width, c.expected.width) << c.viewBox.width << "x" << c.viewBox.height;
        EXPECT_EQ(r.height, c.expected.height) << c.viewBox.width << "x" << c.viewBox.height;
    }
    // The division comes first: (37 / 100) * 48, not 37 * 48 / 100.
    EXPECT_EQ(BaseSize::fixed(48).resolve({100, 37}).height, (37.0 / 100.0) * 48.0);
}

TEST(BaseSize, EqualityAndHashCoverCaseAndNumber)
{
    EXPECT_EQ(BaseSize::fixed(48), BaseSize::fixed(48));
    EXPECT_NE(BaseSize::fixed(48), BaseSize::custom(48));
    EXPECT_NE(BaseSize::fixed(48), BaseSize::fixed(49));
    // Four values go in and three remain: the second fixed(48) collapses into the first, while
    // custom(48) stays apart because the case counts as well as the number. The hash has to agree
    // with equality for this to hold.
    std::unordered_set<BaseSize> set = {BaseSize::fixed(48), BaseSize::fixed(48), BaseSize::custom(48),
                                        BaseSize::viewBox()};
    EXPECT_EQ(set.size(), 3u);
}

TEST(BaseSizeJSON, StoredForms)
{
    // The case name is the single outer key and its number sits under "_0"; viewBox has no number
    // and stores an empty object.
    EXPECT_EQ(toJSON(BaseSize::fixed(48)), json::parse(R"({"fixed":{"_0":48}})"));
    EXPECT_EQ(toJSON(BaseSize::custom(7)), json::parse(R"({"custom":{"_0":7}})"));
    EXPECT_EQ(toJSON(BaseSize::viewBox()), json::parse(R"({"viewBox":{}})"));

    struct Case { const char* text; BaseSize expected; };
    // Reading is more lenient than writing. Unknown keys are ignored both beside the case and
    // inside viewBox, and 48.0 is taken as the whole number 48.
    const Case cases[] = {
        {R"({"fixed":{"_0":48}})", BaseSize::fixed(48)},
        {R"({"custom":{"_0":512}})", BaseSize::custom(512)},
        {R"({"viewBox":{}})", BaseSize::viewBox()},
        {R"({"viewBox":{"ignored":1}})", BaseSize::viewBox()},
        {R"({"fixed":{"_0":48},"unrelated":true})", BaseSize::fixed(48)},
        {R"({"fixed":{"_0":48.0}})", BaseSize::fixed(48)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(baseSizeFromJSON(json::parse(c.text)), c.expected) << c.text;
}

TEST(BaseSizeJSON, WrongKeyCountFailsWithTheFixedMessage)
{
    // Just the known case names are counted. {"other":1} therefore holds zero of them and fails
    // with the same message as {} and as objects naming two or three cases.
    for (const char* text : {R"({"fixed":{"_0":48},"viewBox":{}})", R"({})", R"({"other":1})",
                             R"({"fixed":{"_0":1},"custom":{"_0":2},"viewBox":{}})"}) {
        try {
            // The second argument is the position of the value in the larger document; it must
            // come back unchanged as the error's codingPath.
            baseSizeFromJSON(json::parse(text), "[0].baseSize");
            ADD_FAILURE() << "accepted " << text;
        } catch (const ExportDecodeError& e) {
            EXPECT_EQ(e.kind, ExportDecodeError::Kind::typeMismatch);
            EXPECT_EQ(e.message, "Invalid number of keys found, expected one.");
            EXPECT_EQ(e.codingPath, "[0].baseSize");
        }
    }
}

TEST(BaseSizeJSON, BadInnerValuesFail)
{
    // One known key is present in the object inputs, so these failures come from the value:
    // missing, text, fractional, boolean, the wrong container or out of range.
    // 18446744073709551615 is 2^64 - 1, which an unchecked conversion to a signed 64-bit number
    // would turn into -1.
    for (const char* text : {R"({"fixed":{}})", R"({"fixed":{"_0":"48"}})", R"({"fixed":{"_0":48.5}})",
                             R"({"fixed":48})", R"({"viewBox":[]})", R"({"custom":{"_0":true}})",
                             R"({"fixed":{"_0":1e300}})", R"({"fixed":{"_0":18446744073709551615}})", R"([])",
                             R"("fixed")"})
        EXPECT_THROW(baseSizeFromJSON(json::parse(text)), ExportDecodeError) << text;
}

TEST(ExportScaleJSON, FolderNameIsOptional)
{
    const ExportScale read = exportScaleFromJSON(json::parse(R"({"factor":2,"label":"2x"})"));
    EXPECT_EQ(read, ExportScale::x2());
    // An absent folder name is written as no key at all, not as null, though null is accepted when
    // reading.
    EXPECT_FALSE(toJSON(read).contains("folderName"));

    EXPECT_FALSE(exportScaleFromJSON(json::parse(R"({"factor":1,"label":"1x","folderName":null})")).folderName);

    const ExportScale withFolder{1.5, "hdpi", "drawable-hdpi"};
    EXPECT_EQ(toJSON(withFolder), json::parse(R"({"factor":1.5,"label":"hdpi","folderName":"drawable-hdpi"})"));
    EXPECT_EQ(exportScaleFromJSON(toJSON(withFolder)), withFolder);

    // Factor and label are both required and strictly typed; folderName may be missing or null,
    // but a number there is an error.
    for (const char* text : {R"({"label":"1x"})", R"({"factor":1})", R"({"factor":"1","label":"1x"})",
                             R"({"factor":true,"label":"1x"})", R"({"factor":1,"label":1})",
                             R"({"factor":1,"label":"1x","folderName":3})", R"({"factor":null,"label":"1x"})"})
        EXPECT_THROW(exportScaleFromJSON(json::parse(text)), ExportDecodeError) << text;
}

TEST(ExportScale, ReadyMadeStepsAndEquality)
{
    EXPECT_EQ(ExportScale::x1(), (ExportScale{1, "1x", std::nullopt}));
    EXPECT_EQ(ExportScale::x2(), (ExportScale{2, "2x", std::nullopt}));
    EXPECT_EQ(ExportScale::x3(), (ExportScale{3, "3x", std::nullopt}));
    // Comparing addresses shows that the ready-made scale is one shared object returned by
    // reference, not a fresh copy for each call.
    EXPECT_EQ(&ExportScale::x2(), &ExportScale::x2());
    EXPECT_NE((ExportScale{2, "2x", std::string()}), ExportScale::x2()); // empty folder name ≠ absent
    // The two plain 1x scales merge and the one with folder "a" stays separate, so the folder name
    // takes part in equality.
    std::unordered_set<ExportScale> set = {ExportScale::x1(), ExportScale::x1(), ExportScale{1, "1x", "a"}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ExportProgress, FractionIsZeroForAnEmptyRun)
{
    // With a total of zero, a plain division would give NaN; the result has to be 0 instead. The
    // other fractions are exact in binary, so comparing with == is sound.
    EXPECT_EQ((ExportProgress{0, 0, std::nullopt}).fraction(), 0.0);
    EXPECT_EQ((ExportProgress{1, 4, std::nullopt}).fraction(), 0.25);
    EXPECT_EQ((ExportProgress{3, 3, std::nullopt}).fraction(), 1.0);
}

TEST(ExportError, CasesCarryTheirPayloadAndOneLine)
{
    // The description further down uses the last part of this output path and the pixel size, not
    // the base name "logo" or the folder.
    const ExportJob job{"logo", RasterFormat::png, ExportScale::x2(), 48, 48, "#FFFFFF", 0.92, "/tmp/out/logo@2x.png"};

    const auto unsupported = ExportError::unsupportedFormat(RasterFormat::webp);
    EXPECT_EQ(unsupported.kind(), ExportError::Kind::unsupportedFormat);
    EXPECT_EQ(unsupported.format(), RasterFormat::webp);
    EXPECT_EQ(unsupported.description(), "webp not supported");

    // The original exception travels inside the error: its text becomes the underlying
    // description, and rethrowing it still yields a std::runtime_error.
    const auto render = ExportError::renderFailed(job, std::make_exception_ptr(std::runtime_error("page gone")));
    EXPECT_EQ(render.kind(), ExportError::Kind::renderFailed);
    EXPECT_EQ(render.job(), job);
    EXPECT_EQ(render.underlyingDescription(), "page gone");
    EXPECT_EQ(render.description(), "rendering logo@2x.png (48x48) failed: page gone");
    EXPECT_THROW(std::rethrow_exception(render.underlying()), std::runtime_error);

    const auto write = ExportError::writeFailed("/tmp/out/a.png", "disk full");
    EXPECT_EQ(write.kind(), ExportError::Kind::writeFailed);
    EXPECT_EQ(write.url(), std::filesystem::path("/tmp/out/a.png"));
    EXPECT_EQ(write.description(), "could not write /tmp/out/a.png: disk full");
    EXPECT_STREQ(write.what(), "could not write /tmp/out/a.png: disk full");

    EXPECT_EQ(ExportError::cancelled().kind(), ExportError::Kind::cancelled);
    EXPECT_EQ(ExportError::cancelled().description(), "cancelled");
}

TEST(PathComponents, OnlyPlainNamesAreSafe)
{
    // Just the exact names "." and ".." are refused for their dots, so "..png" and "a..b" pass. A
    // slash anywhere or an embedded NUL fails. The NUL case passes its length of 3, because
    // building the string from a plain literal would stop at "a", which is a valid name.
    struct Case { std::string name; bool safe; };
    const Case cases[] = {
        {"logo@2x.png", true},  {"drawable-hdpi", true},  {"@", true},        {"..png", true},
        {"a..b", true},         {" ", true},              {"", false},        {".", false},
        {"..", false},          {"a/b", false},           {"/etc", false},    {"../x", false},
        {std::string("a\0b", 3), false},                   {"x/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafePathComponent(c.name), c.safe) << '"' << c.name << '"';
}

TEST(NameTemplate, RendersTokens)
{
    const ExportScale x2 = ExportScale::x2();
    const ExportScale s16{16, "16", std::nullopt};
    const ExportScale s15{1.5, "hdpi", "drawable-hdpi"};
    // Tokens match by exact case. Unknown ones such as {other} and an unclosed {size stay in the
    // output as written. {scale} prints the factor without trailing zeros, so 1 gives "1" and 1.5
    // gives "1.5", while {scaleLabel} prints the label text. {ext} and {format} give the same text
    // here.
    struct Case { std::string pattern; std::string basename; RasterFormat format; ExportScale scale; std::int64_t size; std::string expected; };
    const Case cases[] = {
        {"{basename}@{scaleLabel}.{ext}", "logo", RasterFormat::png, x2, 48, "logo@2x.png"},
        {"favicon-{scaleLabel}.{ext}", "logo", RasterFormat::png, s16, 16, "favicon-16.png"},
        {"{basename}.{ext}", "logo", RasterFormat::pdf, s15, 72, "logo.pdf"},
        {"{basename}-{size}.{format}", "logo", RasterFormat::jpg, ExportScale::x1(), 180, "logo-180.jpg"},
        {"{scale}", "", RasterFormat::png, ExportScale::x1(), 0, "1"},
        {"{scale}", "", RasterFormat::png, ExportScale::x3(), 0, "3"},
        {"{scale}", "", RasterFormat::png, s15, 0, "1.5"},
        {"{scale}", "", RasterFormat::png, ExportScale{0.75, "", std::nullopt}, 0, "0.75"},
        {"{scale}", "", RasterFormat::png, ExportScale{1.1, "", std::nullopt}, 0, "1.1"},
        {"{scale}", "", RasterFormat::png, ExportScale{1024, "", std::nullopt}, 0, "1024"},
        {"no tokens here", "logo", RasterFormat::avif, x2, 48, "no tokens here"},
        {"{Basename}.{EXT}", "logo", RasterFormat::png, x2, 48, "{Basename}.{EXT}"},
        {"{basename}{basename}-{other}-{size", "a", RasterFormat::png, x2, 48, "aa-{other}-{size"},
        {"{ext}{format}", "", RasterFormat::avif, x2, 1, "avifavif"},
        {"{size}", "", RasterFormat::png, x2, -1, "-1"},
        {"", "logo", RasterFormat::png, x2, 48, ""},
        // Values are not cleaned: a slash in the base name passes through.
        {"{basename}.{ext}", "a/b", RasterFormat::png, x2, 48, "a/b.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameTemplate{c.pattern}.render(c.basename, c.format, c.scale, c.size), c.expected) << c.pattern;
    EXPECT_EQ(NameTemplate::defaultTemplate().pattern, "{basename}@{scaleLabel}.{ext}");
}

TEST(NameTemplate, ScaleTextIsLocaleFree)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because the pointer from setlocale may be overwritten by the next call, and the old
    // name is needed to restore the locale at the end.
    const std::string saved = old ? old : "C";
    // German writes 1.5 as "1,5", so number formatting that follows the C locale would show up
    // here. A failed call leaves the locale unchanged, so skipping needs no restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not available";
    EXPECT_EQ(scaleFactorText(1.5), "1.5");
    EXPECT_EQ(scaleFactorText(0.75), "0.75");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NameTemplateJSON, PatternKeyIsRequired)
{
    EXPECT_EQ(toJSON(NameTemplate{"{basename}.{ext}"}), json::parse(R"({"pattern":"{basename}.{ext}"})"));
    EXPECT_EQ(nameTemplateFromJSON(json::parse(R"({"pattern":"x"})")), NameTemplate{"x"});
    for (const char* text : {R"({})", R"({"pattern":null})", R"({"pattern":3})", R"("x")"})
        EXPECT_THROW(nameTemplateFromJSON(json::parse(text)), ExportDecodeError) << text;
}
