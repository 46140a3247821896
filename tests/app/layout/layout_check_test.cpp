// The layout check: every window of the application in each of its modes and states, at its
// default and its minimum size, in the light and the dark appearance, probed for controls
// that are clipped, off-screen, overlapping or whose text does not fit (layout_probe.h).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/norv_app.h"
#include "app/windows.h"
#include "layout_probe.h"
#include "model/app_model.h"
#include "model/preferences.h"
#include "model/user_defaults.h"
#include "test_data.h"
#include "ui/export/export_style.h"
#include "ui/export/export_window.h"
#include "ui/export/preset_editor.h"
#include "ui/export/quick_export_section.h"
#include "ui/export/raster_preset_mode.h"
#include "ui/export/single_image_mode.h"
#include "ui/inspector/palette_row.h"
#include "ui/canvas/canvas_area.h"
#include "ui/canvas/zoom_hud.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"
#include "ui/main/status_bar.h"
#include "ui/toolbar/top_toolbar.h"
#include "ui/main/elided_label.h"
#include "ui/main/toast_view.h"
#include "ui/settings/settings_view.h"
#include "ui_fakes.h"

namespace norv {
namespace {

namespace fs = std::filesystem;

// Bridges the two path types in use here: std::filesystem creates the files and folders, while the
// application takes QString and QUrl. QString::fromStdString reads the bytes as UTF-8.
QString qpath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// Three colours, a group and a text, so the palette, the tree and the node editor have rows.
const char* const kIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
    "<g id=\"badge\"><circle cx=\"12\" cy=\"12\" r=\"10\" fill=\"#e63946\"/>"
    "<rect x=\"6\" y=\"6\" width=\"12\" height=\"12\" fill=\"#1d3557\" stroke=\"#a8dadc\"/></g>"
    "<text x=\"2\" y=\"22\" fill=\"#457b9d\">N</text></svg>";

// Lets the application catch up after a change, so that layout, showing and hiding have happened
// before anything is measured. It waits for no condition: work whose finish is not yet queued as
// an event needs test::waitUntil, as loadDocument does.
void settle()
{
    // Several rounds, because handling one event can post more: a layout request may resize a
    // child, which then posts its own request. The count is fixed, so the loop ends even if events
    // keep coming.
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Fixture that starts a whole application on fakes. The checks append readable lines to `faults`
// instead of asserting, so one run reports the problems of many states together; a test must
// therefore end with expectNoFaults, or what it gathered goes unreported.
class LayoutCheck : public ::testing::Test {
protected:
    test::TempDir dir;
    // Owned by the fixture and handed to the application as a raw pointer, so it has to outlive
    // `app`. Keeping it outside the application is also what lets startApp restart with the
    // preferences set before.
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(qpath(dir.path() / "Norv.json"));
    std::unique_ptr<NorvApp> app;
    // Shared with the application, so a test can still set an answer after the start, as the batch
    // test does with folderAnswer.
    std::shared_ptr<test::FakePrompts> prompts = std::make_shared<test::FakePrompts>();
    // One line per problem found, each opening with the state it was seen in; an empty list means
    // the test passed.
    QStringList faults;

    void SetUp() override { startApp(); }

    // A new application over the same preferences and support folder, its main window shown.
    void startApp()
    {
        // The old application goes first, so two never run over the same preferences and support
        // folder at once.
        app.reset();
        // This pointer owns nothing, and the canvas was handed over to the application just
        // destroyed; left as it was, it would dangle until a new canvas is made.
        canvas = nullptr;
        // Events still queued from the old application are dealt with before the new one exists.
        settle();
        NorvAppServices services;
        // The factory notes the raw pointer before it gives ownership away, which is how the tests
        // reach a canvas they don't own. If it is called more than once, `canvas` names the latest
        // one.
        services.makeCanvas = [this](const QRect& frame) {
            auto made = std::make_unique<test::FakeCanvas>(frame);
            canvas = made.get();
            return made;
        };
        services.defaults = defaults.get();
        services.supportFolder = qpath(dir.path() / "support");
        services.panels = std::make_unique<test::FakePanels>();
        services.clipboard = std::make_unique<test::FakeClipboard>();
        services.prompts = prompts;
        app = std::make_unique<NorvApp>(*qApp, std::move(services));
        app->showMainWindow();
        settle();
    }
    void TearDown() override
    {
        // Destroyed here rather than with the fixture's members, so the events it leaves behind
        // can be processed while the preferences and the temporary folder still exist.
        app.reset();
        settle();
    }

    test::FakeCanvas* canvas = nullptr; // the main window's page stand-in, once made

    AppModel& model() { return app->model(); }
    // An unchecked cast: it relies on the main window's central widget being a ContentView, so a
    // change of that widget's type has to be followed here.
    ContentView& content() { return *static_cast<ContentView*>(app->mainWindow().centralWidget()); }

    // Leaves the model with kIcon loaded. The assertion inside returns from this helper only; the
    // calling test is marked failed but runs on.
    void loadDocument()
    {
        const fs::path file = dir.path() / "badge.svg";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the model is told to load it.
        std::ofstream(file) << kIcon;
        model().load(QUrl::fromLocalFile(qpath(file)));
        // Loading may not be done when load returns, so this waits for the result itself and not
        // for a number of event rounds.
        ASSERT_TRUE(test::waitUntil([&] { return model().loadedSVG().has_value(); }));
        settle();
    }

    // Stores the preference first and then has the running application refresh. The value stays
    // stored, so a later startApp begins with it.
    void setAppearance(const QString& appearance)
    {
        defaults->set(PrefKey::appearance, appearance);
        app->refreshAppearance();
        settle();
    }

    // The available geometry leaves out the room reserved by the desktop, such as a task bar,
    // where the platform reports it.
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Probes `window` and records its faults under `where`.
    void probe(QWidget* window, const QString& where, const QList<QPointer<QWidget>>& layers = {})
    {
        // A null window fails the test and ends this probe; the test itself goes on to its next
        // state.
        ASSERT_TRUE(window);
        settle();
        test::LayoutProbeOptions options;
        options.screen = screen();
        // Overlays that the caller names as modal layers, as the help pass does with the help
        // overlay; the other calls leave the list empty.
        options.modalLayers = layers;
        for (const QString& fault : test::layoutFaults(window, options))
            faults << where + QStringLiteral(": ") + fault;
    }

    // Runs `check` in each appearance with `window` at its default size and at its minimum.
    void eachLook(QWidget* window, const std::function<void(const QString&)>& check)
    {
        // Read before the first resize, so the size the window has on entry is what counts as its
        // default. Callers must not have resized it beforehand.
        const QSize defaultSize = window->size();
        for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
            setAppearance(appearance);
            // The larger of the explicit minimum and the layout's hint, taken per dimension:
            // 600×400 against 640×380 gives 640×400. It is worked out anew for each appearance,
            // since a change of style can alter the hint, and an invalid hint of -1×-1 leaves the
            // explicit minimum standing.
            const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
            for (const auto& [label, size] : {std::pair{QStringLiteral("default"), defaultSize},
                                              std::pair{QStringLiteral("minimum"), minimum}}) {
                window->resize(size);
                settle();
                // Runs four times in all: "light default", "light minimum", "dark default" and
                // "dark minimum", in that order.
                check(appearance + QLatin1Char(' ') + label);
            }
            // Back to the entry size, so the next appearance is applied at that size and the
            // caller gets the window as it was. The appearance is not restored: it stays dark
            // after the last pass.
            window->resize(defaultSize);
        }
    }

    // Opens the export window a little inside the screen's corner and returns its content, or null
    // if that content is not an ExportWindow. The content is not the window itself; callers take
    // window() from it to resize or picture it.
    ExportWindow* openExportWindow()
    {
        auto* window = static_cast<AuxiliaryWindow*>(app->openWindow(kExportWindowID));
        window->move(screen().topLeft() + QPoint(40, 40));
        settle();
        return qobject_cast<ExportWindow*>(window->content());
    }

    // The floating side panels and the raw editor drawer of the main window: none covers
    // another, and the zoom row lies in the canvas between them, over none of them.
    void probeSidePanels(const QString& where)
    {
        QWidget* window = &app->mainWindow();
        // Panels sit at different depths of the widget tree, so their own positions can't be
        // compared; mapped to the main window they share one origin.
        const auto inWindow = [&](const QWidget* widget) {
            return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        };
        // Holds just the panels on show, so a closed one can't count as an overlap through the
        // geometry it had when last open.
        QList<std::pair<QString, QRect>> panels;
        for (const auto& [name, widget] : {std::pair{QStringLiteral("tree panel"), content().leadingPanel()},
                                           std::pair{QStringLiteral("inspector"), content().inspector()},
                                           std::pair{QStringLiteral("raw editor"), content().rawEditorDrawer()}}) {
            if (widget && widget->isVisible())
                panels.append({name, inWindow(widget)});
        }
        // Starting j after i takes each pair once and no panel against itself: three panels give
        // 0-1, 0-2 and 1-2. Panels that merely touch pass, since a rectangle of width 100 at x 0
        // ends at 99 and doesn't intersect one starting at 100.
        for (qsizetype i = 0; i < panels.size(); ++i)
            for (qsizetype j = i + 1; j < panels.size(); ++j)
                if (panels[i].second.intersects(panels[j].second))
                    faults << where + QStringLiteral(": the %1 overlaps the %2").arg(panels[i].first, panels[j].first);
        QWidget* hud = content().zoomHUD();
        if (!hud || !hud->isVisible()) {
            // Without a document a hidden zoom row is accepted; with one it is a fault. Either way
            // the checks below need its rectangle, so they are skipped.
            if (model().loadedSVG())
                faults << where + QStringLiteral(": the zoom row is hidden");
            return;
        }
        // Every control of the canvas is there: the whole zoom row, and the drag-out chip.
        if (content().zoomHUD()->isCompact())
            faults << where + QStringLiteral(": the zoom row leaves out its fit and actual-size buttons");
        // The chip is expected for a single document only; in batch mode its absence is no fault.
        if (QWidget* chip = content().canvasArea()->dragOutChip(); chip && !model().batchMode() && !chip->isVisible())
            faults << where + QStringLiteral(": the drag-out chip is hidden");
        const QRect row = inWindow(hud);
        if (!inWindow(content().canvasSide()).contains(row))
            faults << where + QStringLiteral(": the zoom row reaches outside the canvas");
        for (const auto& [name, rect] : std::as_const(panels))
            if (row.intersects(rect))
                faults << where + QStringLiteral(": the zoom row overlaps the ") + name;
    }

    // Reports the gathered lines in one failure, one to a line. The list is not cleared, so this
    // belongs at the end of a test.
    void expectNoFaults() { EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString(); }
};

// The first window takes the room its screen leaves: no larger than that, never off it, its
// minimum no larger either.
TEST_F(LayoutCheck, TheFirstWindowFitsItsScreen)
{
    MainWindow& main = app->mainWindow();
    // What the window frame adds around the content, zero where the platform draws none. It comes
    // off the screen's size because size() leaves the frame out: on a 1024×768 screen with a frame
    // of 0×30, the content may take at most 1024×738.
    const QSize frame = main.frameGeometry().size() - main.size();
    EXPECT_EQ(main.size(), MainWindow::kDefaultSize.boundedTo(screen().size() - frame));
    EXPECT_TRUE(screen().contains(main.frameGeometry())) << "window at " << main.frameGeometry().x() << ","
                                                         << main.frameGeometry().y() << " "
                                                         << main.frameGeometry().width() << "×"
                                                         << main.frameGeometry().height();
    // The same minimum as eachLook resizes to, so the smaller size probed by the other tests is
    // one the screen can hold.
    const QSize minimum = main.minimumSize().expandedTo(main.minimumSizeHint());
    EXPECT_LE(minimum.width(), screen().width());
    EXPECT_LE(minimum.height(), screen().height());
    // Mapped to global coordinates, because the screen's rectangle is given in them.
    const QRect status(content().statusBar()->mapToGlobal(QPoint(0, 0)), content().statusBar()->size());
    EXPECT_TRUE(screen().contains(status));
}

// Goes from the empty window through the panel combinations to the help overlay. The empty state
// has to come first, as the test loads a document afterwards and doesn't unload it.
TEST_F(LayoutCheck, MainWindowInEachState)
{
    MainWindow& main = app->mainWindow();
    // At the screen's corner the window has the whole available area to be resized in.
    main.move(screen().topLeft());
    eachLook(&main, [&](const QString& look) { probe(&main, look + QStringLiteral(", empty")); });

    loadDocument();
    struct State {
        const char* name;
        bool inspector, tree, editor;
    };
    // Six of the eight combinations; the two with a single side panel and no raw editor are not
    // visited. The flags are set outright for each state, so the order of the entries doesn't
    // matter to what is shown.
    for (const State& state : {State{"inspector and tree", true, true, false}, State{"raw editor", true, true, true},
                               State{"no side panels", false, false, false},
                               State{"raw editor without panels", false, false, true},
                               State{"tree and raw editor", false, true, true},
                               State{"inspector and raw editor", true, false, true}}) {
        model().setInspectorOpen(state.inspector);
        model().setTreeOpen(state.tree);
        model().setEditorOpen(state.editor);
        // The node editor shows the circle inside the group.
        if (state.tree && model().treeRoot() && !model().treeRoot()->children.empty()
            && !model().treeRoot()->children.front().children.empty())
            model().selectTreeNode(model().treeRoot()->children.front().children.front());
        // Two checks that complement each other: probe looks at the controls of the window,
        // probeSidePanels at how the floating panels and the zoom row lie towards one another.
        eachLook(&main, [&](const QString& look) {
            const QString where = look + QStringLiteral(", ") + QString::fromLatin1(state.name);
            probe(&main, where);
            probeSidePanels(where);
        });
    }

    model().setShowHelp(true);
    // Named as a modal layer, so the probe is told that this overlay lies on top on purpose. The
    // panels are still as the last state left them, and probeSidePanels is not run here.
    const QList<QPointer<QWidget>> help{content().helpOverlay()};
    eachLook(&main, [&](const QString& look) { probe(&main, look + QStringLiteral(", help"), help); });
    model().setShowHelp(false);
    expectNoFaults();
}

// A long outcome line and a Quick Export of every preset, over a document whose name is
// long enough to be squeezed: the toast stays inside the canvas, wrapped and cut short with
// the whole text as its tooltip; the toolbar still shows the whole document name, and the
// Quick Export button its label cut short with the whole in its help.
TEST_F(LayoutCheck, ALongToastAndAQuickExportOfEveryPresetFitTheWindow)
{
    // Loaded by hand because loadDocument uses the short name badge.svg, and this test is about
    // the width of a longer one in the toolbar.
    const fs::path file = dir.path() / "rocket-launch-outline.svg";
    std::ofstream(file) << kIcon;
    model().load(QUrl::fromLocalFile(qpath(file)));
    ASSERT_TRUE(test::waitUntil([&] { return model().loadedSVG().has_value(); }));
    const fs::path folder = dir.path() / "quick";
    fs::create_directories(folder);
    QList<QUuid> ids;
    // Filled in step with `ids`, in the order of the built-in presets; the Quick Export help is
    // later searched for these names joined in that very order.
    QStringList names;
    for (const ExportPreset& preset : ExportPreset::builtins()) {
        ids << QUuid::fromString(QString::fromStdString(preset.id.string()));
        names << QString::fromStdString(preset.name);
    }
    ASSERT_TRUE(model().setQuickExportConfig(QUrl::fromLocalFile(qpath(folder)), ids));
    MainWindow& main = app->mainWindow();
    main.move(screen().topLeft());
    settle();

    const QString toast = QStringLiteral(
        "Batch preset done \u00B7 0/3 files, 0 outputs \u00B7 2 failed: No space left on device \u00B7 1 failed: SVG parse "
        "failed: the document is not well-formed XML (error on line 1 at column 109: Opening and ending tag mismatch: g "
        "line 1 and svg) \u00B7 2 incomplete exports removed \u00B7 /home/someone/Pictures/exports/a-rather-long-folder-"
        "name/with-more-folders-below-it/and-one-more");
    auto* toolbar = qobject_cast<TopToolbar*>(content().toolbar());
    ASSERT_TRUE(toolbar);
    // Found by object name, so renaming "DocumentTitle" in the toolbar makes the assertion below
    // fail.
    auto* title = toolbar->findChild<ElidedLabel*>(QStringLiteral("DocumentTitle"));
    ASSERT_TRUE(title);
    QWidget* quick = toolbar->quickExportButton();
    eachLook(&main, [&](const QString& look) {
        // Taken away and set again in each look, so the toast measured is one shown at the present
        // size and not one left over from the look before.
        model().setToast(std::nullopt);
        settle();
        model().setToast(toast);
        settle();
        probe(&main, look + QStringLiteral(", long toast"));
        ToastView* shown = content().toast();
        // This local hides the fixture's `canvas` pointer inside the lambda: here it is the canvas
        // side's rectangle, in the main window's coordinates like the capsule's, so the two can be
        // compared.
        const QRect canvas(content().canvasSide()->mapTo(&main, QPoint(0, 0)), content().canvasSide()->size());
        const QRect capsule(shown->mapTo(&main, QPoint(0, 0)), shown->size());
        if (!shown->isVisible() || !canvas.contains(capsule) || !main.rect().contains(capsule))
            faults << look + QStringLiteral(": the toast (%1,%2 %3\u00D7%4) is not inside the canvas")
                                 .arg(capsule.x()).arg(capsule.y()).arg(capsule.width()).arg(capsule.height());
        // A panel that is closed can't be covered, so only visible ones are compared with the
        // toast.
        for (const auto& [name, panel] : {std::pair{QStringLiteral("tree"), content().leadingPanel()},
                                          std::pair{QStringLiteral("palette"), content().inspector()}})
            if (panel->isVisible() && capsule.intersects(QRect(panel->mapTo(&main, QPoint(0, 0)), panel->size())))
                faults << look + QStringLiteral(": the toast (%1 wide) covers the ").arg(capsule.width()) + name;
        // The capsule may cut its text short, so the tooltip must carry the full string, compared
        // here for exact equality.
        if (shown->toolTip() != toast)
            faults << look + QStringLiteral(": the toast's tooltip is not its whole text");
        // The label shows something other than its text once it is elided, so any difference means
        // the name was shortened at this size.
        if (title->displayedText() != title->text())
            faults << look + QStringLiteral(": the document name reads \u201C%1\u201D").arg(title->displayedText());
        // Looks for one unbroken run, so two presets A and B must appear as "A+B" in the order of
        // the built-ins; other text around it is allowed.
        if (!quick->toolTip().contains(names.join(u'+')))
            faults << look + QStringLiteral(": the Quick Export help lacks a preset: ") + quick->toolTip();
    });
    model().setToast(std::nullopt);

    // Over a batch, the toast stays clear of the strip whose cells carry each file's outcome.
    const fs::path set = dir.path() / "set";
    fs::create_directories(set);
    for (const char* name : {"a.svg", "b.svg"})
        std::ofstream(set / name) << kIcon;
    // From here on the window shows a batch in place of the single document, so this part comes
    // after the checks of the document's name.
    model().ingestBatchFolder(QUrl::fromLocalFile(qpath(set)));
    settle();
    eachLook(&main, [&](const QString& look) {
        model().setToast(std::nullopt);
        settle();
        model().setToast(toast);
        settle();
        // Asked for anew in each look. A strip that is absent or hidden is itself a fault, so the
        // overlap check can't pass merely because there was nothing to cover.
        QWidget* strip = content().canvasArea()->batchStrip();
        ToastView* shown = content().toast();
        if (!strip || !strip->isVisible())
            faults << look + QStringLiteral(": no batch strip");
        else if (QRect(shown->mapTo(&main, QPoint(0, 0)), shown->size())
                     .intersects(QRect(strip->mapTo(&main, QPoint(0, 0)), strip->size())))
            faults << look + QStringLiteral(": the toast covers the batch strip");
    });
    model().setToast(std::nullopt);
    expectNoFaults();
}

// Opens the two sheets one after the other through the model's flags and probes each as a window
// of its own, not the main window behind it.
TEST_F(LayoutCheck, MainWindowSheets)
{
    loadDocument();
    MainWindow& main = app->mainWindow();
    main.move(screen().topLeft());
    model().setShowThemeSheet(true);
    // The sheet is asked for only after the events have run, since setting the flag need not have
    // created the dialog yet.
    settle();
    QDialog* theme = content().themeSheet();
    ASSERT_TRUE(theme);
    eachLook(theme, [&](const QString& look) { probe(theme, look + QStringLiteral(", theme sheet")); });
    // Closed and settled before the next flag is set, so the two sheets are not up together.
    theme->reject();
    settle();

    model().setShowProgressSheet(true);
    settle();
    QDialog* progress = content().progressSheet();
    ASSERT_TRUE(progress);
    eachLook(progress, [&](const QString& look) { probe(progress, look + QStringLiteral(", progress sheet")); });
    // This sheet is closed through its flag and not through the dialog, unlike the theme sheet
    // above.
    model().setShowProgressSheet(false);
    expectNoFaults();
}

// Walks the export window through its modes, then again after closing and reopening it, and ends
// with the preset editor opened from it. The Quick Export section is opened once at the start and
// left open throughout.
TEST_F(LayoutCheck, ExportWindowInEveryModeWithQuickExportOpen)
{
    loadDocument();
    // A saved bundle: the section shows "configured" and "Clear".
    const fs::path folder = dir.path() / "quick";
    fs::create_directories(folder);
    QList<QUuid> ids;
    for (const ExportPreset& preset : ExportPreset::builtins())
        ids << QUuid::fromString(QString::fromStdString(preset.id.string()));
    ASSERT_TRUE(model().setQuickExportConfig(QUrl::fromLocalFile(qpath(folder)), ids));

    ExportWindow* exportWindow = openExportWindow();
    ASSERT_TRUE(exportWindow);
    QWidget* window = exportWindow->window();
    // Segments of the mode picker go by position: 0 is the single image, 1 the raster preset, 2
    // the code mode. Reordering the picker would send these clicks elsewhere without a compile
    // error.
    exportWindow->modePicker()->segment(1)->click();
    auto* disclosure = exportWindow->findChild<QToolButton*>(QStringLiteral("QuickExportDisclosure"));
    ASSERT_TRUE(disclosure);
    // A click toggles the section, so it must happen exactly once: the "Quick Export open" mode
    // below just switches to its segment and relies on the section being open already.
    disclosure->click();
    settle();

    // The order matters: "single SVG" relies on "single PNG" having picked segment 0, and the last
    // two code modes rely on "code, files" having picked segment 2. The functions capture by
    // reference, so they read `exportWindow` when they run and not when the list is built.
    const auto modes = std::vector<std::pair<QString, std::function<void()>>>{
        {QStringLiteral("single PNG"),
         [&] {
             exportWindow->modePicker()->segment(0)->click();
             exportWindow->singleSettings()->formatPicker()->segment(0)->click();
         }},
        {QStringLiteral("single SVG"), [&] { exportWindow->singleSettings()->formatPicker()->segment(1)->click(); }},
        {QStringLiteral("raster preset, Quick Export open"), [&] { exportWindow->modePicker()->segment(1)->click(); }},
        {QStringLiteral("code, files"),
         [&] {
             exportWindow->modePicker()->segment(2)->click();
             exportWindow->codePreviewPicker()->segment(0)->click();
         }},
        {QStringLiteral("code, code preview"), [&] { exportWindow->codePreviewPicker()->segment(1)->click(); }},
        {QStringLiteral("code, the preset with the longest name"),
         [&] {
             const auto& presets = model().codegen().presets();
             // Compares the names by length, not by drawn width, and takes the first of equals.
             // The result is dereferenced directly, so there must be at least one preset.
             const auto longest = std::max_element(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
                 return a.name.size() < b.name.size();
             });
             model().codegen().setSelectedPresetID(longest->id);
         }},
    };
    for (const auto& mode : modes) {
        mode.second();
        eachLook(window, [&](const QString& look) { probe(window, look + QStringLiteral(", ") + mode.first); });
    }

