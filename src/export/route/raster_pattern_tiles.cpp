#include "export/route/raster_pattern_tiles.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace norv {
namespace {

// Content counts as thin only when it is at least this many times as long as it is thin.
constexpr double kElongated = 3;

// The least a matrix stretches a length (its smaller singular value).
double leastScale(const std::array<double, 6>& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    const double t = a * a + b * b + c * c + d * d, det = a * d - b * c;
    return std::sqrt(std::max(0.0, (t - std::sqrt(std::max(0.0, t * t - 4 * det * det))) / 2));
}

struct Paint {
    bool filled = true, stroked = false;
    std::string fill, stroke; // as written, when written
    double strokeWidth = 1;
    bool butt = true;    // the stroke's caps add nothing to its ends
    std::string dashes = "none", offset; // as written
    double scale = 1;   // the least the transforms inside the tile stretch
    double stretch = 1; // the most
};

// The mean width of a filled outline: twice its area (along its curves) over
// its perimeter (an open outline's closing side counted); 0 when it encloses nothing or does
// not read.
double meanWidth(const SVGElement& shape)
{
    const std::optional<OutlineMeasure> m = measureOutline(shape);
    // The fill closes an open outline (a polyline's): its closing side bounds it too.
    const double perimeter = m ? m->length + m->closingSides : 0;
    if (!(perimeter > 0))
        return 0;
    // The area along the curves (found by the differential hunt: a cubic looping back across
    // its chord encloses nothing between its ends).
    double twice = 0;
    if (const std::optional<std::vector<Subpath>> outline = strokeOutline(shape))
        for (const Subpath& s : *outline)
            twice += std::abs(twiceAreaAlongCurves(s));
    // (What rounding leaves of a line's area back and forth is none.)
    return twice > 1e-12 * perimeter * perimeter ? twice / perimeter : 0;
}

// The smaller side of a rectangle, circle or ellipse; nothing for other shapes or lengths
// in other units.
std::optional<double> smallerSide(const SVGElement& shape, std::string_view kind)
{
    const auto length = [&](const char* name) -> std::optional<double> {
        const std::string* v = shape.findAttr(name);
        const std::optional<Length> l = v ? readLength(*v) : std::optional<Length>(Length{0, ""});
        if (!l || !(l->unit.empty() || l->unit == "px"))
            return std::nullopt;
        return std::abs(l->number);
    };
    if (kind == "rect") {
        const auto w = length("width"), h = length("height");
        return w && h ? std::optional<double>(std::min(*w, *h)) : std::nullopt;
    }
    if (kind == "circle") {
        const auto r = length("r");
        return r ? std::optional<double>(2 * *r) : std::nullopt;
    }
    if (kind == "ellipse") {
        const auto rx = length("rx"), ry = length("ry");
        return rx && ry ? std::optional<double>(2 * std::min(*rx, *ry)) : std::nullopt;
    }
    return std::nullopt;
}

// How a shape's outline runs: its open subpaths' lengths (where a butt-capped stroke ends as
// its outline does), and whether it curves anywhere (or does not read).
struct OutlineRun {
    std::vector<double> open;
    bool curves = true;
};
OutlineRun outlineRun(const SVGElement& shape)
{
    OutlineRun run;
    const std::optional<std::vector<Subpath>> outline = strokeOutline(shape);
    if (!outline)
        return run;
    run.curves = false;
    for (const Subpath& s : *outline) {
        double length = 0;
        for (const OutlinePiece& p : s.pieces)
            length += p.length;
        run.curves = run.curves ||
                     std::any_of(s.pieces.begin(), s.pieces.end(), [](const OutlinePiece& p) { return !p.straight; });
        if (!s.closed && length > 0)
            run.open.push_back(length);
    }
    return run;
}

// Whether a dash array (as written) lays dashes: not "none", no negative length (stroked
// solid), not all 0.
bool laysDashes(const std::string& dashes)
{
    if (cssTrim(dashes) == "none")
        return false;
    double period = 0;
    for (const double n : parseNumberList(dashes)) {
        if (!(n >= 0))
            return false;
        period += n;
    }
    return period > 0;
}

// The shortest dash laid along an open run of `length` by a dash array and offset (as
// written), cut short at either end too; nothing when they stroke it solid or lay no dash.
std::optional<double> shortestDash(const std::string& dashes, const std::string& offsetText, double length)
{
    if (!laysDashes(dashes))
        return std::nullopt;
    std::vector<double> pattern = parseNumberList(dashes);
    double period = 0;
    for (const double n : pattern)
        period += n;
    if (pattern.size() % 2)
        pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    const std::optional<double> offset = offsetText.empty() ? std::optional<double>(0) : parseCNumber(offsetText);
    double at = std::fmod(offset.value_or(0), period);
    if (at < 0)
        at += period;
    std::size_t i = 0;
    while (at >= pattern[i]) {
        at -= pattern[i];
        i = (i + 1) % pattern.size();
    }
    std::optional<double> shortest;
    const auto note = [&shortest](double dash) {
        if (dash > 0)
            shortest = std::min(shortest.value_or(dash), dash);
    };
    // Past a few thousand dashes every one of the pattern has been laid whole.
    double along = -at;
    for (int step = 0; along < length; ++step, i = (i + 1) % pattern.size()) {
        if (step > 4096) {
            for (std::size_t d = 0; d < pattern.size(); d += 2)
                note(pattern[d]);
            break;
        }
        if (i % 2 == 0)
            note(std::min(along + pattern[i], length) - std::max(along, 0.0));
        along += pattern[i];
    }
    return shortest;
}

// Whether the gradient a paint (as written) names steps: a stop at the offset of the one
// before it (or clamped up to it) in another colour or opacity. The stops are the first
// template's (nearest first) that has any.
bool steppedGradient(std::string_view paint, const ElementLookup& lookup)
{
    const std::size_t hash = paint.find('#'), close = paint.find(')');
    if (paint.substr(0, 4) != "url(" || hash == std::string_view::npos || close == std::string_view::npos || close < hash)
        return false;
    std::string_view id = paint.substr(hash + 1, close - hash - 1);
    while (!id.empty() && (id.back() == '"' || id.back() == '\'' || id.back() == ' '))
        id.remove_suffix(1);
    std::vector<const SVGElement*> seen;
    for (const SVGElement* at = lookup(id); at && seen.size() < 64; ) {
        const std::string_view kind = localName(at->name);
        if ((kind != "linearGradient" && kind != "radialGradient") ||
            std::find(seen.begin(), seen.end(), at) != seen.end())
            return false;
        seen.push_back(at);
        double last = 0;
        std::optional<std::pair<std::string, std::string>> before;
        for (const SVGNode& node : at->children) {
            const SVGElement* stop = node.asElement();
            if (!stop || localName(stop->name) != "stop")
                continue;
            const std::optional<std::string> text = stop->attr("offset");
            const std::optional<Length> l = text ? readLength(*text) : std::optional<Length>(Length{0, ""});
            if (!l)
                return true; // not told
            const double offset = std::max(last, std::clamp(l->unit == "%" ? l->number / 100 : l->number, 0.0, 1.0));
            std::pair<std::string, std::string> paintOf{writtenProperty(*stop, "stop-color").value_or("black"),
                                                        writtenProperty(*stop, "stop-opacity").value_or("1")};
            if (before && offset == last && paintOf != *before)
                return true;
            before = std::move(paintOf);
            last = offset;
        }
        if (before)
            return false;
        const std::optional<std::string_view> next = hrefTarget(*at);
        at = next ? lookup(*next) : nullptr;
    }
    return false;
}

void visit(const SVGElement& element, Paint paint, TileContent& content, const ElementLookup& lookup, int depth)
{
    double& thinnest = content.thinnest;
    const std::string_view kind = localName(element.name);
    if (std::optional<std::string> t = writtenProperty(element, "transform"); t && kind != "pattern") {
        const std::optional<std::array<double, 6>> m = transformMatrix(*t);
        paint.scale *= m ? leastScale(*m) : 0;
        paint.stretch *= m ? mostScale(*m) : 1e30;
        // (The shift a transform adds is not told: a margin of its numbers.)
        if (m)
            content.fillReach = std::max({content.fillReach, std::abs((*m)[4]), std::abs((*m)[5])});
    }
    if (const auto fill = writtenProperty(element, "fill")) {
        paint.filled = *fill != "none";
        paint.fill = *fill;
    }
    if (const auto stroke = writtenProperty(element, "stroke")) {
        paint.stroked = *stroke != "none";
        paint.stroke = *stroke;
    }
    if (const auto width = writtenProperty(element, "stroke-width")) {
        const std::optional<Length> l = readLength(*width);
        paint.strokeWidth = l && (l->unit.empty() || l->unit == "px") ? std::abs(l->number) : 0;
    }
    if (const auto cap = writtenProperty(element, "stroke-linecap"))
        paint.butt = *cap == "butt";
    if (const auto dashes = writtenProperty(element, "stroke-dasharray"))
        paint.dashes = *dashes;
    if (const auto offset = writtenProperty(element, "stroke-dashoffset"))
        paint.offset = *offset;
    if (const auto display = writtenProperty(element, "display"); display && *display == "none")
        return;
    const bool shape = kind == "rect" || kind == "circle" || kind == "ellipse" || kind == "line" ||
                       kind == "polyline" || kind == "polygon" || kind == "path";
    if (shape) {
        // Only what is long for its width counts: a speck is drawn alike wherever it lands.
        const std::optional<Extents> extents =
            elementExtents(element, [](std::string_view) -> const SVGElement* { return nullptr; }, 0);
        const double longest = extents ? std::max(extents->outer.width(), extents->outer.height()) : 1e30;
        const double reach = (extents ? std::max({std::abs(extents->outer.x0), std::abs(extents->outer.x1),
                                                  std::abs(extents->outer.y0), std::abs(extents->outer.y1)})
                                      : 1e30) *
                             paint.stretch;
        content.drawn = true;
        if (paint.filled && extents)
            content.filledArea += extents->outer.width() * extents->outer.height() * paint.stretch * paint.stretch;
        if (paint.stroked)
            content.strokeReach = std::max(content.strokeReach, reach);
        if (paint.filled)
            content.fillReach = std::max(content.fillReach, reach);
        const auto note = [&](double thin) {
            if (longest >= kElongated * thin)
                thinnest = std::min(thinnest, thin * paint.scale);
        };
        if (paint.stroked) {
            note(paint.strokeWidth);
            const OutlineRun run = outlineRun(element);
            const bool dashed = laysDashes(paint.dashes);
            // Butt caps end a stroke where its outline or a dash ends: a piece shorter than the
            // stroke is wide is as thin as it is long (a short line stroked wide; short dashes).
            std::optional<double> piece;
            if (paint.butt)
                for (const double length : run.open) {
                    const std::optional<double> dash =
                        dashed ? shortestDash(paint.dashes, paint.offset, length) : std::optional<double>(length);
                    if (dash)
                        piece = std::min(piece.value_or(*dash), *dash);
                }
            if (piece && paint.strokeWidth >= kElongated * *piece)
                thinnest = std::min(thinnest, *piece * paint.scale);
            // (Dashes along curves part at every size: PatternTile::dashesCurve.)
            if (dashed && run.curves)
                content.dashesCurve = true;
        }
        if (paint.filled && kind != "line") {
            const std::optional<double> side = smallerSide(element, kind);
            // (A fill enclosing nothing draws nothing.)
            if (const double thin = side ? *side : filledMeanWidth(element); thin > 0)
                note(thin);
        }
        // A gradient's step is an edge drawn without antialiasing: resampled, it parts as
        // thin content does, whatever the shape's size.
        if ((paint.filled && steppedGradient(paint.fill, lookup)) || (paint.stroked && steppedGradient(paint.stroke, lookup)))
            thinnest = 0;
        return;
    }
    if (kind == "g" || kind == "pattern" || kind == "a") {
        if (depth > 64)
            thinnest = 0;
        for (const SVGNode& node : element.children)
            if (const SVGElement* child = node.asElement())
                visit(*child, paint, content, lookup, depth + 1);
        return;
    }
    if (kind == "title" || kind == "desc" || kind == "metadata" || kind == "defs" || kind == "linearGradient" ||
        kind == "radialGradient" || kind == "clipPath" || kind == "mask" || kind == "filter" || kind == "style")
        return;
    thinnest = 0; // text, images, uses, nested viewports: not told
    content.drawn = true;
}

} // namespace

