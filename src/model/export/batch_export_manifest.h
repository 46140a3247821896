#pragma once
// The manifests of one exported file, reached from a translation unit without Qt (whose
// "emit" keyword macro would swallow the manifest writer's function name).
#include <string_view>

#include "export/export_preset.h"
#include "export/export_types.h"

namespace norv::BatchPresetExport {

// Writes the preset's manifests for the plan; throws what the writer throws.
void writeManifests(const ExportPreset& preset, const ExportPlan& plan, std::string_view baseName);

} // namespace norv::BatchPresetExport
