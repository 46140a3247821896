#pragma once
// What editors write that librsvg draws otherwise unless it is handed the drawing another way.
//
// A PDF import clips each shape by its own outline (a group clipped by the path it fills). The
// canvas multiplies the clip's coverage into the shape's, so an edge pixel half covered comes
// out a quarter; librsvg intersects the two, and draws it half. A mask of the same outline
// multiplies on librsvg too: handed such a clip as that mask, librsvg draws the shape as the
// canvas does, at every size, however thin the shape or long its edges.
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

// What a shape clipped by its own outline and handed as a mask still parts by, as a share of
// the alpha its edges not hidden by opaque paint would lose clipped (RasterRoute::nativeAt).
inline constexpr double kMaskedOwnOutlineResidue = 0.055;
// Masks are handed up to this many pixels a side: the masks part from the clips along the
// border of other paint in larger pictures (audio-headphones alike to 1,024 px, 22 pixels
// visibly at 1,280), where the clips' own measures hold.
inline constexpr int kMaskedOwnClipLargestSide = 1024;

// An element whose clip is its own outline, as librsvg may be handed it as a mask.
struct OwnClipMask {
    const SVGElement* element = nullptr;  // the group or path clipped
    const SVGElement* clipPath = nullptr; // its clip path (one path, in user space, unturned)
    bool evenOdd = false;                 // the clip rule the path has, given or inherited
    // The box the outline lies in (x, y, width, height), in the element's user units.
    double x = 0, y = 0, width = 0, height = 0;
};

// The clips under `root` written as masks by ownClipsAsMasks: a `g` or `path` whose
// `clip-path` attribute (not a style) names a clip path of one path, in user space and
// unturned, drawn by a path inside the element (through groups without transforms) with the
// same data, the element masked otherwise by nothing; the clip path's path drawn plainly
// (nothing but its data, its clip rule and names of other namespaces). Nothing in a document
// with a style sheet (a rule might reach the mask's path) or whose ids repeat.
std::vector<OwnClipMask> ownClipMasks(const SVGElement& root);

// `svg` with each clip ownClipMasks finds written as a mask of its outline filled white;
// empty when there is none or the text does not read. Any thread; never throws.
std::string ownClipsAsMasks(std::string_view svg);

} // namespace norv
