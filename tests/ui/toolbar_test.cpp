// The floating toolbar: its text and enable rules as tables, and the controls against a
// model over a fake canvas.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "model/preferences.h"
#include "ui/main/elided_label.h"
#include "ui/main/status_format.h"
#include "ui/toolbar/toolbar_logic.h"
#include "ui/toolbar/top_toolbar.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

// Tests the toolbar in two layers. The first tests feed plain values to the functions that decide
// enabling, titles and help texts, and compare the answers with tables. The later ones build a
// real TopToolbar over a model, commands and preferences, click its buttons, and read the outcome
// from the model, from the widgets or from hooks that record what was asked for. The last test
// paints buttons under a dark palette and counts bright pixels to tell whether a disabled button
// also looks disabled.
const auto file = [](const char* path) { return std::optional(QUrl::fromLocalFile(QString::fromUtf8(path))); };

TEST(ToolbarLogic, EnableRulesFollowDocumentAndBatch)
{
    struct Case {
        const char* name;
        bool document, batch;
        bool zoom, toggles, save, work;
    };
    // Zoom needs a document, and toggles and work actions need a document or a batch. Save needs a
    // document and no batch, so it is on in one row only. The File button has no column because it
    // is expected to be on in all four.
    const Case cases[] = {
        {"at launch", false, false, false, false, false, false},
        {"a document", true, false, true, true, true, true},
        {"a batch without a document", false, true, false, true, false, true},
        {"a batch showing a file", true, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        const ToolbarEnablement e = toolbarEnablement(c.document, c.batch);
        EXPECT_TRUE(e.file) << c.name;
        EXPECT_EQ(e.zoom, c.zoom) << c.name;
        EXPECT_EQ(e.toggles, c.toggles) << c.name;
        EXPECT_EQ(e.save, c.save) << c.name;
        EXPECT_EQ(e.workActions, c.work) << c.name;
    }
}

TEST(ToolbarLogic, TitleAndSaveHelp)
{
    EXPECT_EQ(toolbarTitle(std::nullopt, false), std::nullopt);
    // A document without a URL still gets a title; without a document there is no title at all,
    // which differs from an empty one.
    EXPECT_EQ(toolbarTitle(std::nullopt, true), QStringLiteral("Untitled"));
    EXPECT_EQ(toolbarTitle(file("/x/logo.svg"), true), QStringLiteral("logo.svg"));

    struct Case {
        bool dirty;
        std::optional<QUrl> url;
        bool prominent;
        QString help;
    };
    // Unsaved changes decide first, and then the URL makes no difference to the look. When clean,
    // the help names the file, or offers Save As if there is none. The URL of the root folder has
    // no file name, so the word file stands in for it.
    const Case cases[] = {
        {false, std::nullopt, false, QStringLiteral("Save As…")},
        {true, std::nullopt, true, QStringLiteral("Save unsaved changes (Ctrl+S)")},
        {true, file("/x/logo.svg"), true, QStringLiteral("Save unsaved changes (Ctrl+S)")},
        {false, file("/x/logo.svg"), false, QStringLiteral("Save changes to logo.svg (Ctrl+S)")},
        {false, file("/"), false, QStringLiteral("Save changes to file (Ctrl+S)")},
    };
    for (const Case& c : cases) {
        const SaveButtonLook look = saveButtonLook(c.dirty, c.url);
        EXPECT_EQ(look.prominent, c.prominent) << c.help.toStdString();
        EXPECT_EQ(look.help, c.help);
    }
}

TEST(ToolbarLogic, ZoomPercentTruncates)
{
    // In binary floating point 0.29 times 100 comes out just under 29, so cutting the fraction
    // gives 28%.
    const std::pair<double, const char*> cases[] = {
        {1, "100%"}, {0.8, "80%"}, {0.512, "51%"}, {32, "3200%"}, {0.05, "5%"}, {0.29, "28%"}};
    for (const auto& [zoom, text] : cases)
        EXPECT_EQ(zoomPercentText(zoom), QString::fromLatin1(text)) << zoom;
}

TEST(ToolbarLogic, QuickExportTitleAndHelp)
{
    struct Case {
        bool configured;
        QStringList names;
        std::optional<QUrl> folder;
        QString title, help;
    };
    // When configured, the title joins the names with a plus sign and the help adds the folder's
    // last part: /x/Icons gives Icons, the root stays a slash and a missing folder becomes a dash.
    // With no names the help keeps both spaces around the gap. When not configured, names and
    // folder are ignored even if they are present.
    const Case cases[] = {
        // The button's bolt is its symbol: the title is the names alone, never a second bolt.
        {true, {"Web", "iOS"}, file("/x/Icons"), QStringLiteral("Web+iOS"),
         QStringLiteral("Quick Export · Web+iOS → Icons (Ctrl+E)")},
        {true, {}, file("/x/Icons"), QString(), QStringLiteral("Quick Export ·  → Icons (Ctrl+E)")},
        // A saved folder comes back as a folder URL, with its closing slash.
        {true, {"Web"}, file("/x/Icons/"), QStringLiteral("Web"), QStringLiteral("Quick Export · Web → Icons (Ctrl+E)")},
        {true, {"Web"}, file("/"), QStringLiteral("Web"), QStringLiteral("Quick Export · Web → / (Ctrl+E)")},
        {true, {"Web"}, std::nullopt, QStringLiteral("Web"), QStringLiteral("Quick Export · Web → — (Ctrl+E)")},
        {false, {"Web"}, file("/x/Icons"), QStringLiteral("Quick Export"),
         QStringLiteral("Set up one-click export in the Export sheet (Ctrl+Shift+E to open)")},
    };
    for (const Case& c : cases) {
        const QuickExportLook look = quickExportLook(c.configured, c.names, c.folder);
        EXPECT_EQ(look.configured, c.configured);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.help, c.help);
    }

    const auto builtins = ExportPreset::builtins();
    // The lines below index the first two presets, so the test must stop here if there are fewer.
    ASSERT_GE(builtins.size(), 2u);
    const QUuid first = QUuid::fromString(QString::fromStdString(builtins[1].id.string()));
    const QUuid second = QUuid::fromString(QString::fromStdString(builtins[0].id.string()));
    // The identifiers are passed in the reverse of the built-in order with an unknown one between
    // them. The names must follow the order asked for, and the unknown one is dropped without
    // leaving a gap.
    EXPECT_EQ(resolvedPresetNames({first, QUuid::createUuid(), second}, builtins),
              (QStringList{QString::fromStdString(builtins[1].name), QString::fromStdString(builtins[0].name)}));
}

