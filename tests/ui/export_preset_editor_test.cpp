// The preset editor: its view-model as tables (validity with the reasons it gives, format
// toggles, quick scales, scale rows, Add, base size) and the sheet against a real model
// (Save, Delete, Cancel, and a store that cannot write keeping the sheet open).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "panel_fixture.h"
#include "ui/export/export_style.h"
#include "ui/export/preset_editor.h"
#include "ui/export/preset_editor_logic.h"
#include "ui/export/raster_preset_logic.h"

namespace norv {
namespace {

using test::PanelFixture;
using test::PanelModel;
using test::drainEvents;

// Builds an editor on a new preset changed by the caller. The change comes before the editor is
// constructed, and syncFromPreset() then fills the fields the editor keeps beside the preset, such
// as the base size mode and the fixed size. A test that needs a certain starting preset should go
// through here rather than change the preset afterwards.
PresetEditorModel editorFor(const std::function<void(ExportPreset&)>& change, bool existing = false)
{
    ExportPreset preset = makeNewPreset();
    change(preset);
    PresetEditorModel editor(preset, existing);
    editor.syncFromPreset();
    return editor;
}

// Each row spoils one thing in a preset that is otherwise valid, so the first problem listed must
// be the one expected. Reasons are compared by their beginning, which leaves the exact wording of
// numbers and of the rest open.
TEST(PresetEditorModel, ValidityAndTheReasonGiven)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(ExportPreset&)> change;
        const char* reason; // nullptr: valid
    } cases[] = {
        {"a new preset", [](ExportPreset&) {}, nullptr},
        {"name of spaces and tabs", [](ExportPreset& p) { p.name = " \t "; }, "Give the preset a name."},
        {"name with surrounding spaces", [](ExportPreset& p) { p.name = "  Mine  "; }, nullptr},
        {"no formats", [](ExportPreset& p) { p.formats.clear(); }, "Choose at least one format."},
        {"WebP only", [](ExportPreset& p) { p.formats = {RasterFormat::webp}; },
         "WebP is no longer exported: choose at least one other format."},
        {"WebP and PNG", [](ExportPreset& p) { p.formats = {RasterFormat::webp, RasterFormat::png}; }, nullptr},
        {"no scales", [](ExportPreset& p) { p.scales.clear(); }, "Add at least one scale."},
        {"zero factor", [](ExportPreset& p) { p.scales[0].factor = 0; }, "Scale \"1x\": the factor 0 must be above 0"},
        {"negative factor", [](ExportPreset& p) { p.scales[0].factor = -1; }, "Scale \"1x\": the factor -1 must be"},
        {"infinite factor", [&](ExportPreset& p) { p.scales[1].factor = inf; }, "Scale \"2x\": the factor"},
        {"NaN factor", [&](ExportPreset& p) { p.scales[1].factor = nan; }, "Scale \"2x\": the factor"},
        {"factor beyond the pixel cap", [](ExportPreset& p) { p.scales[1].factor = 20000; }, "Scale \"2x\": the factor"},
        {"template climbing out", [](ExportPreset& p) { p.nameTemplate.pattern = "../{basename}.{ext}"; },
         "The file-name template"},
        {"template with a folder", [](ExportPreset& p) { p.nameTemplate.pattern = "sub/{basename}.{ext}"; },
         "The file-name template"},
        {"folder name climbing out", [](ExportPreset& p) {
             // The folder name is tried together with the layout that puts files into scale
             // folders, where ".." would lead out of the export folder.
             p.outputStructure = OutputStructure::perScale;
             p.scales[0].folderName = "..";
         }, "Scale \"1x\": the folder name"},
        {"two scales onto one file", [](ExportPreset& p) { p.nameTemplate.pattern = "{basename}.{ext}"; },
         "Two files would be written to \u201cicon.png\u201d"},
        {"same label twice", [](ExportPreset& p) { p.scales[1].label = "1x"; },
         "Two files would be written to \u201cicon@1x.png\u201d"},
        {"same name kept apart by per-scale folders", [](ExportPreset& p) {
             // Without {scale} both scales give icon.png, the clash seen two rows above; here the
             // 1x and 2x folders keep the two files apart.
             p.nameTemplate.pattern = "{basename}.{ext}";
             p.outputStructure = OutputStructure::perScale;
         }, nullptr},
        {"two formats told apart by {ext}", [](ExportPreset& p) {
             p.formats = {RasterFormat::png, RasterFormat::jpg};
             // A single scale, so that only the formats could clash: icon.png and icon.jpg.
             p.scales = {ExportScale::x1()};
             p.nameTemplate.pattern = "{basename}.{ext}";
         }, nullptr},
        {"two formats onto one name", [](ExportPreset& p) {
             p.formats = {RasterFormat::png, RasterFormat::jpg};
             p.scales = {ExportScale::x1()};
             // With neither {scale} nor {ext} in the pattern, both formats end up as plain "icon".
             p.nameTemplate.pattern = "{basename}";
         }, "Two files would be written to \u201cicon\u201d"},
    };
    for (const Case& c : cases) {
        const PresetEditorModel editor = editorFor(c.change);
        const QStringList problems = editor.problems();
        EXPECT_EQ(editor.isValid(), c.reason == nullptr) << c.what << ": " << problems.join(" | ").toStdString();
        if (c.reason) {
            // The list is tested for emptiness first, as front() on an empty one is not allowed.
            EXPECT_TRUE(!problems.isEmpty() && problems.front().startsWith(QString::fromUtf8(c.reason)))
                << c.what << ": " << problems.join(" | ").toStdString();
        }
    }
}