double filledMeanWidth(const SVGElement& shape)
{
    return meanWidth(shape);
}

double mostScale(const std::array<double, 6>& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3];
    const double t = a * a + b * b + c * c + d * d, det = a * d - b * c;
    return std::sqrt(std::max(0.0, (t + std::sqrt(std::max(0.0, t * t - 4 * det * det))) / 2));
}

std::optional<std::string> writtenProperty(const SVGElement& element, std::string_view name)
{
    std::optional<std::string> value;
    if (const std::string* v = element.findAttr(name))
        value = std::string(cssTrim(*v));
    if (const std::string* style = element.findAttr("style"))
        for (const CSSDeclaration& d : cssDeclarations(*style))
            if (cssTrim(d.name) == name)
                value = std::string(d.value);
    return value;
}

TileContent tileContent(const std::vector<const SVGElement*>& chain, bool sheets, const ElementLookup& lookup)
{
    TileContent content;
    for (const SVGElement* pattern : chain) {
        if (std::none_of(pattern->children.begin(), pattern->children.end(),
                         [](const SVGNode& n) { return n.asElement() != nullptr; }))
            continue;
        // What the pattern element itself sets reaches its content.
        visit(*pattern, Paint{}, content, lookup, 0);
        break;
    }
    if (sheets && content.drawn)
        content.thinnest = 0;
    return content;
}

