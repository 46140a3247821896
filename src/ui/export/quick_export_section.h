#pragma once
// The Quick Export bundle group of the export window's raster preset mode: a disclosure
// section where the user ticks presets and picks a folder (the pending choice, kept by the
// section) and saves both as the one-click default, or clears the saved configuration.
// The saved configuration lives in the preferences and changes only through the model.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "export/export_preset.h"
#include "export/export_types.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace norv {

class AppModel;
class ElidedLabel;

namespace QuickExportSectionLogic {

// The picks a showing of the window starts from: the saved ids, or every built-in preset
// when none is saved.
QSet<QUuid> initialPicks(const QList<QUuid>& saved);

struct PresetRow {
    QUuid id;
    QString text; // the name, with " (custom)" after a preset that is not built in
    bool checked = false;
};

struct PresetBlock {
    PresetCategory category = PresetCategory::web;
    QString title;  // the category's display name
    QString symbol; // the category's symbol name
    std::vector<PresetRow> rows;
};

// Everything the section shows for one state.
struct Look {
    bool configured = false;        // green bolt, "configured" and "Clear"
    QString folderButtonTitle;      // "Pick folder…" or "Change folder…"
    std::optional<QString> folderPath; // the pending folder's full path
    bool saveEnabled = false;       // a folder and at least one pick
    std::vector<PresetBlock> blocks;
};

// The look of the section for the preset list, the pending picks and folder, and whether a
// configuration is saved.
Look look(const std::vector<ExportPreset>& available, const QSet<QUuid>& picked, const std::optional<QUrl>& folder,
          bool configured);

} // namespace QuickExportSectionLogic

// What the section asks of the platform; tests answer with fakes.
struct QuickExportSectionHooks {
    // A modal choice of one folder ("Choose Quick Export folder", "Use Folder"); nothing
    // when cancelled. Empty: the platform's folder dialog.
    std::function<std::optional<QUrl>()> chooseFolder;
};

class QuickExportSection : public QWidget {
    Q_OBJECT
public:
    QuickExportSection(AppModel& model, QuickExportSectionHooks hooks = {}, QWidget* parent = nullptr);

    // Replaces the pending picks and folder with the saved configuration (every built-in
    // preset when no id is saved). Runs by itself each time the window holding the section
    // is shown (not when only the section is hidden and shown again, as a mode switch does).
    void loadSaved();

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    const QSet<QUuid>& pickedPresetIDs() const { return picked_; }
    const std::optional<QUrl>& pickedFolder() const { return folder_; }

    // The controls, for tests and for the window's keyboard focus chain.
    QToolButton* disclosureButton() const { return disclosure_; }
    QPushButton* folderButton() const { return folderButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* clearButton() const { return clearButton_; }
    QLabel* configuredMark() const { return configuredMark_; }
    ElidedLabel* folderPathLabel() const { return folderPath_; }
    // The checkbox of a preset; nullptr when the preset is not offered.
    QCheckBox* checkBox(const QUuid& id) const;

    // Presses of the section's buttons.
    void pickFolder();
    void saveAsDefault();
    void clearSaved();

    // Redraws from the pending state, the preset list and the saved configuration.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Buttons as wide as their text (and symbol), so the group fits the settings column.
    void compactButtons();
    void watchWindow();

    void rebuildPresetRows();
    void styleFonts();

    AppModel& model_;
    QuickExportSectionHooks hooks_;
    QSet<QUuid> picked_;
    std::optional<QUrl> folder_;
    bool expanded_ = false;
    QPointer<QWidget> watchedWindow_;

    QToolButton* disclosure_ = nullptr;
    QLabel* bolt_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* configuredMark_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QVBoxLayout* presetsLayout_ = nullptr;
    QWidget* presetsBox_ = nullptr;
    std::map<QUuid, QCheckBox*> checkBoxes_;
    QPushButton* folderButton_ = nullptr;
    ElidedLabel* folderPath_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace norv
