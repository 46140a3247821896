// Runs the real application on one file under a virtual display and captures the X
// server's framebuffer (what a user sees, not a widget grab) at a series of moments: the
// palette inspector with colours remapped, grouped and measured against another contrast
// reference, an element selected in the tree and node editor, the theme sheet with saved
// themes, the keyboard help, the source editor with the document and with broken text, and
// each page of the settings window.
//
//   panel_screenshots FILE OUTPUT_FOLDER [dark|light]
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/norv_app.h"
#include "app/windows.h"
#include "ui/assistant/ai_settings_view.h"
#include "capture_tool.h"
#include "model/app_model.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_view.h"

namespace {

// Depth-first search in document order: a node is tested before its children, so an outer match
// wins over a nested one and an earlier sibling's subtree over a later sibling. The result is a
// copy of the node, or nullopt when no element has that name.
std::optional<norv::SVGSourceNode> firstNamed(const norv::SVGSourceNode& node, const std::string& name)
{
    if (node.name() == name)
        return node;
    for (const auto& child : node.children)
        if (auto found = firstNamed(child, name))
            return found;
    return std::nullopt;
}

// One state: `prepare` puts the application into it, then after `settle` milliseconds the
// screen is captured as `name`.png.
struct Shot {
    // Becomes the file name in the output folder, so two shots with the same name would overwrite
    // each other.
    QString name;
    // Runs on the GUI thread, in the same application as the shots before it.
    std::function<void(norv::NorvApp&)> prepare;
    // Shots that leave this out get 1500 ms; those that change the document view or the source
    // editor ask for 2500.
    int settle = 1500;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: panel_screenshots FILE OUTPUT_FOLDER [dark|light]\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString appearance = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("dark");
    QDir().mkpath(folder);
    // Turns to 1 at the first failed capture and stays there, while the remaining shots are still
    // taken.
    int status = 0;

    // Makes a `prepare` step for one settings page. The category is captured by value because the
    // returned function runs long after this call has ended.
    auto settingsPage = [](norv::SettingsCategory category) {
        return [category](norv::NorvApp& app) {
            auto* window = static_cast<norv::AuxiliaryWindow*>(app.openWindow(norv::kSettingsWindowID));
            window->setGeometry(300, 60, 860, 700);
            // With other content in the window no page is selected, and the shot is taken anyway.
            if (auto* view = qobject_cast<norv::SettingsView*>(window->content()))
                view->select(category);
        };
    };