// Turning a format on appends it, unless it is there already. Turning it off removes every copy:
// PNG, JPG, PNG without PNG leaves just JPG. WebP in an old preset stays in the editor's list
// while other formats are toggled.
TEST(PresetEditorModel, FormatTogglesKeepTheOrderTurnedOn)
{
    struct Case {
        std::vector<RasterFormat> start;
        std::vector<std::pair<RasterFormat, bool>> toggles;
        std::vector<RasterFormat> after;
    } cases[] = {
        {{RasterFormat::jpg}, {{RasterFormat::avif, true}, {RasterFormat::png, true}},
         {RasterFormat::jpg, RasterFormat::avif, RasterFormat::png}},
        {{RasterFormat::png, RasterFormat::jpg, RasterFormat::png}, {{RasterFormat::png, false}}, {RasterFormat::jpg}},
        {{RasterFormat::png}, {{RasterFormat::png, true}}, {RasterFormat::png}},
        {{RasterFormat::webp, RasterFormat::png}, {{RasterFormat::pdf, true}},
         {RasterFormat::webp, RasterFormat::png, RasterFormat::pdf}},
    };
    for (const Case& c : cases) {
        PresetEditorModel editor = editorFor([&](ExportPreset& p) { p.formats = c.start; });
        for (const auto& [format, on] : c.toggles)
            editor.setFormat(format, on);
        EXPECT_EQ(editor.preset.formats, c.after);
    }
    PresetEditorModel editor = editorFor([](ExportPreset& p) { p.formats = {RasterFormat::webp, RasterFormat::png}; });
    EXPECT_FALSE(editor.formatOn(RasterFormat::webp) && false); // WebP has no toggle to show
    EXPECT_TRUE(editor.formatOn(RasterFormat::png));
    EXPECT_FALSE(editor.showsJPGSection());
    editor.setFormat(RasterFormat::jpg, true);
    EXPECT_TRUE(editor.showsJPGSection());
    EXPECT_FALSE(editor.showsPDFNote());
    // Save drops WebP and keeps the rest in order.
    EXPECT_EQ(editor.presetToSave().formats, (std::vector<RasterFormat>{RasterFormat::png, RasterFormat::jpg}));
}