    // Reopened, the column still fits every mode.
    window->close();
    settle();
    // Assigning to the captured variable is what points the functions in `modes` at the reopened
    // content; a new variable would leave them using the old pointer.
    exportWindow = openExportWindow();
    for (const auto& [name, enter] : modes) {
        enter();
        // Probed once per mode, in the look eachLook left behind: the dark appearance. The point
        // here is the reopening, so the other looks are not repeated.
        probe(window, QStringLiteral("reopened, ") + name);
    }

    exportWindow->modePicker()->segment(1)->click();
    // Duplicating a preset is what brings up the editor, and the button belongs to the raster
    // preset mode, hence the click on segment 1 before it.
    exportWindow->presetControls()->duplicateButton()->click();
    settle();
    QDialog* editor = exportWindow->presetEditor();
    ASSERT_TRUE(editor);
    eachLook(editor, [&](const QString& look) { probe(editor, look + QStringLiteral(", preset editor")); });
    // Dismissed without accepting, so the dialog is not left open when the application is torn
    // down.
    editor->reject();
    expectNoFaults();
}

// The document is loaded before the window opens, so the assistant is probed in its state with a
// document and not in an empty one.
TEST_F(LayoutCheck, AssistantWindow)
{
    loadDocument();
    QWidget* window = app->openWindow(kAssistantWindowID);
    ASSERT_TRUE(window);
    window->move(screen().topLeft() + QPoint(40, 40));
    eachLook(window, [&](const QString& look) { probe(window, look + QStringLiteral(", assistant")); });
    expectNoFaults();
}

TEST_F(LayoutCheck, SettingsPages)
{
    QWidget* window = app->openWindow(kSettingsWindowID);
    ASSERT_TRUE(window);
    window->move(screen().topLeft() + QPoint(40, 40));
    auto* view = qobject_cast<SettingsView*>(static_cast<AuxiliaryWindow*>(window)->content());
    ASSERT_TRUE(view);
    // One window serves all categories. Each page is selected before eachLook, which then reads
    // the window's size again and takes it as the default for that page.
    for (SettingsCategory category : kAllSettingsCategories) {
        view->select(category);
        eachLook(window, [&](const QString& look) { probe(window, look + QStringLiteral(", settings ") + title(category)); });
    }
    expectNoFaults();
}

// ---- The appearance switch ---------------------------------------------------------------

// One state of one window: how to reach it, what to picture, how to leave it.
struct Scene {
    QString name;
    // May return null when the widget could not be reached; that gives an empty picture, which
    // compare reports as a fault.
    std::function<QWidget*()> enter; // the window, sheet or popup to picture
    // Does nothing unless given, for scenes that leave nothing behind to undo. It runs twice per
    // run of pictures, after the first visit and after the picture, so it must restore the state
    // enter started from.
    std::function<void()> leave = [] {};
};

// Tests that switching the appearance in a running application gives the same pixels as starting
// in it. For each appearance, compare has pictures run the scenes once from a cold start and once
// with a switch, then sets the images side by side, which takes four application starts per call
// besides the one in SetUp.
class AppearanceSwitchCheck : public LayoutCheck {
protected:
    // Each scene of `scenes` pictured in `appearance`: after a start in it (cold), or after a
    // start in the other appearance and a switch to it (switched). Every scene is visited
    // once before the switch, so its widgets exist and are laid out in the old look.
    QList<QImage> pictures(const std::function<std::vector<Scene>()>& makeScenes, const QString& appearance, bool switched)
    {
        const QString other = appearance == QStringLiteral("light") ? QStringLiteral("dark") : QStringLiteral("light");
        // Written before startApp, so the new application begins with this preference and no
        // switch is needed in the cold run.
        defaults->set(PrefKey::appearance, switched ? other : appearance);
        startApp();
        app->mainWindow().move(screen().topLeft());
        // Built only after the restart, because the scene makers also prepare the new model,
        // loading a document or a batch into it.
        const std::vector<Scene> scenes = makeScenes();
        // This first visit takes no pictures. It runs in the cold case as well, so both runs have
        // the same history up to the switch.
        for (const Scene& scene : scenes) {
            scene.enter();
            settle();
            scene.leave();
        }
        // As a user switches: the Theme buttons of the Settings window (opened and closed in
        // the cold start too, so both runs did the same besides the switch).
        QWidget* settings = app->openWindow(kSettingsWindowID);
        auto* view = qobject_cast<SettingsView*>(static_cast<AuxiliaryWindow*>(settings)->content());
        view->select(SettingsCategory::general);
        settle();
        // The buttons go by position, 1 for light and 2 for dark. Clicking takes the path of the
        // real control, where setAppearance would call the application directly.
        if (switched)
            view->general()->appearanceButton(appearance == QStringLiteral("light") ? 1 : 2)->click();
        settle();
        settings->close();
        settle();
        QList<QImage> images;
        for (const Scene& scene : scenes) {
            QWidget* shown = scene.enter();
            settle();
            // A message still on show in one run but not in the other would count as a difference,
            // so it is cleared before the picture.
            model().setToast(std::nullopt);
            // The page has drawn what it was given: no "Drawing…" sign over the canvas.
            if (canvas)
                canvas->finishAll();
            settle();
            // RGB32 gives both pictures the same 32-bit pixels with a full alpha, which compare
            // relies on when it reads the rows as QRgb. A null widget adds an empty image instead
            // of being skipped, so image i still belongs to scene i.
            images << (shown ? shown->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage());
            scene.leave();
        }
        return images;
    }