const QString kIcon = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="4" height="4"/></svg>)");

// Supplies the toolbar with its collaborators and records what its hooks are asked to do, so a
// test can check a click without opening a window or running an export.
class ToolbarTest : public UIFixture {
protected:
    // Declared before the toolbar, which is built on it: members are destroyed in reverse order,
    // so the toolbar goes first.
    std::unique_ptr<QuickExportPrefs> prefs;
    std::unique_ptr<TopToolbar> toolbar;
    // The identifiers passed to openWindow, in the order of the clicks.
    QStringList opened;
    int quickExports = 0;

    // Builds the toolbar without a runCommand hook, so its buttons act through the model, the
    // commands and the two hooks set here. The model and commands must exist first because the
    // toolbar's constructor takes them. Pending events are handled before it is returned, so the
    // layout is settled when a test starts.
    TopToolbar& makeToolbar()
    {
        makeModelAndCommands();
        prefs = std::make_unique<QuickExportPrefs>(*defaults);
        ToolbarHooks hooks;
        hooks.openWindow = [this](const QString& id) { opened << id; };
        hooks.runQuickExport = [this] { ++quickExports; };
        toolbar = std::make_unique<TopToolbar>(*model, *commands, *prefs, hooks);
        toolbar->resize(1400, 44);
        toolbar->show();
        drainEvents();
        return *toolbar;
    }
};