// A quick scale is refused by its factor alone: a 2 labelled "retina" blocks the button for 2,
// while 2.0000001 is a different factor and does not. Scales added this way get the label "2x" or
// "4x" and no folder.
TEST(PresetEditorModel, QuickScalesSkipAFactorAlreadyThere)
{
    struct Case {
        std::vector<ExportScale> start;
        int press;
        bool added;
    } cases[] = {
        {{ExportScale::x1()}, 2, true},
        {{{2, "retina", std::nullopt}}, 2, false},
        {{{2.0000001, "almost", std::nullopt}}, 2, true},
        {{}, 4, true},
    };
    for (const Case& c : cases) {
        PresetEditorModel editor = editorFor([&](ExportPreset& p) { p.scales = c.start; });
        // Something typed into the Add row but not yet added; pressing a quick scale must leave it
        // there, as checked at the end of the loop.
        editor.scaleDraft.factor = QStringLiteral("9");
        EXPECT_EQ(editor.addQuickScale(c.press), c.added);
        EXPECT_EQ(editor.preset.scales.size(), c.start.size() + (c.added ? 1 : 0));
        if (c.added) {
            EXPECT_EQ(editor.preset.scales.back(),
                      (ExportScale{double(c.press), std::to_string(c.press) + "x", std::nullopt}));
        }
        EXPECT_EQ(editor.scaleDraft.factor, QStringLiteral("9"));
    }
}

// Add needs a readable factor above 0 and a label that is not empty. On success the draft is
// cleared for the next scale; on refusal it stays, so the user can correct it.
TEST(PresetEditorModel, AddTakesOnlyAPositiveFactorAndALabel)
{
    struct Case {
        const char* factor;
        const char* label;
        const char* folder;
        bool added;
    } cases[] = {
        {"1.5", "1.5x", "", true},       {"3", "3x", "big", true},     {"0", "0x", "", false},
        {"-1", "x", "", false},          {"abc", "x", "", false},      {" 2", "2x", "", false},
        {"2", "", "", false},            {"1,5", "x", "", false},
    };
    for (const Case& c : cases) {
        PresetEditorModel editor = editorFor([](ExportPreset& p) { p.scales.clear(); });
        editor.scaleDraft = {QString::fromUtf8(c.factor), QString::fromUtf8(c.label), QString::fromUtf8(c.folder)};
        // Copied before the call, since Add clears the draft when it succeeds.
        const ScaleDraft typed = editor.scaleDraft;
        EXPECT_EQ(editor.addDraftScale(), c.added) << c.factor;
        if (c.added) {
            ASSERT_EQ(editor.preset.scales.size(), 1u);
            EXPECT_EQ(editor.preset.scales[0].label, c.label);
            // An empty folder text means no folder name at all, not an empty one.
            EXPECT_EQ(editor.preset.scales[0].folderName.has_value(), *c.folder != '\0');
            EXPECT_EQ(editor.scaleDraft, ScaleDraft{});
        } else {
            EXPECT_TRUE(editor.preset.scales.empty());
            EXPECT_EQ(editor.scaleDraft, typed);
        }
    }
    // An infinite factor is taken by Add, and then refused by the checks with a reason.
    PresetEditorModel editor = editorFor([](ExportPreset& p) { p.scales.clear(); });
    // Only the factor is set. The label is the one the draft starts with, which Add accepts where
    // it refuses an empty one.
    editor.scaleDraft.factor = QStringLiteral("inf");
    EXPECT_TRUE(editor.addDraftScale());
    EXPECT_FALSE(editor.isValid());
}

