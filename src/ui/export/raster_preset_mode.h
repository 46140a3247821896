#pragma once
// The raster preset mode: the preset picker grouped by category with New, Edit and
// Duplicate, the chosen preset's summary, and the list of files the preset would write.
#include <QWidget>

#include <functional>

#include "ui/export/export_window_logic.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace norv {

class AppModel;

class PresetControls : public QWidget {
    Q_OBJECT
public:
    // Writes the model's selected preset id and the state's editorPreset; `openEditor` runs
    // after New, Edit or Duplicate set it.
    PresetControls(ExportSheetState& state, AppModel& model, std::function<void()> openEditor,
                   QWidget* parent = nullptr);

    void refresh();

    QComboBox* picker() const { return picker_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* duplicateButton() const { return duplicate_; }
    QList<QLabel*> summaryLines() const { return summary_; }

private:
    ExportSheetState& state_;
    AppModel& model_;
    std::function<void()> openEditor_;
    QComboBox* picker_;
    QPushButton* new_;
    QPushButton* edit_;
    QPushButton* duplicate_;
    QWidget* summaryBox_;
    QList<QLabel*> summary_;
};

class PresetOutputList : public QWidget {
    Q_OBJECT
public:
    explicit PresetOutputList(AppModel& model, QWidget* parent = nullptr);

    void refresh();

    // What is shown: the placeholder text (empty when the rows show), the rows' texts
    // ("PNG icon@1x.png 24×24") and the overflow line.
    QString placeholderText() const;
    QStringList rowTexts() const;
    QString overflowText() const;

private:
    AppModel& model_;
    QLabel* placeholder_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* rows_;
    QStringList rowTexts_;
    QString overflow_;
};

} // namespace norv