    // Compares the switched pictures with the cold ones, scene by scene, in both appearances;
    // the pictures that differ are kept in the test's folder.
    void compare(const QString& scenario, const std::function<std::vector<Scene>()>& makeScenes)
    {
        for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
            const QList<QImage> cold = pictures(makeScenes, appearance, false);
            const QList<QImage> switched = pictures(makeScenes, appearance, true);
            // Called once more for the names alone, but its preparation runs again too, on the
            // application of the switched run. A scene maker therefore has to stand being run
            // twice on one application and must return the same scenes in the same order.
            const std::vector<Scene> names = makeScenes();
            for (qsizetype i = 0; i < cold.size(); ++i) {
                const QString where = appearance + QStringLiteral(", ") + scenario + QStringLiteral(", ") + names[std::size_t(i)].name;
                const QImage& a = cold[i];
                const QImage& b = switched[i];
                // An empty switched picture is caught by the sizes, as it measures 0×0. The loop
                // below indexes both images with the bounds of the first, so unequal sizes must
                // not reach it.
                if (a.isNull() || a.size() != b.size()) {
                    faults << where + QStringLiteral(": not pictured alike (%1×%2 cold, %3×%4 switched)")
                                          .arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
                    continue;
                }
                // Grows to the smallest rectangle around the differing pixels; a null rectangle
                // united with another gives that other. Differences at (3,5) and (10,7) end as 8×3
                // at (3,5).
                QRect differs;
                int count = 0;
                for (int y = 0; y < a.height(); ++y) {
                    // Fetched row by row, as an image's rows need not follow from pixel
                    // coordinates alone, and read through the const call, which doesn't detach a
                    // copy of the image.
                    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                    for (int x = 0; x < a.width(); ++x)
                        if (ra[x] != rb[x]) {
                            ++count;
                            differs |= QRect(x, y, 1, 1);
                        }
                }
                // There is no tolerance: a single pixel that differs in one channel is a fault.
                if (count == 0)
                    continue;
                QString file = where;
                // Each run of other characters becomes one hyphen, so "light, empty, main window"
                // turns into "light-empty-main-window" and works as a file name.
                file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
                // The name is relative, so the pair lands in the process's working directory, and
                // a later run with the same fault overwrites it.
                a.save(file + QStringLiteral("-cold.png"));
                b.save(file + QStringLiteral("-switched.png"));
                faults << where + QStringLiteral(": %1 pixels differ from a cold start, within (%2,%3 %4×%5); see %6-*.png")
                                      .arg(count).arg(differs.x()).arg(differs.y()).arg(differs.width())
                                      .arg(differs.height()).arg(file);
            }
        }
    }

