// The export window against a model over a fake canvas: appearance, the mode picker and the
// preview titles, the action bar's labels, enabling and actions, the single-image controls,
// theme variants shared by two modes, the preset controls and editor, the slots for the
// Quick Export and code pieces, and the progress sheet widget.
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QToolTip>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

#include "model/export/export_environment.h"
#include "panel_fixture.h"
#include "ui/export/export_style.h"
#include "ui/export/export_window.h"
#include "ui/export/preset_editor.h"
#include "ui/export/progress_sheet.h"
#include "ui/export/quick_export_section.h"
#include "ui/export/raster_preset_mode.h"
#include "ui/export/single_image_mode.h"
#include "ui/export/theme_variants.h"
#include "ui/main/plain_text_policy.h"
#include "ui_contrast.h"

namespace norv {
namespace {

using test::PanelFixture;
using test::PanelModel;
using test::drainEvents;

// The drawing is 15 by 15, and the expected sizes further down are multiples of that: 45 × 45 at
// 3x, and 15×15 and 30×30 for the 1x and 2x preset rows. Changing its size means changing those
// strings too.
const QString kIcon = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"15\" height=\"15\" viewBox=\"0 0 15 15\">"
    "<rect width=\"15\" height=\"15\" fill=\"#336699\"/></svg>");

// Folder panels that record whether the export window was still shown when they were asked.
class RecordingPrompts final : public ExportPrompts {
public:
    // A QPointer turns null when the window is destroyed, so the visibility check below never
    // touches a dead widget. Left unset, it is null as well, and titles are then recorded without
    // the suffix.
    QPointer<QWidget> window;
    QStringList asked;
    // Returning no folder acts like a dismissed panel, so the tests reach the point of asking
    // without needing a real folder to write to.
    std::optional<QUrl> chooseExportFolder(const QString& title, const QString&) override
    {
        // The parentheses around the conditional are needed because + binds tighter than ?:. A
        // title recorded without the suffix means the window was hidden, or not set, at the moment
        // of asking.
        asked << title + (window && window->isVisible() ? QStringLiteral(" (window shown)") : QString());
        return std::nullopt;
    }
    bool confirmReplace(const QString&, const QString&) override { return false; }
};

class ExportWindowTest : public PanelFixture {
protected:
    PanelModel& openDocument()
    {
        PanelModel& m = makePanelModel();
        m.ingest(kIcon, QStringLiteral("logo.svg"));
        m.setSourceURL(QUrl::fromLocalFile(QStringLiteral("/tmp/logo.svg")));
        settle();
        return m;
    }
};

TEST_F(ExportWindowTest, AppearanceAppliesAPendingCodeTabOnce)
{
    PanelModel& m = makePanelModel();
    ExportWindow window(m);
    // The tab is requested while the window is still hidden, so it has to wait in the model until
    // show() takes it up.
    m.setExportSheetInitialTab(QStringLiteral("code"));
    window.show();
    EXPECT_EQ(window.state().mode, ExportMode::code);
    // The picker's segments are numbered 0 for single image, 1 for preset and 2 for code. The
    // other tests click them by these numbers.
    EXPECT_EQ(window.modePicker()->current(), 2);
    // Taking up the request also clears it. If it stayed set, the next showing would force the
    // code tab again.
    EXPECT_FALSE(m.exportSheetInitialTab());
    EXPECT_EQ(window.previewTitle()->text(), QStringLiteral("Generated files"));
    // isVisibleTo(&window) asks whether the widget would show if the window did, so the answer
    // depends on the chosen mode and not on the window's own visibility.
    EXPECT_TRUE(window.codePreviewPicker()->isVisibleTo(&window));

    // An unknown value stays pending and changes nothing.
    window.hide();
    m.setExportSheetInitialTab(QStringLiteral("nonsense"));
    window.show();
    // The mode is still code from the first showing, which shows that hiding the window does not
    // reset it.
    EXPECT_EQ(window.state().mode, ExportMode::code);
    EXPECT_EQ(m.exportSheetInitialTab(), QStringLiteral("nonsense"));

    // A tab asked for while the window is already shown applies at once.
    m.setExportSheetInitialTab(QStringLiteral("preset"));
    EXPECT_EQ(window.state().mode, ExportMode::preset);
    EXPECT_FALSE(m.exportSheetInitialTab());
}

TEST_F(ExportWindowTest, WithoutADocumentOnlyCopyIsEnabled)
{
    PanelModel& m = makePanelModel();
    ExportWindow window(m);
    window.show();
    EXPECT_TRUE(window.leftButton()->isVisibleTo(&window));
    // In single-image mode the left button is the copy button. It stays enabled with nothing open,
    // while the primary button does not.
    EXPECT_TRUE(window.leftButton()->isEnabled());
    EXPECT_FALSE(window.primaryButton()->isEnabled());
    for (int mode : {1, 2}) {
        window.modePicker()->segment(mode)->click();
        EXPECT_FALSE(window.leftButton()->isVisibleTo(&window));
        EXPECT_FALSE(window.primaryButton()->isEnabled()) << mode;
    }
    EXPECT_EQ(window.presetOutputList()->placeholderText(), QStringLiteral("Open an SVG or folder first"));
}

TEST_F(ExportWindowTest, BatchLabelsCarryTheFileCount)
{
    PanelModel& m = makePanelModel();
    std::vector<BatchFile> files;
    for (int i = 0; i < 12; ++i)
        files.push_back({QStringLiteral("/tmp/f%1.svg").arg(i), QUrl::fromLocalFile(QStringLiteral("/tmp/f%1.svg").arg(i)), kIcon, {}, {}});
    // Twelve entries are enough to tell the file count from other small numbers in the labels.
    // Each entry carries its SVG text itself.
    m.setBatchSession(files);
    m.setBatchMode(true);
    ExportWindow window(m);
    window.show();
    window.modePicker()->segment(1)->click();
    EXPECT_EQ(window.primaryButton()->text(), QStringLiteral("Export Batch (12 files)\u2026"));
    EXPECT_TRUE(window.primaryButton()->isEnabled());
    // The filled button keeps room on both sides of its text, whatever the text.
    for (QPushButton* button : {window.primaryButton(), window.findChild<QPushButton*>(QStringLiteral("CancelButton"))}) {
        // findChild() gives null when no button has that object name, so this stops the test
        // before the pointer is used.
        ASSERT_TRUE(button);
        settle();
        // What is left of the button's width after its text must be at least 24 pixels, which is
        // 12 on each side when the text is centred.
        const int room = button->width() - button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_GE(room, 2 * 12) << button->text().toStdString();
    }
    EXPECT_EQ(window.previewTitle()->text(), QStringLiteral("Output files (per source file)"));
    EXPECT_EQ(window.previewCount()->text(), QStringLiteral("12 source files"));
    // In a batch the row keeps the {filename} placeholder, because one row stands for the outputs
    // of twelve differently named sources.
    EXPECT_TRUE(window.presetOutputList()->rowTexts().front().contains(QStringLiteral("{filename}@1x.png")));
    window.modePicker()->segment(2)->click();
    EXPECT_EQ(window.primaryButton()->text(), QStringLiteral("Generate (12 files)\u2026"));
    // Twelve files are not enough to generate: no codegen preset is selected yet.
    // SlotsAndTheGenerateHook shows the button becoming enabled once one is.
    EXPECT_FALSE(window.primaryButton()->isEnabled());
    EXPECT_EQ(window.previewTitle()->text(), QStringLiteral("Generated files (whole batch)"));
    EXPECT_FALSE(window.previewCount()->isVisibleTo(&window));
}

TEST_F(ExportWindowTest, SingleImageScaleBackgroundAndName)
{
    PanelModel& m = openDocument();
    ExportWindow window(m);
    window.show();
    SingleImageSettings* single = window.singleSettings();
    single->scaleButton(3)->click();
    EXPECT_EQ(window.state().settings.scale, 3);
    EXPECT_TRUE(single->scaleButton(3)->property("tinted").toBool());
    // Clicking a fixed scale leaves the custom field's text alone, so the field may show 2 while
    // the scale in use is 3.
    EXPECT_EQ(single->customScaleField()->text(), QStringLiteral("2"));
    // 15 × 3 = 45 on both sides.
    EXPECT_EQ(single->outputLine()->text(), QStringLiteral("Output: 45 \u00d7 45 px"));

    // Return in the field commits the scale and starts no export.
    retype(single->customScaleField(), QStringLiteral("1.5"));
    QTest::keyClick(single->customScaleField(), Qt::Key_Return);
    // 1.5 has an exact binary form, so comparing the floating-point scale for equality is sound
    // here.
    EXPECT_EQ(window.state().settings.scale, 1.5);
    for (int f : {1, 2, 3})
        EXPECT_FALSE(single->scaleButton(f)->property("tinted").toBool());
    // 15 × 1.5 = 22.5, and the expected size is 22, not 23.
    EXPECT_EQ(single->outputLine()->text(), QStringLiteral("Output: 22 \u00d7 22 px"));
    // The suffix carries a whole number, so a scale of 1.5 is named @1x.
    EXPECT_EQ(window.singlePreview()->filenameText(), QStringLiteral("logo@1x.png"));
    // Edits in the window change only its own state. The model's last export keeps scale 2, and
    // that is the value the reopening at the end of this test returns to.
    EXPECT_EQ(m.lastExport().scale, 2);
    retype(single->customScaleField(), QStringLiteral("abc"));
    QTest::keyClick(single->customScaleField(), Qt::Key_Return);
    // Text that is not a number leaves the last valid scale in force, while the field keeps
    // showing what was typed.
    EXPECT_EQ(window.state().settings.scale, 1.5);

    single->backgroundButton(ExportBackground::custom)->click();
    EXPECT_TRUE(single->colorWell()->isVisibleTo(&window));
    single->backgroundButton(ExportBackground::transparent)->click();
    EXPECT_FALSE(single->colorWell()->isVisibleTo(&window));

    // Segment 1 is the SVG format. Scale and background apply to raster output only, so those
    // sections give way to the note and the file name is empty.
    single->formatPicker()->segment(1)->click();
    EXPECT_TRUE(single->svgNote()->isVisibleTo(&window));
    EXPECT_FALSE(single->rasterSections()->isVisibleTo(&window));
    EXPECT_TRUE(window.singlePreview()->filenameText().isEmpty());

    // A change not exported is back at lastExport after the next appearance; the custom
    // scale text is not.
    window.hide();
    window.show();
    EXPECT_EQ(window.state().settings.scale, 2);
    EXPECT_EQ(window.state().settings.format, ExportFormat::png);
    EXPECT_EQ(single->customScaleField()->text(), QStringLiteral("abc"));
}

// A designer's long file name stays inside the preview at the window's narrowest: the chip
// shows it cut in its middle (its start and its "@2x.png" end stay), its tooltip the whole.
TEST_F(ExportWindowTest, ALongFileNameStaysInsideThePreview)
{
    PanelModel& m = openDocument();
    const QString base = QStringLiteral("application-typescript-icon-for-the-marketing-site-hero-banner-final-final-v7");
    m.setSourceURL(QUrl::fromLocalFile(QStringLiteral("/tmp/") + base + QStringLiteral(".svg")));
    ExportWindow window(m);
    // The minimum size hint is the hardest case for the name: at any greater width there is more
    // room for it.
    window.resize(window.minimumSizeHint());
    window.show();
    settle();
    SingleImagePreview* preview = window.singlePreview();
    const QString whole = base + QStringLiteral("@2x.png");
    // This checks the full name first, so that a cut in the shown name can only come from
    // shortening. The @2x part comes from the starting scale of 2.
    ASSERT_EQ(preview->filenameText(), whole);
    const QString shown = preview->shownFilename();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("application-"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("@2x.png"))) << shown.toStdString();
    // The measurement holds only while this font, the system's fixed font at 10 pixels, matches
    // the one the preview draws the name with.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    // The shortened text plus 28 pixels (2 × 6 and 2 × 8) must fit in the preview's width.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown) + 2 * 6 + 2 * 8, preview->width());
    // A help event sent directly replaces the wait for a hover. It needs the same point twice, in
    // widget and in screen coordinates, and the point must lie on the chip near the bottom left.
    QHelpEvent help(QEvent::ToolTip, QPoint(20, preview->height() - 16), preview->mapToGlobal(QPoint(20, preview->height() - 16)));
    QApplication::sendEvent(preview, &help);
    // Converting both sides to std::string makes a failure print readable text.
    EXPECT_EQ(QToolTip::text().toStdString(), plainToolTip(whole).toStdString());
    // Qt has one tooltip for the whole application, so it is hidden here to keep it from lingering
    // into later checks.
    QToolTip::hideText();
    // Wide enough, the whole name shows and there is no tooltip to tell it.
    window.resize(1400, 700);
    settle();
    EXPECT_EQ(preview->shownFilename(), whole);
}

