#pragma once
// Puts the code mode's pieces into the export window: the controls, the file list and the
// code view in their slots, the chosen preset for "Generate…", and the coordinator's run
// behind that button.
#include "ui/export/code_mode_state.h"

namespace norv {

class ExportWindow;

// Places and links the pieces; the returned state lives as long as the window.
CodeModeState& installCodeMode(ExportWindow& window, AppModel& model);

} // namespace norv
