// The export window's rules as plain functions: modes and appearance, action bar, single
// image scale and names, theme variants, the preset mode's grouping, summary and planned
// files, and the progress sheet's texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "ui/export/export_window_logic.h"
#include "ui/export/progress_logic.h"
#include "ui/export/raster_preset_logic.h"
#include "ui/export/single_image_logic.h"
#include "ui/export/theme_variants_logic.h"

#include "qstring_print.h"

namespace norv {
namespace {

// Tab names match exactly, so "Code" with a capital is refused just like an unknown word. The
// result tells whether a tab was taken; when it is false the mode stays as it was.
TEST(ExportWindowLogic, AppearanceTakesOnlyAKnownPendingTab)
{
    struct Case {
        std::optional<QString> tab;
        ExportMode before;
        ExportMode after;
        bool taken;
    } cases[] = {
        {QStringLiteral("code"), ExportMode::single, ExportMode::code, true},
        {QStringLiteral("preset"), ExportMode::code, ExportMode::preset, true},
        {QStringLiteral("single"), ExportMode::code, ExportMode::single, true},
        {std::nullopt, ExportMode::preset, ExportMode::preset, false},
        {QStringLiteral("Code"), ExportMode::preset, ExportMode::preset, false},
        {QStringLiteral("bogus"), ExportMode::single, ExportMode::single, false},
    };
    for (const Case& c : cases) {
        ExportSheetState state;
        state.mode = c.before;
        AppearanceInputs in;
        in.initialTab = c.tab;
        EXPECT_EQ(applyAppearance(state, in), c.taken) << c.tab.value_or("none").toStdString();
        EXPECT_EQ(state.mode, c.after) << c.tab.value_or("none").toStdString();
    }
}

// Each appearance overwrites the export settings and the quick picks from the saved values, and
// leaves the custom scale text, the code preview switch and the theme selection alone. The state
// starts with values that differ from the inputs, so that either a missed or an unwanted overwrite
// shows.
TEST(ExportWindowLogic, AppearanceRereadsSettingsAndQuickPicksButKeepsTheRest)
{
    ExportSheetState state;
    state.customScale = QStringLiteral("7");
    state.codePreviewMode = true;
    state.selectedThemeIDs = {QUuid::createUuid()};
    // Must lose to the 3 from the last export below.
    state.settings.scale = 5;
    AppearanceInputs in;
    in.lastExport.scale = 3;
    in.lastExport.format = ExportFormat::svg;
    applyAppearance(state, in);
    EXPECT_EQ(state.settings.scale, 3);
    EXPECT_EQ(state.settings.format, ExportFormat::svg);
    EXPECT_EQ(state.customScale, QStringLiteral("7"));
    EXPECT_TRUE(state.codePreviewMode);
    // The selected id belongs to no theme at all and still survives: applying the appearance does
    // not sort out unknown theme ids.
    EXPECT_EQ(state.selectedThemeIDs.size(), 1u);
    // Nothing saved: every built-in preset is picked.
    EXPECT_EQ(state.quickPickedPresetIDs.size(), 8u);
    EXPECT_FALSE(state.quickPickedFolder);

    const ExportPreset& ios = ExportPreset::builtinIOS();
    // Saved ids are QUuid while the state holds the preset's Uuid, so this also checks the
    // conversion back.
    in.savedQuickPresetIDs = {toQUuid(ios.id)};
    in.savedQuickFolder = QUrl::fromLocalFile(QStringLiteral("/tmp/quick"));
    // A second call on the same state replaces the eight picks with the one saved, rather than
    // adding to them.
    applyAppearance(state, in);
    EXPECT_EQ(state.quickPickedPresetIDs, std::set<Uuid>{ios.id});
    EXPECT_EQ(state.quickPickedFolder, QUrl::fromLocalFile(QStringLiteral("/tmp/quick")));
}

// Only the preset mode changes its title with a batch and shows a count. A null count in the table
// means that no count is expected.
TEST(ExportWindowLogic, PreviewTitlesAndCounts)
{
    struct Case {
        ExportMode mode;
        bool batch;
        const char* title;
        const char* count;
    } cases[] = {
        {ExportMode::single, false, "Preview", nullptr},
        {ExportMode::single, true, "Preview", nullptr},
        {ExportMode::preset, false, "Output files", nullptr},
        {ExportMode::preset, true, "Output files (per source file)", "12 source files"},
        {ExportMode::code, false, "Generated files", nullptr},
        {ExportMode::code, true, "Generated files (whole batch)", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(previewPaneTitle(c.mode, c.batch), QString::fromUtf8(c.title));
        // The number 12 is passed in each row, so a missing count comes from the mode or the batch
        // flag and not from a zero.
        const auto count = previewHeaderCount(c.mode, c.batch, 12);
        EXPECT_EQ(count.has_value(), c.count != nullptr) << c.title;
        // A failed EXPECT above does not stop the test, so both sides are tested before they are
        // dereferenced.
        if (count && c.count) {
            EXPECT_EQ(*count, QString::fromUtf8(c.count));
        }
    }
}

// The inputs are given by position. As the rows show, the first or the second flag means there is
// something to export; preset mode also needs the fourth and code mode the fifth. The number
// appears in the label only together with the second flag.
TEST(ExportWindowLogic, ActionBarLabelsAndEnabling)
{
    struct Case {
        ExportMode mode;
        ActionInputs in;
        const char* label;
        bool enabled;
    } cases[] = {
        {ExportMode::single, {false, false, 0, true, true}, "Save As\u2026", false},
        {ExportMode::single, {true, false, 0, false, false}, "Save As\u2026", true},
        {ExportMode::preset, {false, false, 0, true, true}, "Export\u2026", false},
        {ExportMode::preset, {true, false, 0, false, true}, "Export\u2026", false},
        {ExportMode::preset, {true, false, 0, true, false}, "Export\u2026", true},
        {ExportMode::preset, {false, true, 12, true, false}, "Export Batch (12 files)\u2026", true},
        {ExportMode::code, {true, false, 0, true, false}, "Generate\u2026", false},
        {ExportMode::code, {true, false, 0, false, true}, "Generate\u2026", true},
        {ExportMode::code, {false, true, 12, false, true}, "Generate (12 files)\u2026", true},
        {ExportMode::code, {false, false, 0, false, true}, "Generate\u2026", false},
    };
    for (const Case& c : cases) {
        const ActionBar bar = actionBar(c.mode, c.in);
        EXPECT_EQ(bar.primary.label, QString::fromUtf8(c.label));
        EXPECT_EQ(bar.primary.enabled, c.enabled) << c.label;
        // Copy to Clipboard exists in single mode only and is always enabled.
        EXPECT_EQ(bar.left.has_value(), c.mode == ExportMode::single);
        if (bar.left) {
            // Compares label and enabling together. The first row covers the case with nothing to
            // save: Save As is off there while Copy stays on.
            EXPECT_EQ(*bar.left, (ActionButton{QStringLiteral("Copy to Clipboard"), true}));
        }
    }
}

// An "after" of 2 is the starting scale, meaning the text was refused and the setting left alone.
// The whole text has to be a number, so "1.5 " with a trailing space and "1,5" fail. The cap is
// inclusive: 16384 is taken and 16385 is not. "1e400" is beyond what a double can hold.
TEST(SingleImageLogic, CustomScaleCommitsOnlyFinitePositiveNumbersWithinTheCap)
{
    struct Case {
        const char* text;
        double after; // the scale was 2
    } cases[] = {
        {"1.5", 1.5},   {"3", 3},     {"0.25", 0.25}, {"16384", 16384},
        {"0", 2},       {"-2", 2},    {"abc", 2},     {"", 2},
        {" 1.5", 2},    {"1.5 ", 2},  {"1,5", 2},     {"inf", 2},
        {"nan", 2},     {"16385", 2}, {"1e400", 2},   {"+2", 2},
    };
    for (const Case& c : cases) {
        ExportSettings settings;
        // Reset for each row, so that one accepted value cannot carry over into the next.
        settings.scale = 2;
        commitCustomScale(settings, QString::fromUtf8(c.text));
        EXPECT_EQ(settings.scale, c.after) << c.text;
    }
}

TEST(SingleImageLogic, ScaleButtonsOutputLineAndFileName)
{
    EXPECT_EQ(chosenScaleButton(3), 3);
    // A scale between the buttons leaves none of them chosen.
    EXPECT_EQ(chosenScaleButton(1.5), std::nullopt);
    EXPECT_EQ(scaleButtonLabel(2), QStringLiteral("2\u00d7"));
    // 15 * 1.5 is 22.5, and the line shows 22 rather than 23.
    EXPECT_EQ(outputSizeLine(QSizeF(15, 15), 1.5), QStringLiteral("Output: 22 \u00d7 22 px"));
    EXPECT_EQ(outputSizeLine(std::nullopt, 2), std::nullopt);
    // A size past the export limits (width="1e308", a 309-digit view box) says so.
    for (const QSizeF size : {QSizeF(1e300, 1), QSizeF(1, 1e308), QSizeF(16385, 1),
                              QSizeF(std::numeric_limits<double>::infinity(), 1), QSizeF(std::nan(""), 1)})
        EXPECT_EQ(outputSizeLine(size, 1), QStringLiteral("Output: beyond the export limits (at most 16384 px a side)"))
            << size.width() << " x " << size.height();
    // 8192 * 2 is exactly 16384, the largest side still allowed, so the real size is shown and not
    // the limit message.
    EXPECT_EQ(outputSizeLine(QSizeF(8192, 8192), 2), QStringLiteral("Output: 16384 \u00d7 16384 px"));
    // The name carries only the whole part of the scale: 1.5 becomes 1x.
    EXPECT_EQ(proposedPNGName(QStringLiteral("logo"), 1.5), QStringLiteral("logo@1x.png"));
    EXPECT_EQ(proposedPNGName(std::nullopt, 3), QStringLiteral("norv-export@3x.png"));
    ExportSettings settings;
    settings.background = ExportBackground::custom;
    settings.customBackground = QColor(10, 20, 30);
    EXPECT_EQ(backgroundFill(settings), QColor(10, 20, 30));
    // The custom colour is still set at this point; the transparent choice must win over it.
    settings.background = ExportBackground::transparent;
    EXPECT_EQ(backgroundFill(settings).alpha(), 0);
}

// Puts the process in a locale that writes decimals with a comma. A parser built on strtod() would
// then stop at the dot in "1.5" and accept "1,5".
TEST(SingleImageLogic, NumbersIgnoreACommaLocale)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale() may be overwritten by the next call, so the name is copied
    // before the locale changes.
    const std::string saved = before ? before : "C";
    // A null result means the locale was not changed, so skipping here leaves nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(parseWholeNumber(u"1.5"), 1.5);
    EXPECT_EQ(parseWholeNumber(u"1,5"), std::nullopt);
    // The locale belongs to the whole process, so it has to go back for the tests that follow. The
    // checks above are EXPECTs so that a failure still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Selecting walks the saved list and keeps the ticked themes, so the order comes from the list and
// not from the set, which sorts by random id. Dots take the first four colours and paint an
// unreadable one grey instead of leaving it out.
TEST(ThemeVariantsLogic, SelectedThemesFollowTheSavedOrderAndDotsShowFourColours)
{
    const AppTheme a{QUuid::createUuid(), QStringLiteral("A"), {QStringLiteral("#ff0000")}};
    const AppTheme b{QUuid::createUuid(), QStringLiteral("B"), {}};
    const AppTheme c{QUuid::createUuid(), QStringLiteral("C"),
                     {QStringLiteral("#000"), QStringLiteral("zz"), QStringLiteral("#12"), QStringLiteral("#ffffff80"),
                      QStringLiteral("#111111"), QStringLiteral("#222222")}};
    const std::vector<AppTheme> themes{a, b, c};
    // Ticked third, then first; a deleted theme's id is ignored.
    const std::set<QUuid> chosen{c.id, a.id, QUuid::createUuid()};
    const auto selected = selectedThemes(themes, chosen);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].name, QStringLiteral("A"));
    EXPECT_EQ(selected[1].name, QStringLiteral("C"));

