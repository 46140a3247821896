// Runs the real application with private preferences in one of a few states and captures
// the whole X screen (import -window root), as a user sees it, once the state has settled.
//
//   norv_window_capture empty  OUTPUT.png light|dark [RECENT.svg …]
//   norv_window_capture editor OUTPUT.png light|dark FILE.svg
//   norv_window_capture editor-minimum OUTPUT.png light|dark FILE.svg
//   norv_window_capture panels OUTPUT.png light|dark FILE.svg
//   norv_window_capture batch  OUTPUT.png light|dark FOLDER
//
// "empty" opens each RECENT file once and closes it again, so the empty state lists them.
// "editor-minimum" shows the window at its minimum size in the screen's top-left corner, with
// the raw editor, the inspector and the element tree open; "panels" shows FILE with the
// inspector and the element tree open and the raw editor closed.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app/norv_app.h"
#include "model/app_model.h"
#include "model/preferences.h"
#include "model/user_defaults.h"
#include "ui/main/main_window.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: norv_window_capture empty|editor|editor-minimum|panels|batch OUTPUT.png light|dark [PATH …]\n");
        return 2;
    }
    const QString scenario = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QString appearance = QString::fromLocal8Bit(argv[3]);
    QList<QUrl> paths;
    for (int i = 4; i < argc; ++i)
        paths << QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath());

    auto scratch = std::make_shared<QTemporaryDir>();
    std::unique_ptr<norv::UserDefaults> defaults;
    int status = 1;

    norv::LaunchOptions options;
    options.singleInstance = false;
    options.files = QList<QUrl>{};
    options.services = [&] {
        defaults = norv::UserDefaults::openFile(scratch->filePath(QStringLiteral("prefs.json")));
        defaults->set(norv::PrefKey::appearance, appearance);
        norv::NorvAppServices services;
        services.defaults = defaults.get();
        services.supportFolder = scratch->filePath(QStringLiteral("support"));
        return services;
    };
    options.started = [&](norv::NorvApp& app) {
        norv::AppModel& model = app.model();
        const bool minimum = scenario == QLatin1String("editor-minimum");
        if (minimum) {
            app.mainWindow().resize(app.mainWindow().minimumSize());
            app.mainWindow().move(0, 0);
            app.mainWindow().showNormal();
        } else {
            app.mainWindow().showMaximized();
        }
        if (scenario == QLatin1String("empty")) {
            for (const QUrl& url : paths)
                model.load(url);
            model.closeBatch();
        } else if ((scenario == QLatin1String("editor") || minimum) && !paths.isEmpty()) {
            model.load(paths.first());
            model.setEditorOpen(true);
            if (minimum) {
                model.setInspectorOpen(true);
                model.setTreeOpen(true);
            }
        } else if (scenario == QLatin1String("panels") && !paths.isEmpty()) {
            model.load(paths.first());
            model.setEditorOpen(false);
            model.setInspectorOpen(true);
            model.setTreeOpen(true);
        } else if (scenario == QLatin1String("batch") && !paths.isEmpty()) {
            model.ingestBatchFolder(paths.first());
            model.setEditorOpen(false);
        }
        // Pages, thumbnails and panels settle, then the screen is captured as it is.
        QTimer::singleShot(15000, &app, [&] {
            status = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
            if (status != 0)
                std::fprintf(stderr, "norv_window_capture: import failed (%d)\n", status);
            QApplication::exit(status);
        });
    };
    const int result = norv::runNorvApp(1, argv, options);
    return result != 0 ? result : status;
}
