#pragma once
// A filter that fills its region (a flood, noise) on what a symbol with a view box holds: the
// canvas clips the region at the symbol's viewport, librsvg paints it whole (a flood on a
// triangle spanning the view box: 156 pixels visibly at 64 px; noise, 1306-1412: 744 at
// 256 px). The same region inside the view box is drawn alike.
#include "export/route/raster_extent.h"

namespace norv {

class SVGElement;

// Whether `filter`'s own primitives include one that fills the region (feFlood, feTurbulence).
bool fillsItsRegion(const SVGElement& filter);

// Whether content of `symbol` carries a filter that fills its region past the symbol's view
// box, or one whose region cannot be told; false for a symbol without a view box.
bool filledRegionPastSymbol(const SVGElement& symbol, const ElementLookup& lookup);

} // namespace norv
