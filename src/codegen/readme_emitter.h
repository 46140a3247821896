#pragma once
// The "README.md" of a generated bundle: what was generated, how colours are bound and how
// each target's files are used.
#include "codegen/codegen_model.h"

#include <string>

namespace norv::ReadmeEmitter {

// The whole README text for a preset, the number of icons and of distinct token names;
// lines joined by "\n", no line feed after the last.
std::string emit(const CodegenPreset& preset, int iconCount, int tokenCount);

} // namespace norv::ReadmeEmitter