    EXPECT_EQ(themeDots(b).size(), 0u);
    const auto dots = themeDots(c);
    // Theme C has six colours, so the last two get no dot.
    ASSERT_EQ(dots.size(), 4u);
    // The short form "#000" is read as black.
    EXPECT_EQ(dots[0], QColor(0, 0, 0));
    const QColor gray(0x8e, 0x8e, 0x93);
    EXPECT_EQ(dots[1], gray);
    EXPECT_EQ(dots[2], gray);
    // QColor's comparison includes alpha, so "#ffffff80" has to come out as fully opaque white:
    // its last two digits do not make the dot see-through.
    EXPECT_EQ(dots[3], QColor(255, 255, 255));

    EXPECT_FALSE(showsThemeFolderHint(themes, {}));
    // The hint depends on the selection being non-empty, not on whether its ids still exist.
    EXPECT_TRUE(showsThemeFolderHint(themes, {QUuid::createUuid()})); // only a deleted theme's id
    // Without any theme there is no hint, even with an id selected.
    EXPECT_FALSE(showsThemeFolderHint({}, {a.id}));
}

TEST(RasterPresetLogic, PresetsGroupByCategoryInFixedOrder)
{
    // A copy, since a custom preset is put in front of it further down.
    std::vector<ExportPreset> presets = ExportPreset::builtins();
    auto groups = presetsByCategory(presets);
    // Three groups and not four: a category without presets is left out, so the custom group is
    // missing until a custom preset exists.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, PresetCategory::web);
    EXPECT_EQ(groups[0].second.size(), 2u); // Web, Web Favicon
    EXPECT_EQ(groups[1].first, PresetCategory::iOS);
    EXPECT_EQ(groups[2].first, PresetCategory::android);
    EXPECT_EQ(groups[2].second.size(), 3u);

    presets.insert(presets.begin(), makeNewPreset()); // a custom preset listed first still goes last
    groups = presetsByCategory(presets);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[3].first, PresetCategory::custom);
    EXPECT_TRUE(presetsByCategory({}).empty());
}

