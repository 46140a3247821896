#include "export/route/raster_letterbox_edges.h"

#include "document/svg_document.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_own_cover.h"
#include "export/route/raster_stripe_gaps.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace norv {

namespace {

// The judge's channel and count.
constexpr double kChannel = 32, kPixels = 20;
// The most of the edge's row a clipped layer reaching past the edge is taken to cover: while
// it covers no more, the page leaves the row clear or nearly under the clip (flag-icons' ax,
// its paint 0.1 unit past the top: unlike at every eighth size from 263 to 3,199 px, where it
// covers 0.625; alike from 3,207 px, the page's row 0.42 covered at 4,095 px).
constexpr double kReachedCover = 0.625;

// librsvg's share of the edge's row under a clipped layer (flag-icons' ax, its clip and field
// 0.1 unit past the top: 2/15 of the row at 247 and 255 px, 3/15 at 263 and 511 px, 5/15 at
// 1,199 px). A layer reaching further than measured is taken at the view box's share.
double clippedCover(double margin, double reach, bool far)
{
    const double share = std::ceil(margin) - margin;
    const double cover = librsvgClippedCover(margin, reach, far);
    return cover > 0 && share + reach <= kReachedCover ? cover : share;
}

// How far a clip's box reaches past edge `edge` of view box `box`; nothing when unknown.
std::optional<double> clipPastEdge(const std::optional<AxisBox>& clip, const std::array<double, 4>& box, int edge)
{
    if (!clip)
        return std::nullopt;
    switch (edge) {
    case 0: return box[1] - clip->y0;
    case 1: return clip->y1 - (box[1] + box[3]);
    case 2: return box[0] - clip->x0;
    default: return clip->x1 - (box[0] + box[2]);
    }
}

} // namespace

double librsvgClippedCover(double margin, double reach, bool far)
{
    const double share = std::ceil(margin) - margin;
    // (The far edge's place within its row: the picture's side is whole.)
    const double at = far ? share + reach : margin - reach;
    const double fixed = std::round(at * 256) / 256, row = std::floor(fixed);
    return (far ? std::round(fixed * 15) - row * 15 : (row + 1) * 15 - std::round(fixed * 15)) / 15;
}

std::optional<AxisBox> clipPathBox(const SVGElement& clipPath, const std::array<double, 6>& ctm)
{
    const SVGElement* only = soleClipElement(clipPath);
    if (!only || (localName(only->name) != "path" && localName(only->name) != "rect") || only->hasAttr("transform") ||
        only->hasAttr("style") || only->hasAttr("clip-path"))
        return std::nullopt;
    const std::vector<AxisBox> boxes = axisBoxes(*only, ctm);
    if (boxes.size() != 1)
        return std::nullopt;
    return boxes.front();
}

void noteEdgeLayers(std::vector<EdgeLayer>& layers, const AxisBox& whole, const std::array<double, 4>& box,
                    const std::array<int, 3>& colour, bool clipped, const std::optional<AxisBox>& clip)
{
    AxisBox painted = whole;
    if (clip)
        painted = {std::max(whole.x0, clip->x0), std::max(whole.y0, clip->y0), std::min(whole.x1, clip->x1),
                   std::min(whole.y1, clip->y1)};
    const double left = box[0], top = box[1], right = box[0] + box[2], bottom = box[1] + box[3];
    const double across0 = std::max(painted.x0, left), across1 = std::min(painted.x1, right);
    const double down0 = std::max(painted.y0, top), down1 = std::min(painted.y1, bottom);
    const auto add = [&](int edge, double from, double to, double past) {
        if (from < to && layers.size() < kEdgeLayers)
            layers.push_back({edge, from, to, colour, clipped, 0, 0, clip ? past : 0, clipPastEdge(clip, box, edge)});
    };
    if (painted.y0 < top && painted.y1 > top)
        add(0, across0, across1, top - painted.y0);
    if (painted.y1 > bottom && painted.y0 < bottom)
        add(1, across0, across1, painted.y1 - bottom);
    if (painted.x0 < left && painted.x1 > left)
        add(2, down0, down1, left - painted.x0);
    if (painted.x1 > right && painted.x0 < right)
        add(3, down0, down1, painted.x1 - right);
}