// The Remapped SVG preview's "<svg>…</svg>" reads on its checkerboard in both appearances.
TEST_F(ExportWindowTest, TheSVGPreviewTextReadsInBothAppearances)
{
    PanelModel& m = openDocument();
    ExportWindow window(m);
    window.resize(720, 560);
    window.show();
    window.singleSettings()->formatPicker()->segment(1)->click();
    settle();
    for (const test::Look& look : test::kLooks) {
        // A palette set on the window passes down to its children, so the preview is repainted in
        // each look without being rebuilt.
        window.setPalette(look.palette);
        settle();
        QWidget* preview = window.singlePreview();
        const QImage image = preview->grab().toImage();
        // The text sits in the middle; the corner next to it is the bare checkerboard.
        const QRect middle = QRect(0, 0, 160, 30).translated(preview->rect().center() - QPoint(80, 15));
        const QColor ground = image.pixelColor(middle.left() - 1, middle.top() - 1);
        // 1 is the lowest possible contrast ratio, the one between two equal colours.
        double strongest = 1;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                strongest = std::max(strongest, test::contrast(image.pixelColor(x, y), ground));
        // 4.5 to 1 is the minimum contrast WCAG level AA asks for text of normal size.
        EXPECT_GE(strongest, 4.5) << look.name;
    }
}