    // The order matters: nothing is reset between shots, so each one starts from what the previous
    // ones left and undoes only what would get in its way. Moving or removing an entry means
    // checking the ones after it.
    const std::vector<Shot> shots{
        {QStringLiteral("inspector"),
         [](norv::NorvApp& app) {
             norv::AppModel& model = app.model();
             app.mainWindow().setGeometry(0, 0, 1440, 900);
             model.setZoom(10);
             // Remap the two most used colours and name one as a token.
             std::vector<norv::PaletteEntry> entries = model.entries();
             // Sorts a copy, so the indices below keep meaning the same colours while the model
             // changes. Colours with equal counts come in no fixed order.
             std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
             // Each step has its own size check, so a file with few colours gets only the first
             // steps: with two colours, both are remapped but none is named or hidden.
             if (!entries.empty())
                 model.setTarget(entries[0].id, QStringLiteral("#e63946"));
             if (entries.size() > 1)
                 model.setTarget(entries[1].id, QStringLiteral("#1d3557"));
             if (entries.size() > 2)
                 model.codegen().setTokenName(entries[2].id, QStringLiteral("accent"));
             if (entries.size() > 3)
                 model.setHidden(entries[3].id, true);
         },
         2500},
        {QStringLiteral("inspector-grouped"),
         [](norv::NorvApp& app) {
             // A toggle, not a setter: the next shot calls it again to return to the ungrouped
             // list.
             app.model().toggleGroupSimilar();
             app.model().setClusterDeltaE(12);
             app.model().setContrastReferenceHex(QStringLiteral("#000000"));
         }},
        {QStringLiteral("inspector-search"),
         [](norv::NorvApp& app) {
             app.model().toggleGroupSimilar();
             app.model().setContrastReferenceHex(QStringLiteral("#3a7bd5"));
             app.model().setSearch(QStringLiteral("f"));
         }},
        {QStringLiteral("node-editor"),
         [](norv::NorvApp& app) {
             norv::AppModel& model = app.model();
             // The filter typed for the previous shot would otherwise stay in the inspector.
             model.setSearch(QString());
             if (const auto& root = model.treeRoot()) {
                 // Prefers a path, then a circle, then the root itself, so a drawing made only of
                 // rects still has an element selected.
                 auto node = firstNamed(*root, "path");
                 if (!node)
                     node = firstNamed(*root, "circle");
                 model.selectTreeNode(node ? node : root);
             }
         }},
        {QStringLiteral("theme-sheet"),
         [](norv::NorvApp& app) {
             app.model().saveCurrentAsTheme(QStringLiteral("Brand red and navy"));
             app.model().saveCurrentAsTheme(QStringLiteral("A theme with a rather long name to see how it fits"));
             app.model().setShowThemeSheet(true);
         }},
        {QStringLiteral("help"),
         [](norv::NorvApp& app) {
             app.model().setShowThemeSheet(false);
             app.model().setShowHelp(true);
         }},
        {QStringLiteral("source-editor"),
         [](norv::NorvApp& app) {
             app.model().setShowHelp(false);
             app.model().setEditorOpen(true);
         },
         2500},
        {QStringLiteral("source-editor-error"),
         [](norv::NorvApp& app) {
             // The path is never closed and the last tag lacks its ">", so the text cannot parse.
             // The editor is already open from the previous shot.
             app.model().ingest(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">\n"
                                               "  <path d=\"M2 2h20v20z\" fill=\"#e63946\">\n"
                                               "  <circle cx=\"12\" cy=\"12\" r=\"4\" fill=\"#1d3557\"/>\n"
                                               "</svg\n"),
                                QStringLiteral("broken.svg"));
         },
         2500},
        {QStringLiteral("settings-general"),
         [settingsPage](norv::NorvApp& app) {
             // Set before this tool first opens the settings window, and needed by the AI page's
             // shot that follows.
             app.setAISettingsPageFactory([&app] { return norv::makeAISettingsTab(app.model()); });
             settingsPage(norv::SettingsCategory::general)(app);
         }},
        {QStringLiteral("settings-ai"), settingsPage(norv::SettingsCategory::ai)},
        {QStringLiteral("settings-privacy"), settingsPage(norv::SettingsCategory::privacy)},
    };

    // Held through a shared pointer so that the function can call itself again from a timer, after
    // the call that started the timer has returned.
    auto next = std::make_shared<std::function<void(norv::NorvApp&, std::size_t)>>();
    *next = [&, next](norv::NorvApp& app, std::size_t index) {
        // One past the last shot ends the event loop: with 11 shots, indices 0 to 10 capture and
        // 11 exits.
        if (index == shots.size()) {
            QApplication::exit(status);
            return;
        }
        const Shot& shot = shots[index];
        shot.prepare(app);
        // A timer rather than a sleep keeps the event loop running, so the window can lay out and
        // paint meanwhile. The index is copied because the parameter is gone when the timer fires.
        QTimer::singleShot(shot.settle, &app, [&, next, index] {
            // Handles events still queued, pending repaints among them, before the screen is read.
            QApplication::processEvents();
            if (!norv::tools::captureScreen("panel_screenshots", folder + QLatin1Char('/') + shots[index].name + QStringLiteral(".png")))
                status = 1;
            (*next)(app, index + 1);
        });
    };
    const int result = norv::tools::runOnLoadedDocument("panel_screenshots", argv[0], file,
                                                         [&](norv::NorvApp& app) { (*next)(app, 0); }, appearance);
    // A failure of the run itself takes precedence; otherwise one failed capture is enough for
    // exit code 1.
    return result != 0 ? result : status;
}