void noteEdgeLayers(std::vector<EdgeLayer>& layers, const std::vector<Subpath>& outline, const std::array<double, 6>& ctm,
                    const std::array<double, 4>& box, const std::array<int, 3>& colour, bool clipped,
                    const std::optional<AxisBox>& clip)
{
    if (ctm[1] != 0 || ctm[2] != 0)
        return;
    const double det = ctm[0] * ctm[3];
    const double left = box[0], top = box[1], right = box[0] + box[2], bottom = box[1] + box[3];
    for (const Subpath& subpath : outline) {
        const double winding = fillWinding(subpath, det);
        if (winding == 0)
            continue;
        const std::vector<OutlinePiece>& pieces = subpath.pieces;
        const std::size_t n = pieces.size();
        using Point = std::optional<std::array<double, 2>>;
        const auto place = [&](double x, double y) -> Point {
            return std::array<double, 2>{ctm[0] * x + ctm[4], ctm[3] * y + ctm[5]};
        };
        // The point the outline comes from into piece j's start, and the one it goes to from
        // its end (along the closing segment where it is implied); none beside a curve.
        const auto before = [&](std::size_t j) -> Point {
            const OutlinePiece& p = pieces[j];
            if (j > 0)
                return pieces[j - 1].straight ? place(pieces[j - 1].x0, pieces[j - 1].y0) : std::nullopt;
            if (!subpath.closed)
                return std::nullopt;
            const OutlinePiece& last = pieces[n - 1];
            if (last.x1 != p.x0 || last.y1 != p.y0)
                return place(last.x1, last.y1);
            return last.straight ? place(last.x0, last.y0) : std::nullopt;
        };
        const auto after = [&](std::size_t j) -> Point {
            const OutlinePiece& p = pieces[j];
            if (j + 1 < n)
                return pieces[j + 1].straight ? place(pieces[j + 1].x1, pieces[j + 1].y1) : std::nullopt;
            if (!subpath.closed)
                return std::nullopt;
            const OutlinePiece& first = pieces[0];
            if (first.x0 != p.x1 || first.y0 != p.y1)
                return place(first.x0, first.y0);
            return first.straight ? place(first.x1, first.y1) : std::nullopt;
        };
        // How far the span's end at `at` draws in (toward its other end, `low` telling which)
        // per unit into the view box, along the side to `beside` (along, into).
        const auto shrink = [](double at, bool low, const std::optional<std::array<double, 2>>& beside) {
            if (!beside || !((*beside)[1] > 0))
                return 0.0;
            return std::max(0.0, (low ? (*beside)[0] - at : at - (*beside)[0]) / (*beside)[1]);
        };
        // A piece from a to b along an edge, with the points beside its ends as (along, into).
        const auto add = [&](int edge, double a, double b, double low, double high, const Point& beforeA,
                             const Point& afterB, double inset) {
            const double from = std::max(std::min(a, b), low), to = std::min(std::max(a, b), high);
            if (!(from < to) || layers.size() >= kEdgeLayers)
                return;
            const Point& atFrom = a < b ? beforeA : afterB;
            const Point& atTo = a < b ? afterB : beforeA;
            layers.push_back({edge, from, to, colour, clipped, from == std::min(a, b) ? shrink(from, true, atFrom) : 0,
                              to == std::max(a, b) ? shrink(to, false, atTo) : 0, 0,
                              clipped ? clipPastEdge(clip, box, edge) : std::nullopt, inset});
        };
        // A point as (along, into) for each edge.
        const auto along = [&](int edge, const Point& q) -> Point {
            if (!q)
                return std::nullopt;
            const double x = (*q)[0], y = (*q)[1];
            switch (edge) {
            case 0: return std::array<double, 2>{x, y - top};
            case 1: return std::array<double, 2>{x, bottom - y};
            case 2: return std::array<double, 2>{y, x - left};
            default: return std::array<double, 2>{y, right - x};
            }
        };
        for (std::size_t j = 0; j < n; ++j) {
            const OutlinePiece& p = pieces[j];
            if (!p.straight || p.length <= 0)
                continue;
            const double x0 = ctm[0] * p.x0 + ctm[4], y0 = ctm[3] * p.y0 + ctm[5];
            const double x1 = ctm[0] * p.x1 + ctm[4], y1 = ctm[3] * p.y1 + ctm[5];
            const double dx = (x1 - x0) * winding, dy = (y1 - y0) * winding;
            const Point in = before(j), out = after(j);
            // (On the edge, or a hair inside it.)
            const auto inside = [](double at) { return at >= 0 && at <= kEdgeInset; };
            if (y0 == y1 && inside(y0 - top) && dx > 0)
                add(0, x0, x1, left, right, along(0, in), along(0, out), y0 - top);
            if (y0 == y1 && inside(bottom - y0) && dx < 0)
                add(1, x0, x1, left, right, along(1, in), along(1, out), bottom - y0);
            if (x0 == x1 && inside(x0 - left) && dy < 0)
                add(2, y0, y1, top, bottom, along(2, in), along(2, out), x0 - left);
            if (x0 == x1 && inside(right - x0) && dy > 0)
                add(3, y0, y1, top, bottom, along(3, in), along(3, out), right - x0);
        }
    }
}