TEST_F(ExportWindowTest, ExportClosesTheWindowBeforeTheFolderPanel)
{
    PanelModel& m = openDocument();
    ExportWindow window(m);
    // The prompts are held by shared pointer, so the test can still read what was asked after
    // handing them to the model.
    auto prompts = std::make_shared<RecordingPrompts>();
    prompts->window = &window;
    auto environment = std::make_shared<ExportEnvironment>();
    environment->prompts = prompts;
    m.setExportEnvironment(environment);
    window.show();
    window.modePicker()->segment(1)->click();
    EXPECT_EQ(window.primaryButton()->text(), QStringLiteral("Export\u2026"));
    ASSERT_TRUE(window.primaryButton()->isEnabled());
    // The window is made active before the key is sent, because Qt ties key handling such as
    // shortcuts to the active window.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    // The list must hold exactly this one title. The missing "(window shown)" suffix proves that
    // the window was hidden before the panel was asked for.
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("Choose Export Folder")});
    // The preset is remembered although the panel returned no folder, so it is recorded whether or
    // not an export follows.
    ASSERT_TRUE(m.lastUsedPreset());
    EXPECT_EQ(m.lastUsedPreset()->id, ExportPreset::builtins().front().id);

    // Copy to Clipboard clears the last preset and keeps the window open.
    window.show();
    window.modePicker()->segment(0)->click();
    window.leftButton()->click();
    EXPECT_FALSE(m.lastUsedPreset());
    EXPECT_TRUE(window.isVisible());
    // Escape closes the window and starts nothing.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ExportWindowTest, KeysInAnOpenDropdownStayInTheDropdown)
{
    PanelModel& m = openDocument();
    ExportWindow window(m);
    auto prompts = std::make_shared<RecordingPrompts>();
    auto environment = std::make_shared<ExportEnvironment>();
    // The prompts' window pointer stays unset in this test, since only whether anything was asked
    // matters here.
    environment->prompts = prompts;
    m.setExportEnvironment(environment);
    window.show();
    window.modePicker()->segment(1)->click();
    QComboBox* picker = window.presetControls()->picker();
    QApplication::setActiveWindow(&window);
    picker->setFocus();

    // Escape closes the open list only.
    picker->showPopup();
    ASSERT_TRUE(picker->view()->isVisible());
    // The key goes to the list's view, which is where a real key press lands while the list is
    // open.
    QTest::keyClick(picker->view(), Qt::Key_Escape);
    EXPECT_FALSE(picker->view()->isVisible());
    EXPECT_TRUE(window.isVisible());

    // Down and Return pick the next item and start nothing.
    const int before = picker->currentIndex();
    picker->showPopup();
    ASSERT_TRUE(picker->view()->isVisible());
    QTest::keyClick(picker->view(), Qt::Key_Down);
    QTest::keyClick(picker->view(), Qt::Key_Return);
    EXPECT_FALSE(picker->view()->isVisible());
    EXPECT_NE(picker->currentIndex(), before);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(prompts->asked.isEmpty());

    // With the list closed, the keys are the window's again.
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ExportWindowTest, EachModeAndEachShowingStartsTheColumnAtTheTop)
{
    PanelModel& m = openDocument();
    ExportWindow window(m);
    // Two long columns: the preset mode with its Quick Export section open, and code
    // controls taller than the window.
    auto* section = new QuickExportSection(m);
    window.setQuickExportSection(section);
    auto* tall = new QWidget;
    // 900 pixels is well over the window's height of 420, so the code column is sure to have
    // something to scroll.
    tall->setMinimumHeight(900);
    window.setCodeModeControls(tall);
    window.resize(620, 420);
    window.show();
    window.modePicker()->segment(1)->click();
    section->setExpanded(true);
    drainEvents();
    QScrollArea* column = window.findChild<QScrollArea*>();
    ASSERT_TRUE(column);
    QScrollBar* bar = column->verticalScrollBar();
    // Without a scroll range the bar's value would be 0 in any case, and the checks for 0 below
    // would prove nothing. The same guard is repeated for the code column.
    ASSERT_GT(bar->maximum(), 0);

    bar->setValue(bar->maximum());
    window.modePicker()->segment(2)->click();
    drainEvents();
    EXPECT_EQ(bar->value(), 0);
    ASSERT_GT(bar->maximum(), 0);

    // Reopened in code mode (Open Codegen…) after scrolling down: at the top again.
    bar->setValue(bar->maximum());
    window.hide();
    m.setExportSheetInitialTab(QStringLiteral("code"));
    window.show();
    drainEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ExportWindowTest, AnOpenQuickExportSectionLeavesTheOtherModesColumnsAsTheyWere)
{
    PanelModel& m = openDocument();
    ExportWindow window(m);
    auto* section = new QuickExportSection(m);
    window.setQuickExportSection(section);
    window.resize(720, 560);
    window.show();
    QScrollArea* column = window.findChild<QScrollArea*>();
    ASSERT_TRUE(column);
    for (int mode : {0, 1, 2}) {
        window.modePicker()->segment(mode)->click();
        // The section is open in the preset mode only and closed for the other two, so a width
        // left over from it would show up in the code mode that follows.
        section->setExpanded(mode == 1);
        drainEvents();
        // Content no wider than the viewport means that nothing is cut off at the side or needs
        // sideways scrolling.
        EXPECT_LE(column->widget()->width(), column->viewport()->width()) << "mode " << mode;
    }
    // The section itself fits the column, its "Clear" button in view.
    ASSERT_TRUE(m.setQuickExportConfig(QUrl::fromLocalFile(QDir::tempPath()), {QUuid::fromString(
        QString::fromStdString(ExportPreset::builtinWeb().id.string()))}));
    window.hide();
    window.show();
    window.modePicker()->segment(1)->click();
    section->setExpanded(true);
    drainEvents();
    ASSERT_TRUE(section->clearButton()->isVisible());
    // The button's position is mapped into the viewport's coordinates, since its own position is
    // relative to its parent and could not be compared with the viewport's edge.
    const QRect clear(section->clearButton()->mapTo(column->viewport(), QPoint(0, 0)), section->clearButton()->size());
    EXPECT_LE(clear.right(), column->viewport()->rect().right());
    EXPECT_LE(column->widget()->width(), column->viewport()->width());
}

