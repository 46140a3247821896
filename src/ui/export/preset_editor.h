#pragma once
// The preset editor sheet: edits a working copy of one custom export preset and stores it
// (or deletes the stored one) through the model. Anything it cannot save is said in the
// sheet, which then stays open.
#include <QDialog>

#include "ui/export/preset_editor_logic.h"

class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

namespace norv {

class AppModel;
class SegmentedPicker;

class PresetEditorSheet : public QDialog {
    Q_OBJECT
public:
    PresetEditorSheet(ExportPreset preset, bool isExisting, AppModel& model, QWidget* parent = nullptr);

    const PresetEditorModel& editor() const { return editor_; }

    QLineEdit* nameField() const { return name_; }
    QCheckBox* formatToggle(RasterFormat format) const;
    QPushButton* quickScaleButton(int factor) const; // 1 to 4
    // The scale rows' fields, in row order: factor, label, folder, remove.
    struct ScaleRowWidgets {
        QLineEdit* factor;
        QLineEdit* label;
        QLineEdit* folder;
        QPushButton* remove;
    };
    QList<ScaleRowWidgets> scaleRows() const { return rows_; }
    QLineEdit* draftFactor() const { return draftFactor_; }
    QLineEdit* draftLabel() const { return draftLabel_; }
    QLineEdit* draftFolder() const { return draftFolder_; }
    QPushButton* addButton() const { return add_; }
    SegmentedPicker* baseSizePicker() const { return baseSize_; }
    QSpinBox* fixedSizeStepper() const { return stepper_; }
    QLineEdit* templateField() const { return template_; }
    QRadioButton* structureChoice(OutputStructure structure) const;
    QWidget* jpgSection() const { return jpgSection_; }
    QWidget* androidSection() const { return androidSection_; }
    QLineEdit* jpgBackgroundField() const { return jpgBackground_; }
    QSlider* jpgQualitySlider() const { return quality_; }
    QLabel* jpgQualityText() const { return qualityText_; }
    QLabel* problemLine() const { return problem_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }

    // Save as the button does it: stores and closes, or shows why it could not and stays.
    void save();

private:
    QWidget* section(const QString& title, QVBoxLayout* into);
    void rebuildScaleRows();
    // Shows what depends on the working copy: toggles, sections, the problem line, Save.
    void refresh();

    AppModel& model_;
    PresetEditorModel editor_;
    QLineEdit* name_;
    QCheckBox* formats_[kEditableFormats.size()]{};
    QLabel* pdfNote_;
    QGraphicsOpacityEffect* pdfNoteOpacity_;
    QPushButton* quick_[4]{};
    QVBoxLayout* rowsLayout_;
    QList<ScaleRowWidgets> rows_;
    QLineEdit* draftFactor_;
    QLineEdit* draftLabel_;
    QLineEdit* draftFolder_;
    QPushButton* add_;
    SegmentedPicker* baseSize_;
    QWidget* fixedRow_;
    QSpinBox* stepper_;
    QLabel* viewBoxNote_;
    QLineEdit* template_;
    QRadioButton* structures_[3]{};
    QWidget* jpgSection_;
    QLineEdit* jpgBackground_;
    QSlider* quality_;
    QLabel* qualityText_;
    QWidget* androidSection_;
    QLineEdit* adaptiveBackground_;
    QLabel* problem_;
    QPushButton* delete_ = nullptr;
    QPushButton* cancel_;
    QPushButton* save_;
    QPushButton* close_;
    // The last store failure; cleared by the next edit.
    QString saveError_;
};

} // namespace norv
