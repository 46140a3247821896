// Runs the real application on one file under a virtual display and captures the X
// server's framebuffer (what a user sees, not a widget grab) at three moments: the palette
// inspector with two colours remapped, an element selected in the tree and node editor,
// and the theme sheet open.
//
//   panel_screenshots FILE OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/norv_app.h"
#include "capture_tool.h"
#include "model/app_model.h"

namespace {

bool captureShot(const QString& path) { return norv::tools::captureScreen("panel_screenshots", path); }

std::optional<norv::SVGSourceNode> firstNamed(const norv::SVGSourceNode& node, const std::string& name)
{
    if (node.name() == name)
        return node;
    for (const auto& child : node.children)
        if (auto found = firstNamed(child, name))
            return found;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: panel_screenshots FILE OUTPUT_FOLDER\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    int status = 1;

    const int result = norv::tools::runOnLoadedDocument("panel_screenshots", argv[0], file, [&](norv::NorvApp& app) {
            norv::AppModel& model = app.model();
            model.setZoom(10);
            // Remap the two most used colours and name one as a token.
            std::vector<norv::PaletteEntry> entries = model.entries();
            std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
            if (!entries.empty())
                model.setTarget(entries[0].id, QStringLiteral("#e63946"));
            if (entries.size() > 1)
                model.setTarget(entries[1].id, QStringLiteral("#1d3557"));
            if (entries.size() > 2)
                model.codegen().setTokenName(entries[2].id, QStringLiteral("accent"));
            QTimer::singleShot(2500, &app, [&] {
                bool ok = captureShot(folder + QStringLiteral("/inspector.png"));
                norv::AppModel& model = app.model();
                if (const auto& root = model.treeRoot()) {
                    auto node = firstNamed(*root, "path");
                    if (!node)
                        node = firstNamed(*root, "circle");
                    model.selectTreeNode(node ? node : root);
                }
                QTimer::singleShot(1500, &app, [&, ok] {
                    bool ok2 = ok && captureShot(folder + QStringLiteral("/node-editor.png"));
                    app.model().setShowThemeSheet(true);
                    QTimer::singleShot(1500, &app, [&, ok2] {
                        status = ok2 && captureShot(folder + QStringLiteral("/theme-sheet.png")) ? 0 : 1;
                        QApplication::exit(status);
                    });
                });
            });
    });
    return result != 0 ? result : status;
}