// A new preset must pass the checks as it is, so that the editor opens with Save available. Each
// call makes a fresh id; two presets sharing one could not be told apart.
TEST(RasterPresetLogic, NewAndDuplicatePresets)
{
    const ExportPreset a = makeNewPreset();
    const ExportPreset b = makeNewPreset();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, "New preset");
    EXPECT_EQ(a.formats, std::vector<RasterFormat>{RasterFormat::png});
    EXPECT_EQ(a.scales, (std::vector<ExportScale>{ExportScale::x1(), ExportScale::x2()}));
    EXPECT_EQ(a.jpgBackgroundHex, "#FFFFFF");
    EXPECT_EQ(a.jpgQuality, 0.92);
    EXPECT_EQ(a.adaptiveIconBackgroundHex, "#FFFFFFFF");
    EXPECT_TRUE(a.problems().empty());

    // This built-in preset shows what a copy sheds: it is no longer built in, has no manifest and
    // moves to the custom category.
    const ExportPreset copy = makeDuplicatePreset(ExportPreset::builtinAndroidAdaptive());
    EXPECT_FALSE(copy.isBuiltin);
    EXPECT_EQ(copy.manifest, ManifestKind::none);
    EXPECT_EQ(copy.adaptiveIconBackgroundHex, "#FFFFFFFF");
    EXPECT_EQ(copy.category(), PresetCategory::custom);
    // The suffix is added each time, without looking for one already there or counting copies.
    EXPECT_EQ(makeDuplicatePreset(copy).name, ExportPreset::builtinAndroidAdaptive().name + " (copy) (copy)");
}

