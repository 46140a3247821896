/*
 * Checks how an AppModel starts up, reports changes, takes in SVG text and undoes edits, with a
 * fake canvas, scheduler and preference store in place of the real ones. The fixture's makeModel
 * builds the model, so whatever a test plants in the preferences or the support folder has to be
 * there first. Calls to the canvas are recorded as strings; queued ones appear after drainEvents,
 * and a page load ends when finishAll runs. The second fixture covers start-up presets in three
 * states of the support folder: a valid file, a broken file and no usable folder.
 */
#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "model/preferences.h"
#include "model_fakes.h"

namespace norv {
namespace {

using test::TestModel;

class AppModelTest : public test::ModelFixture {};

TEST_F(AppModelTest, FreshModelHasItsDefaults)
{
    AppModel& m = makeModel();
    EXPECT_EQ(m.status(), QStringLiteral("Drop an SVG here or use File \u2192 Open."));
    EXPECT_FALSE(m.sourceURL());
    EXPECT_FALSE(m.loadedSVG());
    EXPECT_FALSE(m.viewBox());
    EXPECT_FALSE(m.intrinsicSize());
    EXPECT_EQ(m.elementCount(), 0);
    EXPECT_TRUE(m.entries().empty());
    EXPECT_EQ(m.search(), QString());
    EXPECT_EQ(m.sort(), PaletteSort::usage);
    EXPECT_FALSE(m.groupSimilar());
    EXPECT_EQ(m.clusterDeltaE(), 6);
    EXPECT_FALSE(m.searchFocus());
    EXPECT_EQ(m.zoom(), 1);
    EXPECT_EQ(m.pan(), QSizeF(0, 0));
    EXPECT_TRUE(m.inspectorOpen());
    EXPECT_TRUE(m.treeOpen());
    EXPECT_FALSE(m.editorOpen());
    EXPECT_FALSE(m.hoverColor());
    EXPECT_FALSE(m.treeRoot());
    EXPECT_FALSE(m.treeSelectedID());
    EXPECT_FALSE(m.exportSheetInitialTab());
    EXPECT_FALSE(m.showThemeSheet());
    EXPECT_FALSE(m.showHelp());
    EXPECT_FALSE(m.toast());
    EXPECT_TRUE(m.recents().empty());
    EXPECT_TRUE(m.batchSession().empty());
    EXPECT_FALSE(m.batchMode());
    EXPECT_FALSE(m.selectedBatchFileID());
    EXPECT_TRUE(m.batchExportReport().empty());
    EXPECT_EQ(m.themes().size(), 3u) << "seeded on first launch";
    EXPECT_EQ(m.lastExport().format, ExportFormat::png);
    EXPECT_EQ(m.lastExport().scale, 2);
    EXPECT_FALSE(m.lastUsedPreset());
    EXPECT_FALSE(m.exportProgress());
    EXPECT_FALSE(m.showProgressSheet());
    EXPECT_GE(m.availablePresets().size(), ExportPreset::builtins().size());
    for (std::size_t i = 0; i < ExportPreset::builtins().size(); ++i)
        EXPECT_EQ(m.availablePresets()[i], ExportPreset::builtins()[i]);
    EXPECT_FALSE(m.optimizerSavingsLabel());
    EXPECT_FALSE(m.highlightedSourceID());
    EXPECT_EQ(m.colorBlindMode(), ColorBlindMode::normal);
    EXPECT_EQ(m.contrastReferenceHex(), QStringLiteral("#ffffff"));
    EXPECT_FALSE(m.isDirty());
    EXPECT_TRUE(m.rawPalette().empty());
    EXPECT_FALSE(m.suppressUndoCapture());
    EXPECT_EQ(m.defaultsKey(), QStringLiteral("norv.state.v1"));
    EXPECT_FALSE(m.undoManager().canUndo());
    EXPECT_FALSE(m.hasBatch());
    EXPECT_FALSE(m.sourceBasename());
}

TEST_F(AppModelTest, InitialiserCreatesAndLinksItsParts)
{
    AppModel& m = makeModel();
    EXPECT_EQ(canvasesMade, 1);
    EXPECT_EQ(canvas->frame, QRect(0, 0, 1024, 1024));
    EXPECT_TRUE(canvas->showsCheckerboard());
    EXPECT_EQ(&m.canvas(), canvas);
    // Each part points back at this model, and the undo coordinator works on the model's own
    // stack. A coordinator with a stack of its own would record edits that undoManager().undo()
    // could not reach.
    EXPECT_EQ(m.codegen().app, &m);
    EXPECT_EQ(m.ai().app, &m);
    EXPECT_EQ(m.undoCoordinator().undoStack(), &m.undoManager());
    EXPECT_TRUE(m.undoCoordinator().applyState);
    EXPECT_TRUE(canvas->onColorPicked);
    EXPECT_TRUE(canvas->onElementPicked);
    EXPECT_TRUE(canvas->calls.isEmpty()) << "nothing is loaded at start";
    // The picks arrive on the GUI thread and reach the model without disturbing it.
    canvas->onColorPicked(QStringLiteral("#ff0000"));
    canvas->onElementPicked(QStringLiteral("rect"), 2);
    EXPECT_FALSE(m.isDirty());
}

TEST_F(AppModelTest, ClusterThresholdComesFromThePreferences)
{
    // A preference counts when it holds a number. The text "4.5" would convert to 4.5, yet 6 is
    // expected, so the stored type decides; the integer 12 is taken as 12.0. An invalid QVariant
    // stands for a key that is not there.
    struct Case {
        const char* what;
        QVariant stored;
        double expected;
    } cases[] = {
        {"number", QVariant(4.5), 4.5},
        {"text", QVariant(QStringLiteral("4.5")), 6},
        {"missing", QVariant(), 6},
        {"integer", QVariant(12), 12},
    };
    for (const Case& c : cases) {
        // Clears what the previous round stored. Without this the "missing" case would still find
        // the text of the case before it, and the 6 would prove nothing about an absent key.
        defaults->remove(PrefKey::paletteClusterDeltaE);
        if (c.stored.isValid())
            defaults->set(PrefKey::paletteClusterDeltaE, c.stored);
        EXPECT_EQ(makeModel().clusterDeltaE(), c.expected) << c.what;
    }
}

TEST_F(AppModelTest, EveryPublishedPropertyHasAChangeSignal)
{
    AppModel& m = makeModel();
    const QMetaObject* meta = m.metaObject();
    int published = 0;
    // Starting at propertyOffset() leaves out what the base classes declare, such as QObject's
    // objectName, so the count covers the properties AppModel adds.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        EXPECT_TRUE(property.hasNotifySignal()) << property.name();
        ++published;
    }
    // An exact count makes a new property fail here until the number is raised, and keeps the loop
    // from passing by visiting nothing.
    EXPECT_EQ(published, 45);
}

TEST_F(AppModelTest, ViewStateSettersSignalRealChangesOnly)
{
    AppModel& m = makeModel();
    struct Case {
        const char* what;
        void (AppModel::*signal)();
        // Sets a value that differs from the fresh model's, so the first call is a change and the
        // second, with the same value, is not. A default that moved to one of these values would
        // break the first expectation.
        std::function<void()> change;
    } cases[] = {
        {"search", &AppModel::searchChanged, [&] { m.setSearch(QStringLiteral("ff")); }},
        {"sort", &AppModel::sortChanged, [&] { m.setSort(PaletteSort::hue); }},
        {"searchFocus", &AppModel::searchFocusChanged, [&] { m.setSearchFocus(true); }},
        {"inspectorOpen", &AppModel::inspectorOpenChanged, [&] { m.setInspectorOpen(false); }},
        {"treeOpen", &AppModel::treeOpenChanged, [&] { m.setTreeOpen(false); }},
        {"editorOpen", &AppModel::editorOpenChanged, [&] { m.setEditorOpen(true); }},
        {"exportSheetInitialTab", &AppModel::exportSheetInitialTabChanged, [&] { m.setExportSheetInitialTab(QStringLiteral("code")); }},
        {"showThemeSheet", &AppModel::showThemeSheetChanged, [&] { m.setShowThemeSheet(true); }},
        {"showHelp", &AppModel::showHelpChanged, [&] { m.setShowHelp(true); }},
        {"toast", &AppModel::toastChanged, [&] { m.setToast(QStringLiteral("Saved")); }},
        {"showProgressSheet", &AppModel::showProgressSheetChanged, [&] { m.setShowProgressSheet(true); }},
        {"selectedPresetID", &AppModel::selectedPresetIDChanged, [&] { m.setSelectedPresetID(ExportPreset::builtins()[1].id); }},
        {"lastUsedPreset", &AppModel::lastUsedPresetChanged, [&] { m.setLastUsedPreset(ExportPreset::builtins()[0]); }},
        {"contrastReferenceHex", &AppModel::contrastReferenceHexChanged, [&] { m.setContrastReferenceHex(QStringLiteral("#000000")); }},
    };
    for (const Case& c : cases) {
        QSignalSpy spy(&m, c.signal);
        c.change();
        EXPECT_EQ(spy.count(), 1) << c.what;
        c.change();
        EXPECT_EQ(spy.count(), 1) << c.what << ": the same value again is no change";
    }
    QSignalSpy lastExport(&m, &AppModel::lastExportChanged);
    ExportSettings settings;
    settings.scale = 3;
    m.setLastExport(settings);
    EXPECT_EQ(lastExport.count(), 1);
    EXPECT_EQ(m.lastExport().scale, 3);
    m.setToast(std::nullopt); // the window clears it
    EXPECT_FALSE(m.toast());
}

// The cut is made at the last dot of the file name: icon.final.svg loses .svg and keeps
// icon.final. A leading dot does not start an extension, so .hidden stays whole, and the trailing
// slash of a folder path is dropped before its name is taken.
TEST_F(AppModelTest, SourceBasenameDropsOnlyTheLastExtension)
{
    TestModel& m = makeModel();
    struct Case {
        const char* path;
        const char* basename;
    } cases[] = {
        {"/icons/icon.final.svg", "icon.final"},
        {"/icons/logo.svg", "logo"},
        {"/icons/README", "README"},
        {"/icons/.hidden", ".hidden"},
        {"/icons/batch/", "batch"},
        {"/icons/\u00e9t\u00e9 2.svg", "\u00e9t\u00e9 2"},
    };
    for (const Case& c : cases) {
        // The table holds narrow strings with non-ASCII letters, so both sides go through
        // fromUtf8. The last name must come back with its accents and its space, not
        // percent-encoded as in a URL.
        m.setSourceURL(QUrl::fromLocalFile(QString::fromUtf8(c.path)));
        EXPECT_EQ(m.sourceBasename(), QString::fromUtf8(c.basename)) << c.path;
    }
}

TEST_F(AppModelTest, HasBatchNeedsModeAndFiles)
{
    TestModel& m = makeModel();
    m.setBatchMode(true);
    EXPECT_FALSE(m.hasBatch()) << "batch mode with an empty session";
    m.setBatchSession({BatchFile{QStringLiteral("/b/a.svg"), QUrl::fromLocalFile("/b/a.svg"), QStringLiteral("<svg/>"), {}, {}}});
    EXPECT_TRUE(m.hasBatch());
    m.setBatchMode(false);
    EXPECT_FALSE(m.hasBatch());
}

TEST_F(AppModelTest, CodegenForwardersHoldNothingThemselves)
{
    AppModel& m = makeModel();
    QSignalSpy destination(&m.codegen(), &CodegenCoordinator::destinationChanged);
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/out/code/"));
    m.setCodegenDestination(folder);
    EXPECT_EQ(m.codegen().destination(), folder);
    EXPECT_EQ(m.codegenDestination(), folder);
    EXPECT_EQ(destination.count(), 1);
    m.clearCodegenDestination();
    EXPECT_FALSE(m.codegen().destination());

    CodegenPreset preset;
    preset.id = Uuid::random();
    preset.name = "React";
    m.setCodegenPresets({preset});
    m.setSelectedCodegenPresetID(preset.id);
    m.setLastUsedCodegenPreset(preset);
    // Written through the model and read from the coordinator: a copy kept in the model would pass
    // a round trip through its own getters, but not these three checks.
    EXPECT_EQ(m.codegen().presets(), std::vector<CodegenPreset>{preset});
    EXPECT_EQ(m.codegen().selectedPresetID(), preset.id);
    EXPECT_EQ(m.codegen().lastUsedPreset(), preset);
    EXPECT_EQ(m.codegenPresets(), m.codegen().presets());
}

TEST_F(AppModelTest, IngestShowsTheTextAndReappliesModeAndTransform)
{
    AppModel& m = makeModel();
    QSignalSpy svg(&m, &AppModel::loadedSVGChanged);
    QSignalSpy dirty(&m, &AppModel::isDirtyChanged);
    // Zoom 2 lets the transform after the load be told from the default of 1. The event queue is
    // drained before the record is cleared, so the call this setter causes does not turn up in the
    // list below.
    m.setZoom(2);
    test::drainEvents();
    canvas->calls.clear();

    m.ingest(QStringLiteral("<svg id='a'/>"), QStringLiteral("a.svg"));
    EXPECT_EQ(m.loadedSVG(), QStringLiteral("<svg id='a'/>"));
    EXPECT_TRUE(m.isDirty());
    EXPECT_EQ(svg.count(), 1);
    EXPECT_EQ(dirty.count(), 1);
    EXPECT_EQ(scheduler->pendingCount(), 1) << "a recovery snapshot is scheduled";

    m.setPan(QSizeF(5, 6)); // changes before the page is there count
    test::drainEvents();
    // Ends the load that ingest started. In the record below the first "transform 2 5 6" is the
    // pan above, sent while the page was still loading; "transform 2 0 0" is the view as it stood
    // at ingest, zoom 2 and no pan, so the current pan has to be sent once more to win.
    canvas->finishAll();
    // The view handed in with the text goes on after the load (this page cannot take both in
    // one step), then what changed since.
    EXPECT_EQ(canvas->calls,
              (QStringList{"load <svg id='a'/>", "transform 2 5 6", "mode 0", "transform 2 0 0", "transform 2 5 6"}));
    // The text is 13 bytes long and names no colour, hence 13B and 0 colors. What follows the last
    // separator is left open by startsWith.
    EXPECT_TRUE(m.status().startsWith(QString::fromUtf8("Loaded a.svg \u00B7 13B \u00B7 0 colors \u00B7 ")))
        << m.status().toStdString();
}

TEST_F(AppModelTest, FailedPageLoadSetsTheStatus)
{
    AppModel& m = makeModel();
    canvas->loadError = QStringLiteral("The page could not be loaded");
    m.ingest(QStringLiteral("<svg/>"), QStringLiteral("a.svg"));
    canvas->finishAll();
    EXPECT_EQ(m.status(), QStringLiteral("Load failed: The page could not be loaded"));
    EXPECT_EQ(m.loadedSVG(), QStringLiteral("<svg/>")) << "the model keeps what ingest set";
    EXPECT_EQ(canvas->calls, QStringList{"load <svg/>"}) << "no mode or transform for a failed page";
}

TEST_F(AppModelTest, UndoAndRedoReingestWithCaptureSuppressed)
{
    TestModel& m = makeModel();
    const QString v0 = QStringLiteral("<svg><rect fill=\"#000\"/></svg>");
    const QString v1 = QStringLiteral("<svg><rect fill=\"#f00\"/></svg>");
    m.ingest(v0, QStringLiteral("a.svg"));
    m.markCleanAndClearRecovery();

    // An edit as the element operations perform it.
    m.ingest(v1, QStringLiteral("a.svg"));
    // Takes the text before, the text after and the label. ingest alone puts nothing on the undo
    // stack, which is why the edit registers itself.
    m.registerUndo(v0, v1, QStringLiteral("Edit fill"));
    m.markCleanAndClearRecovery();
    EXPECT_EQ(m.undoManager().undoText(), QStringLiteral("Edit fill"));

    // While a snapshot is re-ingested, an edit operation would register nothing.
    std::vector<bool> suppressedDuringReingest;
    // The slot runs directly inside the emitting ingest, as sender and receiver share a thread, so
    // it sees the flag while the undo is still under way. The stray edit it registers would raise
    // the count to 2 or cut off the redo if suppression failed.
    QObject::connect(&m, &AppModel::loadedSVGChanged, &m, [&] {
        suppressedDuringReingest.push_back(m.suppressUndoCapture());
        m.registerUndo(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("Stray"));
    });

    canvas->calls.clear();
    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), v0);
    EXPECT_TRUE(m.isDirty()) << "an undo leaves the document dirty";
    EXPECT_FALSE(m.suppressUndoCapture());
    EXPECT_EQ(scheduler->pendingCount(), 1) << "and schedules a snapshot";
    EXPECT_EQ(m.undoManager().redoText(), QStringLiteral("Edit fill"));
    canvas->finishAll();
    EXPECT_EQ(canvas->calls.first(), QStringLiteral("load ") + v0) << "the page shows the snapshot";

    // Redo and a second undo walk the same single entry, v0 to v1 and back, which with the first
    // undo makes three re-ingests and so three true values below.
    m.undoManager().redo();
    EXPECT_EQ(m.loadedSVG(), v1);
    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), v0);
    EXPECT_EQ(suppressedDuringReingest, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(m.undoManager().count(), 1) << "re-ingesting never adds to the history";

    // The last step was an undo, so there was something to redo here; the reset has to empty both
    // directions.
    m.undoCoordinator().reset();
    EXPECT_FALSE(m.undoManager().canUndo());
    EXPECT_FALSE(m.undoManager().canRedo());
}

