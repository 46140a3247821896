// Runs the real application with private preferences in one of a few states and captures
// the whole X screen (import -window root), as a user sees it, once the state has settled.
// A display without a window manager gets openbox for the run, when it is installed.
//
//   norv_window_capture empty  OUTPUT.png light|dark [RECENT.svg …]
//   norv_window_capture editor OUTPUT.png light|dark FILE.svg
//   norv_window_capture editor-minimum OUTPUT.png light|dark FILE.svg
//   norv_window_capture panels OUTPUT.png light|dark FILE.svg
//   norv_window_capture remapped OUTPUT.png light|dark FILE.svg
//   norv_window_capture batch  OUTPUT.png light|dark FOLDER
//   norv_window_capture quick  OUTPUT.png light|dark FILE.svg
//   norv_window_capture preset-run OUTPUT.png light|dark FOLDER OUT
//   norv_window_capture folder-run OUTPUT.png light|dark FOLDER
//   norv_window_capture broken OUTPUT.png light|dark FILE.svg
//   norv_window_capture save-question OUTPUT.png light|dark FILE.svg
//   norv_window_capture toast OUTPUT.png light|dark FILE.svg
//   norv_window_capture export OUTPUT.png light|dark FILE.svg
//   norv_window_capture recovery OUTPUT.png light|dark FILE.svg
//
// "broken" shows FILE with "<<oops " typed before its text in the raw editor, every panel open;
// "save-question" then asks to save it (the question is captured); "toast" shows a long outcome
// line; "export" opens the Export window over the main one; "recovery" starts with FILE while
// unsaved work of an earlier run waits, and captures the offer. Each at the minimum size with
// NORV_CAPTURE_MINIMUM_SIZE=1.
//
// "quick" shows FILE with a Quick Export of every built-in preset set up. "preset-run" opens
// FOLDER as a batch and exports it by the Web preset into OUT; "folder-run" opens FOLDER as a
// batch and applies the palette to it (into FOLDER-norv); each is captured as soon as its
// outcome line shows (NORV_CAPTURE_HOLD_MS later, 400 by default: time for a tooltip when the
// pointer rests on it). Set NORV_CAPTURE_DEFAULT_SIZE=1 for the window at its default size
// instead of maximized, NORV_CAPTURE_MINIMUM_SIZE=1 for it at its minimum size.
//
// NORV_CAPTURE_SWITCH=light|dark switches the appearance 6 s after the start, as Settings does
// (with NORV_CAPTURE_SWITCH_CLOSED=1 the raw editor is closed over the switch and opened again).
//
// "empty" opens each RECENT file once and closes it again, so the empty state lists them.
// "editor-minimum" shows the window at its minimum size in the screen's top-left corner, with
// the raw editor, the inspector and the element tree open; "panels" shows FILE with the
// inspector and the element tree open and the raw editor closed; "remapped" the same with
// the palette's most used colour remapped to #e01b24 and its last colour hidden. "panels"
// selects the element NORV_CAPTURE_NODE names ("circle#1"), when set, so the node editor shows
// it, and types NORV_CAPTURE_NODE_FILL into its Fill row when that is set. NORV_CAPTURE_ZOOM
// (a factor: 8 for 800 %) zooms the document in, in every state that shows one.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "app/norv_app.h"
#include "capture_tool.h"
#include "export/export_preset.h"
#include "model/app_model.h"
#include "model/export/export_environment.h"
#include "model/preferences.h"
#include "model/user_defaults.h"
#include "app/windows.h"
#include "model/session_recovery.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"
#include "ui/main/document_commands.h"
#include "ui/main/toast_view.h"
#include "ui/node_editor/node_edit_panel.h"

