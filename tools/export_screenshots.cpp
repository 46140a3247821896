// Runs the real application on one file under a virtual display and captures the X
// server's framebuffer (what a user sees, not a widget grab) of the export window in each
// of its modes (the raster preset mode also with its Quick Export bundle open), the preset
// editor, and the progress sheet of a running export.
//
//   export_screenshots FILE OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/norv_app.h"
#include "capture_tool.h"
#include "app/windows.h"
#include "model/app_model.h"
#include "model/export/export_environment.h"
#include "ui/export/export_style.h"
#include "ui/export/export_window.h"
#include "ui/export/preset_editor.h"
#include "ui/export/raster_preset_mode.h"
#include "ui/export/theme_variants.h"
#include "ui/main/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUuid>

namespace {

class FolderPrompts final : public norv::ExportPrompts {
public:
    QUrl folder;
    std::optional<QUrl> chooseExportFolder(const QString&, const QString&) override { return folder; }
    bool confirmReplace(const QString&, const QString&) override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: export_screenshots FILE OUTPUT_FOLDER\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    // Where the progress capture's long export writes.
    auto scratch = std::make_shared<QTemporaryDir>();
    int status = 0;

    const int result = norv::tools::runOnLoadedDocument("export_screenshots", argv[0], file, [&](norv::NorvApp& app) {
            norv::AppModel& model = app.model();
            // Two saved themes to choose from.
            std::vector<norv::PaletteEntry> entries = model.entries();
            if (!entries.empty()) {
                model.setTarget(entries[0].id, QStringLiteral("#e63946"));
                model.saveCurrentAsTheme(QStringLiteral("Brand Light"));
                model.setTarget(entries[0].id, QStringLiteral("#1d3557"));
                model.saveCurrentAsTheme(QStringLiteral("Brand Dark"));
                model.resetAll();
            }
            // A saved Quick Export bundle (Web and iOS into a folder), so its section shows
            // "configured" and "Clear".
            const QString quickFolder = scratch->filePath(QStringLiteral("Icons"));
            QDir().mkpath(quickFolder);
            model.setQuickExportConfig(QUrl::fromLocalFile(quickFolder),
                                       {QUuid::fromString(QString::fromStdString(norv::ExportPreset::builtinWeb().id.string())),
                                        QUuid::fromString(QString::fromStdString(norv::ExportPreset::builtinIOSAppIcon().id.string()))});
            auto* aux = static_cast<norv::AuxiliaryWindow*>(app.openWindow(norv::kExportWindowID));
            auto* window = qobject_cast<norv::ExportWindow*>(aux->content());
            aux->move(40, 40);
            auto steps = std::make_shared<std::vector<std::function<void()>>>();
            auto shot = [&status, folder](const QString& name, QWidget* w) {
                if (!norv::tools::captureScreen("export_screenshots", folder + QLatin1Char('/') + name, w->frameGeometry()))
                    status = 1;
            };
            steps->push_back([=] { shot(QStringLiteral("export-single.png"), aux); });
            steps->push_back([=] {
                window->modePicker()->segment(1)->click();
                if (!window->presetThemeVariants()->checkboxes().isEmpty())
                    window->presetThemeVariants()->checkboxes().front()->click();
            });
            steps->push_back([=] { shot(QStringLiteral("export-preset.png"), aux); });
            steps->push_back([=] {
                if (auto* disclosure = window->findChild<QToolButton*>(QStringLiteral("QuickExportDisclosure")))
                    disclosure->click();
            });
            steps->push_back([=] {
                // The open section scrolled into view inside the settings column.
                auto* section = window->findChild<QWidget*>(QStringLiteral("QuickExportSection"));
                for (auto* area : window->findChildren<QScrollArea*>())
                    if (section && area->widget() && area->widget()->isAncestorOf(section))
                        area->verticalScrollBar()->setValue(section->mapTo(area->widget(), QPoint(0, 0)).y() - 12);
            });
            steps->push_back([=] { shot(QStringLiteral("export-quick-export.png"), aux); });
            steps->push_back([=] { window->presetControls()->duplicateButton()->click(); });
            steps->push_back([=] {
                if (auto* editor = window->presetEditor()) {
                    editor->move(120, 60);
                    shot(QStringLiteral("export-preset-editor.png"), editor);
                    editor->reject();
                }
            });
            steps->push_back([=] { window->modePicker()->segment(2)->click(); });
            steps->push_back([=] { shot(QStringLiteral("export-code.png"), aux); });
            // The progress sheet once a few files are written, however long the first renders
            // take on this machine (at most a minute), given a moment to draw them.
            auto progressShot = std::make_shared<std::function<void(int)>>();
            *progressShot = [=, &app, &status](int waited) {
                const auto& progress = app.model().exportProgress();
                if ((!progress || progress->completed < 6) && waited < 60000) {
                    QTimer::singleShot(50, &app, [progressShot, waited] { (*progressShot)(waited + 50); });
                    return;
                }
                QTimer::singleShot(300, &app, [=, &app, &status] {
                    shot(QStringLiteral("export-progress.png"), &app.mainWindow());
                    app.model().cancelExport();
                    QTimer::singleShot(1500, &app, [&status] { QApplication::exit(status); });
                });
            };
            steps->push_back([=, &app] {
                // A long export whose progress sheet shows over the main window.
                auto prompts = std::make_shared<FolderPrompts>();
                QDir().mkpath(scratch->filePath(QStringLiteral("out")));
                prompts->folder = QUrl::fromLocalFile(scratch->filePath(QStringLiteral("out")));
                app.model().exportEnvironment().prompts = prompts;
                norv::ExportPreset preset = norv::ExportPreset::builtinWeb();
                preset.id = norv::Uuid::random();
                preset.isBuiltin = false;
                preset.name = "Large";
                preset.scales.clear();
                for (int i = 0; i < 40; ++i)
                    preset.scales.push_back({16 + i * 0.5, "s" + std::to_string(i), std::nullopt});
                app.model().savePreset(preset);
                app.model().setSelectedPresetID(preset.id);
                window->modePicker()->segment(1)->click();
                window->primaryButton()->click();
                (*progressShot)(0);
            });
            auto next = std::make_shared<std::function<void(std::size_t)>>();
            *next = [=, &app](std::size_t i) {
                if (i >= steps->size())
                    return;
                (*steps)[i]();
                QTimer::singleShot(1500, &app, [next, i] { (*next)(i + 1); });
            };
            QTimer::singleShot(1500, &app, [next] { (*next)(0); });
    });
    return result != 0 ? result : status;
}
