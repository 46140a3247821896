#include "export/route/raster_caps_of_no_length.h"

#include "document/svg_document.h"
#include "export/route/raster_css.h"
#include "export/route/raster_hunted.h"

namespace norv {

std::optional<ScaleBand> squareCapOfNoLengthBand(const SVGElement& line, bool stroked, bool squareCaps)
{
    if (!stroked || !squareCaps || localName(line.name) != "line" || !lineOfNoLength(line))
        return std::nullopt;
    // (Alike at exactly 2 px a unit: the band stops short of it.)
    return ScaleBand{0, kSquareCapOfNoLengthPixels * (1 - 1e-9)};
}

} // namespace norv