// Three formats times two scales give 6 files. WebP is counted here, although the planned files
// leave it out.
TEST(RasterPresetLogic, SummaryCountsEveryListedFormat)
{
    ExportPreset preset = makeNewPreset();
    preset.formats = {RasterFormat::png, RasterFormat::webp, RasterFormat::jpg};
    preset.outputStructure = OutputStructure::perScale;
    EXPECT_EQ(presetSummary(preset),
              (QStringList{QStringLiteral("Formats: PNG, WEBP, JPG"), QStringLiteral("Scales: 1x, 2x"),
                           QStringLiteral("Layout: perScale"), QStringLiteral("Files per export: 6")}));
}

// A chosen id is returned as it is, even when no preset in the list has it. The first preset is
// used only when nothing is chosen, and an empty list then gives no value.
TEST(RasterPresetLogic, PickerValueFallsBackToTheFirstPreset)
{
    const auto& builtins = ExportPreset::builtins();
    const Uuid stray = Uuid::random();
    EXPECT_EQ(pickerValue(std::nullopt, builtins), builtins.front().id);
    EXPECT_EQ(pickerValue(stray, builtins), stray);
    EXPECT_EQ(pickerValue(std::nullopt, {}), std::nullopt);
}

// Makes scales 1 to count, labelled "1x", "2x" and so on, so with the default single format the
// number of planned files equals count. The distinct labels keep the file names apart.
ExportPreset presetWithScales(int count, std::vector<RasterFormat> formats = {RasterFormat::png})
{
    ExportPreset preset = makeNewPreset();
    preset.formats = std::move(formats);
    preset.scales.clear();
    for (int i = 1; i <= count; ++i)
        preset.scales.push_back({double(i), std::to_string(i) + "x", std::nullopt});
    return preset;
}

