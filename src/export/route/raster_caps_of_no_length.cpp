#include "export/route/raster_caps_of_no_length.h"

#include "document/svg_document.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_hunted.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace norv {

std::optional<ScaleBand> squareCapOfNoLengthBand(const SVGElement& line, bool stroked, bool squareCaps)
{
    if (!stroked || !squareCaps || localName(line.name) != "line" || !lineOfNoLength(line))
        return std::nullopt;
    // (Alike at exactly 2 px a unit: the band stops short of it.)
    return ScaleBand{0, kSquareCapOfNoLengthPixels * (1 - 1e-9)};
}

std::optional<ScaleBand> closedSpeckBand(const SVGElement& element, const std::array<double, 4>& linear,
                                         bool capsDrawn, bool roundJoins)
{
    if (!capsDrawn && !roundJoins)
        return std::nullopt;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
    if (!outline)
        return std::nullopt;
    // (Named, not bound: clang 14 cannot capture structured bindings in a lambda.)
    const double a = linear[0], b = linear[1], c = linear[2], d = linear[3];
    std::optional<ScaleBand> band;
    for (const Subpath& s : *outline) {
        if (!s.closed || s.pieces.empty())
            continue;
        // Its span placed in the root: the box of its points (a curve's by its control points).
        Extent box;
        const auto add = [&](double x, double y) { box.add(a * x + c * y, b * x + d * y); };
        for (const OutlinePiece& p : s.pieces) {
            add(p.x0, p.y0);
            add(p.x1, p.y1);
            if (!p.straight)
                for (int k = 0; k < 4; ++k)
                    add(p.curve[2 * k], p.curve[2 * k + 1]);
        }
        const double span = std::hypot(box.width(), box.height());
        // (A span of some units parts only below any picture's size.)
        if (!(span > 0) || !(kClosedSpeckUpToPixels / span > 1e-3))
            continue;
        const ScaleBand mine{kClosedSpeckFromPixels / span, kClosedSpeckUpToPixels / span};
        band = band ? ScaleBand{std::min(band->from, mine.from), std::max(band->upTo, mine.upTo)} : mine;
    }
    return band;
}

} // namespace norv