    // One scene per settings category, all in the same window. The category is captured by value
    // because the scenes run long after this loop has ended.
    std::vector<Scene> settingsScenes()
    {
        std::vector<Scene> scenes;
        for (SettingsCategory category : kAllSettingsCategories)
            scenes.push_back({QStringLiteral("settings ") + title(category), [this, category] {
                                  // Opened by its ID on each visit, so the scene also works after
                                  // pictures has closed the Settings window between the two
                                  // visits.
                                  QWidget* window = app->openWindow(kSettingsWindowID);
                                  window->move(screen().topLeft() + QPoint(40, 40));
                                  qobject_cast<SettingsView*>(static_cast<AuxiliaryWindow*>(window)->content())
                                      ->select(category);
                                  return window;
                              }});
        return scenes;
    }

    // Unlike the mode list of the layout test, each export scene picks its mode and its sub-choice
    // itself, so none depends on the scene before it or on what the first visit left selected.
    std::vector<Scene> exportScenes()
    {
        // The scenes copy this small function, which holds just `this`; a reference to it would
        // dangle once the list is returned.
        const auto exportWindow = [this] { return openExportWindow(); };
        std::vector<Scene> scenes = {
            {QStringLiteral("export single PNG"),
             [exportWindow] {
                 ExportWindow* w = exportWindow();
                 w->modePicker()->segment(0)->click();
                 w->singleSettings()->formatPicker()->segment(0)->click();
                 return w->window();
             }},
            {QStringLiteral("export single SVG"),
             [exportWindow] {
                 ExportWindow* w = exportWindow();
                 w->modePicker()->segment(0)->click();
                 w->singleSettings()->formatPicker()->segment(1)->click();
                 return w->window();
             }},
            {QStringLiteral("export raster preset"),
             [exportWindow] {
                 ExportWindow* w = exportWindow();
                 w->modePicker()->segment(1)->click();
                 return w->window();
             }},
            {QStringLiteral("export raster preset, Quick Export open"),
             [exportWindow] {
                 ExportWindow* w = exportWindow();
                 w->modePicker()->segment(1)->click();
                 // Set to a state and not toggled by a click, because the scene is entered twice.
                 // Leaving it collapses the section again, so the plain raster preset scene finds
                 // it closed.
                 if (auto* section = w->findChild<QuickExportSection*>())
                     section->setExpanded(true);
                 return w->window();
             },
             [exportWindow] {
                 if (auto* section = exportWindow()->findChild<QuickExportSection*>())
                     section->setExpanded(false);
             }},
            {QStringLiteral("export code, files"),
             [exportWindow] {
                 ExportWindow* w = exportWindow();
                 w->modePicker()->segment(2)->click();
                 w->codePreviewPicker()->segment(0)->click();
                 return w->window();
             }},
            {QStringLiteral("export code, code preview"),
             [exportWindow] {
                 ExportWindow* w = exportWindow();
                 w->modePicker()->segment(2)->click();
                 w->codePreviewPicker()->segment(1)->click();
                 return w->window();
             }},
            {QStringLiteral("preset editor"),
             [exportWindow]() -> QWidget* {
                 ExportWindow* w = exportWindow();
                 w->modePicker()->segment(1)->click();
                 w->presetControls()->duplicateButton()->click();
                 // Gives the click's effects time to happen, so the editor exists when it is asked
                 // for in the next line.
                 settle();
                 return w->presetEditor();
             },
             [exportWindow] {
                 // The editor is dismissed before its window is closed. openExportWindow is called
                 // anew each time, so no pointer to the content is kept between entering and
                 // leaving.
                 if (QDialog* editor = exportWindow()->presetEditor())
                     editor->reject();
                 exportWindow()->window()->close();
             }},
            {QStringLiteral("assistant"), [this] {
                 QWidget* window = app->openWindow(kAssistantWindowID);
                 window->move(screen().topLeft() + QPoint(40, 40));
                 return window;
             }},
        };
        return scenes;
    }
};

