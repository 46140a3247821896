#pragma once
// A concave opaque fill laid on a lighter fill beneath whose curved edge it runs on, or within a
// hair of. Both engines leave a fringe of the light fill along the shared edge, where each
// covers the edge's pixels by its share twice; librsvg lays both outlines alike, while the page
// lays a concave fill's curves otherwise than a convex one's, and its fringe comes out fainter
// (twemoji's 1f1f8-1f1ff: its black half shield on the white shield over red, the curves 0.002
// unit apart, unlike at most sizes from 1,124 px; librsvg's fringe 76 to 85 in green where the
// page's is under 40). Cut down: the same half convex is alike at every size, the curves laid
// exactly on the white's or 0.0005 to 0.03 unit inward; notched, it parts from 1,228 px as the
// whole does, exactly on the white's curves as well; along straight sides, slanted or not,
// concave or convex, alike.
#include "export/route/raster_extent.h"
#include "export/route/raster_thin_strokes.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace norv {

// A curved piece of an opaque fill in root units, with the fill's colour.
struct FillCurve {
    std::array<double, 8> curve{};
    double length = 0;
    std::array<int, 3> colour{};
};

// Curved pieces noted at most.
inline constexpr std::size_t kFillCurves = 512;

// The curved pieces of a fill's outline (its units placed into the root's by `ctm`).
std::vector<FillCurve> fillCurves(const std::vector<Subpath>& outline, const std::array<double, 6>& ctm,
                                  const std::array<int, 3>& colour);
// Whether an outline is other than one convex subpath.
bool concaveOutline(const std::vector<Subpath>& outline);
// The scales (pixels per root unit) at which a concave fill's curves `top` running on those of
// a lighter fill beneath (`beneath`, painted earlier) part: from where their shared length
// reaches kSharedCurvePixels.
std::optional<ScaleBand> sharedCurveBand(const std::vector<FillCurve>& top, const std::vector<FillCurve>& beneath);

} // namespace norv
