#include "ui/export/code_mode_state.h"

namespace norv {

CodeModeState::CodeModeState(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    CodegenCoordinator* codegen = &model.codegen();
    connect(codegen, &CodegenCoordinator::presetsChanged, this, &CodeModeState::selectedCodegenPresetChanged);
    connect(codegen, &CodegenCoordinator::selectedPresetIDChanged, this, &CodeModeState::selectedCodegenPresetChanged);
}

void CodeModeState::setCodePreviewMode(bool code)
{
    if (codePreviewMode_ == code)
        return;
    codePreviewMode_ = code;
    emit codePreviewModeChanged();
}

std::optional<CodegenPreset> CodeModeState::selectedCodegenPreset() const
{
    return model_.codegen().selectedPreset();
}

} // namespace norv