// Covers what can be shown without a document: the main window, the keyboard help and the settings
// pages.
TEST_F(AppearanceSwitchCheck, EmptyMainWindowAndSettingsLookAsAfterAColdStart)
{
    compare(QStringLiteral("empty"), [this] {
        std::vector<Scene> scenes = {
            {QStringLiteral("main window"), [this] { return static_cast<QWidget*>(&app->mainWindow()); }},
            {QStringLiteral("keyboard help"),
             [this] {
                 model().setShowHelp(true);
                 // The help is pictured through the main window, as the overlay is part of its
                 // content and not a window of its own.
                 return static_cast<QWidget*>(&app->mainWindow());
             },
             [this] { model().setShowHelp(false); }},
        };
        for (Scene& scene : settingsScenes())
            scenes.push_back(std::move(scene));
        return scenes;
    });
    expectNoFaults();
}

TEST_F(AppearanceSwitchCheck, DocumentWindowsSheetsAndPopupsLookAsAfterAColdStart)
{
    // Runs anew after each restart, since the document, the selected node and the remapped colour
    // belong to the application's model and have to be put there again.
    compare(QStringLiteral("document"), [this] {
        loadDocument();
        if (model().treeRoot() && !model().treeRoot()->children.empty()
            && !model().treeRoot()->children.front().children.empty())
            model().selectTreeNode(model().treeRoot()->children.front().children.front());
        // A remapped colour, a token name: the rows show every part.
        model().setTarget(model().entries().front().id, QStringLiteral("#2a9d8f"));
        settle();
        const auto main = [this] { return static_cast<QWidget*>(&app->mainWindow()); };
        std::vector<Scene> scenes = {
            {QStringLiteral("main window, tree and inspector"),
             [this, main] {
                 // Set explicitly, so the scene doesn't depend on the state the raw editor is in
                 // after a start.
                 model().setEditorOpen(false);
                 return main();
             }},
            {QStringLiteral("main window, raw editor"),
             [this, main] {
                 model().setEditorOpen(true);
                 return main();
             },
             [this] { model().setEditorOpen(false); }},
            {QStringLiteral("palette row popover"),
             [this]() -> QWidget* {
                 // Takes the first palette row found. The row and its popover exist only with
                 // colours to list, which is why this scene needs the document.
                 auto* row = app->mainWindow().findChild<PaletteRowView*>();
                 if (!row)
                     return nullptr;
                 row->openPopover();
                 // The popover itself is returned and pictured, not the main window under it.
                 return row->popover();
             },
             [this] {
                 // Looked up again instead of captured on entering, so nothing here holds a row
                 // pointer while events run in between.
                 if (auto* row = app->mainWindow().findChild<PaletteRowView*>())
                     row->popover()->hide();
             }},
            {QStringLiteral("theme sheet"),
             [this]() -> QWidget* {
                 model().setShowThemeSheet(true);
                 settle();
                 return content().themeSheet();
             },
             [this] {
                 if (content().themeSheet())
                     content().themeSheet()->reject();
                 // The flag is cleared as well as the dialog rejected, so the second visit begins
                 // with it off and setting it to true is a real change.
                 model().setShowThemeSheet(false);
             }},
            {QStringLiteral("progress sheet"),
             [this]() -> QWidget* {
                 model().setShowProgressSheet(true);
                 settle();
                 return content().progressSheet();
             },
             [this] { model().setShowProgressSheet(false); }},
        };
        for (Scene& scene : exportScenes())
            scenes.push_back(std::move(scene));
        return scenes;
    });
    expectNoFaults();
}

TEST_F(AppearanceSwitchCheck, BatchWindowLooksAsAfterAColdStart)
{
    // Made once, outside the scene maker, because that function runs several times over the same
    // folder.
    const fs::path folder = dir.path() / "batch";
    fs::create_directories(folder);
    for (const char* name : {"a.svg", "b.svg", "c.svg"})
        std::ofstream(folder / name) << kIcon;
    compare(QStringLiteral("batch"), [this, folder] {
        // The fake prompt hands out this folder where a person would choose one. It is set before
        // openBatchFolder, which asks for it.
        prompts->folderAnswer = QUrl::fromLocalFile(qpath(folder));
        model().openBatchFolder();
        // An expectation and not an assertion, because this lambda returns a value and gtest's
        // fatal assertions work only in functions returning void. It waits for all three files, so
        // both runs picture a complete batch.
        EXPECT_TRUE(test::waitUntil([&] { return model().batchMode() && model().batchSession().size() == 3; }));
        settle();
        return std::vector<Scene>{
            {QStringLiteral("main window"), [this] { return static_cast<QWidget*>(&app->mainWindow()); }},
        };
    });
    expectNoFaults();
}

} // namespace
} // namespace norv