TEST_F(ToolbarTest, AtLaunchOnlyFileAndAIWork)
{
    TopToolbar& t = makeToolbar();
    EXPECT_TRUE(t.fileButton()->isEnabled());
    // The assistant is the exception among the work buttons: Code, Export and Quick Export are off
    // without a document, but it stays on.
    EXPECT_TRUE(t.actionButton(QStringLiteral("ai"))->isEnabled());
    EXPECT_FALSE(t.zoomGroup()->isEnabled());
    for (const char* id : {"tree", "editor", "inspector"})
        EXPECT_FALSE(t.toggle(QString::fromLatin1(id))->isEnabled()) << id;
    EXPECT_FALSE(t.saveButton()->isEnabled());
    // The look is published as a dynamic property of the button, which lets a test read it without
    // painting.
    EXPECT_FALSE(t.saveButton()->property("prominent").toBool());
    EXPECT_EQ(t.saveButton()->toolTip(), QStringLiteral("Save As…"));
    EXPECT_FALSE(t.quickExportButton()->isEnabled());
    EXPECT_FALSE(t.actionButton(QStringLiteral("code"))->isEnabled());
    EXPECT_FALSE(t.actionButton(QStringLiteral("export"))->isEnabled());
    EXPECT_EQ(t.titleText(), QString());
}

TEST_F(ToolbarTest, PastedDocumentIsUntitledAndUnsaved)
{
    TopToolbar& t = makeToolbar();
    // The text is put on the fixture's clipboard and pasted through the commands, the route that
    // leaves a document without a file URL.
    clipboard.textValue = kIcon;
    commands->pasteFromClipboard();
    settle();
    EXPECT_EQ(t.titleText(), QStringLiteral("Untitled"));
    // A paste counts as unsaved from the start, so Save is prominent before any edit is made.
    EXPECT_TRUE(t.showsUnsavedMarker());
    EXPECT_TRUE(t.saveButton()->isEnabled());
    EXPECT_TRUE(t.saveButton()->property("prominent").toBool());
    EXPECT_EQ(t.zoomLabel()->text(), QStringLiteral("100%"));

    // Zoom in from 25.6 reaches 32 and stays there; both resets give 100 %.
    model->setZoom(25.6);
    t.findChild<QToolButton*>(QStringLiteral("ZoomIn"))->click();
    t.findChild<QToolButton*>(QStringLiteral("ZoomIn"))->click();
    EXPECT_EQ(t.zoomLabel()->text(), QStringLiteral("3200%"));
    t.findChild<QToolButton*>(QStringLiteral("ZoomActual"))->click();
    EXPECT_EQ(t.zoomLabel()->text(), QStringLiteral("100%"));
    // This is the other end of the range: 0.0625 would read 6%, and two clicks must end at 5%, the
    // lower limit, instead of going on below it.
    model->setZoom(0.0625);
    t.findChild<QToolButton*>(QStringLiteral("ZoomOut"))->click();
    t.findChild<QToolButton*>(QStringLiteral("ZoomOut"))->click();
    EXPECT_EQ(t.zoomLabel()->text(), QStringLiteral("5%"));
    // The pan is moved away from zero first, so the check below shows that Fit resets the position
    // as well as the zoom.
    model->setPan(QSizeF(10, 4));
    t.findChild<QToolButton*>(QStringLiteral("ZoomFit"))->click();
    EXPECT_EQ(model->zoom(), 1);
    EXPECT_EQ(model->pan(), QSizeF(0, 0));
}

