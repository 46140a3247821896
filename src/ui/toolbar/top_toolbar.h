#pragma once
// The floating toolbar across the top of the main window: File menu, zoom group, document
// title with its unsaved marker, the three panel toggles and the Save, AI, Quick Export,
// Code and Export buttons. It keeps no state: everything follows the model, and each control
// calls one model operation or opens a window. The desktop's own title bar stays above it.
#include <QHash>

#include <functional>

#include "ui/commands/command_table.h"
#include "ui/main/glass.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace norv {

class AppModel;
class DocumentCommands;
class ElidedLabel;
class QuickExportPrefs;

// What the toolbar asks of the application around it.
struct ToolbarHooks {
    // Opens the window with this id ("export", "ai-assistant").
    std::function<void(const QString& windowID)> openWindow;
    // Runs the one-click export; empty: the Export window opens instead.
    std::function<void()> runQuickExport;
    // Runs a command of the command table (the menus' own action); empty: the toolbar does
    // the same itself.
    std::function<void(CommandID)> runCommand;
};

class TopToolbar : public GlassPanel {
    Q_OBJECT
public:
    TopToolbar(AppModel& model, DocumentCommands& commands, QuickExportPrefs& quickExport, ToolbarHooks hooks,
               QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The parts, for the layout's tests.
    QToolButton* fileButton() const { return file_; }
    QWidget* zoomGroup() const { return zoomGroup_; }
    QLabel* zoomLabel() const { return zoomLabel_; }
    QString titleText() const;
    bool showsUnsavedMarker() const;
    QToolButton* toggle(const QString& id) const { return toggles_.value(id); }
    QPushButton* saveButton() const { return save_; }
    QPushButton* quickExportButton() const { return quickExport_; }
    // "ai", "code" or "export".
    QPushButton* actionButton(const QString& id) const { return actions_.value(id); }
    // Fills the File menu as it would be shown now.
    void fillFileMenu();

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void pressToggle(const QString& id);
    void pressQuickExport();

    AppModel& model_;
    DocumentCommands& commands_;
    QuickExportPrefs& quickExportPrefs_;
    ToolbarHooks hooks_;
    QToolButton* file_;
    QWidget* zoomGroup_;
    QList<QPair<QToolButton*, QString>> zoomButtons_;
    QLabel* zoomLabel_;
    QWidget* titleGroup_;
    QWidget* dot_;
    ElidedLabel* title_;
    QLabel* edited_;
    QHash<QString, QToolButton*> toggles_;
    QPushButton* save_;
    QPushButton* quickExport_;
    QHash<QString, QPushButton*> actions_;
    bool quickExportConfigured_ = false;
};

} // namespace norv