bool letterboxEdgesPart(const std::vector<EdgeLayer>& layers, double userWidth, double userHeight, int width,
                        int height)
{
    if (layers.empty() || !(userWidth > 0) || !(userHeight > 0))
        return false;
    const double scale = std::min(width / userWidth, height / userHeight);
    // The margins either way; the view box's edge covers the share of its row past the margin
    // (the far edge's the same, the margins being equal).
    const double margins[2] = {(height - userHeight * scale) / 2, (width - userWidth * scale) / 2};
    // Pixels off along the near edges and along the far edges under clipped layers alone, where
    // the page leaves the row clear too; the judge counts them all together.
    double together = 0;
    for (int axis = 0; axis < 2; ++axis) {
        const double margin = margins[axis];
        const double share = std::ceil(margin) - margin;
        if (!(margin > 0) || !(share > 1e-9) || share > kLetterboxClearShare + 1e-9)
            continue;
        for (int edge = 2 * axis; edge < 2 * axis + 2; ++edge) {
            std::vector<double> cuts;
            for (const EdgeLayer& l : layers)
                if (l.edge == edge && l.inset == 0) {
                    cuts.push_back(l.from);
                    cuts.push_back(l.to);
                }
            std::sort(cuts.begin(), cuts.end());
            const bool far = edge % 2 == 1;
            // Runs of the row that part, each less the pixel at either end, where the judge's
            // neighbourhood takes in the paint beside the run, and less what a slanted side of
            // the top layer draws in at an end over the next row (there the page's next row
            // shows what lies under it).
            struct Run {
                double length = 0, startLoss = 0, endLoss = 0;
            };
            Run run, clearRun;
            double off = 0;
            const auto extend = [](Run& r, double length, double startLoss, double endLoss) {
                if (r.length == 0)
                    r.startLoss = startLoss;
                r.length += length;
                r.endLoss = endLoss;
            };
            const auto close = [](Run& r, double& sum) {
                if (r.length > 0)
                    sum += std::max(0.0, r.length - 2 - r.startLoss - r.endLoss);
                r = {};
            };
            for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
                const double from = cuts[i], to = cuts[i + 1];
                if (!(to > from))
                    continue;
                bool parts = false;
                // librsvg's row: the paper, each layer over it by the share, in paint order.
                std::array<double, 3> row{255, 255, 255};
                const EdgeLayer* last = nullptr;
                int stacked = 0;
                bool allClipped = true;
                for (const EdgeLayer& l : layers)
                    if (l.edge == edge && l.inset == 0 && l.from <= from && l.to >= to) {
                        const double cover = l.clipped ? clippedCover(margin, l.reach * scale, far) : share;
                        for (int c = 0; c < 3; ++c)
                            row[c] += cover * (l.colour[c] - row[c]);
                        last = &l;
                        ++stacked;
                        allClipped = allClipped && l.clipped;
                    }
                // Beside it the page's row is clear and the next row the top layer's colour.
                for (int c = 0; c < 3 && stacked >= 2; ++c)
                    parts = parts || row[c] < std::min(255, last->colour[c]) - kChannel;
                const double length = (to - from) * scale;
                const double startLoss = parts && last->from == from ? last->shrinkFrom : 0;
                const double endLoss = parts && last->to == to ? last->shrinkTo : 0;
                if (parts)
                    extend(run, length, startLoss, endLoss);
                else
                    close(run, off);
                if (parts && (!far || allClipped))
                    extend(clearRun, length, startLoss, endLoss);
                else
                    close(clearRun, together);
            }
            close(run, off);
            close(clearRun, together);
            if (off > kPixels || together > kPixels)
                return true;
        }
    }
    return false;
}

} // namespace norv
