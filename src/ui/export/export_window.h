#pragma once
// The export window's content: a settings column with the mode picker and the mode's
// sections, a preview pane, and the action bar that starts every export and code
// generation run through the model. It keeps only the user's choices, never document state.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "ui/export/export_window_logic.h"
// The code generation types carry a member named "emit"; Qt's keyword is lifted for them.
#pragma push_macro("emit")
#undef emit
#include "codegen/codegen_model.h"
#pragma pop_macro("emit")

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace norv {

class AppModel;
class ExportProgressSheet;
class PresetControls;
class PresetEditorSheet;
class PresetOutputList;
class QuickExportPrefs;
class SegmentedPicker;
class SingleImagePreview;
class SingleImageSettings;
class ThemeVariantControls;

class ExportWindow : public QWidget {
    Q_OBJECT
public:
    // quickExport: the saved Quick Export settings each appearance reads (nullptr: none saved).
    explicit ExportWindow(AppModel& model, QuickExportPrefs* quickExport = nullptr, QWidget* parent = nullptr);
    ~ExportWindow() override;

    // The window's choices, for the pieces placed in its slots; call refresh() after a change.
    ExportSheetState& state() { return state_; }
    // Shows the state and the model as they are now.
    void refresh();
    // Runs the appearance steps (also done each time the window is shown).
    void appear();

    // Slots for pieces built elsewhere; each takes ownership and replaces what was there.
    void setQuickExportSection(QWidget* section);
    void setCodeModeControls(QWidget* controls);
    void setCodePreviewList(QWidget* list);
    void setCodeSnippetPreview(QWidget* preview);
    // The code generation preset the code mode has chosen; none keeps "Generate…" disabled.
    void setSelectedCodegenPreset(std::optional<CodegenPreset> preset);
    const std::optional<CodegenPreset>& selectedCodegenPreset() const { return codegenPreset_; }
    // What "Generate…" calls with the chosen preset and theme variants (the code generation
    // coordinator's run); without one the button does nothing.
    using GenerateHook = std::function<void(const CodegenPreset&, const std::vector<AppTheme>&)>;
    void setGenerateHook(GenerateHook hook) { generate_ = std::move(hook); }

    // The themes chosen as variants, in the saved order.
    std::vector<AppTheme> selectedThemes() const;

    SegmentedPicker* modePicker() const { return modePicker_; }
    QLabel* previewTitle() const { return previewTitle_; }
    QLabel* previewCount() const { return previewCount_; }
    SegmentedPicker* codePreviewPicker() const { return codePreviewPicker_; }
    QPushButton* leftButton() const { return left_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* primaryButton() const { return primary_; }
    SingleImageSettings* singleSettings() const { return singleSettings_; }
    SingleImagePreview* singlePreview() const { return singlePreview_; }
    PresetControls* presetControls() const { return presetControls_; }
    PresetOutputList* presetOutputList() const { return outputList_; }
    ThemeVariantControls* presetThemeVariants() const { return presetThemes_; }
    ThemeVariantControls* codeThemeVariants() const { return codeThemes_; }
    // The preset editor while it is open.
    PresetEditorSheet* presetEditor() const;

signals:
    // The window's choices changed (mode, settings, themes, editor).
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape and Return that reach the window (no popup or editor took them).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    void copyToClipboard();
    void saveAs();
    void exportPreset();
    void generate();
    void primaryAction();
    void closeWindow();
    void openEditorIfAsked();
    static void placeInSlot(QVBoxLayout* slot, QWidget* piece);

    AppModel& model_;
    QuickExportPrefs* quickExport_;
    ExportSheetState state_;
    std::optional<CodegenPreset> codegenPreset_;
    GenerateHook generate_;

    SegmentedPicker* modePicker_;
    QStackedWidget* sections_;
    QScrollArea* settingsScroll_;
    QVBoxLayout* columnLayout_;
    // The window whose unclaimed Escape and Return this view answers.
    QPointer<QWidget> keyWindow_;
    // The mode whose sections the column showed last: a new mode starts at the top.
    std::optional<ExportMode> shownMode_;
    SingleImageSettings* singleSettings_;
    PresetControls* presetControls_;
    ThemeVariantControls* presetThemes_;
    ThemeVariantControls* codeThemes_;
    QVBoxLayout* quickExportSlot_;
    QVBoxLayout* codeControlsSlot_;
    QLabel* previewTitle_;
    QLabel* previewCount_;
    SegmentedPicker* codePreviewPicker_;
    QStackedWidget* previews_;
    SingleImagePreview* singlePreview_;
    PresetOutputList* outputList_;
    QStackedWidget* codePreviews_;
    QVBoxLayout* codeListSlot_;
    QVBoxLayout* codeSnippetSlot_;
    QPushButton* left_;
    QPushButton* cancel_;
    QPushButton* primary_;
    QPointer<PresetEditorSheet> editor_;
};

} // namespace norv