TEST_F(ExportWindowTest, ThemeVariantsAreSharedByPresetAndCodeModes)
{
    PanelModel& m = openDocument();
    // The two themes have one and two colours, so the dot count of 2 checked for row 1 can only
    // belong to the second theme.
    const AppTheme a{QUuid::createUuid(), QStringLiteral("Brand Light"), {QStringLiteral("#ffffff")}};
    const AppTheme b{QUuid::createUuid(), QStringLiteral("Brand Dark"), {QStringLiteral("#000000"), QStringLiteral("#111111")}};
    m.setThemes({});
    ExportWindow window(m);
    window.show();
    ThemeVariantControls* preset = window.presetThemeVariants();
    EXPECT_TRUE(preset->emptyHint()->isVisibleTo(preset));
    m.setThemes({a, b});
    // The window is already open when the themes change, so the checkboxes must follow the model
    // without another showing.
    ASSERT_EQ(preset->checkboxes().size(), 2);
    EXPECT_EQ(preset->dotCount(1), 2);
    EXPECT_FALSE(preset->folderHint()->isVisibleTo(preset));
    preset->checkboxes()[1]->click();
    // The tick was made in the preset mode's controls and is read from the code mode's, which
    // shows that both work on one selection.
    EXPECT_TRUE(window.codeThemeVariants()->checkboxes()[1]->isChecked());
    EXPECT_TRUE(preset->folderHint()->isVisibleTo(preset));
    ASSERT_EQ(window.selectedThemes().size(), 1u);
    EXPECT_EQ(window.selectedThemes()[0].name, QStringLiteral("Brand Dark"));

    // Deleting the ticked theme: nothing ticked, the hint stays, no themes are handed on.
    m.setThemes({a});
    // The checkboxes are fetched again after the change of themes, because pointers taken earlier
    // may belong to rows that are gone.
    EXPECT_EQ(preset->checkboxes().size(), 1);
    EXPECT_FALSE(preset->checkboxes()[0]->isChecked());
    EXPECT_TRUE(preset->folderHint()->isVisibleTo(preset));
    // The hint and the selection part ways here: the hint still shows, but selectedThemes()
    // returns only themes that exist in the model.
    EXPECT_TRUE(window.selectedThemes().empty());
}