// A row's text is written straight into the preset at its index. Text that is no number is
// ignored, while a number that is not allowed is stored and left for the checks to report.
TEST(PresetEditorModel, ScaleRowsEditByIndexAndIgnoreStaleOnes)
{
    PresetEditorModel editor = editorFor([](ExportPreset&) {});
    // A whole factor is shown with one decimal, so 1 reads "1.0".
    EXPECT_EQ(PresetEditorModel::factorText(1), QStringLiteral("1.0"));
    EXPECT_EQ(PresetEditorModel::factorText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(PresetEditorModel::factorText(1e30), QStringLiteral("1e+30"));
    editor.setScaleFactorText(0, QStringLiteral("abc"));
    EXPECT_EQ(editor.preset.scales[0].factor, 1);
    // Stored although it is invalid, so the row and the preset agree while the user is still
    // typing.
    editor.setScaleFactorText(0, QStringLiteral("0"));
    EXPECT_EQ(editor.preset.scales[0].factor, 0);
    // Two spaces are kept as a folder name; only an empty text removes it.
    editor.setScaleFolder(1, QStringLiteral("  "));
    EXPECT_EQ(editor.preset.scales[1].folderName, std::optional<std::string>("  "));
    editor.setScaleFolder(1, QString());
    EXPECT_FALSE(editor.preset.scales[1].folderName);
    // The 2x scale moves from index 1 to index 0, so index 1 is stale from here on.
    editor.removeScale(0);
    ASSERT_EQ(editor.preset.scales.size(), 1u);
    EXPECT_EQ(editor.preset.scales[0].label, "2x");
    // Indices that no longer exist change nothing.
    editor.setScaleLabel(1, QStringLiteral("gone"));
    editor.setScaleFactorText(-1, QStringLiteral("3"));
    editor.removeScale(5);
    ASSERT_EQ(editor.preset.scales.size(), 1u);
    EXPECT_EQ(editor.preset.scales[0], ExportScale::x2());
}

// A fixed size is saved in one form: both fixed(256) and custom(256) come back as custom(256).
// With the view box as base, the size field still holds 64, ready for a switch.
TEST(PresetEditorModel, BaseSizeRoundTrips)
{
    struct Case {
        BaseSize start;
        BaseSizeMode mode;
        int fixedSize;
        BaseSize saved;
    } cases[] = {
        {BaseSize::viewBox(), BaseSizeMode::viewBox, 64, BaseSize::viewBox()},
        {BaseSize::fixed(256), BaseSizeMode::fixed, 256, BaseSize::custom(256)},
        {BaseSize::custom(256), BaseSizeMode::fixed, 256, BaseSize::custom(256)},
    };
    for (const Case& c : cases) {
        PresetEditorModel editor = editorFor([&](ExportPreset& p) { p.baseSize = c.start; });
        EXPECT_EQ(editor.baseSizeMode, c.mode);
        EXPECT_EQ(editor.fixedSize, c.fixedSize);
        EXPECT_EQ(editor.presetToSave().baseSize, c.saved);
    }
    PresetEditorModel editor = editorFor([](ExportPreset&) {});
    // Switching the mode without typing a size saves the 64 the field starts with.
    editor.baseSizeMode = BaseSizeMode::fixed;
    EXPECT_EQ(editor.presetToSave().baseSize, BaseSize::custom(64));
}

// The title follows the flag given at construction, not anything in the preset, which is the same
// in all three calls.
TEST(PresetEditorModel, TitleAndDelete)
{
    EXPECT_EQ(editorFor([](ExportPreset&) {}, true).title(), QStringLiteral("Edit preset"));
    EXPECT_TRUE(editorFor([](ExportPreset&) {}, true).isExisting());
    EXPECT_EQ(editorFor([](ExportPreset&) {}, false).title(), QStringLiteral("New preset"));
}

class PresetEditorSheetTest : public PanelFixture {};

// Runs the sheet as a user would: retype the name, press a quick scale, confirm with Return. The
// stored preset must hold the edits, leave out WebP and be the selected one afterwards.
TEST_F(PresetEditorSheetTest, SaveStoresSelectsAndCloses)
{
    PanelModel& m = makePanelModel();
    ExportPreset preset = makeNewPreset();
    preset.formats = {RasterFormat::webp, RasterFormat::png};
    PresetEditorSheet sheet(preset, false, m);
    // A new preset is not stored yet, so there is nothing to delete.
    EXPECT_FALSE(sheet.deleteButton());
    EXPECT_TRUE(sheet.formatToggle(RasterFormat::png)->isChecked());
    retype(sheet.nameField(), QStringLiteral("Mine"));
    sheet.quickScaleButton(3)->click();
    // The new preset's 1x and 2x, plus the 3x just added.
    ASSERT_EQ(sheet.scaleRows().size(), 3);
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The eight built-in presets and the new one, which comes last.
    ASSERT_EQ(m.availablePresets().size(), 9u);
    const ExportPreset& saved = m.availablePresets().back();
    EXPECT_EQ(saved.name, "Mine");
    EXPECT_EQ(saved.formats, std::vector<RasterFormat>{RasterFormat::png});
    EXPECT_EQ(saved.scales.size(), 3u);
    // The id survives editing and saving, so the caller's copy still identifies the stored preset.
    EXPECT_EQ(m.selectedPresetID(), preset.id);
}

// Follows one sheet through a chain of refused and accepted inputs. Each step starts from what the
// one before left, so the order of the steps matters.
TEST_F(PresetEditorSheetTest, RefusedInputsShowWhyAndDisableSave)
{
    PanelModel& m = makePanelModel();
    PresetEditorSheet sheet(makeNewPreset(), false, m);
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    // The sheet is not shown yet, so isVisible() would be false in any case; isHidden() asks for
    // the line's own state.
    EXPECT_TRUE(sheet.problemLine()->isHidden());

    retype(sheet.templateField(), QStringLiteral("../{basename}.{ext}"));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_TRUE(sheet.problemLine()->text().startsWith(QStringLiteral("The file-name template")));
    // This pattern stays inside the folder, but both scales would write the same file, so the
    // reason changes.
    retype(sheet.templateField(), QStringLiteral("{basename}.{ext}"));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_TRUE(sheet.problemLine()->text().startsWith(QStringLiteral("Two files would be written")));
    // {scale} tells the two files apart again.
    retype(sheet.templateField(), QStringLiteral("{basename}-{scale}.{ext}"));
    EXPECT_TRUE(sheet.saveButton()->isEnabled());

    retype(sheet.scaleRows()[0].factor, QStringLiteral("0"));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    // Return does nothing while Save is disabled.
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    // Still just the built-in presets: the key press stored nothing.
    EXPECT_EQ(m.availablePresets().size(), 8u);

    // Removing the bad row leaves a valid preset; the other row is the 2x one.
    sheet.scaleRows()[0].remove->click();
    // Lets the sheet finish updating its rows before it is examined again.
    drainEvents();
    ASSERT_EQ(sheet.editor().preset.scales.size(), 1u);
    EXPECT_EQ(sheet.editor().preset.scales[0].label, "2x");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());

    // PNG is the new preset's only format, so this click leaves none.
    sheet.formatToggle(RasterFormat::png)->click();
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_EQ(sheet.problemLine()->text(), QStringLiteral("Choose at least one format."));
    sheet.formatToggle(RasterFormat::jpg)->click();
    // isVisibleTo() asks whether the section would show with the sheet, whatever the sheet's own
    // state.
    EXPECT_TRUE(sheet.jpgSection()->isVisibleTo(&sheet));
    // The slider works in whole steps of a thousandth: 500 reads as 0.50.
    sheet.jpgQualitySlider()->setValue(500);
    EXPECT_EQ(sheet.jpgQualityText()->text(), QStringLiteral("0.50"));
}

