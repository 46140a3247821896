/*
 * Tracks whether the shared preview still matches what it was made from. Each change of an input
 * raises a counter and drops the current mark; requestPreview() stamps its request with the
 * counter, and the answer compares that stamp on arrival. A late answer is therefore still stored
 * for display, but not reported as current.
 */
#include "ui/export/code_mode_state.h"

namespace norv {

CodeModeState::CodeModeState(AppModel& model, QObject* parent) : QObject(parent), model_(model)
{
    CodegenCoordinator* codegen = &model.codegen();
    connect(codegen, &CodegenCoordinator::presetsChanged, this, &CodeModeState::selectedCodegenPresetChanged);
    connect(codegen, &CodegenCoordinator::selectedPresetIDChanged, this, &CodeModeState::selectedCodegenPresetChanged);
    // The loop deduces one element type from the braces, so a signal with another signature cannot
    // join this list.
    for (auto signal : {&AppModel::loadedSVGChanged, &AppModel::batchModeChanged, &AppModel::batchSessionChanged,
                        &AppModel::entriesChanged, &AppModel::sourceURLChanged})
        connect(&model, signal, this, &CodeModeState::inputsChanged);
    connect(codegen, &CodegenCoordinator::destinationChanged, this, &CodeModeState::inputsChanged);
    // A run or zip changes what lies in the destination.
    connect(codegen, &CodegenCoordinator::workFinished, this, &CodeModeState::inputsChanged);
    connect(this, &CodeModeState::selectedCodegenPresetChanged, this, &CodeModeState::inputsChanged);
    connect(this, &CodeModeState::themeVariantsChanged, this, &CodeModeState::inputsChanged);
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

void CodeModeState::setThemeVariants(std::vector<AppTheme> themes)
{
    // The window's general state signal also leads here, so without this check unrelated changes
    // would invalidate the preview.
    if (themes == themeVariants_)
        return;
    themeVariants_ = std::move(themes);
    emit themeVariantsChanged();
}

void CodeModeState::inputsChanged()
{
    ++inputs_;
    previewCurrent_ = false;
    emit previewInputsChanged();
}

void CodeModeState::requestPreview()
{
    if (previewCurrent_ || pendingInputs_ == inputs_)
        return;
    const std::optional<CodegenPreset> preset = selectedCodegenPreset();
    if (!preset)
        return;
    // Set before the call, so that an answer arriving within it would still find the mark to
    // clear.
    pendingInputs_ = inputs_;
    const quint64 asked = inputs_;
    QPointer<CodeModeState> self(this);
    model_.codegen().previewRun(*preset, themeVariants_, [self, asked](CodegenRun::Preview preview) {
        if (!self)
            return;
        self->preview_ = std::move(preview);
        // Asked at 5 and answered at 6, the preview is kept but stays not current.
        self->previewCurrent_ = asked == self->inputs_;
        self->pendingInputs_.reset();
        emit self->previewChanged();
    });
}

} // namespace norv
