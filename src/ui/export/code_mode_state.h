#pragma once
// The export window's code mode state that its controls and its preview share: the preview
// choice (file list or code) and the chosen preset, read through the model's coordinator.
#include <QObject>

#include <optional>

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

signals:
    void codePreviewModeChanged();
    // The chosen preset (or the list it is chosen from) changed.
    void selectedCodegenPresetChanged();

private:
    AppModel& model_;
    bool codePreviewMode_ = false;
};

} // namespace norv
