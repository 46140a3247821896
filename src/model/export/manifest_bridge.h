#pragma once
// The manifest writer behind a name Qt's "emit" keyword leaves alone.
#include <string_view>

#include "export/export_preset.h"
#include "export/export_types.h"

namespace norv {

// Writes the preset's manifest files for a finished plan; throws as the writer does.
void writeExportManifests(const ExportPreset& preset, const ExportPlan& plan, std::string_view basename);

} // namespace norv
