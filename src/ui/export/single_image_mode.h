#pragma once
// The single-image mode: format, scale and background choices in the settings column, and a
// preview of the chosen background with the proposed file name.
#include <QWidget>

#include <functional>

#include "ui/export/export_window_logic.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace norv {

class AppModel;
class SegmentedPicker;

class SingleImageSettings : public QWidget {
    Q_OBJECT
public:
    // Edits state.settings and state.customScale; `changed` runs after each edit.
    SingleImageSettings(ExportSheetState& state, AppModel& model, std::function<void()> changed, QWidget* parent = nullptr);

    // Shows the state and the model as they are now.
    void refresh();

    SegmentedPicker* formatPicker() const { return format_; }
    QPushButton* scaleButton(int factor) const; // 1, 2 or 3
    QLineEdit* customScaleField() const { return customScale_; }
    QLabel* outputLine() const { return output_; }
    QPushButton* backgroundButton(ExportBackground background) const;
    QPushButton* colorWell() const { return colorWell_; }
    QLabel* svgNote() const { return svgNote_; }
    QWidget* rasterSections() const { return raster_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitCustomScaleText();
    void chooseCustomColor();

    ExportSheetState& state_;
    AppModel& model_;
    std::function<void()> changed_;
    SegmentedPicker* format_;
    QLabel* svgNote_;
    QWidget* raster_;
    QPushButton* scaleButtons_[3]{};
    QLineEdit* customScale_;
    QLabel* output_;
    QPushButton* backgroundButtons_[4]{};
    QPushButton* colorWell_;
};

// The preview pane of single mode: the checkerboard under the chosen background with the
// proposed file name, or "<svg>…</svg>" for the remapped SVG.
class SingleImagePreview : public QWidget {
    Q_OBJECT
public:
    SingleImagePreview(const ExportSheetState& state, AppModel& model, QWidget* parent = nullptr);

    // The file name shown over the preview's corner (empty for SVG).
    QString filenameText() const;
    // The name as the chip shows it: cut in the middle ("…") where the preview is too narrow
    // for the whole of it, which is then its tooltip.
    QString shownFilename() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const ExportSheetState& state_;
    AppModel& model_;
};

} // namespace norv