TEST_F(ExportWindowTest, PresetControlsAndTheEditorSheet)
{
    PanelModel& m = openDocument();
    ExportWindow window(m);
    window.show();
    window.modePicker()->segment(1)->click();
    PresetControls* controls = window.presetControls();
    // The window starts on a built-in preset, the one the duplicate below is named after ("Web"),
    // so Edit is disabled and its tooltip says why.
    EXPECT_FALSE(controls->editButton()->isEnabled());
    EXPECT_EQ(controls->editButton()->toolTip(), QStringLiteral("Built-in presets cannot be edited \u2014 duplicate first"));
    EXPECT_EQ(controls->summaryLines()[3]->text(), QStringLiteral("Files per export: 2"));
    // The two rows match the "Files per export: 2" line: 15 × 1 and 15 × 2 pixels a side.
    EXPECT_EQ(window.presetOutputList()->rowTexts(),
              (QStringList{QStringLiteral("PNG logo@1x.png 15\u00d715"), QStringLiteral("PNG logo@2x.png 30\u00d730")}));

    controls->duplicateButton()->click();
    PresetEditorSheet* editor = window.presetEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("New preset"));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Web (copy)"));
    editor->saveButton()->click();
    // Pending events are run before the state is checked, so that any closing work queued by the
    // sheet is done. The editor pointer taken above is not used after this.
    drainEvents();
    EXPECT_FALSE(window.state().editorPreset);
    // The count includes the duplicate just saved.
    ASSERT_EQ(m.availablePresets().size(), 9u);
    EXPECT_EQ(m.selectedPreset()->name, "Web (copy)");
    // The picker gained a Custom section with the new preset chosen; Edit is now enabled.
    EXPECT_EQ(controls->picker()->currentText().trimmed(), QStringLiteral("Web (copy)"));
    EXPECT_TRUE(controls->editButton()->isEnabled());
    controls->editButton()->click();
    ASSERT_TRUE(window.presetEditor());
    EXPECT_EQ(window.presetEditor()->windowTitle(), QStringLiteral("Edit preset"));
    window.presetEditor()->cancelButton()->click();
    drainEvents();
    EXPECT_FALSE(window.state().editorPreset);

    // Choosing another row in the picker selects it.
    const int ios = controls->picker()->findText(QStringLiteral("    iOS"));
    // findText() returns -1 when no row matches, and selecting that index would clear the picker.
    ASSERT_GE(ios, 0);
    controls->picker()->setCurrentIndex(ios);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for choices made by the
    // user, so the test emits it to play the user's part.
    emit controls->picker()->activated(ios);
    EXPECT_EQ(m.selectedPresetID(), ExportPreset::builtinIOS().id);
}

