#pragma once
// The export window's code mode state that its controls and its preview share: the preview
// choice (file list or code), the chosen preset (read through the model's coordinator), the
// theme variants the window has ticked, and the one preview of what Generate would do, made
// off the GUI thread and shared by both views.
#include <QObject>

#include <optional>
#include <vector>

#include "model/app_model.h"

namespace norv {

class CodeModeState : public QObject {
    Q_OBJECT
public:
    explicit CodeModeState(AppModel& model, QObject* parent = nullptr);

    AppModel& model() const { return model_; }

    // False: the generated file list; true: one file's code.
    bool codePreviewMode() const { return codePreviewMode_; }
    void setCodePreviewMode(bool code);

    // The coordinator's preset with the chosen id, else its first; none for no presets.
    std::optional<CodegenPreset> selectedCodegenPreset() const;

    // The theme variants Generate would write (each into a folder of its own).
    const std::vector<AppTheme>& themeVariants() const { return themeVariants_; }
    void setThemeVariants(std::vector<AppTheme> themes);

    // The latest preview made (none before the first); it may be of earlier inputs while
    // previewCurrent() is false.
    const std::optional<CodegenRun::Preview>& preview() const { return preview_; }
    bool previewCurrent() const { return previewCurrent_; }
    // True while a preview is being made.
    bool previewPending() const { return pendingInputs_.has_value(); }
    // Asks the coordinator for a preview of the current inputs, unless it is there or on its way.
    void requestPreview();

signals:
    void codePreviewModeChanged();
    // The chosen preset (or the list it is chosen from) changed.
    void selectedCodegenPresetChanged();
    void themeVariantsChanged();
    // Something the preview is made from changed: the preview is no longer current.
    void previewInputsChanged();
    // A preview arrived.
    void previewChanged();

private:
    void inputsChanged();

    AppModel& model_;
    bool codePreviewMode_ = false;
    std::vector<AppTheme> themeVariants_;
    std::optional<CodegenRun::Preview> preview_;
    bool previewCurrent_ = false;
    quint64 inputs_ = 0;                 // counts changes of the preview's inputs
    std::optional<quint64> pendingInputs_; // the inputs of the preview on its way
};

} // namespace norv
