#pragma once
// The six tool definitions a chat model is shown with every request: wire name,
// description and JSON Schema of the arguments. The same for every mode and provider.
#include "assistant/engine/messages.h"

#include <vector>

namespace norv::AIToolCatalog {

// recolor_palette, set_attributes, add_node, remove_node, apply_svg_patch_full,
// respond_text, in that order; built once, thread-safe.
const std::vector<AITool>& all();

} // namespace norv::AIToolCatalog