// The rows stop at ten and the rest is only counted: 11 files give ten rows and "+ 1 more", 25
// give ten and "+ 15 more". At exactly ten there is no overflow line.
TEST(RasterPresetLogic, PreviewListsTenFilesThenAnOverflowLine)
{
    struct Case {
        int jobs;
        std::size_t rows;
        std::optional<QString> overflow;
    } cases[] = {{1, 1, std::nullopt}, {10, 10, std::nullopt}, {11, 10, QStringLiteral("+ 1 more")},
                 {25, 10, QStringLiteral("+ 15 more")}};
    for (const Case& c : cases) {
        PresetPreviewInputs in;
        in.selected = presetWithScales(c.jobs);
        in.documentLoaded = true;
        // Width and height differ, so swapped sides would show in the size text.
        in.viewBox = QRectF(0, 0, 24, 12);
        in.basename = QStringLiteral("logo");
        const PresetPreview preview = presetPreview(in);
        EXPECT_FALSE(preview.placeholder);
        EXPECT_EQ(preview.rows.size(), c.rows) << c.jobs;
        EXPECT_EQ(preview.overflow, c.overflow) << c.jobs;
        EXPECT_EQ(preview.rows.front(), (PlannedFileRow{QStringLiteral("PNG"), QStringLiteral("logo@1x.png"),
                                                        QStringLiteral("24\u00d712")}));
    }
}

TEST(RasterPresetLogic, PreviewOrderFoldersBaseSizeAndPlaceholders)
{
    PresetPreviewInputs in;
    // Two scales times three formats are six combinations, but WebP gets no row, which leaves
    // four.
    ExportPreset preset = presetWithScales(2, {RasterFormat::png, RasterFormat::webp, RasterFormat::jpg});
    preset.outputStructure = OutputStructure::perFormat;
    in.selected = preset;
    // No document is marked as loaded: batch mode alone is enough to get rows instead of a
    // placeholder.
    in.batchMode = true;
    // No view box, no size: a 256 × 256 base; a batch shows "{filename}" for each file.
    const PresetPreview preview = presetPreview(in);
    ASSERT_EQ(preview.rows.size(), 4u);
    // The rows run scale by scale, with the formats inside each scale in preset order. The
    // per-format layout adds the leading folder.
    const QStringList expected{QStringLiteral("png/{filename}@1x.png"), QStringLiteral("jpg/{filename}@1x.jpg"),
                               QStringLiteral("png/{filename}@2x.png"), QStringLiteral("jpg/{filename}@2x.jpg")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(preview.rows[std::size_t(i)].relativePath, expected[i]);
    // The last row belongs to scale 2: 256 * 2 = 512.
    EXPECT_EQ(preview.rows[3].pixelSize, QStringLiteral("512\u00d7512"));

    PresetPreviewInputs empty;
    empty.selected = preset;
    EXPECT_EQ(presetPreview(empty).placeholder, QStringLiteral("Open an SVG or folder first"));
    // With a document but no preset the second message is due; above, a preset without a document
    // gave the first.
    empty.documentLoaded = true;
    empty.selected.reset();
    EXPECT_EQ(presetPreview(empty).placeholder, QStringLiteral("Pick a preset"));

    // An astronomically large view box does not stop anything.
    PresetPreviewInputs huge;
    huge.selected = presetWithScales(1);
    huge.documentLoaded = true;
    huge.viewBox = QRectF(0, 0, 1e308, 1e308);
    // Only the row count is checked: the planned file stays listed even when its size is far
    // beyond what an int can hold.
    EXPECT_EQ(presetPreview(huge).rows.size(), 1u);
}

// A total of zero must give a fraction of 0 and not the NaN of 0 / 0. The quarter, 3 of 12, is
// exact in binary, so comparing doubles for equality is sound.
TEST(ProgressLogic, TextsAndFraction)
{
    struct Case {
        ExportProgress progress;
        double fraction;
        const char* count;
        std::optional<QString> file;
    } cases[] = {
        {{0, 0, std::nullopt}, 0.0, "0 / 0 files", std::nullopt},
        {{3, 12, std::nullopt}, 0.25, "3 / 12 files", std::nullopt},
        {{12, 12, std::nullopt}, 1.0, "12 / 12 files", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressBarFraction(c.progress), c.fraction) << c.count;
        EXPECT_EQ(progressCountLine(c.progress), QString::fromUtf8(c.count));
        EXPECT_EQ(progressFileLine(c.progress), c.file);
    }
    // With no progress reported yet, the sheet shows 0 of 1: an empty bar with a total that is not
    // zero.
    const ExportProgress none = presentedProgress(std::nullopt);
    EXPECT_EQ(progressCountLine(none), QStringLiteral("0 / 1 files"));
    EXPECT_EQ(progressBarFraction(none), 0.0);
    EXPECT_EQ(progressFileLine(none), std::nullopt);

    ExportJob job;
    job.outputURL = "/very/long/folder/name/that/goes/on/android/mipmap-xxxhdpi/ic_launcher_foreground.png";
    // Only the last part of the path is shown; the folders would make the line too long.
    EXPECT_EQ(progressFileLine(ExportProgress{4, 9, job}), QStringLiteral("ic_launcher_foreground.png"));
}

} // namespace
} // namespace norv