// A file name longer than the room between the zoom controls and the panel toggles is
// shortened in the middle (its extension stays) and never runs under the toggles; the
// edited marker keeps its place beside it.
TEST_F(ToolbarTest, ALongFileNameIsShortenedAndLeavesTheButtonsAlone)
{
    TopToolbar& t = makeToolbar();
    // The 160 added letters make the name too long for the wider of the two widths as well.
    const QString name = QStringLiteral("an-extraordinarily-long-file-name-") + QString(160, u'x') + QStringLiteral("-end.svg");
    showDocument(kIcon, QUrl::fromLocalFile(QStringLiteral("/tmp/") + name));
    model->setDirty(true);
    // The same toolbar is resized in place, so the shortening must be worked out again when the
    // width changes, not just once.
    for (const int width : {1400, 1000}) {
        t.resize(width, 44);
        settle();
        // The title text stays complete; only what the label draws is shortened.
        EXPECT_EQ(t.titleText(), name);
        auto* title = t.findChild<QWidget*>(QStringLiteral("DocumentTitle"));
        ASSERT_NE(title, nullptr);
        QWidget* group = title->parentWidget();
        // The group's rectangle is moved into toolbar coordinates before it is compared with the
        // neighbours on both sides.
        const QRect groupRect(group->mapTo(&t, QPoint(0, 0)), group->size());
        EXPECT_LT(groupRect.right(), t.toggle(QStringLiteral("tree"))->mapTo(&t, QPoint(0, 0)).x()) << width;
        EXPECT_GT(groupRect.left(), t.zoomGroup()->geometry().right()) << width;
        // Every part of the group (dot, title, marker) lies inside it.
        for (QWidget* part : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible())
                EXPECT_TRUE(QRect(QPoint(0, 0), group->size()).contains(part->geometry())) << width;
        // The drawn text is available only from ElidedLabel, so the cast must succeed before it is
        // read.
        auto* elided = qobject_cast<ElidedLabel*>(title);
        ASSERT_NE(elided, nullptr);
        EXPECT_TRUE(elided->displayedText().contains(u'\u2026')) << width;
        // An ending cut off on the right would lose the extension, so this check tells shortening
        // in the middle from shortening at the end.
        EXPECT_TRUE(elided->displayedText().endsWith(QStringLiteral(".svg"))) << width << ": " << elided->displayedText().toStdString();
    }
}

TEST_F(ToolbarTest, TogglesFlipTheirPanelsAndButtonsOpenWindows)
{
    TopToolbar& t = makeToolbar();
    showDocument(kIcon, QUrl::fromLocalFile(QStringLiteral("/tmp/logo.svg")));
    // Clears the edited state explicitly, so the title and marker checks do not depend on how the
    // document was loaded.
    model->setDirty(false);
    EXPECT_EQ(t.titleText(), QStringLiteral("logo.svg"));
    EXPECT_FALSE(t.showsUnsavedMarker());

    t.toggle(QStringLiteral("tree"))->click();
    t.toggle(QStringLiteral("editor"))->click();
    t.toggle(QStringLiteral("inspector"))->click();
    // One click flips each panel, so these values also fix the starting state: the tree and the
    // inspector begin open, the editor closed.
    EXPECT_FALSE(model->treeOpen());
    EXPECT_TRUE(model->editorOpen());
    EXPECT_FALSE(model->inspectorOpen());
    EXPECT_TRUE(t.toggle(QStringLiteral("editor"))->property("open").toBool());

    t.actionButton(QStringLiteral("export"))->click();
    // The Export and Code buttons open the same window and differ in the tab they leave in the
    // model: none for Export, code for Code. Each value is read before the next click can replace
    // it.
    EXPECT_EQ(model->exportSheetInitialTab(), std::nullopt);
    t.actionButton(QStringLiteral("code"))->click();
    EXPECT_EQ(model->exportSheetInitialTab(), QStringLiteral("code"));
    t.actionButton(QStringLiteral("ai"))->click();
    // Not configured: Quick Export opens the Export window.
    t.quickExportButton()->click();
    // Four clicks in order: Export, Code, the assistant and Quick Export. Code appears as export
    // because it is a tab of that window.
    EXPECT_EQ(opened, (QStringList{"export", "export", "ai-assistant", "export"}));
    EXPECT_EQ(quickExports, 0);

    // A folder and at least one preset are saved straight to the preferences, behind the toolbar's
    // back. It picks them up when its window is activated.
    prefs->saveFolder(QUrl::fromLocalFile(dir.path().c_str()));
    prefs->savePresetIDs({QUuid::fromString(QString::fromStdString(ExportPreset::builtins()[0].id.string()))});
    t.window()->activateWindow();
    QEvent activate(QEvent::WindowActivate);
    // activateWindow is only a request that the window system may ignore or delay, so the event is
    // also delivered directly and the result does not depend on it.
    QApplication::sendEvent(&t, &activate);
    EXPECT_EQ(t.quickExportButton()->text(), QString::fromStdString(ExportPreset::builtins()[0].name));
    t.quickExportButton()->click();
    // Once configured, the same button runs the export through its hook instead of opening the
    // window.
    EXPECT_EQ(quickExports, 1);

    model->setBatchMode(true);
    EXPECT_FALSE(t.saveButton()->isEnabled());
    // The document is still shown in batch mode, so zoom stays on while Save goes off.
    EXPECT_TRUE(t.zoomGroup()->isEnabled());
}