TEST_F(ExportWindowTest, SlotsAndTheGenerateHook)
{
    PanelModel& m = openDocument();
    const AppTheme a{QUuid::createUuid(), QStringLiteral("Night"), {QStringLiteral("#000000")}};
    m.setThemes({a});
    ExportWindow window(m);
    auto* quick = new QLabel(QStringLiteral("quick"));
    auto* controls = new QLabel(QStringLiteral("code controls"));
    auto* list = new QLabel(QStringLiteral("list"));
    auto* snippet = new QLabel(QStringLiteral("snippet"));
    window.setQuickExportSection(quick);
    window.setCodeModeControls(controls);
    window.setCodePreviewList(list);
    window.setCodeSnippetPreview(snippet);
    EXPECT_TRUE(window.isAncestorOf(quick));
    window.show();
    window.modePicker()->segment(2)->click();
    EXPECT_TRUE(controls->isVisible());
    EXPECT_TRUE(list->isVisible());
    // Segment 1 swaps the file list for the snippet: the two share one place and are not shown
    // together.
    window.codePreviewPicker()->segment(1)->click();
    EXPECT_TRUE(snippet->isVisible());
    EXPECT_FALSE(list->isVisible());

    EXPECT_FALSE(window.primaryButton()->isEnabled());
    std::vector<std::pair<std::string, std::size_t>> calls;
    window.setGenerateHook([&](const CodegenPreset& preset, const std::vector<AppTheme>& themes) {
        // The name and the count are copied out during the call, so the comparison after the click
        // does not depend on the hook's reference arguments.
        calls.emplace_back(preset.name, themes.size());
    });
    CodegenPreset preset;
    preset.name = "Web";
    window.setSelectedCodegenPreset(preset);
    EXPECT_TRUE(window.primaryButton()->isEnabled());
    window.codeThemeVariants()->checkboxes()[0]->click();
    // The value is taken just before the click because generating, unlike exporting a preset, must
    // leave the last used preset as it was.
    const auto lastPreset = m.lastUsedPreset();
    window.primaryButton()->click();
    EXPECT_FALSE(window.isVisible());
    // This expects exactly one call, with the selected preset and the single theme ticked above.
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::size_t>>{{"Web", 1}}));
    EXPECT_EQ(m.lastUsedPreset(), lastPreset);
}

