#pragma once
// The page of a one-page PDF cut to an exact size. A web engine prints pages on a grid of
// 1/300 inch (a 256 pt page comes out 256.08 pt), so the export asks for a slightly larger
// page with the drawing at its exact size in the bottom-left corner, then sets the page's
// boxes to that size here. The boxes are rewritten in place, padded to their old length,
// so the file's cross-reference offsets stay true.
#include <string>

namespace norv {

// Sets every /MediaBox and /CropBox of the PDF to [0 0 width height] (points). False, with
// the bytes unchanged, when the file has no media box, a box does not start at 0 0, or one
// is smaller than the size asked (the drawing would not be on the page).
bool cutPDFPageTo(std::string& pdf, int width, int height);

// Maps the drawing of a one-page PDF exactly onto [0 0 width height]: the engine lays the
// drawing out on its pixel grid, a fraction of a point larger than asked (a 24 pt view
// box on 0…24.24 pt), so the top and right edges were cut. The drawing's box is read from
// the page's content (its first transform and the clip of the drawing's viewport), and a
// transform that maps it onto the page is put around the content by an incremental update
// (new objects appended, no byte before them moved). False, with the bytes unchanged, when
// the page's content does not start that way.
bool fitPDFDrawingToPage(std::string& pdf, int width, int height);

} // namespace norv