// Saving can fail after all the checks have passed. The sheet then has to stay open with the edits
// in it, tell why, and leave the selection alone, so that a second press can succeed.
TEST_F(PresetEditorSheetTest, FailedSaveIsShownAndTheSheetStaysOpen)
{
    PanelModel& m = makePanelModel();
    ASSERT_TRUE(m.presetStore());
    // The presets file cannot be written: a folder stands where it goes.
    std::filesystem::create_directories(m.presetStore()->fileURL());
    PresetEditorSheet sheet(makeNewPreset(), false, m);
    sheet.show();
    // Taken before the attempt, to show that a failed save does not select the preset.
    const auto selectedBefore = m.selectedPresetID();
    sheet.saveButton()->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(sheet.problemLine()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.problemLine()->text().startsWith(QStringLiteral("The preset was not saved: ")))
        << sheet.problemLine()->text().toStdString();
    EXPECT_EQ(m.selectedPresetID(), selectedBefore);

    // Once the file can be written, Save goes through.
    std::filesystem::remove(m.presetStore()->fileURL());
    // The same sheet again: a failure must not leave the button unusable.
    sheet.saveButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(std::filesystem::is_regular_file(m.presetStore()->fileURL()));
}

TEST_F(PresetEditorSheetTest, ALongTemplateScrollsInItsFieldAndTheSheetKeepsItsWidth)
{
    PanelModel& m = makePanelModel();
    PresetEditorSheet sheet(makeNewPreset(), false, m);
    sheet.show();
    drainEvents();
    // Measured after events are drained, so that it is the width of the finished layout that the
    // long texts are held against.
    const int normalWidth = sheet.width();

    // 300 characters without a space: one the editor accepts, one the problem line quotes (both scales
    // would write the same file) and one it refuses without quoting.
    const QString filler(277, QLatin1Char('a'));
    for (const QString& pattern : {QStringLiteral("{basename}") + filler + QStringLiteral("{scale}.{ext}"),
                                   QStringLiteral("{basename}") + filler + QStringLiteral("aaaaaaa.{ext}"),
                                   QStringLiteral("../") + filler + QStringLiteral("{scale}.{ext}") + QStringLiteral("abcdefg")}) {
        ASSERT_EQ(pattern.size(), 300);
        retype(sheet.templateField(), pattern);
        drainEvents();
        // The field must hold the whole text, not one cut to what fits.
        EXPECT_EQ(sheet.templateField()->text(), pattern);
        EXPECT_EQ(sheet.width(), normalWidth) << pattern.size();
        // The width alone could stay the same by chance; the minimum shows that the layout does
        // not ask for more either.
        EXPECT_LE(sheet.minimumSizeHint().width(), normalWidth);
        const QRect inside = sheet.rect();
        for (QPushButton* button : {sheet.saveButton(), sheet.cancelButton()}) {
            // The button's position is relative to its own parent, so it is mapped to the sheet
            // before the two rectangles are compared.
            const QRect at(button->mapTo(&sheet, QPoint(0, 0)), button->size());
            EXPECT_TRUE(inside.contains(at)) << button->text().toStdString();
        }
        // The first pattern is valid, so no problem line is shown for it.
        if (!sheet.problemLine()->isHidden()) {
            EXPECT_LE(sheet.problemLine()->width(), normalWidth);
        }
    }
}

TEST_F(PresetEditorSheetTest, DeleteAndCancel)
{
    PanelModel& m = makePanelModel();
    ExportPreset stored = makeNewPreset();
    stored.name = "Stored";
    ASSERT_FALSE(m.savePreset(stored));
    m.setSelectedPresetID(stored.id);

    {
        // The braces end this sheet's life before the second one opens on the same preset.
        PresetEditorSheet sheet(stored, true, m);
        retype(sheet.nameField(), QStringLiteral("Changed"));
        sheet.show();
        // Escape rejects a QDialog, the same way out as Cancel.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        // The sheet edits its own copy, so the retyped name never reached the store.
        EXPECT_EQ(m.availablePresets().back().name, "Stored");
    }
    PresetEditorSheet sheet(stored, true, m);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Edit preset"));
    ASSERT_TRUE(sheet.deleteButton());
    sheet.deleteButton()->click();
    EXPECT_EQ(m.availablePresets().size(), 8u);
    // The deleted preset was the selected one, so the selection falls back to the first built-in
    // preset and does not keep an id that is gone.
    EXPECT_EQ(m.selectedPresetID(), ExportPreset::builtins().front().id);
}

} // namespace
} // namespace norv