TEST_F(ToolbarTest, WithTheCommandTableButtonsRunItsCommands)
{
    // The toolbar is built by hand here because makeToolbar leaves runCommand unset, and that hook
    // is what this test is about.
    makeModelAndCommands();
    prefs = std::make_unique<QuickExportPrefs>(*defaults);
    std::vector<CommandID> ran;
    ToolbarHooks hooks;
    hooks.openWindow = [this](const QString& id) { opened << id; };
    // The hook holds a reference to a local list, so the toolbar's buttons must not be clicked
    // after this test's body ends.
    hooks.runCommand = [&ran](CommandID id) { ran.push_back(id); };
    toolbar = std::make_unique<TopToolbar>(*model, *commands, *prefs, hooks);
    toolbar->show();
    showDocument(kIcon);
    for (const char* id : {"tree", "editor", "inspector"})
        toolbar->toggle(QString::fromLatin1(id))->click();
    toolbar->saveButton()->click();
    for (const char* id : {"ai", "code", "export"})
        toolbar->actionButton(QString::fromLatin1(id))->click();
    toolbar->quickExportButton()->click(); // not configured: the Export window
    // The seven clicks before Quick Export must each give exactly one command, in the order
    // clicked. A button that also acted on its own through openWindow would show up in the list
    // checked next.
    EXPECT_EQ(ran, (std::vector<CommandID>{CommandID::toggleTree, CommandID::toggleRawEditor, CommandID::toggleInspector,
                                           CommandID::save, CommandID::openAssistant, CommandID::openCodegen,
                                           CommandID::exportWindow}));
    EXPECT_EQ(opened, QStringList{"export"});
    // The help texts name the shortcuts the table binds.
    EXPECT_EQ(toolbar->toggle(QStringLiteral("editor"))->toolTip(), QStringLiteral("Raw SVG editor (Ctrl+Alt+E)"));
    EXPECT_EQ(toolbar->actionButton(QStringLiteral("ai"))->toolTip(), QStringLiteral("AI assistant — describe an edit (Ctrl+K)"));
}

TEST_F(ToolbarTest, FileMenuListsRecentsAndClearsThem)
{
    TopToolbar& t = makeToolbar();
    // Fills the menu directly instead of popping it up, which would wait for the user.
    t.fillFileMenu();
    QStringList titles;
    for (QAction* action : t.fileButton()->menu()->actions())
        titles << action->text();
    // A separator is an action with empty text, so each empty string in these lists marks one.
    EXPECT_EQ(titles, (QStringList{"Open SVG…", "Paste SVG", "", "No Recent Files"}));

    const QUrl a = writeFile(QStringLiteral("a.svg"), kIcon);
    const QUrl b = writeFile(QStringLiteral("b.svg"), kIcon);
    // Loaded in the order a, b and expected in the menu as b, a: the newest comes first.
    model->load(a);
    model->load(b);
    settle();
    // The menu is filled a second time, and the exact list below also shows that the earlier
    // entries were replaced, not added to.
    t.fillFileMenu();
    titles.clear();
    for (QAction* action : t.fileButton()->menu()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Open SVG…", "Paste SVG", "", "b.svg", "a.svg", "", "Clear Menu"}));
    // Clear Menu is the last entry, as the list above has just confirmed, so it can be reached
    // without searching by text.
    t.fileButton()->menu()->actions().last()->trigger();
    EXPECT_TRUE(model->recents().empty());
}

} // namespace

