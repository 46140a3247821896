#pragma once
// What the targets that draw the shape walker's flattened shapes leave out of an icon, and
// the words for why something is removed.
#include "codegen/codegen_model.h"
#include "document/svg_document.h"
#include "geometry/shape_walker.h"

#include <string>
#include <string_view>
#include <vector>

namespace norv {

// Everything SVG would draw that the shape walk does not: clip paths, masks, filters,
// blend modes, pattern fills, markers, text, images and animation, each counted by the
// elements that carry it; none for a drawing past the walker's limits.
std::vector<CodegenLoss> walkedShapeLosses(const SVGDocument& document);
// The same, from the warnings of a walk of this document already made (it did not throw).
std::vector<CodegenLoss> walkedShapeLosses(const SVGDocument& document,
                                           const std::vector<ShapeWalker::WalkWarning>& warnings);

// Why something was removed, for the user: "not supported by <targets>", "unsafe in
// <targets>", "not part of the drawing, in <targets>".
std::string lossReasonText(CodegenLoss::Reason reason, std::string_view targets);

} // namespace norv