TEST_F(AppModelTest, UndoReingestNamesTheSourceFile)
{
    TestModel& m = makeModel();
    // The origin name only reaches the status line once ingest writes it; here it must
    // at least not depend on anything but sourceURL.
    m.setSourceURL(QUrl::fromLocalFile(QStringLiteral("/icons/logo.svg")));
    m.ingest(QStringLiteral("<svg>1</svg>"), QStringLiteral("logo.svg"));
    m.registerUndo(QStringLiteral("<svg>0</svg>"), QStringLiteral("<svg>1</svg>"), QStringLiteral("Edit Inner"));
    m.undoManager().undo();
    EXPECT_EQ(m.loadedSVG(), QStringLiteral("<svg>0</svg>"));
    EXPECT_EQ(m.sourceURL(), QUrl::fromLocalFile(QStringLiteral("/icons/logo.svg"))) << "undo keeps the file";
}

} // namespace
} // namespace norv

namespace norv {
namespace {

class PresetLoadingTest : public test::ModelFixture {};

TEST_F(PresetLoadingTest, CustomPresetsFollowTheBuiltinsAndTheFirstIsSelected)
{
    ExportPreset custom = ExportPreset::builtinWeb();
    // The copy takes a new id and gives up its built-in mark; with the id of the preset it was
    // copied from, the two could not be told apart by selectedPresetID.
    custom.id = Uuid::random();
    custom.name = "My web set";
    custom.isBuiltin = false;
    // Saved through a store of its own, so the model can know the preset only from the disk.
    ExportPresetStore(std::filesystem::path(supportFolder.toStdString())).save(custom);

    AppModel& m = makeModel();
    ASSERT_NE(m.presetStore(), nullptr);
    const std::vector<ExportPreset>& builtins = ExportPreset::builtins();
    ASSERT_EQ(m.availablePresets().size(), builtins.size() + 1);
    EXPECT_EQ(m.availablePresets().back(), custom);
    EXPECT_EQ(m.selectedPresetID(), builtins.front().id);
}

TEST_F(PresetLoadingTest, UnreadablePresetFileKeepsTheBuiltins)
{
    QDir().mkpath(supportFolder);
    QFile file(supportFolder + "/presets.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON breaks off after a key, inside an object inside an array, so the parser reaches the
    // end before any preset is complete.
    file.write("[{\"id\": ");
    file.close();

    AppModel& m = makeModel();
    ASSERT_NE(m.presetStore(), nullptr);
    EXPECT_EQ(m.availablePresets(), ExportPreset::builtins());
    EXPECT_EQ(m.selectedPresetID(), ExportPreset::builtins().front().id);
    EXPECT_TRUE(QFile::exists(supportFolder + "/presets.json")) << "the user's file is not thrown away";
}

TEST_F(PresetLoadingTest, NoSupportFolderMeansBuiltinsOnlyAndNoSelection)
{
    // The support folder's place is taken by a plain file, so no store can be made.
    QDir().mkpath(test::qpath(dir.path() / "support"));
    QFile blocker(supportFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    AppModel& m = makeModel();
    EXPECT_EQ(m.presetStore(), nullptr);
    EXPECT_EQ(m.availablePresets(), ExportPreset::builtins());
    // Unlike the unreadable file above, where the first built-in is selected, a missing store
    // leaves the selection empty; callers have to expect a model with presets but no selected one.
    EXPECT_FALSE(m.selectedPresetID());
    EXPECT_EQ(m.themes().size(), 3u) << "the rest of the start-up goes on";
}

} // namespace
} // namespace norv