double thinnestInTile(const std::vector<const SVGElement*>& chain, bool sheets, const ElementLookup& lookup)
{
    return tileContent(chain, sheets, lookup).thinnest;
}

std::pair<double, double> tileContentScale(const std::vector<const SVGElement*>& chain, double width, double height,
                                           double boxWidth, double boxHeight)
{
    for (const SVGElement* pattern : chain)
        if (const std::string* box = pattern->findAttr("viewBox")) {
            const std::vector<double> n = parseNumberList(*box);
            if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0))
                return {0, 0};
            return {std::min(width / n[2], height / n[3]), std::max(width / n[2], height / n[3])};
        }
    for (const SVGElement* pattern : chain)
        if (const std::string* units = pattern->findAttr("patternContentUnits"))
            return cssTrim(*units) == "objectBoundingBox"
                       ? std::pair<double, double>{std::min(boxWidth, boxHeight), std::max(boxWidth, boxHeight)}
                       : std::pair<double, double>{1, 1};
    return {1, 1};
}

bool patternTileParts(const PatternTile& tile, double scale, double pictureArea)
{
    if (tile.strokeReach * scale > kTileStrokeReachPixels || tile.fillReach * scale > kTileFillReachPixels)
        return true;
    // (Found by the differential hunt, by alpha alone.)
    if (tile.alongTheAxes && tile.repeats && pictureArea > 0) {
        double stretched = 0;
        for (const double side : {tile.width * scale, tile.height * scale})
            if (side >= 1)
                stretched = std::max(stretched, std::abs(std::round(side) - side) / side);
        if (stretched > kTileResampleShare &&
            stretched * std::min(tile.cover, 1.0) * std::min(tile.paintedArea / pictureArea, 1.0) > kTileAlphaShare)
            return true;
    }
    if (tile.thinnest * scale >= kThinTileContentPixels)
        return false;
    const auto whole = [](double pixels) { return std::abs(pixels - std::round(pixels)) <= kWholeTilePixels; };
    return !tile.alongTheAxes || !whole(tile.width * scale) || !whole(tile.height * scale);
}

