#include "ui/export/code_mode_install.h"

#include "ui/export/code_mode_controls.h"
#include "ui/export/code_preview.h"
#include "ui/export/export_window.h"

namespace norv {

CodeModeState& installCodeMode(ExportWindow& window, AppModel& model)
{
    auto* state = new CodeModeState(model, &window);
    window.setCodeModeControls(new CodeModeControls(*state));
    // The window switches between its two slots itself, so each view shows one page.
    window.setCodePreviewList(new CodePreview(*state, CodePreview::View::files));
    window.setCodeSnippetPreview(new CodePreview(*state, CodePreview::View::code));
    const auto choose = [&window, state] { window.setSelectedCodegenPreset(state->selectedCodegenPreset()); };
    choose();
    QObject::connect(state, &CodeModeState::selectedCodegenPresetChanged, &window, choose);
    // The preview shows what Generate writes, theme variants included.
    const auto themes = [&window, state] { state->setThemeVariants(window.selectedThemes()); };
    themes();
    QObject::connect(&window, &ExportWindow::stateChanged, state, themes);
    QObject::connect(&model, &AppModel::themesChanged, state, themes);
    window.setGenerateHook([&model](const CodegenPreset& preset, const std::vector<AppTheme>& themes) {
        model.codegen().runExport(preset, themes);
    });
    return *state;
}

} // namespace norv
