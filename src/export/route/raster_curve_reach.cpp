#include "raster_curve_reach.h"

#include <cmath>

#include "document/svg_document.h"
#include "export/route/raster_css.h"

namespace norv {

namespace {

// Adds to `box` the extremes of one coordinate of a cubic a-b-c-d along the curve (where its
// derivative is zero inside), `add` taking the curve's point at t.
template <class Add>
void extremes(double a, double b, double c, double d, Add&& add)
{
    // The derivative's coefficients, over 3: p t² + q t + r.
    const double p = -a + 3 * b - 3 * c + d, q = 2 * (a - 2 * b + c), r = b - a;
    const auto at = [&](double t) {
        if (t > 0 && t < 1)
            add(t);
    };
    const double scale = std::abs(a) + std::abs(b) + std::abs(c) + std::abs(d);
    if (std::abs(p) <= 1e-12 * scale) {
        if (q != 0)
            at(-r / q);
        return;
    }
    const double disc = q * q - 4 * p * r;
    if (disc < 0)
        return;
    const double root = std::sqrt(disc);
    at((-q + root) / (2 * p));
    at((-q - root) / (2 * p));
}

} // namespace

std::optional<Extent> outlineBox(const std::vector<Subpath>& outline)
{
    Extent box;
    for (const Subpath& subpath : outline)
        for (const OutlinePiece& piece : subpath.pieces) {
            box.add(piece.x0, piece.y0);
            box.add(piece.x1, piece.y1);
            if (piece.straight)
                continue;
            const auto& k = piece.curve;
            // (An arc keeps no control points here: its reach is not told.)
            if (k[0] != piece.x0 || k[1] != piece.y0 || k[6] != piece.x1 || k[7] != piece.y1)
                return std::nullopt;
            const auto point = [&](double t) {
                const double u = 1 - t;
                const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
                box.add(w0 * k[0] + w1 * k[2] + w2 * k[4] + w3 * k[6], w0 * k[1] + w1 * k[3] + w2 * k[5] + w3 * k[7]);
            };
            extremes(k[0], k[2], k[4], k[6], point);
            extremes(k[1], k[3], k[5], k[7], point);
        }
    if (box.empty)
        return std::nullopt;
    return box;
}

std::optional<Extent> curveBox(const SVGElement& path)
{
    if (localName(path.name) != "path")
        return std::nullopt;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(path);
    if (!outline)
        return std::nullopt;
    return outlineBox(*outline);
}

} // namespace norv