TEST_F(ExportWindowTest, ProgressSheetShowsCountsAndOnlyTheFileName)
{
    ExportProgressSheet sheet;
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 / 1 files"));
    EXPECT_EQ(sheet.bar()->value(), 0);
    // The sheet is not shown yet, so isVisible() would be false for any label in it. isHidden()
    // tells that this label itself is hidden.
    EXPECT_TRUE(sheet.fileLabel()->isHidden());
    ExportJob job;
    job.outputURL = "/a/very/long/path/to/some/folder/mipmap-xxxhdpi/ic_launcher_foreground_with_a_long_name.png";
    sheet.setProgress({3, 12, job});
    sheet.show();
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("3 / 12 files"));
    // 3 of 12 files is a quarter, so the bar stands at a quarter of its maximum, whatever that
    // maximum is.
    EXPECT_EQ(sheet.bar()->value(), sheet.bar()->maximum() / 4);
    EXPECT_TRUE(sheet.fileLabel()->isVisible());
    EXPECT_EQ(sheet.fileName(), QStringLiteral("ic_launcher_foreground_with_a_long_name.png"));
    // A total of zero must give an empty bar and not a division by zero. Without a job, the file
    // label is hidden again.
    sheet.setProgress({0, 0, std::nullopt});
    EXPECT_EQ(sheet.bar()->value(), 0);
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 / 0 files"));
    EXPECT_FALSE(sheet.fileLabel()->isVisible());
    int cancels = 0;
    QObject::connect(&sheet, &ExportProgressSheet::cancelRequested, [&] { ++cancels; });
    QApplication::setActiveWindow(&sheet);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    // One press of Escape must ask for cancelling exactly once.
    EXPECT_EQ(cancels, 1);
}

} // namespace
} // namespace norv
