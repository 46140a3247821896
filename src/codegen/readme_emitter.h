#pragma once
// The "README.md" of a generated bundle: what was generated, how colours are bound and how
// each target's files are used.
#include "codegen/codegen_model.h"

#include <string>

// The function is named "emit", which Qt's keyword macro would rewrite in a file that read Qt's
// headers first: the macro is lifted while this header is read.
#pragma push_macro("emit")
#undef emit

namespace norv::ReadmeEmitter {

// The whole README text for a preset, the number of icons and of distinct token names;
// lines joined by "\n", no line feed after the last.
std::string emit(const CodegenPreset& preset, int iconCount, int tokenCount);

} // namespace norv::ReadmeEmitter

#pragma pop_macro("emit")