namespace {

// The dark look's colours that matter here: bright text, dim disabled text.
QPalette darkToolbarPalette()
{
    // Every shade derived from the dark button and window colours, then the text roles.
    QPalette p(QColor(0x33, 0x33, 0x38), QColor(0x1f, 0x1f, 0x22));
    // Active and inactive windows get the same colours, so the painted result does not depend on
    // whether the test window has the focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, QColor(0x1f, 0x1f, 0x22));
        p.setColor(group, QPalette::WindowText, QColor(0xe9, 0xe9, 0xec));
        p.setColor(group, QPalette::ButtonText, QColor(0xe9, 0xe9, 0xec));
        p.setColor(group, QPalette::Button, QColor(0x33, 0x33, 0x38));
        p.setColor(group, QPalette::PlaceholderText, QColor(0x8c, 0x8c, 0x93));
    }
    // The disabled group is set separately, since its dim text is what the painted buttons are
    // measured against.
    p.setColor(QPalette::Disabled, QPalette::Window, QColor(0x1f, 0x1f, 0x22));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x74, 0x74, 0x7a));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x74, 0x74, 0x7a));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x2a, 0x2a, 0x2e));
    return p;
}

// Pixels drawn at full contrast inside a widget's frame (bright text or symbol on the dark
// background); a dim, disabled label has none.
int brightPixels(QWidget* widget)
{
    // Over the toolbar's dark glass: the grab leaves what the button does not paint clear.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // Without this fill, the unpainted pixels would keep whatever the new image's memory happened
    // to hold.
    image.fill(QColor(0x1f, 0x1f, 0x22));
    // DrawChildren alone leaves out the window background, so the dark fill stays visible behind
    // the button.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int count = 0;
    // Four pixels are skipped on each side to leave out the frame. The limit of 190 lies between
    // the palette's two text colours: enabled text has a grey value of 233 and disabled text 116.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            count += qGray(image.pixel(x, y)) > 190 ? 1 : 0;
    return count;
}

} // namespace

TEST_F(ToolbarTest, DisabledButtonsLookDisabledWhateverTheirTint)
{
    // The whole application dark, as the window is; the light look comes back afterwards.
    const QPalette before = QApplication::palette();
    // Set before the toolbar is made, so its widgets are created and styled under the dark
    // palette.
    QApplication::setPalette(darkToolbarPalette());
    // Puts the palette back from a destructor, because a failed ASSERT returns from the test at
    // once and would skip a plain call at the end.
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{before};
    TopToolbar& t = makeToolbar();
    drainEvents();
    // The plain disabled Code button has no full-contrast pixel; the filled (Export), tinted
    // (Quick Export, a filled bolt) and prominent Save buttons must have none either.
    QPushButton* code = t.actionButton(QStringLiteral("code"));
    // The button serves as the reference for the others, so the comparison means nothing unless it
    // is really disabled.
    ASSERT_FALSE(code->isEnabled());
    // A few pixels are tolerated, where bright text or a bright symbol would give many more.
    EXPECT_LE(brightPixels(code), 3);
    for (QPushButton* button : {t.actionButton(QStringLiteral("export")), t.quickExportButton(), t.saveButton()}) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_LE(brightPixels(button), 3) << button->objectName().toStdString();
    }

    // A batch with a remapped file: Save is disabled, looks it and does not promise a save.
    showDocument(kIcon, QUrl::fromLocalFile(QStringLiteral("/tmp/logo.svg")));
    // Batch mode and unsaved changes are combined on purpose: the changes alone would make Save
    // prominent, and the batch has to win.
    model->setBatchMode(true);
    model->setDirty(true);
    drainEvents();
    EXPECT_FALSE(t.saveButton()->isEnabled());
    EXPECT_LE(brightPixels(t.saveButton()), 3);
    EXPECT_FALSE(t.saveButton()->toolTip().startsWith(QStringLiteral("Save unsaved changes")));
    EXPECT_TRUE(t.actionButton(QStringLiteral("export"))->isEnabled());
    // The counterpart to the checks above: an enabled button must give many bright pixels, which
    // shows that the low counts come from the dim look and not from a measurement that finds
    // nothing.
    EXPECT_GE(brightPixels(t.actionButton(QStringLiteral("export"))), 20);
}
