// Runs the real application on one file under a virtual display and captures the X
// server's framebuffer (what a user sees, not a widget grab) at three moments: the palette
// inspector with two colours remapped, an element selected in the tree and node editor,
// and the theme sheet open.
//
//   panel_screenshots FILE OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/norv_app.h"
#include "model/app_model.h"
#include "model/preferences.h"
#include "model/user_defaults.h"

namespace {

bool captureScreen(const QString& path)
{
    const int code = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    if (code != 0)
        std::fprintf(stderr, "panel_screenshots: import failed for %s\n", qPrintable(path));
    return code == 0;
}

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
    auto scratch = std::make_shared<QTemporaryDir>();
    std::unique_ptr<norv::UserDefaults> defaults;
    int status = 1;

    norv::LaunchOptions options;
    options.singleInstance = false;
    options.files = QList<QUrl>{QUrl::fromLocalFile(file)};
    options.services = [&] {
        defaults = norv::UserDefaults::openFile(scratch->filePath(QStringLiteral("prefs.json")));
        defaults->set(norv::PrefKey::appearance, QStringLiteral("dark"));
        norv::NorvAppServices services;
        services.defaults = defaults.get();
        services.supportFolder = scratch->filePath(QStringLiteral("support"));
        return services;
    };
    options.started = [&](norv::NorvApp& app) {
        auto* poll = new QTimer(&app);
        poll->setInterval(50);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll, waited] {
            if (waited->elapsed() > 60000) {
                std::fprintf(stderr, "panel_screenshots: the document did not load within 60 s\n");
                QApplication::exit(1);
                return;
            }
            norv::AppModel& model = app.model();
            if (!model.status().startsWith(QLatin1String("Loaded ")))
                return;
            poll->stop();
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
                bool ok = captureScreen(folder + QStringLiteral("/inspector.png"));
                norv::AppModel& model = app.model();
                if (const auto& root = model.treeRoot()) {
                    auto node = firstNamed(*root, "path");
                    if (!node)
                        node = firstNamed(*root, "circle");
                    model.selectTreeNode(node ? node : root);
                }
                QTimer::singleShot(1500, &app, [&, ok] {
                    bool ok2 = ok && captureScreen(folder + QStringLiteral("/node-editor.png"));
                    app.model().setShowThemeSheet(true);
                    QTimer::singleShot(1500, &app, [&, ok2] {
                        status = ok2 && captureScreen(folder + QStringLiteral("/theme-sheet.png")) ? 0 : 1;
                        QApplication::exit(status);
                    });
                });
            });
        });
        poll->start();
    };
    const int result = norv::runNorvApp(1, argv, options);
    return result != 0 ? result : status;
}