std::optional<PatternTile> measurePatternTile(const std::vector<const SVGElement*>& chain, double width, double height,
                                              const std::optional<std::array<double, 6>>& placed, double shrink,
                                              double stretch, double boxWidth, double boxHeight, bool sheets,
                                              const ElementLookup& lookup)
{
    const TileContent content = tileContent(chain, sheets, lookup);
    if (!content.drawn)
        return std::nullopt;
    const auto [least, most] = tileContentScale(chain, width, height, boxWidth, boxHeight);
    PatternTile tile;
    if (placed) {
        const std::array<double, 6>& m = *placed;
        tile.alongTheAxes = m[1] == 0 && m[2] == 0;
        tile.width = width * std::abs(m[0]);
        tile.height = height * std::abs(m[3]);
        shrink = leastScale(m);
        stretch = mostScale(m);
    }
    tile.thinnest = content.thinnest * least * shrink;
    if (width > 0 && height > 0)
        tile.cover = std::min(1.0, content.filledArea * most * most / (width * height));
    tile.paintedArea = boxWidth * boxHeight * (placed ? std::abs((*placed)[0] * (*placed)[3] - (*placed)[1] * (*placed)[2])
                                                      : shrink * shrink);
    tile.dashesCurve = content.dashesCurve;
    tile.strokeReach = content.strokeReach * most * stretch;
    tile.fillReach = content.fillReach * most * stretch;
    return tile;
}

} // namespace norv