namespace {

// The folder panel answered with one folder.
class FixedFolder final : public norv::ExportPrompts {
public:
    explicit FixedFolder(QUrl folder) : folder_(std::move(folder)) {}
    std::optional<QUrl> chooseExportFolder(const QString&, const QString&) override { return folder_; }
    bool confirmReplace(const QString&, const QString&) override { return true; }

private:
    QUrl folder_;
};

} // namespace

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

    const norv::tools::WindowManager windowManager;
    auto scratch = std::make_shared<QTemporaryDir>();
    std::unique_ptr<norv::UserDefaults> defaults;
    int status = 1;

    norv::LaunchOptions options;
    options.singleInstance = false;
    options.files = QList<QUrl>{};
    if (scenario == QLatin1String("recovery") && !paths.isEmpty()) {
        // Unsaved work of an earlier run, and the file named at this launch.
        norv::SessionSnapshot snapshot;
        snapshot.svgText = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)"
                                          R"(<circle fill="#e63946" cx="4" cy="4" r="3"/></svg>)");
        snapshot.timestamp = QDateTime::currentDateTimeUtc().addSecs(-600);
        norv::SessionRecovery(scratch->filePath(QStringLiteral("support"))).save(snapshot);
        options.files = paths;
    }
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
        const bool minimum = scenario == QLatin1String("editor-minimum") ||
                             qEnvironmentVariableIntValue("NORV_CAPTURE_MINIMUM_SIZE") == 1;
        if (minimum) {
            app.mainWindow().resize(app.mainWindow().minimumSize());
            app.mainWindow().move(0, 0);
            app.mainWindow().showNormal();
            // The window manager may still answer the first configuration with the default size
            // once the window is mapped: the minimum is asked for again once it has settled.
            QTimer::singleShot(3000, &app, [&app] { app.mainWindow().resize(app.mainWindow().minimumSize()); });
        } else if (qEnvironmentVariableIntValue("NORV_CAPTURE_DEFAULT_SIZE") == 1) {
            app.mainWindow().move(0, 0);
            app.mainWindow().showNormal();
        } else {
            app.mainWindow().showMaximized();
        }
        const auto captureNow = [&app, &status, output] {
            status = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
            QApplication::exit(status);
        };
        const bool run = scenario == QLatin1String("preset-run") || scenario == QLatin1String("folder-run");
        if (scenario == QLatin1String("quick") || run) {
            QList<QUuid> ids;
            for (const norv::ExportPreset& preset : norv::ExportPreset::builtins())
                ids << QUuid::fromString(QString::fromStdString(preset.id.string()));
            QDir().mkpath(scratch->filePath(QStringLiteral("quick")));
            model.setQuickExportConfig(QUrl::fromLocalFile(scratch->filePath(QStringLiteral("quick"))), ids);
        }
        if (scenario == QLatin1String("quick") && !paths.isEmpty()) {
            model.load(paths.first());
            model.setEditorOpen(false);
        }
        if (run && !paths.isEmpty()) {
            model.ingestBatchFolder(paths.first());
            model.setEditorOpen(false);
            if (const QString hide = qEnvironmentVariable("NORV_CAPTURE_HIDE").toLower(); !hide.isEmpty())
                QTimer::singleShot(5000, &app, [&model, hide] { model.setHidden(hide, true); });
            const QUrl answer = scenario == QLatin1String("preset-run") && paths.size() > 1 ? paths[1] : paths.first();
            model.exportEnvironment().prompts = std::make_shared<FixedFolder>(answer);
            QTimer::singleShot(6000, &app, [&model, scenario] {
                if (scenario == QLatin1String("preset-run"))
                    model.runBatchPresetExport(norv::ExportPreset::builtinWeb());
                else
                    model.runBatchApplyToFolder();
            });
            // Captured once the run's outcome line shows.
            QObject::connect(&model, &norv::AppModel::toastChanged, &app, [&model, captureNow] {
                if (model.toast() && model.toast()->startsWith(QStringLiteral("Batch")) &&
                    !model.toast()->startsWith(QStringLiteral("Batch \u00B7")))
                    QTimer::singleShot(qEnvironmentVariableIsSet("NORV_CAPTURE_HOLD_MS")
                                           ? qEnvironmentVariableIntValue("NORV_CAPTURE_HOLD_MS")
                                           : 400,
                                       captureNow);
            });
            return;
        }
        if (scenario == QLatin1String("empty")) {
            for (const QUrl& url : paths)
                model.load(url);
            model.closeBatch();
        } else if ((scenario == QLatin1String("editor") || scenario == QLatin1String("editor-minimum")) &&
                   !paths.isEmpty()) {
            model.load(paths.first());
            model.setEditorOpen(true);
            if (minimum) {
                model.setInspectorOpen(true);
                model.setTreeOpen(true);
            }
        } else if ((scenario == QLatin1String("panels") || scenario == QLatin1String("remapped")) && !paths.isEmpty()) {
            model.load(paths.first());
            model.setEditorOpen(false);
            model.setInspectorOpen(true);
            model.setTreeOpen(true);
            // NORV_CAPTURE_NODE=name#occurrence selects that element (the node editor shows it).
            if (const QString node = qEnvironmentVariable("NORV_CAPTURE_NODE"); !node.isEmpty())
                QTimer::singleShot(5000, &app, [&model, node] {
                    std::function<std::optional<norv::SVGSourceNode>(const norv::SVGSourceNode&)> find =
                        [&](const norv::SVGSourceNode& n) -> std::optional<norv::SVGSourceNode> {
                        if (QString::fromStdString(n.id()) == node)
                            return n;
                        for (const auto& child : n.children)
                            if (auto found = find(child))
                                return found;
                        return std::nullopt;
                    };
                    if (const auto root = model.treeRoot())
                        model.selectTreeNode(find(*root));
                    // NORV_CAPTURE_NODE_FILL=#rrggbb is then typed into its Fill row.
                    if (const QString fill = qEnvironmentVariable("NORV_CAPTURE_NODE_FILL"); !fill.isEmpty())
                        QTimer::singleShot(1000, &model, [fill] {
                            for (QWidget* top : QApplication::topLevelWidgets())
                                if (auto* panel = top->findChild<norv::NodeEditPanel*>())
                                    if (QLineEdit* field = panel->field(QStringLiteral("fill"))) {
                                        field->setText(fill);
                                        emit field->textEdited(fill);
                                    }
                        });
                });
            if (scenario == QLatin1String("remapped"))
                QTimer::singleShot(5000, &app, [&model] {
                    const auto rows = model.visibleEntries();
                    if (rows.empty())
                        return;
                    model.setTarget(rows.front().id, QStringLiteral("#e01b24"));
                    // NORV_CAPTURE_HIDE=#rrggbb hides that row in place of the last one.
                    const QString hide = qEnvironmentVariable("NORV_CAPTURE_HIDE").toLower();
                    model.setHidden(hide.isEmpty() ? rows.back().id : hide, true);
                });
        } else if (scenario == QLatin1String("batch") && !paths.isEmpty()) {
            model.ingestBatchFolder(paths.first());
            model.setEditorOpen(false);
            if (const QString hide = qEnvironmentVariable("NORV_CAPTURE_HIDE").toLower(); !hide.isEmpty())
                QTimer::singleShot(5000, &app, [&model, hide] { model.setHidden(hide, true); });
        } else if ((scenario == QLatin1String("broken") || scenario == QLatin1String("save-question")) &&
                   !paths.isEmpty()) {
            model.load(paths.first());
            model.setInspectorOpen(true);
            model.setTreeOpen(true);
            model.setEditorOpen(true);
            QTimer::singleShot(4000, &app, [&app, &model, scenario] {
                if (model.loadedSVG())
                    model.ingest(QStringLiteral("<<oops ") + *model.loadedSVG(), model.sourceURL()->fileName());
                if (scenario == QLatin1String("save-question"))
                    QTimer::singleShot(4000, &app, [&app] { app.commands().save(); });
            });
        } else if (scenario == QLatin1String("toast") && !paths.isEmpty()) {
            model.load(paths.first());
            model.setInspectorOpen(true);
            model.setTreeOpen(true);
            app.mainWindow().content()->toast()->setLifetime(60000);
            QTimer::singleShot(8000, &app, [&model] {
                model.setToast(QStringLiteral(
                    "Batch preset done \u00B7 1/9 files, 4 outputs \u00B7 8 failed: No space left on device \u00B7 "
                    "/home/someone/Pictures/exports/a-rather-long-folder-name/with-more-folders-below-it"));
            });
        } else if (scenario == QLatin1String("export") && !paths.isEmpty()) {
            model.load(paths.first());
            QTimer::singleShot(6000, &app, [&app] { app.openWindow(norv::kExportWindowID); });
        }
        // NORV_CAPTURE_ZOOM=factor zooms the document once it is in (a small icon drawn large
        // enough to tell its colours).
        if (const double zoom = qEnvironmentVariable("NORV_CAPTURE_ZOOM").toDouble(); zoom > 0)
            QTimer::singleShot(4500, &app, [&model, zoom] { model.setZoom(zoom); });
        // The appearance switched while the window shows (the raw editor closed during the
        // switch and opened again with NORV_CAPTURE_SWITCH_CLOSED=1), as Settings does.
        if (const QString to = qEnvironmentVariable("NORV_CAPTURE_SWITCH"); !to.isEmpty()) {
            QTimer::singleShot(6000, &app, [&app, &model, &defaults, to] {
                const bool closed = qEnvironmentVariableIntValue("NORV_CAPTURE_SWITCH_CLOSED") == 1;
                const bool wasOpen = model.editorOpen();
                if (closed)
                    model.setEditorOpen(false);
                defaults->set(norv::PrefKey::appearance, to);
                app.refreshAppearance();
                if (closed && wasOpen)
                    QTimer::singleShot(1000, &app, [&model] { model.setEditorOpen(true); });
            });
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
