#pragma once
// The manifests of one exported file, reached from a translation unit without Qt (whose
// "emit" keyword macro would swallow the manifest writer's function name).
#include <filesystem>
#include <string_view>
#include <vector>

#include "export/export_preset.h"
#include "export/export_types.h"

namespace norv::BatchPresetExport {

// Writes the preset's manifests for the plan; throws what the writer throws.
void writeManifests(const ExportPreset& preset, const ExportPlan& plan, std::string_view baseName);

// Every file writeManifests may write for the plan.
std::vector<std::filesystem::path> manifestFiles(const ExportPreset& preset, const ExportPlan& plan);

} // namespace norv::BatchPresetExport
