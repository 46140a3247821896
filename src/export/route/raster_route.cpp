#include "export/route/raster_route.h"

#include "document/display_budget.h"
#include "document/svg_parser.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"
#include "export/route/raster_clipped_edges.h"
#include "export/route/raster_shared_curves.h"
#include "export/route/raster_closing_joins.h"
#include "export/route/raster_cusps.h"
#include "export/route/raster_stripe_gaps.h"
#include "export/route/raster_light_rims.h"
#include "export/route/raster_subpath_seams.h"
#include "export/route/raster_dashes.h"
#include "export/route/raster_viewport_edges.h"
#include "export/route/raster_extremes.h"
#include "export/route/raster_filter_fills.h"
#include "export/route/raster_filter_regions.h"
#include "export/route/raster_hair_ends.h"
#include "export/route/raster_viewports.h"
#include "export/route/raster_structure_finds.h"
#include "export/route/raster_data_image.h"
#include "export/route/raster_editor_files.h"
#include "export/route/raster_extent.h"
#include "export/route/raster_hair_closings.h"
#include "export/route/raster_hair_cover.h"
#include "export/route/raster_hairline_sides.h"
#include "export/route/raster_hunted.h"
#include "export/route/raster_own_cover.h"
#include "export/route/raster_paint_servers.h"
#include "export/route/raster_structures.h"
#include "export/route/raster_leftovers.h"
#include "export/route/raster_caps_of_no_length.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace norv {

namespace {

// The allow-list (raster_allow_list.h) says which names and value forms may reach
// librsvg at all; this walk reads the document with them and adds what depends on how
// the pieces meet: references and their targets, text and its fonts, filters and the
// regions their blurs spread in, markers on closed paths, and the per-size limits.

using Problem = std::optional<std::string>;

constexpr std::string_view kSVGNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXLinkNamespace = "http://www.w3.org/1999/xlink";
constexpr std::string_view kXMLNamespace = "http://www.w3.org/XML/1998/namespace";

std::string_view prefixOf(std::string_view qualified)
{
    const std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
}

// librsvg clamps its blur kernel (about 1.9 standard deviations a side, at most 500
// pixels): past this deviation in pixels it blurs less than the canvas.
constexpr double kNativeBlurLimit = 250;
// A pattern tile narrower than this many pixels is librsvg's no more (below one it draws
// nothing; the margin covers the rounding of where tiles start).
constexpr double kNativeTileLimit = 2;
// A shape clipped by its own outline, isolated in a 24-unit icon, drawn at 16 to 256 px:
// unlike at mean widths of 0.2 to 3 px, alike at 0.1 px and below and from 4 px on. (Alone,
// bands are visibly unlike only up to about a pixel across, and alike from 1.33 px; along
// another paint's border of a far colour they part at 3.2 px, 41 pixels visibly at 256 px.)
constexpr double kOwnOutlineClipPixels = 4;
constexpr double kOwnOutlineSliverPixels = 0.1;
// The alpha those edges may lose, as a share of the picture (a sixth of a pixel per pixel of
// edge is the most: a 10-pixel band of 141 pixels' edge lost 0.64 % of a 64-pixel picture's
// alpha, unlike, and 0.16 % at 256 px, alike).
constexpr double kOwnOutlineAlphaShare = 0.005;
// An edge lying this many pixels inside opaque paint painted before it loses no alpha: the
// paint's own antialiased border and the edge's pixel (half a diagonal) stay clear of it.
constexpr double kOwnOutlineCoverPixels = 1.5;
// A tile that repeats across what it paints is librsvg's only from this many pixels: below
// it the canvas draws its tiles snapped to whole pixels, and round shapes that fill them
// cover some 5 % less (seen from 6 to 8 px, not at 9.6).
constexpr double kNativeRepeatedTileLimit = 10;
// Cairo keeps device coordinates in 24.8 fixed point (about ±8.4 million pixels); a drawing
// reaching past most of that is the canvas's.
constexpr double kNativeCoordinateLimit = 6e6;
// librsvg draws a line or shape reaching about 96,000 pixels from the origin on the far side
// as a wrong sliver (85,000 pixels were still drawn alike): geometry drawn in place reaching
// past this many pixels is the canvas's.
constexpr double kNativeDirectCoordinateLimit = 9e4;
// A blur is drawn alike only where its filter region leaves it this many standard
// deviations of room beyond what it blurs: librsvg blurs what the region holds, the web
// engine blurs on across the region's edge before cutting. Measured on blurred shapes and
// shadows at 64 to 1,024 px: they part with half a deviation of room, and are alike from
// three quarters (shadows) or one (plain blurs) on.
constexpr double kBlurRoom = 1.25;

// An upper bound of the magnitudes of the numbers in a text (path data, a point list, a
// length, a transform), from their digits: a number's first two digits plus one, times 10 to
// the power of its other integer digits and its exponent (at most a tenth more than the
// number). Linear and allocation-free: path data can be megabytes long.
double numberReach(std::string_view text)
{
    // The widest as (first two digits + 1) × 10^(order - 1), compared by order, then digits;
    // one power at the end.
    bool any = false;
    int bestOrder = 0, bestLead = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    while (i < n) {
        if (!digit(i) && !(text[i] == '.' && digit(i + 1))) {
            ++i;
            continue;
        }
        // The significant digits start at the first that is not 0, before or after the point.
        int integer = 0, lead = 0, leadDigits = 0, leadingZeros = 0;
        const auto take = [&](char c) {
            if (leadDigits < 2 && (leadDigits > 0 || c != '0')) {
                lead = lead * 10 + (c - '0');
                ++leadDigits;
            }
        };
        while (digit(i)) {
            if (integer > 0 || text[i] != '0')
                ++integer;
            take(text[i]);
            ++i;
        }
        if (i < n && text[i] == '.') {
            ++i;
            while (digit(i)) {
                if (integer == 0 && leadDigits == 0 && text[i] == '0')
                    ++leadingZeros;
                take(text[i]);
                ++i;
            }
        }
        if (leadDigits == 1)
            lead *= 10;
        int exponent = 0;
        if (i + 1 < n && (text[i] == 'e' || text[i] == 'E') &&
            (digit(i + 1) || ((text[i + 1] == '-' || text[i + 1] == '+') && digit(i + 2)))) {
            const bool negative = text[i + 1] == '-';
            i += text[i + 1] == '-' || text[i + 1] == '+' ? 2 : 1;
            while (digit(i)) {
                exponent = std::min(exponent * 10 + (text[i] - '0'), 400);
                ++i;
            }
            if (negative)
                exponent = -exponent;
        }
        if (leadDigits > 0) {
            // The power of ten of the first significant digit.
            const int order = std::clamp((integer > 0 ? integer - 1 : -1 - leadingZeros) + exponent, -400, 400);
            if (!any || order > bestOrder || (order == bestOrder && lead > bestLead)) {
                bestOrder = order;
                bestLead = lead;
                any = true;
            }
        }
    }
    if (!any)
        return 0;
    const double widest = (bestLead + 1) * std::pow(10.0, bestOrder - 1);
    return std::isfinite(widest) ? widest : 1e300;
}

// The farthest position a transform list moves to: its translations (and the centres of
// its turns); scale factors and angles are not positions.
double transformReach(std::string_view list)
{
    double widest = 0;
    forEachTransformFunction(list, [&widest](std::string_view name, std::string_view args) {
        if (name == "translate") {
            widest = std::max(widest, numberReach(args));
        } else if (name == "matrix" || name == "rotate") {
            // The translation of a matrix, the centre of a turn: its last two numbers.
            const std::vector<double> n = parseNumberList(args);
            if (n.size() >= 3)
                widest = std::max({widest, std::abs(n[n.size() - 1]), std::abs(n[n.size() - 2])});
        }
        return true;
    });
    return std::isfinite(widest) ? widest : 1e300;
}

// How far apart the engines draw a colour channel under brightness(factor) at worst, as a
// share of the range: the canvas scales the sRGB value, librsvg the linear light.
double brightnessGap(double factor)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const auto encoded = [](double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; };
    double widest = 0;
    for (int v = 0; v <= 255; ++v) {
        const double c = v / 255.0;
        widest = std::max(widest, std::abs(std::min(1.0, factor * c) - encoded(std::min(1.0, factor * linear(c)))));
    }
    return widest;
}
// The widest gap admitted: the fidelity tests part colours a quarter of the range apart.
constexpr double kBrightnessGap = 48.0 / 255;

// The most and the least something stretches a length.
struct Scale {
    double stretch = 1, shrink = 1;
};

// The largest and the smallest singular value of [[a c] [b d]].
Scale singularValues(double a, double b, double c, double d)
{
    const double t = a * a + b * b + c * c + d * d, det = a * d - b * c;
    const double root = std::sqrt(std::max(0.0, t * t - 4 * det * det));
    return {std::sqrt((t + root) / 2), std::sqrt(std::max(0.0, (t - root) / 2))};
}

// The most and the least a transform list can stretch a length: the products of each
// function's largest and smallest singular values (a shrink of 0 for a list that flattens).
Scale transformScale(std::string_view list)
{
    Scale scale;
    forEachTransformFunction(list, [&scale](std::string_view name, std::string_view args) {
        const std::vector<double> n = parseNumberList(args);
        constexpr double kDegrees = 3.14159265358979323846 / 180;
        Scale own;
        if (name == "matrix" && n.size() == 6) {
            own = singularValues(n[0], n[1], n[2], n[3]);
        } else if (name == "scale" && !n.empty()) {
            const double x = std::abs(n[0]), y = std::abs(n.size() > 1 ? n[1] : n[0]);
            own = {std::max(x, y), std::min(x, y)};
        } else if ((name == "skewX" || name == "skewY") && n.size() == 1) {
            own = singularValues(1, 0, std::tan(n[0] * kDegrees), 1);
        }
        scale.stretch *= own.stretch;
        scale.shrink *= own.shrink;
        return true;
    });
    return {std::isfinite(scale.stretch) ? scale.stretch : 1e30, std::isfinite(scale.shrink) ? scale.shrink : 0};
}

// Whether a transform list turns what it holds (rotates or skews it off the axes): a box
// measured under it is no longer a box in the space above. Quarter turns keep boxes. A
// list that does not read counts as turning.
bool turns(std::string_view list)
{
    const std::optional<std::array<double, 6>> m = transformMatrix(list);
    if (!m)
        return true;
    const auto zero = [](double v) { return std::abs(v) <= 1e-12; };
    const double a = (*m)[0], b = (*m)[1], c = (*m)[2], d = (*m)[3];
    return !(zero(b) && zero(c)) && !(zero(a) && zero(d));
}

// A viewport's view box as width and height, when it has a usable one.
std::optional<std::pair<double, double>> viewBoxSize(const SVGElement& element)
{
    const std::string* box = element.findAttr("viewBox");
    if (!box)
        return std::nullopt;
    const std::vector<double> n = parseNumberList(*box);
    if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0))
        return std::nullopt;
    return std::make_pair(n[2], n[3]);
}

// A positive plain length in user units ("24", "24px"); nothing for shares and other units.
std::optional<double> userLength(const std::string* text)
{
    const std::optional<Length> length = text ? readLength(*text) : std::nullopt;
    if (!length || (!length->unit.empty() && length->unit != "px") || !(length->number > 0))
        return std::nullopt;
    return length->number;
}

// The target id of a url(#id) value.
std::optional<std::string> urlTarget(std::string_view value)
{
    value = cssTrim(value);
    if (value.substr(0, 4) != "url(")
        return std::nullopt;
    const std::size_t close = value.find(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view inside = cssTrim(value.substr(4, close - 4));
    if (inside.size() >= 2 && (inside.front() == '"' || inside.front() == '\''))
        inside = inside.substr(1, inside.size() - 2);
    if (inside.empty() || inside.front() != '#')
        return std::nullopt;
    return std::string(inside.substr(1));
}

// Found by the differential hunt: librsvg drops a declaration marked !important whose value
// it reads as a list, reading the flag as one more item: a fill or stroke by a url (a fallback
// colour after it reads), a filter of urls or functions, dashes, a paint order (the single
// keywords none and normal read). The page applies it.
Problem droppedImportant(const CSSDeclaration& d)
{
    if (!d.important)
        return std::nullopt;
    const std::string name = asciiLowered(cssTrim(d.name));
    const std::string value = asciiLowered(cssTrim(d.value));
    const bool paintUrl = (name == "fill" || name == "stroke") && urlTarget(value) && value.find(')') + 1 == value.size();
    const bool filterFunctions = name == "filter" && !value.empty() && value.back() == ')';
    const bool list = (name == "stroke-dasharray" && value != "none") || (name == "paint-order" && value != "normal");
    if (!paintUrl && !filterFunctions && !list)
        return std::nullopt;
    return "a " + name + (paintUrl ? " by a url" : filterFunctions ? " of functions" : "") +
           " marked !important (librsvg drops the declaration)";
}

// Whether a font-size value sizes the font whatever the default: anything but a share of
// the parent's size (%, em, smaller, larger, inherit).
bool absoluteFontSize(std::string_view value)
{
    const std::string v = asciiLowered(cssTrim(value));
    if (v.empty() || v == "inherit" || v == "smaller" || v == "larger")
        return false;
    if (v.back() == '%' || (v.size() > 2 && v.substr(v.size() - 2) == "em"))
        return false;
    return true;
}

// A "font" shorthand's size (the first piece that starts with a digit or is a size
// keyword, before any "/line-height") and the family list that follows it.
struct FontShorthand {
    std::string size, families;
};


FontShorthand readFontShorthand(std::string_view font)
{
    std::size_t i = 0;
    while (i < font.size()) {
        while (i < font.size() && cssSpace(font[i]))
            ++i;
        const std::size_t start = i;
        while (i < font.size() && !cssSpace(font[i]))
            ++i;
        const std::string_view piece = font.substr(start, i - start);
        if (piece.empty())
            break;
        const std::string size = asciiLowered(piece.substr(0, piece.find('/')));
        if (std::isdigit(static_cast<unsigned char>(piece.front())) || piece.front() == '.' || size == "medium" ||
            size == "smaller" || size == "larger")
            return {size, std::string(cssTrim(font.substr(i)))};
    }
    return {};
}

// ---- the document's resources ------------------------------------------------------------

// What a filter does to the room around what it filters.
struct FilterFacts {
    double widestBlur = 0; // the largest standard deviation of its blurs
    double blurSum = 0;    // all deviations added (blurs one after another spread at most so far)
    // How far the offsets may shift what is blurred: the sums of the negative and of the
    // positive shifts along each axis.
    std::pair<double, double> shiftX{0, 0}, shiftY{0, 0};
    bool boxRegion = true; // its region is measured in shares of the bounding box
    double x = -0.1, y = -0.1, width = 1.2, height = 1.2;
    bool regionKnown = true;
};

struct Document {
    const SVGElement* root = nullptr;
    // The element of each id (the first of that id).
    std::map<std::string, const SVGElement*, std::less<>> elements;
    std::map<std::string, FilterFacts, std::less<>> filters;
    // The markers that turn with the path (orient="auto" or "auto-start-reverse").
    std::set<std::string, std::less<>> turnedMarkers;
    double userWidth = 0, userHeight = 0; // the root's user size, when it has one
    bool hasText = false;
    // Some use is turned (rotated or skewed, by its transform or one above it): what it
    // draws is measured under the turn.
    bool turnedUse = false;
    // The ids uses refer to: what they hold is drawn again under the uses' transforms.
    std::set<std::string, std::less<>> usedIds;
    // Every use stands in the root's viewport (only groups, links and switches above it), so
    // what it draws, but for a symbol's content, measures shares in the root's viewport.
    bool usesInTheRoot = true;
    // Some use is rotated or mirrored (a quarter turn too).
    bool rotatedUse = false;
    // The root's view box (or its size from the origin), when it has one.
    std::optional<std::array<double, 4>> rootBox;
    // The image's edges are the user box from the origin to the user size (no view box
    // elsewhere, none of another aspect than a size given).
    bool edgesKnown = false;
    // The shapes clipped by their own outline that librsvg is handed masked (raster_editor_files.h).
    std::set<const SVGElement*> ownClipsMasked;

    const SVGElement* find(std::string_view id) const
    {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second;
    }
};

// A length of a filter region: a fraction or percentage of the box, or user units.
std::optional<double> regionLength(const SVGElement& filter, const char* name, double fallback, bool box)
{
    const std::string* text = filter.findAttr(name);
    if (!text)
        return fallback;
    const std::optional<Length> length = readLength(*text);
    if (!length)
        return std::nullopt;
    if (length->unit == "%")
        return box ? std::optional<double>(length->number / 100) : std::nullopt;
    if (!length->unit.empty() && length->unit != "px")
        return std::nullopt;
    return length->number;
}

FilterFacts readFilter(const SVGElement& filter)
{
    FilterFacts facts;
    facts.boxRegion = cssTrim(filter.attr("filterUnits").value_or("")) != "userSpaceOnUse";
    const auto x = regionLength(filter, "x", facts.boxRegion ? -0.1 : 0, facts.boxRegion);
    const auto y = regionLength(filter, "y", facts.boxRegion ? -0.1 : 0, facts.boxRegion);
    const auto w = regionLength(filter, "width", facts.boxRegion ? 1.2 : 0, facts.boxRegion);
    const auto h = regionLength(filter, "height", facts.boxRegion ? 1.2 : 0, facts.boxRegion);
    // A user-space region without its size spans a share of the viewport: not told here.
    facts.regionKnown = x && y && w && h && (facts.boxRegion || (filter.hasAttr("width") && filter.hasAttr("height")));
    if (facts.regionKnown) {
        facts.x = *x;
        facts.y = *y;
        facts.width = *w;
        facts.height = *h;
    }
    for (const SVGNode& node : filter.children) {
        const SVGElement* e = node.asElement();
        if (!e)
            continue;
        const std::string_view kind = localName(e->name);
        if (kind == "feGaussianBlur") {
            double widest = 0;
            for (const double n : parseNumberList(e->attr("stdDeviation").value_or("")))
                widest = std::max(widest, std::abs(n));
            facts.widestBlur = std::max(facts.widestBlur, widest);
            facts.blurSum += widest;
        } else if (kind == "feOffset") {
            const double dx = parseCNumber(cssTrim(e->attr("dx").value_or("0"))).value_or(0);
            const double dy = parseCNumber(cssTrim(e->attr("dy").value_or("0"))).value_or(0);
            (dx < 0 ? facts.shiftX.first : facts.shiftX.second) += dx;
            (dy < 0 ? facts.shiftY.first : facts.shiftY.second) += dy;
        }
    }
    return facts;
}

// Whether a transform list turns what it holds at all (a quarter turn too) or mirrors it:
// anything but a scale by positive factors and a shift. A list that does not read counts.
bool rotatesOrMirrors(std::string_view list)
{
    const std::optional<std::array<double, 6>> m = transformMatrix(list);
    return !m || (*m)[1] != 0 || (*m)[2] != 0 || (*m)[0] < 0 || (*m)[3] < 0;
}

void collect(const SVGElement& element, Document& doc, std::vector<const SVGElement*>& sheets, int depth,
             bool turned = false, bool rotated = false, bool inTheRoot = true)
{
    const std::string_view name = localName(element.name);
    inTheRoot = inTheRoot && (depth == 0 || name == "g" || name == "a" || name == "switch" || name == "defs" ||
                              name == "use");
    if (const std::string* id = element.findAttr("id")) {
        doc.elements.emplace(*id, &element);
        if (name == "filter")
            doc.filters.emplace(*id, readFilter(element));
        if (name == "marker" && cssTrim(element.attr("orient").value_or("")).substr(0, 4) == "auto")
            doc.turnedMarkers.insert(*id);
    }
    if (name == "text")
        doc.hasText = true;
    if (const std::string* transform = element.findAttr("transform")) {
        turned = turned || turns(*transform);
        rotated = rotated || rotatesOrMirrors(*transform);
    }
    if (name == "use") {
        if (const std::optional<std::string_view> id = hrefTarget(element))
            doc.usedIds.emplace(*id);
        doc.turnedUse = doc.turnedUse || turned;
        doc.rotatedUse = doc.rotatedUse || rotated;
        doc.usesInTheRoot = doc.usesInTheRoot && inTheRoot;
    }
    if (name == "style")
        sheets.push_back(&element);
    if (name == "metadata" || depth > 4096)
        return;
    for (const SVGNode& child : element.children)
        if (const SVGElement* e = child.asElement())
            collect(*e, doc, sheets, depth + 1, turned, rotated, inTheRoot);
}

// ---- style sheets ----------------------------------------------------------------------

// A style element's media list the canvas page applies exactly when librsvg does (always).
bool mediaAlwaysApplies(std::string_view media)
{
    const std::string m = asciiLowered(cssTrim(media));
    return m.empty() || m == "all" || m == "screen";
}

// A media condition both engines leave out of an export: the canvas exports in the light
// scheme, and librsvg reads no @media at all.
bool mediaDarkOnly(std::string_view prelude)
{
    std::string m;
    for (const char c : asciiLowered(prelude))
        if (!cssSpace(c))
            m += c;
    return m == "@media(prefers-color-scheme:dark)" || m == "@mediascreenand(prefers-color-scheme:dark)";
}

// One selector's last compound (the element it styles) and the declarations of its rule.
struct SheetRule {
    std::string_view subject;
    std::vector<CSSDeclaration> declarations;
    // Its selector is its subject alone, of a type, ids and classes: it matches exactly
    // where mayMatch says.
    bool sure = false;
    int specificity = 0; // ids, then classes, attributes and pseudo-classes, then types
};

// A selector's specificity as one number: 10,000 per id, 100 per class, attribute or
// pseudo-class, 1 per type or pseudo-element (arguments of a pseudo-class not counted).
int selectorSpecificity(std::string_view selector)
{
    const auto name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '\\'; };
    int ids = 0, classes = 0, types = 0;
    for (std::size_t i = 0; i < selector.size();) {
        const char c = selector[i];
        if (c == '#' || c == '.' || c == ':') {
            const bool element = c == ':' && i + 1 < selector.size() && selector[i + 1] == ':';
            (c == '#' ? ids : element ? types : classes) += 1;
            i += element ? 2 : 1;
            while (i < selector.size() && name(selector[i]))
                ++i;
            if (i < selector.size() && selector[i] == '(')
                for (int depth = 0; i < selector.size(); ++i)
                    if ((depth += selector[i] == '(' ? 1 : selector[i] == ')' ? -1 : 0) == 0) {
                        ++i;
                        break;
                    }
        } else if (c == '[') {
            ++classes;
            i = std::min(selector.size(), selector.find(']', i) + 1);
        } else if (name(c)) {
            ++types;
            while (i < selector.size() && name(selector[i]))
                ++i;
        } else {
            ++i;
        }
    }
    return ids * 10000 + classes * 100 + types;
}

// Whether the compound selector may match the element: its type, id, classes and
// attributes (present) are the element's. Pseudo-classes and attribute values are taken
// to match: more elements than the engines style, never fewer.
bool mayMatch(std::string_view compound, const SVGElement& element)
{
    std::size_t i = 0;
    const auto identEnd = [&](std::size_t k) {
        while (k < compound.size() &&
               (std::isalnum(static_cast<unsigned char>(compound[k])) || compound[k] == '-' || compound[k] == '_' ||
                compound[k] == '\\' || static_cast<unsigned char>(compound[k]) >= 0x80))
            k += compound[k] == '\\' ? 2 : 1;
        return std::min(k, compound.size());
    };
    if (!compound.empty() && compound[0] != '.' && compound[0] != '#' && compound[0] != '[' && compound[0] != ':') {
        const std::size_t end = compound[0] == '*' ? 1 : identEnd(0);
        const std::string_view type = compound.substr(0, end);
        if (type != "*" && type != localName(element.name))
            return false;
        i = end;
    }
    const std::string classes = " " + element.attr("class").value_or("") + " ";
    while (i < compound.size()) {
        const char c = compound[i];
        if (c == '.' || c == '#') {
            const std::size_t end = identEnd(i + 1);
            std::string name;
            for (std::size_t k = i + 1; k < end; ++k)
                if (compound[k] != '\\')
                    name += compound[k];
                else if (k + 1 < end)
                    name += compound[++k];
            if (c == '#' && element.attr("id").value_or("") != name)
                return false;
            if (c == '.') {
                bool found = false;
                std::size_t at = 0;
                std::string spaced = classes;
                std::replace_if(spaced.begin(), spaced.end(), [](char ch) { return cssSpace(ch); }, ' ');
                while ((at = spaced.find(name, at)) != std::string::npos) {
                    if (spaced[at - 1] == ' ' && spaced[at + name.size()] == ' ') {
                        found = true;
                        break;
                    }
                    ++at;
                }
                if (!found)
                    return false;
            }
            i = end;
        } else if (c == '[') {
            const std::size_t close = std::min(compound.find(']', i), compound.size());
            const std::string_view inside = cssTrim(compound.substr(i + 1, close - i - 1));
            const std::string_view attr = inside.substr(0, std::min(inside.find_first_of("~|^$*= \t"), inside.size()));
            if (!element.hasAttr(std::string(attr)))
                return false;
            i = close + 1;
        } else if (c == ':') {
            std::size_t end = identEnd(i + 1);
            if (end < compound.size() && compound[end] == '(')
                end = std::min(compound.find(')', end), compound.size()) + 1;
            i = end;
        } else {
            ++i;
        }
    }
    return true;
}

// The last compound of a selector: what it styles.
std::string_view selectorSubject(std::string_view selector)
{
    selector = cssTrim(selector);
    int depth = 0;
    for (std::size_t k = selector.size(); k-- > 0;) {
        const char c = selector[k];
        if (c == ']' || c == ')')
            ++depth;
        else if ((c == '[' || c == '(') && depth > 0)
            --depth;
        else if (depth == 0 && (cssSpace(c) || c == '>' || c == '+' || c == '~') && (k == 0 || selector[k - 1] != '\\'))
            return selector.substr(k + 1);
    }
    return selector;
}

// ---- the walk ------------------------------------------------------------------------------

// Namespace declarations in scope: the element's own, then its ancestors'.
struct Scope {
    const Scope* parent = nullptr;
    std::vector<std::pair<std::string_view, std::string_view>> declared; // prefix ("" default) → name

    std::optional<std::string_view> resolve(std::string_view prefix) const
    {
        if (prefix == "xml")
            return kXMLNamespace;
        for (const Scope* s = this; s; s = s->parent)
            for (const auto& [p, uri] : s->declared)
                if (p == prefix)
                    return uri;
        return std::nullopt;
    }
};

// What the drawing of an element inherits from its ancestors.
struct Context {
    bool inText = false;
    bool root = false;
    // An ancestor (or the element) gives an absolute font size: without one, each engine
    // starts from its own default (16 px on the canvas, 12 px in librsvg).
    bool sized = false;
    // A marker property set on it or an ancestor names a marker that turns with the path.
    bool markers = false;
    // Some marker property set on it or an ancestor names a marker.
    bool anyMarker = false;
    bool inLink = false;
    // It is drawn again where a use stands, inheriting from the use (drawnThroughUse()).
    bool throughUse = false;
    bool inClipPath = false;
    bool inPattern = false;
    // A transform on it or above it skews it (found by the differential hunt: joins).
    bool skewed = false;
    bool drawnByUse = false; // it or an ancestor is what a use draws
    // A transform on it or above it rotates or skews it.
    bool turned = false;
    // A transform on it or above it mirrors it (found by the differential hunt: a filter
    // region librsvg then fills otherwise).
    bool mirrored = false;
    // It or an ancestor is hidden by display: none.
    bool hidden = false;
    // Its visibility (its own or inherited) hides it.
    bool invisible = false;
    // It or an ancestor is surely hidden by display: none (every declaration of display that
    // may reach it says none): neither engine draws it where it stands.
    bool notDrawn = false;
    bool inMarker = false;
    bool inSymbol = false;
    // The clip rule it is given is even-odd.
    bool evenOdd = false;
    // Percentages are measured against a viewport the engines choose otherwise here: in a
    // marker, or in content measured by the bounding box.
    bool sharesUnsure = false;
    // Its fill or stroke is a gradient or pattern measured in its bounding box.
    bool fillBox = false, strokeBox = false;
    // Its stroke is painted by a gradient or pattern (in any units).
    bool strokeByServer = false;
    // Its stroke is drawn, at most this wide (user units; infinite when not known).
    bool stroked = false;
    double strokeWidth = 1;
    // The largest stroke width given in shares of a viewport (in %; 0: none; infinite beside
    // one in other units, or when not known), which strokeWidth counts as not known.
    double strokeShare = 0;
    // Its fill is drawn (not none).
    bool filled = true;
    bool squareCaps = false;
    // Every cap, and every join, stated for it is round (every join round or bevelled: blunt).
    bool roundCaps = false, roundJoins = false, bluntJoins = false;
    bool dashed = false;
    DashStyle dash;
    // Its joins are mitered, within this limit (when one is given).
    bool miterJoin = true;
    std::optional<double> miterLimit;
    // It or an ancestor is drawn without antialiasing (crispEdges, optimizeSpeed).
    bool crisp = false;
    // An ancestor is clipped: the canvas isolates what it holds, librsvg blends through it.
    bool clippedGroup = false;
    // The box its clips leave in the root's units, while each is one rectangle along the axes.
    std::optional<AxisBox> clipBox;
    // It or an ancestor is clipped by a clip path in its bounding box's units.
    bool clippedInBox = false;
    // It or an ancestor is a nested viewport (an svg inside the root).
    bool inViewport = false;
    // A transform on it or above it turns it at all (a quarter turn too) or mirrors it.
    bool rotated = false;
    // Its user units in the root's (known while only transforms stand above it, no viewport,
    // use or resource).
    std::array<double, 6> ctm{1, 0, 0, 1, 0, 0};
    bool ctmKnown = true;
    // The nearest blur on it or above it, an index into the blurs noted (raster_blurred_thin.h).
    int blurredThin = -1;
    // Nothing above it or on it may leave its fill less than opaque, cut it or blend it (an
    // opacity, a mask, a filter, a blend mode, a clip other than its own outline, whose data
    // this is, or a frame of the whole picture), and its fill is an opaque colour or
    // gradient: paint that hides the edges it lies under or over.
    bool paintWhole = true;
    // The same but for opacities: its fill is laid at `opacity`.
    bool wholeButOpacity = true;
    bool opaqueFill = true;
    std::string_view ownClipData;
    // The same for where it stands, though a use draws it too (known while no viewport or
    // resource stands above it; a symbol is drawn only by a use).
    bool inPlaceKnown = true;
    // The nested viewport (an svg inside the root) it is drawn in, and whether only groups
    // without transforms stand between them (its user units are the viewport's).
    const SVGElement* viewport = nullptr;
    bool placedInViewport = false;
    // Its user units in that viewport's (known while only transforms stand between them).
    std::array<double, 6> sinceViewport{1, 0, 0, 1, 0, 0};
    bool sinceViewportKnown = false;
    // The used element it is (or is drawn in), and its user units in that element's (known
    // while only transforms stand between them).
    std::string_view useTarget;
    std::array<double, 6> sinceTarget{1, 0, 0, 1, 0, 0};
    bool sinceTargetKnown = false;
    // The pattern, marker or mask it is drawn in, and its user units in that resource's
    // content units (known while only transforms stand between them).
    std::string_view resource;
    std::array<double, 6> sinceResource{1, 0, 0, 1, 0, 0};
    bool sinceResourceKnown = false;
    // How much the transforms and viewports above it may stretch its lengths, and how much
    // they may shrink them.
    double stretch = 1;
    double shrink = 1;
    // The opacity of it and its groups (multiplied; none in a clip path), the stroke's
    // opacity (inherited), and its own opacity: the most any of its declarations gives.
    double opacity = 1, strokeOpacity = 1, ownOpacity = 1;
    // Its stroke's and fill's paints as written (the last given).
    std::string_view strokePaint = "none";
    std::string_view fillPaint = "black";
    // Its start, mid and end markers as written (inherited).
    std::array<std::string_view, 3> markerValues{"none", "none", "none"};
};

// Miter tips moved across the limit part once they cover this many square pixels in sum
// (measured: 19 pixels visibly at 18.5 square pixels, 3 at 7.5, none at 4.6; the judge's
// threshold is 20).
constexpr double kMiterTipPixels = 8;

// The most elements visited again where uses draw them (the display budget bounds what a
// page holds far above this).
constexpr std::size_t kThroughUses = 20000;

// The properties that place a start, mid and end marker.
constexpr std::array<std::string_view, 3> kMarkerProperties{"marker-start", "marker-mid", "marker-end"};

class Walk {
public:
    Walk(const Document& doc, const std::vector<SheetRule>& rules, const AdmittedEntries& entries)
        : doc_(doc), rules_(rules), entries_(entries)
    {
    }

    Problem visit(const SVGElement& element, const Context& inherited, const Scope& outer, int depth)
    {
        if (depth > 4096)
            return "nesting deeper than the router reads";
        if (inherited.throughUse && ++throughUses_ > kThroughUses)
            return "uses drawing more elements than the router reads";
        Scope scope{&outer, {}};
        for (const SVGAttribute& a : element.attributes) {
            if (a.name == "xmlns")
                scope.declared.emplace_back("", a.value);
            else if (a.name.rfind("xmlns:", 0) == 0)
                scope.declared.emplace_back(std::string_view(a.name).substr(6), a.value);
        }
        const std::optional<std::string_view> ns = scope.resolve(prefixOf(element.name));
        if (!ns)
            return prefixOf(element.name).empty() ? "an element outside the SVG namespace"
                                                  : "an element whose namespace prefix is not declared";
        if (*ns != kSVGNamespace) {
            if (ns->empty())
                return "an element outside any namespace";
            if (*ns == kXIncludeNamespace)
                return "an XInclude (librsvg includes what it names, the canvas draws nothing)";
            // Neither engine draws an element of another namespace, nor anything inside it.
            entries_.use("element of another namespace (drawn by neither engine)");
            return std::nullopt;
        }
        if (!prefixOf(element.name).empty())
            return "an SVG element written with a prefix";
        const std::string_view name = localName(element.name);
        if (Problem p = admitElement(name, entries_))
            return p;
        noteOtherPaint(element, name);
        if (name == "a" && inherited.inLink)
            return "a link inside a link";
        // What they hold is not drawn.
        if (name == "title" || name == "desc" || name == "metadata")
            return attributesOnly(element, name, scope);
        if (name == "style")
            return attributesOnly(element, name, scope);

        Context own = inherited;
        own.root = false;
        const bool paintsWhere = name != "defs" && name != "symbol" && name != "mask" && name != "clipPath" &&
                                 name != "pattern" && name != "marker" && name != "switch" &&
                                 (name != "svg" || inherited.root);
        own.paintWhole = inherited.paintWhole && paintsWhere;
        own.wholeButOpacity = inherited.wholeButOpacity && paintsWhere;
        own.inText = inherited.inText || name == "text";
        own.inClipPath = inherited.inClipPath || name == "clipPath";
        own.inPattern = inherited.inPattern || name == "pattern";
        own.inLink = inherited.inLink || name == "a";
        const std::string* usedId = element.findAttr("id");
        if (usedId && !doc_.usedIds.count(*usedId))
            usedId = nullptr;
        if (usedId) {
            own.drawnByUse = true;
            own.useTarget = *usedId;
            own.sinceTarget = {1, 0, 0, 1, 0, 0};
            own.sinceTargetKnown = true;
        }
        own.sharesUnsure = inherited.sharesUnsure || name == "marker" ||
                           (name == "mask" && cssTrim(element.attr("maskContentUnits").value_or("")) == "objectBoundingBox") ||
                           (name == "pattern" && cssTrim(element.attr("patternContentUnits").value_or("")) == "objectBoundingBox") ||
                           (name == "clipPath" && cssTrim(element.attr("clipPathUnits").value_or("")) == "objectBoundingBox");
        own.inMarker = inherited.inMarker || name == "marker";
        own.inSymbol = inherited.inSymbol || name == "symbol";
        own.turned = inherited.turned || (own.drawnByUse && doc_.turnedUse);
        own.rotated = inherited.rotated || (own.drawnByUse && doc_.rotatedUse);
        own.inViewport = inherited.inViewport || (name == "svg" && !inherited.root);
        if (name == "svg" && !inherited.root) {
            own.viewport = &element;
            own.placedInViewport = true;
            own.sinceViewport = {1, 0, 0, 1, 0, 0};
            own.sinceViewportKnown = !element.hasAttr("transform");
        } else {
            own.sinceViewportKnown = inherited.sinceViewportKnown && !own.inClipPath && !own.inPattern &&
                                     !own.inMarker && name != "mask" && name != "symbol";
            own.placedInViewport = inherited.placedInViewport && !element.hasAttr("transform") &&
                                   (name == "g" || name == "path" || name == "rect" || name == "polygon" ||
                                    name == "polyline");
        }
        // What a use, a viewport or a resource draws is placed by more than transforms.
        own.ctmKnown = inherited.ctmKnown && !own.drawnByUse && !own.inClipPath && !own.inPattern && !own.inMarker &&
                       name != "mask" && (name != "svg" || inherited.root);
        // (Found by the differential hunt: a nested viewport places what it holds by its matrix.)
        const std::optional<std::array<double, 6>> viewport =
            name == "svg" && !inherited.root && !element.hasAttr("transform") ? nestedViewportMatrix(element) : std::nullopt;
        own.inPlaceKnown = inherited.inPlaceKnown && !own.inClipPath && !own.inPattern && !own.inMarker &&
                           name != "mask" && name != "symbol" && (name != "svg" || inherited.root || viewport);
        // (A symbol a use draws: the use places its viewport, placeUse().)
        const bool placedSymbol = name == "symbol" && usedId && !element.hasAttr("transform") && !element.hasAttr("x") &&
                                  !element.hasAttr("y") && !element.hasAttr("width") && !element.hasAttr("height");
        own.sinceTargetKnown = own.sinceTargetKnown && !own.inClipPath && !own.inPattern && !own.inMarker &&
                               name != "mask" && name != "svg" && (name != "symbol" || placedSymbol);
        if (const std::string* id = element.findAttr("id"); name == "pattern" || name == "marker" || name == "mask") {
            own.resource = id ? std::string_view(*id) : std::string_view();
            own.sinceResource = {1, 0, 0, 1, 0, 0};
            own.sinceResourceKnown = id != nullptr;
        } else {
            own.sinceResourceKnown = own.sinceResourceKnown && !own.inClipPath && name != "svg" && name != "symbol";
        }
        if (viewport)
            own.ctm = compose(own.ctm, *viewport);
        if (const std::string* transform = element.findAttr("transform")) {
            own.rotated = own.rotated || rotatesOrMirrors(*transform);
            if (const std::optional<std::array<double, 6>> m = transformMatrix(*transform)) {
                own.ctm = compose(own.ctm, *m);
                own.sinceTarget = compose(own.sinceTarget, *m);
                own.sinceResource = compose(own.sinceResource, *m);
                if (name != "svg")
                    own.sinceViewport = compose(own.sinceViewport, *m);
            } else {
                own.sinceViewportKnown = false;
                own.ctmKnown = false;
                own.inPlaceKnown = false;
                own.sinceTargetKnown = false;
                own.sinceResourceKnown = false;
            }
            // Found by the differential hunt: librsvg refuses a document with a use under it.
            if (Problem p = flatteningTransform(*transform))
                return p;
            if (Problem p = stretchingTransform(*transform))
                return p;
            own.mirrored = own.mirrored != mirrors(*transform);
            own.turned = own.turned || turns(*transform);
            own.skewed = own.skewed || skews(*transform);
            const Scale scale = transformScale(*transform);
            own.stretch *= scale.stretch;
            own.shrink *= scale.shrink;
        }
        // Found by the differential hunt: elements librsvg draws otherwise on their own.
        if (Problem p = elementOnItsOwn(element, name))
            return p;
        // Found by the differential hunt: clip paths past ten thousand units, ellipses with
        // an auto radius in clip paths and patterns, wide strokes joined under a skew.
        if (own.inClipPath)
            if (Problem p = shapeBeyondReach(element, name, own.stretch, std::max(doc_.userWidth, doc_.userHeight)))
                return p;
        if (Problem p = autoRadiusInContent(element, name, own.inClipPath || own.inPattern))
            return p;
        if (Problem p = joinedUnderASkew(element, own))
            return p;
        if (name == "svg" && !inherited.root) {
            const Scale scale = viewportScale(element, element);
            own.stretch *= scale.stretch;
            own.shrink *= scale.shrink;
        }
        maxStretch_ = std::max(maxStretch_, own.stretch);
        if (name == "use" && !own.throughUse) {
            noteUse(element, own.stretch, own.shrink);
            if (own.ctmKnown && !inherited.notDrawn)
                placeUse(element, own.ctm);
            // A use inside what another use draws: placed as each of those places it.
            else if (own.drawnByUse && own.sinceTargetKnown)
                if (const auto placed = usePlacement(element))
                    usesInTargets_[own.useTarget].push_back({placed->first, compose(own.sinceTarget, placed->second)});
        }
        // (Nothing is drawn of an editor's hidden layer, however far it reaches.)
        if (!inherited.notDrawn || own.drawnByUse)
            noteGeometry(element, inherited.stretch, own.stretch);
        noteDirectReach(element, name, own);

        // Every property the element may be given: its attributes, its style attribute
        // and the rules of the style sheets that may reach it.
        struct Given {
            std::string_view name, value;
            Written where;
            bool sure = true; // (a declaration from a rule that may not match: false)
            // Its place in the cascade: attribute 0, rule 1, style attribute 2, each marked
            // !important 2 more; then the rule's specificity.
            int layer = 0, specificity = 0;
        };
        std::vector<Given> given;
        for (const SVGAttribute& attribute : element.attributes) {
            std::string attr;
            if (Problem p = attributeName(attribute, scope, attr))
                return p;
            if (attr.empty())
                continue;
            if (attr == "style") {
                entries_.use("style attribute");
                for (const CSSDeclaration& d : cssDeclarations(attribute.value)) {
                    if (d.malformed)
                        return "a style attribute that does not read as declarations";
                    if (d.important)
                        entries_.use("!important");
                    if (Problem p = droppedImportant(d))
                        return p;
                    given.push_back({d.name, d.value, Written::css, true, d.important ? 4 : 2});
                }
                continue;
            }
            if (isListedProperty(attr, Written::attribute)) {
                given.push_back({attribute.name, attribute.value, Written::attribute});
                continue;
            }
            if (Problem p = plainAttribute(name, attr, attribute.value))
                return p;
        }
        for (const SheetRule& rule : rules_)
            if (mayMatch(rule.subject, element))
                for (const CSSDeclaration& d : rule.declarations)
                    given.push_back({d.name, d.value, Written::css, rule.sure, d.important ? 3 : 1, rule.specificity});
        // Found by the differential hunt: read in the cascade's order, so that what is read last
        // wins (a declaration over a presentation attribute written after it, a rule over a
        // later one by its selector).
        std::stable_sort(given.begin(), given.end(), [](const Given& a, const Given& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.specificity < b.specificity;
        });
        // Found by the differential hunt: a declaration surely given beats a presentation
        // attribute, so a stroke width so declared is the stroke's (the widest of them is taken
        // otherwise, and a thin stroke's rules would measure the attribute's).
        const bool widthDeclared = std::any_of(given.begin(), given.end(), [](const Given& g) {
            const std::optional<Length> width = g.name == "stroke-width" && g.where == Written::css && g.sure
                                                    ? readLength(cssTrim(g.value))
                                                    : std::nullopt;
            return width && width->number >= 0 && userUnitsPer(width->unit) > 0;
        });

        // The element's own font size first: its lengths in em are measured by it.
        for (const Given& g : given) {
            if (g.name == "font-size")
                own.sized = own.sized || absoluteFontSize(g.value);
            else if (g.name == "font")
                own.sized = own.sized || absoluteFontSize(readFontShorthand(g.value).size);
        }
        // The canvas reads color: currentColor as inherit, librsvg keeps another colour given
        // to the element (a class's): it counts only beside another colour.
        {
            int colours = 0;
            bool current = false;
            for (const Given& g : given)
                if (g.name == "color") {
                    ++colours;
                    current = current || (g.where == Written::css && asciiLowered(cssTrim(g.value)) == "currentcolor");
                }
            if (current && colours > 1)
                return "color: currentColor beside another colour given to the element";
        }
        {
            bool none = false, shown = false;
            for (const Given& g : given)
                if (g.name == "display")
                    (asciiLowered(cssTrim(g.value)) == "none" ? none : shown) = true;
            own.notDrawn = inherited.notDrawn || (none && !shown);
        }
        // What a declaration the list refuses may rest on instead: that it draws nothing here.
        bool fontUnits = false, joinsNotMitred = false, joinsMitred = false;
        for (const Given& g : given) {
            fontUnits = fontUnits || usesUnit(g.value, CSSToken::Kind::dimension);
            if (g.name == "stroke-linejoin") {
                const std::string_view join = cssTrim(g.value);
                (join == "round" || join == "bevel" ? joinsNotMitred : joinsMitred) = true;
            }
        }
        for (const SVGAttribute& attribute : element.attributes)
            if (const std::optional<Length> l = readLength(attribute.value); l && l->unit == "em")
                fontUnits = true;
        const auto inert = [&](const Given& g) -> std::optional<std::string_view> {
            if (auto entry = inertProperty(name, g.name, g.value, g.where, holdsText(element)))
                return entry;
            if (auto entry = inertFontSize(name, g.name, fontUnits))
                return entry;
            if (g.name == "stroke-miterlimit")
                return inertMiterLimit(name, joinsNotMitred && !joinsMitred);
            return std::nullopt;
        };
        // Its visibility, before any property that asks for it (a declaration over an attribute).
        for (bool declared = false; const Given& g : given)
            if (g.name == "visibility" && (g.where == Written::css || !declared)) {
                declared = g.where == Written::css;
                const std::string v = asciiLowered(cssTrim(g.value));
                own.invisible = v == "hidden" || v == "collapse";
            }
        given_.clear();
        maskedBy_ = nullptr;
        clippedBy_ = nullptr;
        for (const Given& g : given) {
            if (Problem p = admitProperty(g.name, g.value, g.where, name, entries_)) {
                const std::optional<std::string_view> entry = inert(g);
                if (!entry)
                    return p;
                entries_.use(*entry);
                continue;
            }
            if (!own.sized && usesUnit(g.value, CSSToken::Kind::dimension))
                return "a length in em with no font size given";
            if (own.sharesUnsure && usesUnit(g.value, CSSToken::Kind::percentage))
                return "a percentage in a marker or in content measured by the bounding box";
            if (widthDeclared && g.name == "stroke-width" && g.where == Written::attribute)
                continue;
            if (Problem p = propertySemantics(element, name, g.name, g.value, own, inherited))
                return p;
        }
        // An even blur under a turn (raster_turned_blurs.h), once fill and stroke are known.
        for (const Given& g : given)
            if (g.name == "filter")
                if (const std::optional<std::string> target = urlTarget(cssTrim(g.value)))
                    if (Problem p = turnedBlur(element, name, *target, own))
                        return p;
        // Thin content under a blur of about a pixel (raster_blurred_thin.h), once fill and
        // stroke are known.
        for (const Given& g : given)
            if (g.name == "filter")
                noteBlur(urlTarget(cssTrim(g.value)), own);
        noteBlurredContent(element, name, own);
        // Where its pattern, marker or mask places the content (the mitres there are told after the walk).
        if (own.ctmKnown && !own.notDrawn) {
            const bool shape = name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                               name == "line" || name == "polyline" || name == "polygon";
            if (shape)
                for (const auto& [property, paint] : {std::pair{"fill", own.fillPaint}, {"stroke", own.strokePaint}})
                    placeContent(element, property, urlTarget(cssTrim(paint)), own.ctm);
            for (std::size_t k = 0; shape && k < kMarkerProperties.size(); ++k)
                placeContent(element, kMarkerProperties[k], urlTarget(own.markerValues[k]), own.ctm);
            for (const Given& g : given)
                if (g.name == "mask")
                    placeContent(element, g.name, urlTarget(cssTrim(g.value)), own.ctm);
        }
        // Found by the differential hunt (raster_filter_fills.h), once fill and stroke are known.
        for (const Given& g : given)
            if (g.name == "filter")
                if (const std::optional<std::string> target = urlTarget(cssTrim(g.value)); target && doc_.find(*target))
                    if (Problem p = drawingAlphaRaised(*doc_.find(*target)); p && !paintedInFullChannels(name, own))
                        return p;
        // Found by the differential hunt (raster_filter_fills.h), once fill and stroke are known.
        for (const Given& g : given)
            if (g.name == "filter" && cssTrim(g.value).substr(0, 4) != "url(")
                if (Problem p = cssBlurMixingPaints(g.value, name, own.filled, own.stroked, std::any_of(given.begin(), given.end(), [](const Given& paint) { return (paint.name == "fill" || paint.name == "stroke") && paint.value.find("url(") != std::string_view::npos; })))
                    return p;
        for (const SVGAttribute& attribute : element.attributes) {
            const std::optional<Length> l = readLength(attribute.value);
            if (l && l->unit == "em" && !own.sized)
                return "a length in em with no font size given";
            // (A stop's offset and the filter region are shares of their own.)
            if (l && l->unit == "%" && own.sharesUnsure && name != "stop" && name != "filter" && name != "mask" &&
                name != "pattern")
                return "a percentage in a marker or in content measured by the bounding box";
        }
        // Found by the differential hunt.
        if (maskedBy_) {
            // The element's user units in the pixels of a 64-px export of a square root.
            std::optional<std::array<double, 6>> toPixels;
            if (own.ctmKnown && doc_.rootBox && (*doc_.rootBox)[2] > 0 && (*doc_.rootBox)[2] == (*doc_.rootBox)[3]) {
                const double k = 64 / (*doc_.rootBox)[2];
                toPixels = compose({k, 0, 0, k, -k * (*doc_.rootBox)[0], -k * (*doc_.rootBox)[1]}, own.ctm);
            }
            const MaskCut cut = maskRegionCuts(element, [this](std::string_view id) { return doc_.find(id); },
                                               *maskedBy_, own.stroked ? own.strokeWidth : 0, toPixels,
                                               own.stroked && own.miterJoin ? own.miterLimit.value_or(4) : 0,
                                               own.stroked && own.squareCaps);
            if (cut.reason)
                return cut.reason;
            if (cut.partingScale > 0) {
                double& least = own.drawnByUse ? curveEndUsedScale_ : curveEndScale_;
                const double scale = cut.partingScale / own.stretch;
                least = least > 0 ? std::min(least, scale) : scale;
            }
        }
        if ((name == "path" || name == "rect" || name == "polygon" || name == "circle" || name == "ellipse") &&
            own.filled && own.opaqueFill && own.paintWhole && own.ctmKnown && !own.hidden && !own.invisible &&
            !own.notDrawn && !own.inText && !own.viewport &&
            (own.ownClipData.empty() || (name == "path" && cssTrim(element.attr("d").value_or("")) == own.ownClipData)))
        {
            cover_.add(element, own.ctm);
            hairCover_.paintAbove(element, own.ctm);
        }
        if (Problem p = elementSemantics(element, name, own))
            return p;
        // (Told after any other reason the document has: it is the narrowest.)
        if (name == "path" && own.stroked && !curveProblem_)
            curveProblem_ = curveEnds(element, own);
        if (name == "path" && own.stroked)
            if (Problem p = curveCusps(element, own))
                return p;
        notePaintBelow(element, name, own);
        // Found by the differential hunt (raster_closing_joins.h): a round join closing a subpath,
        // judged as the closing hairs are once what is painted above it is known; the wedges
        // of all the joins placed so far show together.
        if ((name == "path" || name == "rect" || name == "polygon") && own.stroked && own.roundJoins && !own.dashed &&
            !own.inClipPath) {
            std::vector<JoinWedge> wedges;
            std::vector<ClosingHair> joins =
                roundClosingJoins(element, own.strokeWidth, own.miterLimit.value_or(4), wedges, wedgeShows(own));
            // (Past kSummedClosingJoins joins each is judged without the paint above it: every
            // join noted keeps what is painted after it.)
            if (own.ctmKnown && !joins.empty() && closingWedges_.size() < kSummedClosingJoins) {
                for (const JoinWedge& w : wedges)
                    closingWedges_.push_back({w.half * own.stretch, w.turn, w.mitred});
                const double together = wedgesShowScale(closingWedges_) * own.stretch;
                for (ClosingHair& join : joins)
                    join.scale = std::min(join.scale, together);
                noteToldJoinsCover(joins, wedges, own);
                hairCover_.note(joins, own.ctm, own.stretch);
            } else if (!joins.empty()) {
                noteParting(joins.front().scale, own);
            }
        }
        noteStrokeBelow(element, name, own);
        noteThinStroke(element, own);
        // Found by the differential hunt (raster_structure_finds.h): a fill under a pixel tall, a curve along its chord, or one folding back thinly, noted with the thin strokes' bands.
        if (own.filled && !own.stroked && own.inPlaceKnown && !own.notDrawn && !own.inText && (name == "path" || name == "rect" || name == "polygon" || name == "ellipse"))
            for (const auto& sliver : {horizontalSliver, curveAlongChord, thinFold})
                if (const auto band = sliver(element, {own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]}))
                    thinStrokes_.push_back(*band);
        // Found by judging real files (raster_subpath_seams.h): an opaque fill's subpaths meeting a hair apart, noted with the thin strokes' bands.
        if (name == "path" && own.filled && !own.stroked && own.opaqueFill && own.opacity >= 1 && own.inPlaceKnown &&
            !own.notDrawn && !own.inText)
            if (const auto band = subpathSeam(element, {own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]}))
                thinStrokes_.push_back(*band);
        // Found by judging real files (raster_stripe_gaps.h): opaque boxes a hair apart, noted with the thin strokes' bands.
        if (own.filled && !own.stroked && own.opaqueFill && own.opacity >= 1 && own.ctmKnown && !own.notDrawn &&
            !own.hidden && !own.invisible && !own.inText && !own.drawnByUse && (name == "path" || name == "rect" || name == "polygon"))
            if (const std::optional<AxisBox> box = axisBox(element, own.ctm)) {
                for (const AxisBox& other : stripeBoxes_)
                    if (const std::optional<ScaleBand> band = stripeGap(other, *box))
                        thinStrokes_.push_back(*band);
                if (stripeBoxes_.size() < kStripeBoxes)
                    stripeBoxes_.push_back(*box);
            }
        // Found by judging real files (raster_letterbox_edges.h): opaque boxes stacked along the view box's edges.
        if (own.filled && !own.stroked && own.opaqueFill && own.opacity >= 1 && own.ctmKnown && !own.notDrawn &&
            !own.hidden && !own.invisible && !own.inText && !own.drawnByUse && doc_.rootBox && centredRoot_ &&
            (name == "path" || name == "rect" || name == "polygon"))
            if (const std::optional<std::array<int, 3>> colour = writtenColour(cssTrim(own.fillPaint))) {
                for (const AxisBox& box : axisBoxes(element, own.ctm))
                    noteEdgeLayers(edgeLayers_, box, *doc_.rootBox, *colour, own.clippedGroup, own.clipBox);
                if (const auto outline = strokeOutline(element))
                    noteEdgeLayers(edgeLayers_, *outline, own.ctm, *doc_.rootBox, *colour, own.clippedGroup,
                                   own.clipBox);
            }
        // Found by judging real files (raster_shared_curves.h): a concave fill on a lighter fill's curved edge.
        if (own.filled && !own.stroked && own.opaqueFill && own.opacity >= 1 && own.ctmKnown && !own.notDrawn &&
            !own.hidden && !own.invisible && !own.inText && !own.drawnByUse && name == "path")
            if (const std::optional<std::array<int, 3>> colour = writtenColour(cssTrim(own.fillPaint)))
                if (const auto outline = strokeOutline(element)) {
                    const std::vector<FillCurve> curves = fillCurves(*outline, own.ctm, *colour);
                    if (!curves.empty() && concaveOutline(*outline))
                        if (const auto band = sharedCurveBand(curves, fillCurves_))
                            sharedCurves_.push_back(*band);
                    for (const FillCurve& c : curves)
                        if (fillCurves_.size() < kFillCurves)
                            fillCurves_.push_back(c);
                }
        // Found by judging real files (raster_light_rims.h): a hairline outline on a light fill a little wider, over darker paint.
        if (own.filled && own.opaqueFill && own.opacity >= 1 && own.ctmKnown && !own.notDrawn && !own.hidden &&
            !own.invisible && !own.inText && !own.drawnByUse && !own.viewport && (name == "path" || name == "rect" || name == "polygon"))
            if (const std::optional<std::array<int, 3>> colour = writtenColour(cssTrim(own.fillPaint)))
                if (const auto outline = strokeOutline(element)) {
                    const std::vector<RimSide> sides = rimSides(*outline, own.ctm, *colour, ++rimPainted_);
                    const std::optional<std::array<int, 3>> stroke =
                        own.stroked ? writtenColour(cssTrim(own.strokePaint)) : std::nullopt;
                    if (stroke && own.strokeOpacity >= 1 && !own.dashed && own.ctm[1] == 0 && own.ctm[2] == 0)
                        if (const auto band = lightRim(sides, {own.strokeWidth * std::abs(own.ctm[0]), own.strokeWidth * std::abs(own.ctm[3])},
                                                       *stroke, rimSides_, rimBoxes_))
                            lightRims_.push_back(*band);
                    if (!own.stroked)
                        for (const RimSide& side : sides)
                            if (rimSides_.size() < kRimSides)
                                rimSides_.push_back(side);
                    for (const AxisBox& box : axisBoxes(element, own.ctm))
                        if (rimBoxes_.size() < kRimSides)
                            rimBoxes_.push_back({box.x0, box.y0, box.x1, box.y1, rimPainted_, *colour});
                }
        noteThinAlpha(element, name, own);
        // Found by the differential hunt (raster_viewport_edges.h), noted with the thin strokes' bands.
        if (own.viewport && inherited.placedInViewport && own.inPlaceKnown && !own.notDrawn && (own.filled || own.stroked) &&
            (name == "rect" || name == "line" || name == "path" || name == "polygon" || name == "polyline"))
            if (const std::optional<Extent> clip = viewportClip(*own.viewport)) {
                const auto m = transformMatrix(element.attr("transform").value_or(""));
                const std::optional<Extent> mine = m ? rectangleInOwnUnits(*clip, *m) : std::nullopt;
                if (mine || !element.hasAttr("transform"))
                    if (const auto band = bandLeftByViewportEdge(element, [this](std::string_view id) { return doc_.find(id); },
                                                                 own.stroked ? own.strokeWidth : 0, mine ? *mine : *clip,
                                                                 {own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]}))
                        thinStrokes_.push_back(*band);
                // Found by the differential hunt (raster_viewport_edges.h): a stroke wholly outside along its edge.
                if (own.stroked && (mine || !element.hasAttr("transform"))) {
                    Extent picture;
                    picture.add(0, 0);
                    picture.add(doc_.userWidth, doc_.userHeight);
                    const std::optional<Extent> shown =
                        doc_.edgesKnown ? rectangleInOwnUnits(picture, own.ctm) : std::nullopt;
                    SideNearEdge near;
                    if (const double side = strokeOutsideAlongViewportEdge(
                            element, mine ? *mine : *clip,
                            {own.strokeWidth, own.squareCaps, own.dash.roundCaps, own.roundJoins, own.miterLimit.value_or(4)},
                            shown, &near);
                        side > 0)
                        noteParting(kViewportBandLengthPixels / side, own);
                    else if (const ScaleBand band{kViewportBandLengthPixels / (near.length * own.stretch),
                                                  kSideNearEdgePixels / (near.gap * std::max(own.shrink, 1e-300))};
                             near.length > 0 && band.from < band.upTo)
                        (own.drawnByUse ? usedThinStrokes_ : thinStrokes_).push_back(band);
                    // Found by the differential hunt (raster_viewport_edges.h): so is a piece along the edge
                    // of a stroke that reaches inside elsewhere.
                    if (!own.dashed)
                        if (const auto band = strokeSideAlongViewportEdge(element, mine ? *mine : *clip, own.strokeWidth, shown,
                                                                          {own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]}))
                            (own.drawnByUse ? usedThinStrokes_ : thinStrokes_).push_back(*band);
                }
                // So is paint over a fill along its edge, once the stretch it covers spans some pixels.
                if (!element.hasAttr("transform")) {
                    std::vector<EdgeStretch>& below = edgeFills_[own.viewport];
                    if (const double over = paintOverEdgeFills(element, [this](std::string_view id) { return doc_.find(id); },
                                                               own.stroked ? own.strokeWidth : 0, *clip, below);
                        over > 0)
                        noteParting(kViewportBandLengthPixels / over, own);
                    if (own.filled)
                        for (const EdgeStretch& s : filledSidesOnViewportEdges(element, *clip))
                            below.push_back(s);
                }
            }
        // Found by the differential hunt (raster_thin_strokes.h).
        if (own.stroked && !own.inClipPath && strokedEllipseAllButFlat(element, own.strokeWidth))
            return std::string("a stroked ellipse all but flat");
        // Found by the differential hunt (raster_thin_strokes.h).
        if (own.stroked && !own.inClipPath && ellipseStrokedPastItsLength(element, own.strokeWidth))
            return std::string("an ellipse stroked past its length");
        // Found by the differential hunt (raster_thin_strokes.h), noted with the thin strokes' bands.
        if (own.stroked && !own.inClipPath && strokedSpeck(element, own.strokeWidth))
            (own.drawnByUse ? usedThinStrokes_ : thinStrokes_)
                .push_back({kSpeckStrokePixels / (own.strokeWidth * own.stretch), std::numeric_limits<double>::infinity()});
        // Found by the differential hunt (raster_sampled_rows.h): dark strokes a little over a pixel
        // wide along the axes, which the page fills as a path (round or bevelled joins, round caps),
        // laid at each size.
        if (own.stroked && !own.inClipPath && !own.dashed && (own.bluntJoins || own.dash.roundCaps) && own.ctmKnown &&
            !own.drawnByUse && own.opacity * own.strokeOpacity >= 1) {
            const std::string_view paint = cssTrim(own.strokePaint);
            const std::optional<std::array<int, 3>> colour =
                paint == "currentColor" ? std::optional<std::array<int, 3>>({0, 0, 0}) : writtenColour(paint);
            if (colour && std::max({(*colour)[0], (*colour)[1], (*colour)[2]}) <= kSampledRowsLightestChannel)
                if (std::optional<std::vector<Subpath>> outline = strokeOutline(element);
                    outline || (outline = roundedRectSides(element))) {
                    const double x = doc_.rootBox ? (*doc_.rootBox)[0] : 0, y = doc_.rootBox ? (*doc_.rootBox)[1] : 0;
                    for (const SampledRun& run : norv::sampledRuns(*outline, own.ctm, x, y, own.strokeWidth))
                        sampledRuns_.push_back(run);
                }
        }
        // Found by the differential hunt: a round-capped dash starting within a tenth of a
        // pixel of a 256-px export before a curved path's end (the engines measure the
        // curves apart by about that much: librsvg dots that dash, the canvas does not).
        if (name == "path" && own.stroked && own.dashed && own.dash.roundCaps) {
            const double side = std::max(doc_.userWidth, doc_.userHeight);
            const double band = (side > 0 ? side : 24.0) / 2560 / std::max(own.stretch, 1e-9);
            if (Problem p = dashBoundaryAtACorner(element, own.dash, band))
                return p;
            // Farther before it, while the gap spans a few hundredths to a sixth of a pixel and
            // the dot some pixels.
            if (const double gap = roundDashBeforeACurvedEnd(element, own.dash); gap > 0 && own.strokeWidth < 1e9)
                (own.drawnByUse ? usedThinStrokes_ : thinStrokes_)
                    .push_back({std::max(kCurvedEndDashFromPixels / gap, kCurvedEndDotPixels / own.strokeWidth) / own.stretch,
                                kCurvedEndDashUpToPixels / (gap * std::max(own.shrink, 1e-300))});
        }
        // Found by the differential hunt (raster_cusps.h).
        if (name == "path" && own.filled && filledCurveTurnedAtAnEnd(element))
            return std::string("a filled curve turned at an end within a hair");
        if (name == "path" && own.filled && !own.stroked &&
            filledLoopOfNoWidth(element, std::max(doc_.userWidth, doc_.userHeight) / 16))
            return std::string("a filled loop of no width");
        if (name == "path" && own.filled && !own.stroked &&
            filledCubicDrawnBack(element, std::max(doc_.userWidth, doc_.userHeight) / 2, own.rotated))
            return std::string("a filled cubic of no width drawn back along its line");
        // Found by the differential hunt: librsvg leaves a sliver of a fill wholly outside a
        // nested viewport in the pixels its edge cuts, where the canvas clips it all away (a
        // stroke across the edge is drawn alike).
        if (own.filled && own.placedInViewport && name != "g")
            if (const std::optional<Extent> clip = viewportClip(*own.viewport))
                if (filledSideAlongEdge(element, [this](std::string_view id) { return doc_.find(id); }, *clip))
                    return std::string("a filled shape outside a nested viewport along its edge");
        // Found by the differential hunt (raster_viewport_edges.h): filled and stroked along it.
        if (own.filled && own.stroked && own.placedInViewport && name != "g")
            if (const std::optional<Extent> clip = viewportClip(*own.viewport); clip && strokedFillAlongViewportEdge(element, *clip))
                return std::string("filled and stroked along a nested viewport's edge");
        // Found by the differential hunt: so along its clip path's edge.
        if (own.filled && clippedBy_ && (name == "path" || name == "rect" || name == "polygon" || name == "polyline") &&
            filledSideAlongClipEdge(element, *clippedBy_))
            return std::string("a filled shape outside its clip path along its edge");
        // Found by the differential hunt (raster_structure_finds.h).
        if (own.filled && own.stroked && own.clippedInBox && filledUnderStroke(element, own.strokeWidth, [this](std::string_view id) { return doc_.find(id); }))
            return std::string("filled and stroked, its fill under the stroke, clipped in its box's units");
        // So under its own transform (found by the differential hunt; one that keeps axes).
        if (own.filled && own.viewport && inherited.placedInViewport && element.hasAttr("transform") &&
            (name == "path" || name == "rect" || name == "polygon" || name == "polyline"))
            if (const std::optional<Extent> clip = viewportClip(*own.viewport))
                if (const auto m = transformMatrix(element.attr("transform").value_or("")))
                    if (const std::optional<Extent> mine = rectangleInOwnUnits(*clip, *m))
                        if (filledSideAlongEdge(element, [this](std::string_view id) { return doc_.find(id); }, *mine))
                            return std::string("a filled shape outside a nested viewport along its edge");

        for (const SVGNode& child : element.children) {
            if (const SVGElement* e = child.asElement()) {
                // The canvas picks such a child (and draws nothing); librsvg passes over it.
                if (name == "switch" && !inSVGNamespace(*e, scope))
                    return "a switch holding an element of another namespace";
                if (Problem p = visit(*e, own, scope, depth + 1))
                    return p;
            } else if (child.kind == SVGNode::Kind::pi) {
                return "a processing instruction";
            } else if (own.inText && (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata) &&
                       !cssTrim(child.text).empty()) {
                return "text (librsvg draws glyphs otherwise)";
            }
        }
        // Found by the differential hunt: what a use draws inherits the use's stroke and paint.
        if (name == "use")
            if (Problem p = drawnThroughUse(element, own, scope, depth))
                return p;
        // (After what it holds, whose own problems say more.)
        // Found by the differential hunt: shapes that wind both ways cancel where they overlap
        // in librsvg's clip.
        if (name == "clipPath") {
            if (Problem p = clipShapesWindBothWays(element))
                return p;
            // Found by the differential hunt: the canvas's union of the shapes loses a cubic
            // looping back to its ends.
            if (Problem p = clipCubicLoopingAtItsEnds(element))
                return p;
        }
        if (name == "pattern")
            if (Problem p = patternViewBoxOffCorner(element))
                return p;
        if (name == "marker") {
            if (Problem p = markerViewport(element, own))
                return p;
        }
        return std::nullopt;
    }

    // A stroked curve's end the engines part on, found on the way; after the walk.
    const Problem& curveProblem() const { return curveProblem_; }
    // The elements visited again where uses draw them (drawnThroughUse()).
    std::size_t visitedThroughUses() const { return throughUses_; }
    // The widest blur drawn, in the root's user units; after the walk.
    double widestBlur() const { return blur_ * std::max(1.0, useStretch_); }
    // The farthest coordinate, likewise.
    double coordinateReach() const { return reach_ * std::max(1.0, useStretch_); }
    // The farthest a mitred stroke reaches in librsvg's measure, likewise.
    double miterReach() const { return miterReach_ * std::max(1.0, useStretch_); }
    // The farthest coordinate of what is drawn in place (not through a use), likewise.
    double directReach() const { return directReach_; }

private:
    static bool inSVGNamespace(const SVGElement& element, const Scope& outer)
    {
        Scope scope{&outer, {}};
        for (const SVGAttribute& a : element.attributes) {
            if (a.name == "xmlns")
                scope.declared.emplace_back("", a.value);
            else if (a.name.rfind("xmlns:", 0) == 0)
                scope.declared.emplace_back(std::string_view(a.name).substr(6), a.value);
        }
        const std::optional<std::string_view> ns = scope.resolve(prefixOf(element.name));
        return ns && *ns == kSVGNamespace;
    }

    Problem namespaceDeclaration(std::string_view attr, std::string_view value)
    {
        if (attr == "xmlns:xlink" && value != kXLinkNamespace)
            return "the xlink prefix bound to another namespace";
        if (attr == "xmlns:xml")
            return "a declaration of the xml prefix";
        entries_.use("namespace declaration");
        return std::nullopt;
    }

    // An attribute's name as the rules know it ("xlink:href" whatever the prefix bound to
    // that namespace is), in `out`; left empty for a namespace declaration and for an
    // attribute of another namespace, which neither engine reads.
    Problem attributeName(const SVGAttribute& attribute, const Scope& scope, std::string& out)
    {
        const std::string_view attr = attribute.name;
        if (attr == "xmlns" || attr.rfind("xmlns:", 0) == 0)
            return namespaceDeclaration(attr, attribute.value);
        const std::string_view prefix = prefixOf(attr);
        if (prefix.empty()) {
            out = attr;
            return std::nullopt;
        }
        const std::optional<std::string_view> attrNs = scope.resolve(prefix);
        if (!attrNs)
            return "an attribute whose namespace prefix is not declared";
        if (*attrNs == kXLinkNamespace || *attrNs == kXMLNamespace) {
            out = std::string(*attrNs == kXLinkNamespace ? "xlink:" : "xml:") + std::string(localName(attr));
            return std::nullopt;
        }
        if (*attrNs == kSVGNamespace)
            return "an attribute written with the SVG namespace's prefix";
        // Both engines ignore attributes of other namespaces (editors' notes).
        entries_.use("attribute of another namespace (read by neither engine)");
        return std::nullopt;
    }

    Problem attributesOnly(const SVGElement& element, std::string_view name, const Scope& scope)
    {
        for (const SVGAttribute& attribute : element.attributes) {
            std::string attr;
            if (Problem p = attributeName(attribute, scope, attr))
                return p;
            if (!attr.empty())
                if (Problem p = plainAttribute(name, attr, attribute.value))
                    return p;
        }
        if (name == "style") {
            if (const std::string* media = element.findAttr("media"); media && !mediaAlwaysApplies(*media))
                return "a style sheet for other media";
            // The canvas reads a sheet only when its type is text/css as written (or none).
            if (const std::string* type = element.findAttr("type"); type && !cssTrim(*type).empty() &&
                                                                     cssTrim(*type) != "text/css")
                return "a style sheet of another type than text/css";
            entries_.use("style element");
        }
        return std::nullopt;
    }

    Problem plainAttribute(std::string_view name, std::string_view attr, std::string_view value)
    {
        if (attr == "requiredExtensions" || attr == "requiredFeatures" || attr == "systemLanguage")
            return "conditional processing (" + std::string(attr) + ")";
        if (attr.size() > 2 && attr.substr(0, 2) == "on")
            return "an event handler attribute (" + std::string(attr) + ")";
        if (Problem p = admitAttribute(name, attr, value, entries_)) {
            const std::optional<std::string_view> entry = inertAttribute(name, attr, value);
            if (!entry)
                return p;
            entries_.use(*entry);
            return std::nullopt;
        }
        // Found by the differential hunt.
        if (attr == "gradientTransform" || attr == "patternTransform")
            if (Problem p = paintTransformShrinks(value))
                return p;
        if (name == "image" && (attr == "href" || attr == "xlink:href")) {
            const ImageVerdict verdict = judgeImageReference(value);
            if (!verdict.problem.empty())
                return verdict.problem;
            for (const std::string_view e : verdict.entries)
                entries_.use(e);
        }
        return std::nullopt;
    }

    // What a use draws, visited again as it is drawn there: inheriting the use's properties
    // (its stroke's paint, width, joins, limit, caps and dashes, its fill, opacity...) through
    // the one reading every rule reads, where its own visit saw what it inherits where it
    // stands. Its placement stays the uses' (measured in its own units, each use's stretch
    // noted by noteUse), as when it is visited where it stands.
    Problem drawnThroughUse(const SVGElement& use, const Context& own, const Scope& scope, int depth)
    {
        const std::optional<std::string_view> id = hrefTarget(use);
        const SVGElement* target = id ? doc_.find(*id) : nullptr;
        if (!target || own.notDrawn)
            return std::nullopt;
        Context through = own;
        through.throughUse = true;
        through.stretch = through.shrink = 1;
        through.ctmKnown = through.inPlaceKnown = through.placedInViewport = false;
        through.sinceViewportKnown = through.sinceResourceKnown = false;
        return visit(*target, through, scope, depth + 1);
    }

    // Found by the differential hunt: a stroke at least a 32nd of the root's larger user side
    // wide (any, when that side is unknown) on sharp corners under a skew, which the engines
    // join otherwise (the skew moves the corner across the miter limit in one of them).
    Problem joinedUnderASkew(const SVGElement& element, const Context& own) const
    {
        const double side = std::max(doc_.userWidth, doc_.userHeight);
        if (own.skewed && own.stroked && !(own.strokeWidth * own.stretch < side / 32) &&
            hasSharpCorner(element))
            return std::string("a wide stroke joined under a skew");
        // Curves stroked wider still: the engines offset them otherwise under a skew.
        if (own.skewed && own.stroked && !(own.strokeWidth * own.stretch < side / 8) && localName(element.name) == "path" &&
            hasCurves(element))
            return std::string("a wide stroke on curves under a skew");
        return std::nullopt;
    }

    // Found by the differential hunt, its band measured by tools/hair_band.cpp: a stroked
    // curve whose direction at an end a control point a hair away sets. Cubics part at every
    // size where such an end turns sharply under a stroke wide for the curve; quadratics
    // wherever the hair spans less than some pixels; both in a wider band once the stroke
    // spans some pixels (both noted for RasterRoute::nativeAt).
    Problem curveEnds(const SVGElement& element, const Context& own)
    {
        const std::string* d = element.findAttr("d");
        if (!d)
            return std::nullopt;
        const CurveEnds ends = judgeCurveEnds(*d, {own.strokeWidth, own.roundCaps, own.roundJoins, own.dashed});
        if (ends.unsure)
            return std::string("a stroked curve whose direction at an end is set by a hair");
        noteParting(ends.partingScale, own);
        noteHairEndPieces(element, own);
        if (ends.quadraticHair > 0) {
            double& shortest = own.drawnByUse ? quadraticUsedHair_ : quadraticHair_;
            const double hair = ends.quadraticHair * own.shrink;
            shortest = shortest > 0 ? std::min(shortest, hair) : hair;
        }
        return std::nullopt;
    }

    // Found by the differential hunt (raster_cusps.h): a stroked curve that stops or turns
    // back inside. Dashed, librsvg measures it otherwise at every size; around a cusp the
    // engines part once the stroke spans some pixels (noted for RasterRoute::nativeAt). So
    // do the joins of a closing hair (in elementary's edit-clear).
    Problem curveCusps(const SVGElement& element, const Context& own)
    {
        const CurveCusps cusps = judgeCurveCusps(element, own.strokeWidth, own.dashed, own.roundCaps, own.roundJoins);
        if (cusps.stops && own.dashed)
            return std::string("dashes along a curve that stops or turns back inside");
        // A closing hair between mitred joins: the page draws a spike there from some size.
        noteParting(cusps.partingScale, own);
        // Found by the differential hunt (raster_dashes.h): so does a short curve's fold.
        noteParting(shortCurveFoldScale(element, own.strokeWidth), own);
        if (own.miterJoin && own.opacity * own.strokeOpacity > kClosingHairUnseenAlpha) {
            // (Placed in the root, the hairs are judged once what is painted above them is known.)
            if (own.ctmKnown)
                hairCover_.note(closingHairs(element, own.strokeWidth, own.miterLimit.value_or(4), own.turned), own.ctm,
                                own.stretch);
            else
                noteParting(closingHairScale(element, own.strokeWidth, own.miterLimit.value_or(4), own.turned), own);
        }
        // Found by judging real files (raster_hair_closings.h): a closing hair folded back along a side at a corner.
        if (!own.roundJoins && !own.inClipPath && own.opacity * own.strokeOpacity > kClosingHairUnseenAlpha) {
            const std::vector<ClosingHair> folded = foldedClosingHairs(
                element, own.strokeWidth, own.miterLimit.value_or(4), !own.miterJoin, own.turned);
            if (own.ctmKnown)
                hairCover_.note(folded, own.ctm, own.stretch);
            else
                for (const ClosingHair& hair : folded)
                    noteParting(hair.scale, own);
        }
        // Found by judging real files (raster_hair_closings.h): a closing hair at a corner, noted with the thin strokes' bands.
        if (own.roundJoins && !own.inClipPath && own.opacity * own.strokeOpacity > kClosingHairUnseenAlpha)
            for (const ScaleBand& band : cornerClosingHairBands(
                     element, own.strokeWidth, own.miterLimit.value_or(4),
                     own.ctmKnown ? std::optional(std::array{own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]}) : std::nullopt))
                (own.drawnByUse ? usedThinStrokes_ : thinStrokes_)
                    .push_back({band.from / own.stretch, band.upTo / std::max(own.shrink, 1e-300)});
        return std::nullopt;
    }

    // A filter that is one even blur, used by `element` (raster_turned_blurs.h): librsvg is
    // handed it written for the turn, which must be one for all its uses and keep shapes, on
    // a filled shape unstroked whose width is noted for RasterRoute::nativeAt.
    Problem turnedBlur(const SVGElement& element, std::string_view name, const std::string& id, const Context& own)
    {
        const SVGElement* filter = doc_.find(id);
        if (!filter || !evenBlurOnly(*filter))
            return std::nullopt;
        TurnedBlur use{id, 0, 0};
        if (own.turned) {
            const std::string_view aspect = cssTrim(doc_.root->attr("preserveAspectRatio").value_or(""));
            const std::optional<double> angle = own.ctmKnown ? uniformTurn(own.ctm) : std::nullopt;
            const bool shape = name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                               name == "polygon";
            const double width = shape && own.filled && !own.stroked ? filledMeanWidth(element) : 0;
            if (!angle || !(width > 0) || own.inViewport || aspect.substr(0, 4) == "none" ||
                elementsNamed(*doc_.root, id) != 1)
                return "a filter on something turned (its region and offsets are measured otherwise)";
            use.angle = *angle;
            // Found measuring editors' files: compact content (the cursors' tiles of a ring) apart.
            const double scale = std::hypot(own.ctm[0], own.ctm[1]);
            (blurredContentWidth(element, true, 0) > 0 ? use.thinnest : use.compact) = width * scale;
            use.deviation = *evenBlurOnly(*filter) * scale;
        }
        for (TurnedBlur& noted : turnedBlurs_) {
            if (noted.filter != id)
                continue;
            if (std::abs(noted.angle - use.angle) > 1e-9)
                return "a blur used under two turns (librsvg is handed one)";
            const auto least = [](double a, double b) { return a > 0 && b > 0 ? std::min(a, b) : std::max(a, b); };
            noted.thinnest = least(noted.thinnest, use.thinnest);
            noted.compact = least(noted.compact, use.compact);
            noted.deviation = std::max(noted.deviation, use.deviation);
            return std::nullopt;
        }
        turnedBlurs_.push_back(use);
        return std::nullopt;
    }

    // A blur by the filter `id` names on an element of `own`, noted for RasterRoute::nativeAt
    // with the user units of what it filters in the root's (unknown placements: none).
    void noteBlur(const std::optional<std::string>& id, Context& own)
    {
        const SVGElement* filter = id ? doc_.find(*id) : nullptr;
        const std::optional<std::pair<double, double>> sigma = filter ? filterDeviations(*filter) : std::nullopt;
        if (!sigma || !own.ctmKnown)
            return;
        const double scale = std::sqrt(std::abs(own.ctm[0] * own.ctm[3] - own.ctm[1] * own.ctm[2]));
        own.blurredThin = static_cast<int>(blurredThin_.size());
        blurredThin_.push_back({sigma->first * scale, sigma->second * scale, 0});
    }

    // The width of a long shape under a blur (its stroke's, or its fill's mean), the thinnest kept.
    void noteBlurredContent(const SVGElement& element, std::string_view name, const Context& own)
    {
        if (own.blurredThin < 0 || !own.ctmKnown || own.notDrawn || own.hidden)
            return;
        if (name != "path" && name != "rect" && name != "circle" && name != "ellipse" && name != "polygon" &&
            name != "polyline" && name != "line")
            return;
        double width = blurredContentWidth(element, own.filled, own.stroked ? own.strokeWidth : 0);
        if (!(width > 0))
            return;
        width *= std::sqrt(std::abs(own.ctm[0] * own.ctm[3] - own.ctm[1] * own.ctm[2]));
        double& thinnest = blurredThin_[static_cast<std::size_t>(own.blurredThin)].thinnest;
        thinnest = thinnest > 0 ? std::min(thinnest, width) : width;
    }

    // Found by the differential hunt (raster_hair_ends.h): a curve's end turned by a hair
    // along a long last piece of librsvg's flattening, noted for RasterRoute::nativeAt (in
    // the root's scale, whatever the transforms between do to the path's).
    void noteHairEndPieces(const SVGElement& element, const Context& own)
    {
        if (own.notDrawn && !own.drawnByUse)
            return;
        const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
        if (!outline)
            return;
        for (const ScaleBand& band : hairEndPieceBands(*outline, own.strokeWidth))
            hairEndPieces_.push_back({band.from / own.stretch, own.shrink > 0 ? band.upTo / own.shrink : 1e30});
    }

    // Found by the differential hunt (raster_thin_strokes.h): a stroke no wider than a pixel
    // running back along itself, noted for RasterRoute::nativeAt.
    void noteThinStroke(const SVGElement& element, const Context& own)
    {
        // (A gradient's stops may fade where it folds: elementary's accessories-calculator
        // folds a highlight so and draws alike. Found by the differential hunt: one of a
        // single colour parts as that colour does.)
        if (!own.stroked || own.inClipPath || (own.notDrawn && !own.drawnByUse))
            return;
        if (own.strokeByServer) {
            const std::optional<std::string> target = urlTarget(cssTrim(own.strokePaint));
            const SVGElement* server = target ? doc_.find(*target) : nullptr;
            if (!server || !gradientOfOneColour(templateChain(*server).elements))
                return;
        }
        const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
        if (!outline)
            return;
        ThinStrokePlace place{own.strokeWidth, std::nullopt, own.shrink, own.stretch, own.opacity * own.strokeOpacity};
        if (own.ctmKnown)
            place.linear = std::array<double, 4>{own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]};
        ThinFold fold = thinStrokeFold(*outline, place);
        thinStrokes_.insert(thinStrokes_.end(), fold.bands.begin(), fold.bands.end());
        if (fold.row)
            thinFoldRows_.push_back(*fold.row);
        // (The page draws a rectangle with mitred joins as a rectangle: no closing side.)
        const bool capped = own.squareCaps || own.dash.roundCaps;
        if (capped && !own.dashed && (localName(element.name) != "rect" || !own.miterJoin))
            if (const std::optional<ScaleBand> band = thinClosingSideMoved(*outline, place, !own.squareCaps))
                thinStrokes_.push_back(*band);
        noteHairlineStroke(*outline, own);
    }

    // The paint an element's stroke lays where it is told (one colour, or a linear gradient in
    // user space), in the root's units from the view box's corner.
    std::optional<ToldPaint> toldPaint(std::string_view paint, double alpha, const Context& own) const
    {
        if (!own.ctmKnown)
            return std::nullopt;
        const double x = doc_.rootBox ? (*doc_.rootBox)[0] : 0, y = doc_.rootBox ? (*doc_.rootBox)[1] : 0;
        if (const std::optional<std::array<int, 3>> colour = writtenColour(cssTrim(paint)))
            return ToldPaint::solid(*colour, alpha);
        const std::optional<std::string> target = urlTarget(cssTrim(paint));
        const SVGElement* server = target ? doc_.find(*target) : nullptr;
        if (!server)
            return std::nullopt;
        const std::vector<const SVGElement*> chain = templateChain(*server).elements;
        const std::array<double, 6> placed = compose({1, 0, 0, 1, -x, -y}, own.ctm);
        if (std::optional<ToldPaint> linear = ToldPaint::linear(chain, placed, alpha))
            return linear;
        return ToldPaint::radial(chain, placed, alpha);
    }

    // Whether a closing join's wedge (at a point of the element's units) shows: the stroke
    // moves what the fills met so far lay there by more than kWedgeShownLevels.
    std::function<bool(double, double)> wedgeShows(const Context& own) const
    {
        const std::optional<ToldPaint> stroke = toldPaint(own.strokePaint, own.opacity * own.strokeOpacity, own);
        if (!stroke)
            return {};
        return [this, stroke, &own](double px, double py) {
            const double x = doc_.rootBox ? (*doc_.rootBox)[0] : 0, y = doc_.rootBox ? (*doc_.rootBox)[1] : 0;
            const std::array<double, 6>& m = own.ctm;
            const double rx = m[0] * px + m[2] * py + m[4] - x, ry = m[1] * px + m[3] * py + m[5] - y;
            const std::optional<ToldColour> below = paintBelow_.toldAt(rx, ry);
            return below && paintedContrast(stroke->at(rx, ry), *below) > kWedgeShownLevels;
        };
    }

    // A stroke of told paint as a band in the paint beneath the narrower closing joins
    // (elementary's computer-laptop: its base's outline closes on the screen's black outline).
    void noteStrokeBelow(const SVGElement& element, std::string_view name, const Context& own)
    {
        const bool shape = name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                           name == "polyline" || name == "polygon" || name == "line";
        if (!shape || !own.stroked || own.dashed || !own.ctmKnown || !own.wholeButOpacity || own.inClipPath ||
            own.notDrawn || own.drawnByUse || own.hidden || own.invisible || !own.resource.empty() || own.inPattern ||
            own.inMarker)
            return;
        const std::optional<ToldPaint> told = toldPaint(own.strokePaint, own.opacity * own.strokeOpacity, own);
        const std::optional<std::vector<Subpath>> outline = told ? strokeOutline(element) : std::nullopt;
        if (!outline)
            return;
        const double x = doc_.rootBox ? (*doc_.rootBox)[0] : 0, y = doc_.rootBox ? (*doc_.rootBox)[1] : 0;
        const double across = own.strokeWidth * std::sqrt(std::abs(own.ctm[0] * own.ctm[3] - own.ctm[1] * own.ctm[2]));
        paintBelow_.stroke(*outline, own.ctm, x, y, across, *told);
    }

    // The narrower closing joins (judged on the paint beneath) about to be noted in hairCover_:
    // each is left out where paint laid after it (a fill, or a stroke's band) lays a told opaque
    // colour over its wedge's middle and tip (elementary's video-display-tv: its legs' joins lie
    // under the screen, a rounded rect the opaque cover does not read, edge to edge with the
    // joins' points).
    void noteToldJoinsCover(const std::vector<ClosingHair>& joins, const std::vector<JoinWedge>& wedges,
                            const Context& own)
    {
        const double x = doc_.rootBox ? (*doc_.rootBox)[0] : 0, y = doc_.rootBox ? (*doc_.rootBox)[1] : 0;
        const std::array<double, 6>& m = own.ctm;
        const auto root = [&](double px, double py) {
            return std::array<double, 2>{m[0] * px + m[2] * py + m[4] - x, m[1] * px + m[3] * py + m[5] - y};
        };
        for (std::size_t i = 0; i < joins.size() && i < wedges.size(); ++i) {
            if (!(wedges[i].turn * 180 / std::numbers::pi < kToldClosingJoinTurn) || joins[i].joins.size() < 3)
                continue;
            // (The hair's points: the join's, an outer side's, the tip.)
            const std::array<double, 2>& at = joins[i].joins[0];
            const std::array<double, 2>& tip = joins[i].joins[2];
            const double reach = std::hypot(tip[0] - at[0], tip[1] - at[1]);
            if (!(reach > 0))
                continue;
            const double share = (wedges[i].half / reach + 1) / 2;
            toldJoins_.push_back({hairCover_.noted() + i, paintBelow_.layers(),
                                  {root(at[0] + share * (tip[0] - at[0]), at[1] + share * (tip[1] - at[1])),
                                   root(tip[0], tip[1])}});
        }
    }

    // The paint thin outlines may lie on (raster_hairline_sides.h), each fill as it is met.
    void notePaintBelow(const SVGElement& element, std::string_view name, const Context& own)
    {
        if (own.inClipPath || (own.notDrawn && !own.drawnByUse) || own.invisible)
            return;
        if (name == "image" || name == "text" || name == "foreignObject") {
            paintBelow_.anywhere();
            return;
        }
        const bool shape = name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                           name == "polyline" || name == "polygon";
        if (!shape || !own.filled)
            return;
        // (Drawn elsewhere or not surely where it stands: it may lie below anything.)
        std::optional<std::vector<Subpath>> outline = strokeOutline(element);
        // (A rounded rect is read less its corners, which are left open.)
        const std::optional<RoundedRectPaint> rounded = outline ? std::nullopt : roundedRectPaint(element);
        if (rounded)
            outline = rounded->told;
        if (!outline || !own.ctmKnown || own.drawnByUse || own.hidden || !own.resource.empty() || own.inPattern ||
            own.inMarker) {
            paintBelow_.anywhere();
            return;
        }
        const double x = doc_.rootBox ? (*doc_.rootBox)[0] : 0, y = doc_.rootBox ? (*doc_.rootBox)[1] : 0;
        if (rounded)
            paintBelow_.fill(rounded->corners, own.ctm, x, y, std::nullopt);
        const bool whole = own.opaqueFill && own.paintWhole && own.opacity >= 1;
        paintBelow_.fill(*outline, own.ctm, x, y, whole ? writtenColour(cssTrim(own.fillPaint)) : std::nullopt,
                         own.wholeButOpacity ? toldPaint(own.fillPaint, own.opacity, own) : std::nullopt);
    }

    // Measured on real flags (raster_hairline_rows.h): strokes the page draws as hairlines
    // tint the pixels around them, which counts where they lie close together.
    void noteHairlineStroke(const std::vector<Subpath>& outline, const Context& own)
    {
        // (Where it stands only: what a use draws again elsewhere is not laid.)
        const bool placed = own.ctmKnown || (own.drawnByUse && own.inPlaceKnown);
        if (!placed || own.dashed || own.hidden || own.invisible || own.notDrawn || !(own.strokeWidth < 1e9))
            return;
        const double alpha = own.opacity * own.strokeOpacity;
        if (!(alpha > 0))
            return;
        const double x = doc_.rootBox ? (*doc_.rootBox)[0] : 0, y = doc_.rootBox ? (*doc_.rootBox)[1] : 0;
        const double boxWidth = doc_.rootBox ? (*doc_.rootBox)[2] : 0, boxHeight = doc_.rootBox ? (*doc_.rootBox)[3] : 0;
        HairlineStroke stroke = hairlineStroke(outline, own.ctm, x, y, own.strokeWidth, alpha, boxWidth, boxHeight);
        if (!stroke.segments.empty() || !stroke.diagonals.empty() || stroke.curves > 0) {
            if (const std::optional<std::array<int, 3>> colour = writtenColour(cssTrim(own.strokePaint));
                colour && stroke.curves > 0 && own.ctmKnown && !own.drawnByUse) {
                const double across = own.strokeWidth * std::sqrt(std::abs(own.ctm[0] * own.ctm[3] - own.ctm[1] * own.ctm[2]));
                const PaintBelow::Shares shares =
                    paintBelow_.curveShares(outline, own.ctm, x, y, across, *colour, alpha, kHairlineCurveLeastLevels);
                stroke.sideShares = shares.beside;
                // (Its own fill, when it has one, is the last paint met.)
                stroke.sideSharesOwnApart = own.filled ? shares.ownApart : shares.beside;
            }
            if (const std::optional<std::array<int, 3>> colour = writtenColour(cssTrim(own.strokePaint));
                colour && !stroke.diagonals.empty() && own.ctmKnown && !own.drawnByUse) {
                const double across = own.strokeWidth * std::sqrt(std::abs(own.ctm[0] * own.ctm[3] - own.ctm[1] * own.ctm[2]));
                stroke.diagonalShares = paintBelow_.diagonalShares(outline, own.ctm, x, y, across, *colour, alpha,
                                                                   kHairlineDiagonalLeastLevels, hairlineDiagonal);
            }
            hairlineStrokes_.push_back(std::move(stroke));
            hairlinePaints_.push_back(own.strokePaint);
            // (Its own fill counts where it is surely painted whole and opaque, and lies inside
            // every subpath: an open one may hold no fill along its curves.)
            const bool closed = std::all_of(outline.begin(), outline.end(),
                                            [](const Subpath& s) { return s.closed || s.pieces.empty(); });
            const bool ownFill = closed && own.filled && own.opaqueFill && own.paintWhole;
            hairlineFills_.push_back(ownFill ? own.fillPaint : std::string_view());
        }
    }

    // Found by the differential hunt (raster_thin_strokes.h): where nothing but strokes is
    // painted, a stroke under a pixel parts in its alpha sum. Anything but plain shapes and
    // groups, or what may paint more (a fill, a filter, a mask, a marker, a style sheet), or a
    // stroke whose alpha is not told, leaves the sum untold.
    void noteOtherPaint(const SVGElement& element, std::string_view name)
    {
        static const std::set<std::string_view> kPlain{"svg",      "g",    "line",  "polyline", "polygon", "path",
                                                       "rect",     "circle", "ellipse", "title", "desc", "metadata"};
        // (The root is the first svg; a nested one clips and places otherwise.)
        if (!kPlain.count(name) || (name == "svg" && nestedSeen_))
            thinAlone_ = false;
        nestedSeen_ = nestedSeen_ || name == "svg";
        for (const SVGAttribute& a : element.attributes)
            if (a.name == "filter" || a.name == "mask" || a.name == "clip-path" || a.name.rfind("marker", 0) == 0 ||
                (a.name == "style" && (a.value.find("filter") != std::string::npos || a.value.find("mask") != std::string::npos ||
                                       a.value.find("clip") != std::string::npos || a.value.find("marker") != std::string::npos)))
                thinAlone_ = false;
    }

    void noteThinAlpha(const SVGElement& element, std::string_view name, const Context& own)
    {
        if (!thinAlone_ || own.notDrawn || own.hidden || own.invisible)
            return;
        if (name != "line" && name != "polyline" && name != "polygon" && name != "path" && name != "rect" &&
            name != "circle" && name != "ellipse")
            return;
        // (A line fills nothing.)
        if ((own.filled && name != "line") || own.inViewport || own.strokeByServer || own.dashed || !own.ctmKnown || !doc_.rootBox) {
            thinAlone_ = false;
            return;
        }
        if (!own.stroked)
            return;
        const std::optional<std::vector<Subpath>> outline = strokeOutline(element);
        std::optional<ThinAlpha> alpha;
        if (outline) {
            ThinStrokePlace place{own.strokeWidth, std::array<double, 4>{own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]},
                                  own.shrink, own.stretch, own.opacity * own.strokeOpacity};
            // (Only what lies in the picture counts there: each piece clipped to the root's box.)
            const auto& box = *doc_.rootBox;
            const auto& m = own.ctm;
            alpha = thinStrokeAlpha(*outline, place, [&box, &m](const OutlinePiece& piece) {
                const double x0 = m[0] * piece.x0 + m[2] * piece.y0 + m[4], y0 = m[1] * piece.x0 + m[3] * piece.y0 + m[5];
                const double dx = m[0] * (piece.x1 - piece.x0) + m[2] * (piece.y1 - piece.y0);
                const double dy = m[1] * (piece.x1 - piece.x0) + m[3] * (piece.y1 - piece.y0);
                double t0 = 0, t1 = 1;
                for (const auto& [d, from, low, high] : {std::tuple{dx, x0, box[0], box[0] + box[2]},
                                                          std::tuple{dy, y0, box[1], box[1] + box[3]}}) {
                    if (d == 0) {
                        if (from < low || from > high)
                            return 0.0;
                        continue;
                    }
                    const double a = (low - from) / d, b = (high - from) / d;
                    t0 = std::max(t0, std::min(a, b));
                    t1 = std::min(t1, std::max(a, b));
                }
                return std::max(0.0, t1 - t0);
            });
        }
        if (!alpha) {
            thinAlone_ = false;
            return;
        }
        thinAlpha_.push_back(*alpha);
    }

    // What a percentage of a dash measures: the root viewport's normalised diagonal, when
    // nothing nearer sets the viewport (0: not known). (Found by the differential hunt: what
    // a use draws measures it so too, where every use stands in the root's viewport.)
    double percentBase(const Context& own) const
    {
        if (own.inViewport || (own.drawnByUse && (!doc_.usesInTheRoot || own.inSymbol)) || own.sharesUnsure ||
            !(doc_.userWidth > 0) || !(doc_.userHeight > 0))
            return 0;
        return std::sqrt((doc_.userWidth * doc_.userWidth + doc_.userHeight * doc_.userHeight) / 2);
    }

    // The engines part on this element from `parting` pixels per unit of its own (0: never):
    // noted for RasterRoute::nativeAt.
    void noteParting(double parting, const Context& own)
    {
        if (!(parting > 0))
            return;
        double& least = own.drawnByUse ? curveEndUsedScale_ : curveEndScale_;
        const double scale = parting / own.stretch;
        least = least > 0 ? std::min(least, scale) : scale;
    }

    // What a property's value asks of the document around it.
    Problem propertySemantics(const SVGElement& element, std::string_view name, std::string_view property,
                              std::string_view value, Context& own, const Context& inherited)
    {
        const std::string_view v = cssTrim(value);
        const std::optional<std::string> target = urlTarget(v);
        const auto kindOf = [&](const std::string& id) -> std::string_view {
            const SVGElement* e = doc_.find(id);
            return e ? localName(e->name) : std::string_view();
        };
        // A paint, clip path or mask naming no element at all: both engines paint it as none
        // (or its fallback colour) and clip or mask nothing.
        if (target && (property == "fill" || property == "stroke" || property == "clip-path" || property == "mask") &&
            !doc_.find(*target) && !anyElementWithId(*doc_.root, *target)) {
            entries_.use(kMissingReference);
            const std::string_view fallback = cssTrim(v.substr(v.find(')') + 1));
            return propertySemantics(element, name, property, fallback.empty() ? "none" : fallback, own, inherited);
        }
        // Found by the differential hunt: a property where the canvas reads it otherwise.
        if (Problem p = propertyOutOfPlace(name, property))
            return p;
        // Found by the differential hunt: the canvas draws nothing of an element whose box has
        // no area under these, librsvg draws it.
        if (v != "none" && (property == "clip-path" || property == "mask" || property == "filter"))
            if (Problem p = effectOnBoxOfNoArea(element, [this](std::string_view id) { return doc_.find(id); },
                                                property, target ? doc_.find(*target) : nullptr))
                return p;
        noteOpaquePaint(property, v, own);
        // Several may be given (attributes and rules): each counts, the widest and the
        // most demanding wins.
        if (property == "fill" || property == "stroke") {
            bool box = false;
            if (target) {
                const std::string_view kind = kindOf(*target);
                if (kind != "linearGradient" && kind != "radialGradient" && kind != "pattern")
                    return "a paint reference to no gradient or pattern";
                box = paintInBox(*doc_.find(*target));
                // librsvg measures a radial gradient's or a pattern's box otherwise under a turn.
                if (box && own.turned && kind != "linearGradient")
                    return "a radial gradient or pattern in the bounding box of something turned";
                // Found by the differential hunt.
                if (box && own.turned)
                    if (Problem p = diagonalGradientTurned(*doc_.find(*target)))
                        return p;
                // A linear one along either axis too: librsvg stretches its stops across the
                // turned box otherwise (a vertical one on a turned rectangle mixes its colours).
                if (box && own.turned)
                    return "a linear gradient in the bounding box of something turned";
            }
            // Found by the differential hunt (raster_extremes.h).
            if (target && (kindOf(*target) == "linearGradient" || kindOf(*target) == "radialGradient"))
                if (Problem p = repeatedGradientTooFine(templateChain(*doc_.find(*target)).elements, own.shrink,
                                                        std::max(doc_.userWidth, doc_.userHeight) / kFinestRepeatParts))
                    return p;
            if (target && kindOf(*target) == "linearGradient")
                if (Problem p = repeatedWithASlantedStep(templateChain(*doc_.find(*target)).elements, own.turned))
                    return p;
            if (target && kindOf(*target) == "radialGradient")
                if (Problem p = focalAtTheEdge(templateChain(*doc_.find(*target)).elements, doc_.userWidth, doc_.userHeight))
                    return p;
            if (target && kindOf(*target) == "pattern")
                if (Problem p = notePattern(*doc_.find(*target), element, own))
                    return p;
            // Found by the differential hunt: librsvg cannot make a tile surface this large.
            if (target && kindOf(*target) == "pattern")
                if (Problem p = patternTooLarge(templateChain(*doc_.find(*target)).elements, element,
                                                [this](std::string_view id) { return doc_.find(id); }, own.stretch))
                    return p;
            if (target && kindOf(*target) == "pattern")
                if (Problem p = patternTurned(templateChain(*doc_.find(*target)).elements, own.turned,
                                              doc_.userWidth > 0 && doc_.userHeight > 0))
                    return p;
            bool& mine = property == "fill" ? own.fillBox : own.strokeBox;
            mine = (mine && given_.count(property)) || box;
            if (property == "stroke")
                own.strokePaint = v;
            else
                paintColours_.push_back(v);
            if (property == "fill")
                own.fillPaint = v;
            if (property == "stroke") {
                own.stroked = (own.stroked && given_.count(property)) || v != "none";
                own.strokeByServer = (own.strokeByServer && given_.count(property)) || target.has_value();
            }
            if (property == "fill")
                own.filled = (own.filled && given_.count(property)) || v != "none";
            // Found by the differential hunt: the engines join strokes otherwise under a skew.
            if (property == "stroke" && v != "none")
                if (Problem p = joinedUnderASkew(element, own))
                    return p;
            given_.insert(property);
        }
        if (property == "stroke-width") {
            const std::optional<Length> width = readLength(v);
            // (Absolute units too: a mask region's cut of a stroke in millimetres is measured.)
            const double w = width && userUnitsPer(width->unit) > 0 ? width->number * userUnitsPer(width->unit) : 1e9;
            own.strokeWidth = given_.count(property) ? std::max(own.strokeWidth, w) : w;
            const double share = width && width->unit == "%" ? width->number : w < 1e9 ? 0 : HUGE_VAL;
            own.strokeShare = !given_.count(property)                  ? share
                              : (own.strokeShare > 0) != (share > 0) ? HUGE_VAL
                                                                       : std::max(own.strokeShare, share);
            if (Problem p = joinedUnderASkew(element, own))
                return p;
            // Found by the differential hunt: librsvg strokes a stroke this wide otherwise.
            if (w < 1e9 && !(w * own.stretch <= kWidestStroke))
                return std::string("a stroke wider than a drawing");
            given_.insert(property);
        }
        if (property == "stroke-linecap") {
            own.squareCaps = (own.squareCaps && given_.count(property)) || v == "square";
            own.dash.roundCaps = (own.dash.roundCaps && given_.count(property)) || v == "round";
            own.roundCaps = (own.roundCaps || !given_.count(property)) && v == "round";
            given_.insert(property);
        }
        if (property == "stroke-linejoin") {
            own.roundJoins = (own.roundJoins || !given_.count(property)) && v == "round";
            own.bluntJoins = (own.bluntJoins || !given_.count(property)) && (v == "round" || v == "bevel");
            given_.insert(property);
        }
        if (property == "stroke-dashoffset")
            own.dash.offset = v;
        if (property == "stroke-linejoin")
            own.miterJoin = v == "miter" || v == "inherit";
        // (A declaration a cascade may pass over counts as well: the largest is kept.)
        if ((property == "opacity" && !own.inClipPath) || property == "stroke-opacity") {
            const double given = std::clamp(cssNumber(v).value_or(1), 0.0, 1.0);
            const bool first = !given_.count(property);
            given_.insert(property);
            if (property == "opacity") {
                own.ownOpacity = first ? given : std::max(own.ownOpacity, given);
                own.opacity = inherited.opacity * own.ownOpacity;
            } else {
                own.strokeOpacity = first ? given : std::max(own.strokeOpacity, given);
            }
        }
        if (property == "stroke-miterlimit")
            own.miterLimit = cssNumber(v);
        if (property == "shape-rendering")
            own.crisp = v == "crispEdges" || v == "optimizeSpeed";
        // The canvas isolates a clipped group: a blend inside it meets only what the group
        // holds, where librsvg blends with what lies behind the group too.
        if (property == "mix-blend-mode" && v != "normal" && inherited.clippedGroup)
            return "a blend mode inside a clipped group";
        if (property == "stroke-dasharray") {
            // The canvas drops a dash pattern this fine; librsvg strokes it solid.
            for (const double n : parseNumberList(v))
                if (n > 0 && n < 1e-3)
                    return "dashes shorter than a thousandth of a unit";
            // Found by the differential hunt.
            if (Problem p = dashesUnderAPixel(v, own.stretch, std::max(doc_.userWidth, doc_.userHeight)))
                return p;
            // Found by the differential hunt: librsvg dashes a shape far past the drawing otherwise.
            if (v != "none")
                if (Problem p = shapeBeyondReach(element, localName(element.name), own.stretch,
                                                 std::max(doc_.userWidth, doc_.userHeight)))
                    return p;
            own.dashed = (own.dashed && given_.count(property)) || v != "none";
            own.dash.dashes = v;
            given_.insert(property);
        }
        if (property == "clip-path" && target) {
            if (kindOf(*target) != "clipPath")
                return "a clip-path reference to no clip path";
            if (own.turned && cssTrim(doc_.find(*target)->attr("clipPathUnits").value_or("")) == "objectBoundingBox")
                return "a clip path in the bounding box of something turned";
            const bool clippedAbove = own.clippedGroup;
            own.clippedGroup = true;
            clippedBy_ = doc_.find(*target);
            // What the clips leave along the view box's edges (raster_letterbox_edges.h).
            std::optional<AxisBox> clip = own.ctmKnown ? clipPathBox(*clippedBy_, own.ctm) : std::nullopt;
            if (clip && clippedAbove)
                clip = own.clipBox ? std::optional(AxisBox{std::max(clip->x0, own.clipBox->x0), std::max(clip->y0, own.clipBox->y0),
                                                           std::min(clip->x1, own.clipBox->x1), std::min(clip->y1, own.clipBox->y1)})
                                   : std::nullopt;
            own.clipBox = clip;
            own.clippedInBox = own.clippedInBox || cssTrim(clippedBy_->attr("clipPathUnits").value_or("")) == "objectBoundingBox";
            if (own.inClipPath)
                return "a clip path on what a clip path is made of";
            // Edges in a mask, pattern or marker are not the picture's (PDF imports mask with
            // rectangles 65,536 units wide), nor are those along the root's box or past it.
            if (const std::optional<OwnOutline> shape =
                    clippedByItsOwnOutline(element, *doc_.find(*target), own.ctmKnown ? &own.ctm : nullptr,
                                           own.ctmKnown && doc_.rootBox ? &*doc_.rootBox : nullptr)) {
                if (own.drawnByUse)
                    return "a shape clipped by its own outline, drawn by a use";
                ownOutlineClips_.push_back({shape->width * own.shrink, shape->width * own.stretch,
                                            shape->area * own.stretch * own.stretch,
                                            own.ctmKnown ? shape->edge * own.stretch : 0, {}, {}});
                // Found measuring editors' files: handed as a mask, librsvg multiplies as the canvas does.
                ownOutlineClips_.back().masked = doc_.ownClipsMasked.count(&element) > 0;
                ownOutlineEdges_.push_back(own.ctmKnown ? placedEdges(shape->edges, own.ctm)
                                                        : std::vector<std::array<double, 4>>{});
                ownOutlinePaths_.push_back(shape->path);
                noteOwnClip(*doc_.find(*target), own);
            } else if (!own.ctmKnown || !doc_.rootBox || !clipsNothingShown(*doc_.find(*target), own.ctm, *doc_.rootBox)) {
                own.paintWhole = own.wholeButOpacity = false;
            }
            if (cssTrim(doc_.find(*target)->attr("clipPathUnits").value_or("")) == "objectBoundingBox" &&
                holdsText(element))
                return "text clipped in units of its bounding box";
        }
        if (property == "mask" && target) {
            if (kindOf(*target) != "mask")
                return "a mask reference to no mask";
            if (holdsText(element))
                return "text masked (the mask's region is measured by its bounding box)";
            // Found by the differential hunt.
            if (Problem p = maskMeasuredOtherwise(*doc_.find(*target), own.turned))
                return p;
            if (own.turned && holdsBoxGradient(*doc_.find(*target), [this](std::string_view id) { return doc_.find(id); }))
                return "a mask holding a gradient in its bounding box on something turned";
            maskedBy_ = doc_.find(*target);
            // Found by the differential hunt: a mask's content in the box's units reaches as far as the box makes it.
            note(maskContentReach(*maskedBy_, element, [this](std::string_view id) { return doc_.find(id); }) * own.stretch);

        }
        if (property == "filter") {
            if (target) {
                const auto facts = doc_.filters.find(*target);
                if (kindOf(*target) != "filter" || facts == doc_.filters.end())
                    return "a filter reference to no filter";
                if (holdsText(element))
                    return "text filtered (the filter's region is measured by its bounding box)";
                // Found by the differential hunt: librsvg fills the region otherwise under a
                // mirror, and measures an arc's box otherwise.
                if (own.mirrored)
                    return "a filter on something mirrored";
                if (Problem p = filterOnHidden(element))
                    return p;
                if (own.invisible)
                    return "a filter on something hidden by its visibility (a group's)";
                // (Its blurs' room is proven below, or the filter goes to the web engine.)
                if (Problem p = filterOnArcs(element, *doc_.find(*target), facts->second.blurSum > 0))
                    return p;
                if (Problem p = filledRegionOnUnsureBox(element, [this](std::string_view id) { return doc_.find(id); },
                                                        *doc_.find(*target)))
                    return p;
                if (Problem p = filledRegionShifted(*doc_.find(*target)))
                    return p;
                // Found by the differential hunt (raster_filter_fills.h).
                if (Problem p = regionFillBlurredOrShifted(*doc_.find(*target)))
                    return p;
                if (Problem p = noiseLit(*doc_.find(*target)))
                    return p;
                if (Problem p = noiseAlphaRaised(*doc_.find(*target)))
                    return p;
                if (Problem p = noiseShrunk(*doc_.find(*target), own.shrink))
                    return p;
                if (Problem p = noiseStepped(*doc_.find(*target)))
                    return p;
                if (Problem p = own.ctmKnown ? noiseShifted(*doc_.find(*target), own.ctm) : std::nullopt)
                    return p;
                if (Problem p = blurOfNoDeviationInSRGB(*doc_.root, *doc_.find(*target), !rules_.empty()))
                    return p;
                // (Nothing is drawn of an editor's hidden layer. Placed through nested viewports too: found by
                // the differential hunt, 1959-88, a viewport whose overflow is visible.)
                if (const std::optional<Extents> e = (own.ctmKnown || (own.inPlaceKnown && !own.drawnByUse)) && doc_.rootBox && !own.notDrawn ? elementExtents(element, [this](std::string_view id) { return doc_.find(id); }, own.stroked ? own.strokeWidth : 0) : std::nullopt)
                    if (Problem p = filteredWhollyOutsideInAGroup(*doc_.root, element, *e, own.ctm, *doc_.rootBox))
                        return p;
                // So against a nested viewport's clip, for what stands in it, placed by transforms
                // (found by the differential hunt: 1529-1702, and behind a moved group 1628-1652).
                if (own.viewport && own.viewport != &element && own.sinceViewportKnown &&
                    (!own.notDrawn || own.drawnByUse))
                    if (const std::optional<Extent> clip = viewportClip(*own.viewport); clip && !clip->empty)
                        if (const std::optional<Extents> e = elementExtents(element, [this](std::string_view id) { return doc_.find(id); }, own.stroked ? own.strokeWidth : 0))
                            if (Problem p = filteredWhollyOutsideInAGroup(*doc_.root, element, *e, own.sinceViewport,
                                                                          {clip->x0, clip->y0, clip->width(), clip->height()}))
                                return p;
                if (Problem p = filterShiftAtTheEdge(element, [this](std::string_view id) { return doc_.find(id); },
                                                     *doc_.find(*target), own.stroked ? own.strokeWidth : 0,
                                                     own.stretch, own.shrink,
                                                     !own.drawnByUse && (own.ctmKnown || own.inPlaceKnown) ? &own.ctm : nullptr,
                                                     doc_.edgesKnown ? doc_.userWidth : 0,
                                                     doc_.edgesKnown ? doc_.userHeight : 0))
                    return p;
                // (An even blur is decided once fill and stroke are known: turnedBlur.)
                if (own.turned && !evenBlurOnly(*doc_.find(*target)))
                    return "a filter on something turned (its region and offsets are measured otherwise)";
                // librsvg places the light otherwise under a quarter turn or a mirror.
                if (own.rotated && lightsItsInput(*doc_.find(*target)))
                    return "lighting on something turned or mirrored";
                // Found by the differential hunt.
                if (own.inPattern)
                    return "a filter inside a pattern tile";
                if (own.inViewport && !facts->second.boxRegion && !facts->second.regionKnown)
                    return "a filter region in shares of a nested viewport";
                if (Problem p = transferAfterComposite(*doc_.find(*target)))
                    return p;
                // Found by the differential hunt.
                if (Problem p = compositeOfItsOwnEdges(*doc_.find(*target)))
                    return p;
                if (Problem p = blurRoom(facts->second, element, own))
                    return p;
                if (Problem p = blurPastTheRootsBox(facts->second, element, own))
                    return p;
                // Found by the differential hunt: a region that cuts what the filter draws from
                // (its stroke, or what its offsets shift), which the engines bound otherwise.
                if (Problem p = regionCutsTheDrawing(facts->second, element, own))
                    return p;
                // Found by the differential hunt (raster_filter_regions.h).
                if (Problem p = facts->second.boxRegion && facts->second.regionKnown ? turnedStrokeCutByRegion(element, [this](std::string_view id) { return doc_.find(id); }, {facts->second.x, facts->second.y, facts->second.width, facts->second.height}, own.stroked, own.strokeWidth, !rules_.empty()) : std::nullopt)
                    return p;
                if (Problem p = userRegionCutsAShift(facts->second, *doc_.find(*target), element, own))
                    return p;
                if (!own.notDrawn || own.drawnByUse)
                    blur_ = std::max(blur_, facts->second.widestBlur * own.stretch);
            } else if (v != "none") {
                if (own.turned)
                    return "a filter on something turned (its region and offsets are measured otherwise)";
                // Found by the differential hunt: the root's edge cuts what is blurred otherwise.
                if (Problem p = cssBlurAtTheEdge(element, [this](std::string_view id) { return doc_.find(id); }, v,
                                                 own.stroked ? own.strokeWidth : 0, own.stretch, own.shrink,
                                                 doc_.edgesKnown ? doc_.userWidth : 0, doc_.edgesKnown ? doc_.userHeight : 0))
                    return p;
                // Found by the differential hunt: librsvg cuts the stroke at the default region.
                if (Problem p = cssFilterCutsTheStroke(element, [this](std::string_view id) { return doc_.find(id); },
                                                       own.stroked ? own.strokeWidth : 0))
                    return p;
                // Found by the differential hunt (raster_paint_servers.h).
                if (Problem p = cssShadowApart(v, element, own.filled, own.stroked, own.strokeWidth))
                    return p;
                // blur() functions: the region is the canvas's own, ample.
                for (const std::string_view part : splitOutside(v, ' ')) {
                    const std::string_view item = cssTrim(part);
                    if (item.substr(0, 11) == "brightness(") {
                        const std::optional<Length> factor = readLength(item.substr(11, item.find(')') - 11));
                        const double k = !factor ? 1 : factor->unit == "%" ? factor->number / 100 : factor->number;
                        if (brightnessGap(k) > kBrightnessGap)
                            return "brightness() far from 1 (librsvg scales the linear light, the canvas the sRGB value)";
                    }
                    if (item.substr(0, 5) == "blur(") {
                        const std::optional<Length> radius = readLength(item.substr(5, item.find(')') - 5));
                        blur_ = std::max(blur_, (radius ? radius->number : 0) * own.stretch);
                    }
                }
                if (holdsText(element))
                    return "text filtered";
            }
        }
        if (property == "marker" || property == "marker-start" || property == "marker-mid" || property == "marker-end") {
            if (target) {
                if (kindOf(*target) != "marker")
                    return "a marker reference to no marker";
                if (own.inMarker)
                    return "markers inside a marker";
                own.markers = own.markers || doc_.turnedMarkers.count(*target) > 0;
                own.anyMarker = true;
            }
            for (std::size_t k = 0; k < kMarkerProperties.size(); ++k)
                if (property == "marker" || property == kMarkerProperties[k])
                    own.markerValues[k] = v;
        }
        if (property == "display" && v == "none" && inherited.root)
            return "display: none on the root element";
        if (property == "display" && v == "none")
            own.hidden = true;
        if (property == "clip-rule") {
            own.evenOdd = (own.evenOdd && given_.count(property)) || v == "evenodd";
            given_.insert(property);
        }
        if (property == "overflow" && name == "image" && v != "hidden" &&
            element.attr("preserveAspectRatio").value_or("").find("slice") != std::string::npos)
            return "a sliced image with its overflow shown";
        if (property == "overflow" && name == "symbol")
            return "a symbol with overflow set (librsvg clips it otherwise)";
        (void)element;
        return std::nullopt;
    }

    Problem elementSemantics(const SVGElement& element, std::string_view name, const Context& own)
    {
        if (own.inText && (name == "text" || name == "tspan")) {
            for (const char* attr : {"x", "y", "dx", "dy"})
                if (const std::string* value = element.findAttr(attr); value && parseNumberList(*value).size() > 1)
                    return "text positioned glyph by glyph";
            if (own.fillBox || own.strokeBox)
                return "text painted by a gradient or pattern in units of its bounding box";
        }
        if (name == "text" && own.inClipPath)
            return "text in a clip path";
        if (name == "a" && own.inText)
            return "a link inside text";
        // The web engine draws markers on paths, lines and point lists only.
        if (own.anyMarker && (name == "rect" || name == "circle" || name == "ellipse"))
            return "markers on a " + std::string(name);
        if (name == "tspan" && !own.inText)
            return "a tspan outside text";
        if (name == "path" || name == "polygon" || name == "polyline" || name == "line") {
            if (Problem p = markerProblem(element, name, own))
                return p;
        }
        // Found by the differential hunt: a curve whose end is its start (filled or stroked).
        if (name == "path")
            if (Problem p = curveBackToItsStart(element, std::max(doc_.userWidth, doc_.userHeight)))
                return p;
        if (name == "path" && own.squareCaps && hasSubpathOfNoLength(element.attr("d").value_or("")))
            return "a subpath of no length with square caps";
        // Found by the differential hunt: an arc that ends where it starts is capped otherwise
        // (a line to its start is drawn alike).
        if (name == "path" && own.roundCaps) {
            const std::string d = element.attr("d").value_or("");
            if (d.find_first_of("Aa") != std::string::npos && hasSubpathOfNoLength(d))
                return "an arc of no length with round caps";
            // So are the dots of dashes over a subpath of no length.
            if (own.dashed && hasSubpathOfNoLength(d))
                return "dashes over a subpath of no length with round caps";
        }
        // Found by the differential hunt: the canvas caps it otherwise under a scale (drawn
        // alike turned or moved).
        if (name == "line" && own.squareCaps && (own.stretch != 1 || own.shrink != 1) && lineOfNoLength(element))
            return "a line of no length with square caps under a scale";
        if (const std::optional<ScaleBand> band = squareCapOfNoLengthBand(element, own.stroked, own.squareCaps))
            thinStrokes_.push_back(*band); // (librsvg's below a scale, as a thin stroke's band)
        // Found by the differential hunt (raster_caps_of_no_length.h): a closed subpath spanning
        // next to nothing, noted with the thin strokes' bands.
        if (own.stroked && own.inPlaceKnown && !own.notDrawn)
            if (const auto band = closedSpeckBand(element, {own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]},
                                                  own.squareCaps || own.dash.roundCaps, own.roundJoins))
                thinStrokes_.push_back(*band);
        // And as each use places it (after the walk).
        if (own.stroked && own.drawnByUse && own.sinceTargetKnown && (own.squareCaps || own.dash.roundCaps || own.roundJoins))
            usedSpecks_.push_back({own.useTarget, own.sinceTarget, &element, own.squareCaps || own.dash.roundCaps, own.roundJoins});
        // librsvg caps each dash otherwise when the caps are square.
        if (own.squareCaps && own.dashed &&
            (name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
             name == "polyline" || name == "polygon"))
            return "dashes with square caps";
        if (own.stroked && (name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                            name == "line" || name == "polyline" || name == "polygon")) {
            if (own.dashed) {
                // (Dashes in other units, or in shares of the root's viewport, measured as well.)
                const std::optional<std::string> dashes = dashLengthsInUserUnits(own.dash.dashes, percentBase(own));
                const std::optional<std::string> offset = dashLengthsInUserUnits(own.dash.offset, percentBase(own));
                const DashStyle dash{dashes ? *dashes : own.dash.dashes, offset ? *offset : own.dash.offset,
                                     own.dash.roundCaps};
                if (Problem p = dashBoundaryAtACorner(element, dash))
                    return p;
                // Found by the differential hunt (raster_structures.h): a closed subpath whose
                // first dash began a little before its closing corner.
                noteParting(dashedClosingCornerScale(element, dash, own.strokeWidth), own);
                if (Problem p = roundDashesInSharesEndingAtAStart(element, own.dash, dashes, offset))
                    return p;
                // Found by the differential hunt (raster_dashes.h): dashes along a tight turn,
                // and short dashes on curves stretched unevenly, part from some stroke width.
                if (name == "path")
                    noteParting(dashedTightTurnScale(element, dash.dashes, own.strokeWidth), own);
                noteParting(dashedEllipseTurnScale(element, dash, own.strokeWidth), own);
                if (own.stretch > own.shrink * (1 + 1e-9))
                    noteParting(shortDashesOnCurvesScale(element, dash.dashes, own.strokeWidth), own);
                // Found by the differential hunt (raster_dashes.h): dense dashes fanning round a curve.
                noteParting(denseDashesOnCurvesScale(element, dash.dashes, own.strokeWidth), own);
                // Found by the differential hunt (raster_dashes.h).
                if (own.ctmKnown && doc_.rootBox && dashedOutlineLeavesAtItsStart(element, own.ctm, *doc_.rootBox))
                    return "a dashed outline leaving the picture at its start";
                // Found by the differential hunt: dashes on lengths in other units (not told
                // here), and dashes of a stroke wider than its shape.
                if (!strokeOutline(element))
                    return "dashes on a shape the router cannot measure";
                if (Problem p = dashedStrokeWiderThanItsShape(element, own.strokeWidth))
                    return p;
            }

            // Found by the differential hunt (raster_extremes.h).
            if (Problem p = arcsUnderAVastStroke(element, name, own.strokeWidth))
                return p;
            // Found by the differential hunt: turned off the pixel axes, on either side.
            if (own.miterJoin)
                if (Problem p = miterAtTheLimit(element, own.miterLimit.value_or(4), own.strokeWidth,
                                                own.ctmKnown || own.inPlaceKnown
                                                    ? std::optional(std::array{own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]})
                                                    : std::nullopt))
                    return p;
            // Found by the differential hunt: a corner turned back within the limit.
            if (own.miterJoin)
                noteParting(turnedBackMitreScale(element, own.miterLimit.value_or(4), own.strokeWidth), own);
            // Found by the differential hunt: under an uneven scale or a skew.
            if (own.miterJoin && own.ctmKnown &&
                (std::abs(own.ctm[1] + own.ctm[2]) > 1e-9 || std::abs(own.ctm[0] - own.ctm[3]) > 1e-9))
                if (Problem p = miterAcrossTheLimitUnderAStretch(
                        element, {own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]}, own.miterLimit.value_or(4)))
                    return p;
            // So where it stands though a use draws it too, and as each use draws it (after the
            // walk: found by the differential hunt).
            if (own.miterJoin && !own.ctmKnown && own.inPlaceKnown && unevenOrSkewed(own.ctm))
                if (Problem p = miterAcrossTheLimitUnderAStretch(
                        element, {own.ctm[0], own.ctm[1], own.ctm[2], own.ctm[3]}, own.miterLimit.value_or(4)))
                    return p;
            // Found by the differential hunt (raster_paint_servers.h).
            if (own.miterJoin)
                miterReach_ = std::max(miterReach_, mitredReach(own.miterLimit.value_or(4), own.strokeWidth) * own.stretch);
            if (own.miterJoin && own.drawnByUse && own.sinceTargetKnown)
                usedMitres_.push_back({own.useTarget, own.sinceTarget, &element, own.miterLimit.value_or(4), own.strokeWidth});
            // And as each element that names its pattern, marker or mask places it.
            if (own.miterJoin && own.sinceResourceKnown)
                resourceMitres_.push_back({own.resource, own.sinceResource, &element, own.miterLimit.value_or(4),
                                           own.strokeWidth});
            // Thin strokes drawn without antialiasing: the engines pick other pixels.
            if (own.crisp)
                return "a stroke drawn without antialiasing";
        }
        // Found by the differential hunt: so do fills, their edges snapped to other pixels.
        if (own.crisp && (name == "path" || name == "line" || name == "polyline" || name == "polygon" ||
                          name == "rect" || name == "circle" || name == "ellipse"))
            return "a shape drawn without antialiasing";
        // Found by the differential hunt: the engines part on a marker of negative size.
        if (name == "marker")
            for (const char* side : {"markerWidth", "markerHeight"})
                if (const std::optional<Length> l = readLength(element.attr(side).value_or("")); l && l->number < 0)
                    return "a marker of negative size";


        if (name == "clipPath" && element.hasAttr("transform") &&
            cssTrim(element.attr("clipPathUnits").value_or("")) == "objectBoundingBox")
            return "a clip path in bounding-box units with a transform";
        if (name == "linearGradient" || name == "radialGradient" || name == "pattern") {
            if (Problem p = templateProblem(element, name))
                return p;
        }
        if (name == "use") {
            const std::optional<std::string_view> id = hrefTarget(element);
            const SVGElement* target = id ? doc_.find(*id) : nullptr;
            if (!target)
                return "a use of nothing";
            const std::string_view kind = localName(target->name);
            if (kind == "svg")
                return "a use of an svg element";
            if (kind == "text" || holdsText(*target))
                return "text drawn through a use";
        }
        if (name == "filter") {
            if (Problem p = filterProblem(element))
                return p;
            // Found by the differential hunt.
            if (Problem p = filterRegionInUnits(element))
                return p;
        }
        // Found by the differential hunt: librsvg draws a hidden symbol through a use, the
        // canvas does not.
        if (own.hidden && name == "symbol")
            return "a symbol hidden by display: none";
        // The canvas still applies a hidden resource; librsvg leaves it out.
        if (own.hidden && (name == "clipPath" || name == "mask" || name == "linearGradient" ||
                           name == "radialGradient" || name == "pattern" || name == "marker" || name == "filter"))
            return "a clip path, mask, gradient, pattern, marker or filter hidden by display: none";
        if (name == "clipPath" && evenOddOfSeveral(element, own))
            return "an even-odd clip rule in a clip path of several shapes";
        if (name == "use") {
            if (Problem p = symbolViewport(element, own))
                return p;
        }
        if (name == "feFuncA" && alphaAboveOne(element))
            return "a transfer that pushes alpha above 1";
        if (name == "image" && element.hasAttr("width") != element.hasAttr("height"))
            return "an image given only one of its width and height";
        if (name == "feColorMatrix") {
            const std::string type(cssTrim(element.attr("type").value_or("matrix")));
            const std::vector<double> values = parseNumberList(element.attr("values").value_or(""));
            const bool given = element.hasAttr("values");
            if (type == "matrix" && given && values.size() != 20)
                return "a colour matrix of other than 20 numbers";
            if ((type == "saturate" || type == "hueRotate") && given && values.size() != 1)
                return "a colour matrix without its one number";
            if (type == "saturate" && (values.empty() ? 1 : values[0]) > 1)
                return "a colour matrix saturating above 1";
        }
        if ((name == "feFuncR" || name == "feFuncG" || name == "feFuncB" || name == "feFuncA")) {
            const std::string type(cssTrim(element.attr("type").value_or("")));
            if ((type == "table" || type == "discrete") && parseNumberList(element.attr("tableValues").value_or("")).empty())
                return "a transfer table without values";
        }
        if (name == "feDiffuseLighting") {
            int lights = 0;
            for (const SVGNode& node : element.children)
                if (const SVGElement* e = node.asElement()) {
                    const std::string_view kind = localName(e->name);
                    lights += kind.size() > 7 && kind.substr(kind.size() - 5) == "Light" ? 1 : 0;
                }
            if (lights != 1)
                return "lighting without exactly one light";
        }
        return std::nullopt;
    }

    // A filter's primitives read only the source and results made before them.
    Problem filterProblem(const SVGElement& filter) const
    {
        std::set<std::string_view> results;
        const auto readable = [&](std::string_view input) -> Problem {
            if (input == "SourceGraphic" || input == "SourceAlpha" || results.count(input))
                return std::nullopt;
            if (input == "FillPaint" || input == "StrokePaint")
                return "a filter reading " + std::string(input);
            if (input == "BackgroundImage" || input == "BackgroundAlpha")
                return "a filter reading the background";
            return "a filter input naming no earlier result (" + std::string(input) + ")";
        };
        for (const SVGNode& node : filter.children) {
            const SVGElement* e = node.asElement();
            if (!e)
                continue;
            const std::string_view kind = localName(e->name);
            if (kind.substr(0, 2) != "fe")
                continue;
            for (const char* attr : {"in", "in2"})
                if (const std::string* input = e->findAttr(attr))
                    if (Problem p = readable(*input))
                        return p;
            if (kind == "feMerge")
                for (const SVGNode& child : e->children)
                    if (const SVGElement* m = child.asElement(); m && m->findAttr("in"))
                        if (Problem p = readable(*m->findAttr("in")))
                            return p;
            if (const std::string* result = e->findAttr("result")) {
                if (*result == "SourceGraphic" || *result == "SourceAlpha" || *result == "FillPaint" ||
                    *result == "StrokePaint" || *result == "BackgroundImage" || *result == "BackgroundAlpha")
                    return "a filter result named like an input the engines provide";
                results.insert(*result);
            }
        }
        return std::nullopt;
    }

    // A blur of what reaches past the root's view box: librsvg blurs only what the image holds,
    // the canvas what lies beyond its edge too, and the export fades a band along the edge.
    Problem blurPastTheRootsBox(const FilterFacts& filter, const SVGElement& element, const Context& own)
    {
        // (Nothing is drawn of an editor's hidden layer, however far it reaches.)
        if (filter.blurSum <= 0 || (own.notDrawn && !own.drawnByUse))
            return std::nullopt;
        const std::optional<Extents> extents = elementExtents(
            element, [this](std::string_view id) { return doc_.find(id); }, own.stroked ? own.strokeWidth : 0);
        // (What a use, a viewport or a resource places is not told here.) Content that meets the
        // edge is blurred across it too.
        const double touching = doc_.rootBox ? 1e-9 * std::max((*doc_.rootBox)[2], (*doc_.rootBox)[3]) : 0;
        if (doc_.rootBox && own.ctmKnown && extents && pastTheRootsBox(*extents, own.ctm, *doc_.rootBox, touching) &&
            !(own.turned && !own.stroked && outlineInsideBox(element, own.ctm, *doc_.rootBox, touching)))
            return "a blur of something that reaches past the root's view box";
        // What a use draws is told once every use is placed.
        if (doc_.rootBox && !own.ctmKnown && own.sinceTargetKnown && extents)
            usedBlurs_.push_back({own.useTarget, own.sinceTarget, *extents, touching});
        return std::nullopt;
    }

    // Where an element whose user units `ctm` places in the root places the content of the
    // pattern, marker or mask it names by `property`.
    void placeContent(const SVGElement& element, std::string_view property, const std::optional<std::string>& id,
                      const std::array<double, 6>& ctm)
    {
        const SVGElement* resource = id ? doc_.find(*id) : nullptr;
        if (!resource)
            return;
        for (const std::array<double, 4>& m :
             contentStretches(*resource, element, property, [this](std::string_view i) { return doc_.find(i); }))
            contentPlacements_[*id].push_back(compose(ctm, {m[0], m[1], m[2], m[3], 0, 0}));
    }

    // Where a use places its target in its own user units: its x and y, and a symbol's view
    // box fitted to the use's size (its whole viewport's by default). None for a nested svg it
    // draws, nor for lengths the router does not read.
    std::optional<std::pair<std::string_view, std::array<double, 6>>> usePlacement(const SVGElement& use) const
    {
        const std::optional<std::string_view> id = hrefTarget(use);
        const SVGElement* target = id ? doc_.find(*id) : nullptr;
        if (!target || localName(target->name) == "svg")
            return std::nullopt;
        const std::optional<double> x = userUnits(use, "x", 0.0), y = userUnits(use, "y", 0.0);
        if (!x || !y)
            return std::nullopt;
        if (localName(target->name) != "symbol")
            return std::pair{*id, std::array<double, 6>{1, 0, 0, 1, *x, *y}};
        const std::optional<std::array<double, 6>> fitted =
            viewBoxPlacement(*target, *x, *y, userUnits(use, "width", doc_.userWidth).value_or(0),
                             userUnits(use, "height", doc_.userHeight).value_or(0));
        if (!fitted)
            return std::nullopt;
        return std::pair{*id, *fitted};
    }

    // Where a use drawn directly, its user units placed by `ctm`, places its target, and so
    // what the target's own uses draw (after the walk: placeNestedUses()).
    void placeUse(const SVGElement& use, const std::array<double, 6>& ctm)
    {
        if (const auto placed = usePlacement(use))
            usePlacements_[std::string(placed->first)].push_back(compose(ctm, placed->second));
    }

public:
    // What the uses inside used elements place, through every placement of those elements
    // (a few levels deep, a bounded number of placements).
    void placeNestedUses()
    {
        constexpr int kLevels = 8;
        constexpr std::size_t kPlacements = 4096;
        std::vector<std::pair<std::string_view, std::array<double, 6>>> front;
        for (const auto& [target, placements] : usePlacements_)
            for (const std::array<double, 6>& ctm : placements)
                front.emplace_back(target, ctm);
        std::size_t count = front.size();
        for (int level = 0; level < kLevels && !front.empty() && count < kPlacements; ++level) {
            std::vector<std::pair<std::string_view, std::array<double, 6>>> next;
            for (const auto& [outer, ctm] : front)
                if (const auto inner = usesInTargets_.find(outer); inner != usesInTargets_.end())
                    for (const auto& [target, since] : inner->second)
                        if (count++ < kPlacements)
                            next.emplace_back(target, compose(ctm, since));
            for (const auto& [target, ctm] : next)
                usePlacements_[std::string(target)].push_back(ctm);
            front = std::move(next);
        }
    }

private:

public:
    // A blur of what a use carries past the root's view box (found with the fixed cases: the
    // rule above tells only what is drawn where it stands).
    // A mitred corner that a use's stretch moves across the miter limit (the rule above tells
    // only what is drawn where it stands), and one in a pattern's tile as each element that
    // names it places it (the tiles repeat it: how many times is not told here).
    Problem mitresWherePlaced()
    {
        for (const auto& [mitres, placements] : {std::pair{&usedMitres_, &usePlacements_}, {&resourceMitres_, &contentPlacements_}})
            for (const UsedMitre& mitre : *mitres)
                if (const auto placed = placements->find(mitre.target); placed != placements->end())
                    for (const std::array<double, 6>& ctm : placed->second) {
                        const std::array<double, 6> m = compose(ctm, mitre.sinceTarget);
                        // A use's turn too (where it stands its placement was not known). (Told
                        // outside: clang 14 cannot capture a structured binding in a lambda.)
                        const bool placedByAUse = mitres == &usedMitres_;
                        const auto nearTheLimit = [&]() -> Problem {
                            if (!placedByAUse)
                                return std::nullopt;
                            return miterAtTheLimit(*mitre.element, mitre.limit, mitre.strokeWidth,
                                                   std::array{m[0], m[1], m[2], m[3]});
                        };
                        if (!unevenOrSkewed(m)) {
                            if (Problem p = nearTheLimit())
                                return p;
                            continue;
                        }
                        const SVGElement* resource = mitres == &resourceMitres_ ? doc_.find(mitre.target) : nullptr;
                        if (!resource || localName(resource->name) == "pattern") {
                            if (Problem p = miterAcrossTheLimitUnderAStretch(*mitre.element, {m[0], m[1], m[2], m[3]},
                                                                              mitre.limit))
                                return p;
                            if (Problem p = nearTheLimit())
                                return p;
                            continue;
                        }
                        // A marker's or mask's: from the size its tips span some pixels.
                        const double area = miterTipsAcrossTheLimit(*mitre.element, {m[0], m[1], m[2], m[3]},
                                                                    mitre.limit, mitre.strokeWidth);
                        if (!std::isfinite(area))
                            return "a mitred corner that a stretch moves across the miter limit";
                        mitreTips_ += area;
                    }
        if (const double parting = mitreTips_ > 0 ? std::sqrt(kMiterTipPixels / mitreTips_) : 0; parting > 0)
            curveEndScale_ = curveEndScale_ > 0 ? std::min(curveEndScale_, parting) : parting;
        return std::nullopt;
    }

    // Whether a matrix stretches unevenly or skews (a turn or an even scale does neither).
    static bool unevenOrSkewed(const std::array<double, 6>& m)
    {
        return std::abs(m[1] + m[2]) > 1e-9 || std::abs(m[0] - m[3]) > 1e-9;
    }

    // The closed specks a use draws, judged as each use places them (raster_caps_of_no_length.h).
    void specksWherePlaced()
    {
        for (const UsedSpeck& speck : usedSpecks_)
            if (const auto placed = usePlacements_.find(speck.target); placed != usePlacements_.end())
                for (const std::array<double, 6>& ctm : placed->second) {
                    const std::array<double, 6> m = compose(ctm, speck.sinceTarget);
                    if (const auto band = closedSpeckBand(*speck.element, {m[0], m[1], m[2], m[3]}, speck.capsDrawn,
                                                          speck.roundJoins))
                        thinStrokes_.push_back(*band);
                }
    }

    Problem blurThroughUses() const
    {
        for (const UsedBlur& blur : usedBlurs_)
            // (A symbol's viewport clips what it blurs: measured drawn alike at its edge.)
            if (const auto placed = usePlacements_.find(blur.target);
                placed != usePlacements_.end() && localName(doc_.find(blur.target)->name) != "symbol")
                for (const std::array<double, 6>& ctm : placed->second)
                    if (pastTheRootsBox(blur.extents, compose(ctm, blur.sinceTarget), *doc_.rootBox, blur.touching))
                        return "a blur of something a use places where it reaches past the root's view box";
        return std::nullopt;
    }

private:

    // A region in the bounding box's shares must hold what the filter draws from: the geometry
    // with its stroke, shifted as far as the offsets take it (the engines bound it otherwise).
    Problem regionCutsTheDrawing(const FilterFacts& filter, const SVGElement& element, const Context& own) const
    {
        const bool shifts = filter.shiftX.first != 0 || filter.shiftX.second != 0 || filter.shiftY.first != 0 ||
                            filter.shiftY.second != 0;
        if (!filter.boxRegion || !filter.regionKnown || (!shifts && !own.stroked))
            return std::nullopt;
        const std::optional<Extents> extents = elementExtents(
            element, [this](std::string_view id) { return doc_.find(id); }, own.stroked ? own.strokeWidth : 0);
        if (!extents || extents->outer.empty || extents->inner.empty)
            return std::nullopt;
        const double stroke = extents->strokeReach, w = extents->inner.width(), h = extents->inner.height();
        constexpr double kSlack = 1e-6;
        const bool room = -filter.x * w + kSlack >= stroke - filter.shiftX.first &&
                          (filter.x + filter.width - 1) * w + kSlack >= stroke + filter.shiftX.second &&
                          -filter.y * h + kSlack >= stroke - filter.shiftY.first &&
                          (filter.y + filter.height - 1) * h + kSlack >= stroke + filter.shiftY.second;
        if (!room)
            return "a filter region that cuts what it draws from";
        return std::nullopt;
    }

    // Found by the differential hunt: a region in user units that cuts what a shift moves (the
    // drawing with its stroke, or where the offsets take it): one engine cuts the drawing
    // before shifting it. A side left to a share of a nested viewport is not told: it goes.
    Problem userRegionCutsAShift(const FilterFacts& filter, const SVGElement& filterElement, const SVGElement& element,
                                 const Context& own) const
    {
        const bool shifts = filter.shiftX.first != 0 || filter.shiftX.second != 0 || filter.shiftY.first != 0 ||
                            filter.shiftY.second != 0;
        if (filter.boxRegion || !shifts)
            return std::nullopt;
        const std::optional<Extents> extents = elementExtents(
            element, [this](std::string_view id) { return doc_.find(id); }, own.stroked ? own.strokeWidth : 0);
        if (!extents || extents->outer.empty)
            return std::nullopt;
        // A side of the region in user units; shares are of the root's user size.
        const auto side = [&](const char* name, double share, double across) -> std::optional<double> {
            const std::optional<std::string> text = filterElement.attr(name);
            const std::optional<Length> l = readLength(text.value_or(std::to_string(share * 100) + "%"));
            if (!l)
                return std::nullopt;
            if (l->unit == "%")
                return own.inViewport || !(across > 0) ? std::nullopt : std::optional<double>(l->number / 100 * across);
            static const std::pair<const char*, double> kUnits[] = {{"", 1},       {"px", 1},     {"in", 96},
                                                                    {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"pt", 96.0 / 72},
                                                                    {"pc", 16}};
            for (const auto& [unit, factor] : kUnits)
                if (l->unit == unit)
                    return l->number * factor;
            return std::nullopt;
        };
        const auto x = side("x", -0.1, doc_.userWidth), y = side("y", -0.1, doc_.userHeight);
        const auto w = side("width", 1.2, doc_.userWidth), h = side("height", 1.2, doc_.userHeight);
        if (!x || !y || !w || !h)
            return "a filter region in user units, not told, around a shift";
        const Extent& box = extents->outer;
        const double reach = extents->strokeReach;
        constexpr double kSlack = 1e-6;
        const bool room = *x <= box.x0 - reach + filter.shiftX.first + kSlack &&
                          *x + *w + kSlack >= box.x1 + reach + filter.shiftX.second &&
                          *y <= box.y0 - reach + filter.shiftY.first + kSlack &&
                          *y + *h + kSlack >= box.y1 + reach + filter.shiftY.second;
        if (!room)
            return "a filter region in user units that cuts what a shift moves";
        return std::nullopt;
    }

    // A blur needs room in its filter's region: the region must reach kBlurRoom deviations
    // past everything the filter blurs (the geometry, its stroke, shifted by the offsets).
    Problem blurRoom(const FilterFacts& filter, const SVGElement& element, const Context& own)
    {
        if (filter.blurSum <= 0)
            return std::nullopt;
        if (!filter.regionKnown)
            return "a blur in a filter region the router cannot measure";
        if (sheetStrokes_)
            return "a blur on something a style sheet may stroke";
        const std::optional<Extents> extents = elementExtents(
            element, [this](std::string_view id) { return doc_.find(id); }, own.stroked ? own.strokeWidth : 0);
        if (!extents || extents->outer.empty)
            return "a blur on something whose extent the router cannot tell";
        const double blur = kBlurRoom * filter.blurSum, stroke = extents->strokeReach;
        // What the filter draws from: the geometry with its stroke, shifted as far as the
        // offsets take it either way.
        const double left = stroke - filter.shiftX.first + blur, right = stroke + filter.shiftX.second + blur;
        const double top = stroke - filter.shiftY.first + blur, bottom = stroke + filter.shiftY.second + blur;
        constexpr double kSlack = 1e-6; // numbers written by tools to a few decimals
        bool room = true;
        if (filter.boxRegion) {
            // The region's margins are shares of the true box, which is at least the inner one.
            const double w = extents->inner.width(), h = extents->inner.height();
            room = !extents->inner.empty && -filter.x * w + kSlack >= left &&
                   (filter.x + filter.width - 1) * w + kSlack >= right && -filter.y * h + kSlack >= top &&
                   (filter.y + filter.height - 1) * h + kSlack >= bottom;
        } else {
            const Extent& o = extents->outer;
            room = filter.x <= o.x0 - left + kSlack && filter.y <= o.y0 - top + kSlack &&
                   filter.x + filter.width + kSlack >= o.x1 + right && filter.y + filter.height + kSlack >= o.y1 + bottom;
        }
        if (!room)
            return "a blur whose filter region cuts into its spread";
        entries_.use("blur with room in its filter region");
        return std::nullopt;
    }

    // Whether a gradient or pattern (through its templates) is measured in the bounding box
    // of what it paints.
    bool paintInBox(const SVGElement& server) const
    {
        const bool pattern = localName(server.name) == "pattern";
        const char* units = pattern ? "patternUnits" : "gradientUnits";
        for (const SVGElement* at : templateChain(server).elements) {
            if (const std::string* u = at->findAttr(units))
                return cssTrim(*u) != "userSpaceOnUse";
            if (pattern)
                if (const std::string* c = at->findAttr("patternContentUnits"); c && cssTrim(*c) == "objectBoundingBox")
                    return true;
        }
        return true;
    }

    // A gradient's or pattern's templates, href to href, itself first; the walk ends where
    // an element has no href, where its href finds nothing (`missing`) or where it leads
    // back into the chain (`cycle`).
    struct TemplateChain {
        std::vector<const SVGElement*> elements;
        bool missing = false, cycle = false;
    };
    TemplateChain templateChain(const SVGElement& server) const
    {
        TemplateChain chain{{&server}};
        for (const SVGElement* at = &server; chain.elements.size() < 64;) {
            if (!at->findAttr("href") && !at->findAttr("xlink:href"))
                break;
            const std::optional<std::string_view> id = hrefTarget(*at);
            at = id ? doc_.find(*id) : nullptr;
            if (!at) {
                chain.missing = true;
                break;
            }
            if (std::find(chain.elements.begin(), chain.elements.end(), at) != chain.elements.end()) {
                chain.cycle = true;
                break;
            }
            chain.elements.push_back(at);
        }
        return chain;
    }

    // Whether the element is text, holds some, or draws some through a use.
    // Whether any element of the document (metadata and other namespaces included) has that
    // id: either engine may resolve a reference to it.
    static bool anyElementWithId(const SVGElement& element, std::string_view id, int depth = 0)
    {
        if (depth > 4096 || element.attr("id").value_or("") == id || element.attr("xml:id").value_or("") == id)
            return true;
        for (const SVGNode& node : element.children)
            if (const SVGElement* e = node.asElement(); e && anyElementWithId(*e, id, depth + 1))
                return true;
        return false;
    }

    bool holdsText(const SVGElement& element, int depth = 0) const
    {
        if (!doc_.hasText || depth > 256)
            return false;
        const std::string_view name = localName(element.name);
        if (name == "text" || name == "tspan")
            return true;
        for (const SVGNode& node : element.children)
            if (const SVGElement* e = node.asElement(); e && holdsText(*e, depth + 1))
                return true;
        if (name == "use")
            if (const std::optional<std::string_view> id = hrefTarget(element))
                if (const SVGElement* target = doc_.find(*id))
                    return holdsText(*target, depth + 1);
        return false;
    }

    // Glyphs: librsvg's text is hinted, anti-aliased and spaced otherwise (a few per cent
    // lighter at small sizes, advances that drift along a line), so any drawn text is the
    // web engine's.
public:
    void noteSheets()
    {
        for (const SheetRule& rule : rules_)
            for (const CSSDeclaration& d : rule.declarations)
                sheetEvenOdd_ = sheetEvenOdd_ || (d.name == "clip-rule" && cssTrim(d.value) == "evenodd");
        for (const SheetRule& rule : rules_)
            for (const CSSDeclaration& d : rule.declarations)
                sheetStrokes_ = sheetStrokes_ || d.name == "stroke" || d.name == "stroke-width";
    }

private:
    void note(double reach) { reach_ = std::max(reach_, reach); }

    // How far a shape drawn in place reaches in the root's user units: its box mapped by the
    // transforms above it (shapes placed by a use, a viewport or a resource are left to the
    // bound of their numbers; one a use draws too still counts where it stands).
    void noteDirectReach(const SVGElement& element, std::string_view name, const Context& own)
    {
        // (Nothing is drawn of an editor's hidden layer, however far it reaches.)
        if (!own.inPlaceKnown || own.notDrawn || (name != "path" && name != "rect" && name != "circle" && name != "ellipse" &&
                              name != "line" && name != "polyline" && name != "polygon"))
            return;
        // (Its geometry alone: markers do not hide how far it reaches.)
        const std::optional<Extents> extents =
            shapeExtents(element, [this](std::string_view id) { return doc_.find(id); });
        if (!extents || extents->outer.empty)
            return;
        // (The points it passes through: an arc's bulge is bounded loosely.)
        const Extent& o = extents->inner.empty ? extents->outer : extents->inner;
        for (const double x : {o.x0, o.x1})
            for (const double y : {o.y0, o.y1})
                directReach_ = std::max({directReach_, std::abs(own.ctm[0] * x + own.ctm[2] * y + own.ctm[4]),
                                         std::abs(own.ctm[1] * x + own.ctm[3] * y + own.ctm[5])});
    }

    void noteGeometry(const SVGElement& element, double outer, double inner)
    {
        static const std::set<std::string_view> kGeometry{"d",  "points", "x",  "y",  "width", "height", "cx", "cy",
                                                          "r",  "rx",     "ry", "x1", "y1",    "x2",     "y2"};
        // (A transform's own numbers: transformReach.) A use sizes only a symbol or an svg it shows: other targets ignore its size.
        bool sized = true;
        if (localName(element.name) == "use") {
            const std::optional<std::string_view> id = hrefTarget(element);
            const SVGElement* target = id ? doc_.find(*id) : nullptr;
            sized = target && (localName(target->name) == "symbol" || localName(target->name) == "svg");
        }
        for (const SVGAttribute& attribute : element.attributes) {
            if (!sized && (attribute.name == "width" || attribute.name == "height"))
                continue;
            if (attribute.name == "transform")
                note(transformReach(attribute.value) * outer);
            else if (kGeometry.count(attribute.name))
                note(numberReach(attribute.value) * inner);
        }
    }

    // How much a viewport (a nested svg, or the symbol or svg a use shows) stretches and
    // shrinks what it holds: its size, as `sized` gives it (100 % of the root when not given),
    // over its view box; the stretch at least 1, the shrink at most 1 (both 1 without one).
    Scale viewportScale(const SVGElement& viewport, const SVGElement& sized) const
    {
        const auto box = viewBoxSize(viewport);
        if (!box)
            return {};
        const double width = userLength(sized.findAttr("width")).value_or(doc_.userWidth);
        const double height = userLength(sized.findAttr("height")).value_or(doc_.userHeight);
        return {std::max({1.0, width / box->first, height / box->second}),
                std::min({1.0, width / box->first, height / box->second})};
    }

    // What a declaration tells of whether the element's fill is surely opaque and whole
    // (every declaration counts: the router does not settle the cascade).
    void noteOpaquePaint(std::string_view property, std::string_view v, Context& own)
    {
        if (property == "fill") {
            const bool opaque = opaquePaint(v, [this](std::string_view id) { return doc_.find(id); });
            own.opaqueFill = opaque && (!given_.count(std::string(property)) || own.opaqueFill);
        }
        if (property == "opacity" || property == "fill-opacity") {
            const std::optional<double> n = cssNumber(v);
            own.paintWhole = own.paintWhole && n && *n >= 1;
            if (property == "fill-opacity" || (property == "opacity" && !n))
                own.wholeButOpacity = own.wholeButOpacity && n && *n >= 1;
        }
        if ((property == "mask" || property == "filter") && cssTrim(v) != "none")
            own.paintWhole = own.wholeButOpacity = false;
        // Blended paint above an edge takes its colour from it.
        if (property == "mix-blend-mode" && cssTrim(v) != "normal")
            own.paintWhole = own.wholeButOpacity = false;
    }

    // Under a clip of its own outline only the path of the clip's data paints whole.
    static void noteOwnClip(const SVGElement& clipPath, Context& own)
    {
        for (const SVGNode& node : clipPath.children)
            if (const SVGElement* e = node.asElement()) {
                const std::string* data = e->findAttr("d");
                const std::string_view d = data ? cssTrim(*data) : std::string_view();
                if (!own.ownClipData.empty() && own.ownClipData != d)
                    own.paintWhole = own.wholeButOpacity = false;
                own.ownClipData = d;
                return;
            }
    }

    // A shape's edges (in its user units, which `ctm` maps to the root's) in the root's units.
    static std::vector<std::array<double, 4>> placedEdges(const std::vector<std::array<double, 4>>& edges,
                                                          const std::array<double, 6>& m)
    {
        std::vector<std::array<double, 4>> placed;
        placed.reserve(edges.size());
        for (const std::array<double, 4>& e : edges)
            placed.push_back({m[0] * e[0] + m[2] * e[1] + m[4], m[1] * e[0] + m[3] * e[1] + m[5],
                              m[0] * e[2] + m[2] * e[3] + m[4], m[1] * e[2] + m[3] * e[3] + m[5]});
        return placed;
    }

    // A use draws its target again under its own transform (and the target's viewport):
    // every blur is taken as drawn under the largest such stretch.
    void noteUse(const SVGElement& use, double stretch, double shrink)
    {
        if (const std::optional<std::string_view> id = hrefTarget(use))
            if (const SVGElement* target = doc_.find(*id)) {
                const std::string_view kind = localName(target->name);
                if (kind == "symbol" || kind == "svg") {
                    const Scale scale = viewportScale(*target, use);
                    stretch *= scale.stretch;
                    shrink *= scale.shrink;
                }
            }
        useStretch_ = std::max(useStretch_, stretch);
        useShrink_ = std::min(useShrink_, shrink);
    }

    // A pattern tile painted on an element, as the root sees it (raster_pattern_tiles.h); thin
    // content counts only where it `repeats`. Whether it dashes an outline that curves.
    bool notePatternTile(const std::vector<const SVGElement*>& chain, double w, double h,
                          const std::optional<std::string>& transform, const SVGElement& element, const Context& own,
                          bool repeats)
    {
        const std::optional<std::array<double, 6>> own_ = transform ? transformMatrix(*transform)
                                                                    : std::optional<std::array<double, 6>>({1, 0, 0, 1, 0, 0});
        const std::optional<std::array<double, 6>> placed =
            own_ && own.ctmKnown && !own.drawnByUse ? std::optional(compose(own.ctm, *own_)) : std::nullopt;
        const std::optional<Extents> box = elementExtents(element, [this](std::string_view id) { return doc_.find(id); }, 0);
        const double patternScale[2] = {transform ? transformScale(*transform).shrink : 1,
                                        transform ? transformScale(*transform).stretch : 1};
        if (const std::optional<PatternTile> tile = measurePatternTile(
                chain, w, h, placed, own.shrink * patternScale[0], own.stretch * patternScale[1],
                box && !box->inner.empty ? box->inner.width() : 0, box && !box->inner.empty ? box->inner.height() : 0,
                !rules_.empty(), [this](std::string_view id) { return doc_.find(id); })) {
            patternTiles_.push_back(*tile);
            if (!repeats)
                patternTiles_.back().thinnest = 1e30, patternTiles_.back().repeats = false;
            return tile->dashesCurve;
        }
        return false;
    }

    // A pattern painted on an element: its tile's smallest side in the element's user
    // units, shrunk by the pattern's transform and by what is above the element.
    Problem notePattern(const SVGElement& pattern, const SVGElement& element, const Context& own)
    {
        std::optional<std::string> width, height, units, transform, x, y;
        for (const SVGElement* at : templateChain(pattern).elements)
            for (auto& [attr, value] : {std::pair<const char*, std::optional<std::string>*>{"width", &width},
                                        {"height", &height}, {"patternUnits", &units}, {"patternTransform", &transform},
                                        {"x", &x}, {"y", &y}})
                if (!*value)
                    if (const std::string* v = at->findAttr(attr))
                        *value = *v;
        const bool box = cssTrim(units.value_or("")) != "userSpaceOnUse";
        // Found by the differential hunt: shares of a viewport (raster_paint_servers.h).
        const std::vector<const SVGElement*> chain = templateChain(pattern).elements;
        if (!box && patternTileInShares(chain) &&
            (own.inViewport || own.sharesUnsure ||
             std::any_of(chain.begin(), chain.end(), [this](const SVGElement* e) { return insideNestedViewport(*doc_.root, *e); })))
            return "a pattern tile in shares of a nested viewport or marker";
        // Shares in user units are of the root's user size.
        const auto side = [box](const std::optional<std::string>& text, double across) {
            return paintServerLength(text, box, across);
        };
        std::optional<double> w = side(width, doc_.userWidth), h = side(height, doc_.userHeight);
        if (!w || !h)
            return "a pattern whose tile the router cannot measure";
        // Found by the differential hunt: a tile placed in its box by a length in absolute
        // units (y="1pt") is drawn by one engine and not the other.
        if (box && ((x && !side(x, doc_.userWidth)) || (y && !side(y, doc_.userHeight))))
            return "a pattern placed in its box by a length the router cannot measure";
        // One tile over the whole box it paints (as design tools fill a shape with an image)
        // does not repeat; any other tile is taken to.
        const bool repeats = !(box && *w >= 1 && *h >= 1 && side(x, doc_.userWidth).value_or(0) == 0 &&
                               side(y, doc_.userHeight).value_or(0) == 0);
        if (box) {
            const std::optional<Extents> extents =
                elementExtents(element, [this](std::string_view id) { return doc_.find(id); }, 0);
            if (!extents || extents->inner.empty)
                return "a pattern measured in the box of something whose extent the router cannot tell";
            *w *= extents->inner.width();
            *h *= extents->inner.height();
        }
        if (!box)
            if (Problem p = patternViewBoxOffItsTile(chain, *w, *h))
                return p;
        const double tile = std::min(*w, *h) * (transform ? transformScale(*transform).shrink : 1) * own.shrink;
        // Found by the differential hunt (raster_pattern_tiles.h).
        if (notePatternTile(chain, *w, *h, transform, element, own, repeats))
            return "dashes along a curved outline in a pattern tile";
        for (double* smallest : {own.drawnByUse ? &smallestUsedTile_ : &smallestTile_,
                                 repeats ? (own.drawnByUse ? &smallestUsedRepeatedTile_ : &smallestRepeatedTile_) : nullptr})
            if (smallest)
                *smallest = *smallest > 0 ? std::min(*smallest, tile) : tile;
        return std::nullopt;
    }

public:
    // The smallest pattern tile painted, in the root's user units (0 when none is).
    double smallestTile() const { return throughUses(smallestTile_, smallestUsedTile_); }
    // The smallest of those that repeat across what they paint, likewise.
    double smallestRepeatedTile() const { return throughUses(smallestRepeatedTile_, smallestUsedRepeatedTile_); }
    // The shortest hair of a stroked quadratic's end, likewise.
    double quadraticHair() const { return throughUses(quadraticHair_, quadraticUsedHair_); }
    // The shapes clipped by their own outline: each one's mean width and area, and the pieces
    // of its edges that opaque paint, painted below or above it, hides.
    std::vector<RasterRoute::OwnOutlineClip> ownOutlineClips()
    {
        const double side = std::max(doc_.userWidth, doc_.userHeight);
        std::vector<RasterRoute::OwnOutlineClip> clips = ownOutlineClips_;
        if (!cover_.empty())
            for (std::size_t i = 0; i < clips.size(); ++i) {
                // (The shared stretches lie within 0.05 px of a border at 16 px.)
                OpaqueCover::EdgesOver over = cover_.edgesOver(ownOutlineEdges_[i], (side > 0 ? side : 24.0) / 1024,
                                                               (side > 0 ? side : 24.0) / 256, ownOutlinePaths_[i]);
                clips[i].covered = std::move(over.covered);
                clips[i].along = std::move(over.along);
            }
        for (std::size_t i = 0; i < clips.size(); ++i)
            clips[i].axisSides = axisSides(ownOutlineEdges_[i]);
        return clips;
    }
    // The repeated pattern tiles painted, with their thinnest content.
    const std::vector<PatternTile>& patternTiles() const { return patternTiles_; }
    // (Those a use draws widened by how much the uses may stretch and shrink them.)
    std::vector<ScaleBand> thinStrokes() const
    {
        std::vector<ScaleBand> bands = thinStrokes_;
        for (const ScaleBand& b : usedThinStrokes_)
            bands.push_back({b.from / std::max(1.0, useStretch_), b.upTo / std::min(1.0, useShrink_)});
        return bands;
    }
    const std::vector<ThinFoldRow>& thinFoldRows() const { return thinFoldRows_; }
    const std::vector<EdgeLayer>& edgeLayers() const { return edgeLayers_; }
    const std::vector<ScaleBand>& lightRims() const { return lightRims_; }
    const std::vector<ScaleBand>& sharedCurves() const { return sharedCurves_; }
    // Those dark strokes' runs where every fill declared reads as a light colour (one that parts
    // from them as the paper does); none else (the flags of Bolivia, Spain and Liechtenstein
    // outline their emblems so over dark fields, drawn alike where the runs' edges fall so).
    std::vector<SampledRun> sampledRuns() const
    {
        for (const std::string_view fill : paintColours_) {
            const std::string_view v = cssTrim(fill);
            if (v == "none" || v == "transparent")
                continue;
            const std::optional<std::array<int, 3>> c = writtenColour(v);
            if (!c || std::max({(*c)[0], (*c)[1], (*c)[2]}) < 255 - kSampledRowsLightestChannel)
                return {};
        }
        return sampledRuns_;
    }
    // Each hairline stroke's levels scaled by its contrast with the fills and the paper (along
    // its curves, with its own fill where it has one).
    std::vector<HairlineStroke> hairlineStrokes() const
    {
        std::vector<HairlineStroke> strokes = hairlineStrokes_;
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            strokes[i].curveLevels *= hairlineCurveContrast(hairlinePaints_[i], hairlineFills_[i], paintColours_);
            strokes[i].levels *= hairlineContrast(hairlinePaints_[i], paintColours_);
        }
        return strokes;
    }
    const std::vector<TurnedBlur>& turnedBlurs() const { return turnedBlurs_; }
    const std::vector<BlurredThin>& blurredThin() const { return blurredThin_; }
    // The strokes' alpha where nothing else is painted (empty otherwise).
    std::vector<ThinAlpha> thinAlpha() const { return thinAlone_ ? thinAlpha_ : std::vector<ThinAlpha>{}; }
    const std::vector<ScaleBand>& hairEndPieces() const { return hairEndPieces_; }
    // The least scale at which a curve end parts once its stroke spans some pixels (0: none).
    double curveEndScale()
    {
        for (const ToldJoin& join : toldJoins_)
            if (std::all_of(join.points.begin(), join.points.end(), [&](const std::array<double, 2>& p) {
                    return paintBelow_.opaqueAbove(join.layers, p[0], p[1]);
                }))
                hairCover_.hide(join.hair);
        if (const double hairs = hairCover_.partingScale(); hairs > 0)
            curveEndScale_ = curveEndScale_ > 0 ? std::min(curveEndScale_, hairs) : hairs;
        const double used = curveEndUsedScale_ / std::max(1.0, useStretch_);
        if (curveEndScale_ > 0 && used > 0)
            return std::min(curveEndScale_, used);
        return std::max(curveEndScale_, used);
    }

private:
    // The smaller of a tile painted directly and one drawn through uses (shrunk by them).
    double throughUses(double direct, double used) const
    {
        used *= std::min(1.0, useShrink_);
        if (direct > 0 && used > 0)
            return std::min(direct, used);
        return std::max(direct, used);
    }

private:

    // A gradient's or pattern's templates (href to href): a cycle among them, a template of
    // another kind or none, and the gradients whose geometry is empty, which the canvas
    // paints with the last stop's colour and librsvg does not.
    Problem templateProblem(const SVGElement& element, std::string_view name) const
    {
        const TemplateChain templates = templateChain(element);
        const std::vector<const SVGElement*>& chain = templates.elements;
        for (const SVGElement* found : chain) {
            const std::string_view kind = localName(found->name);
            const bool gradient = kind == "linearGradient" || kind == "radialGradient";
            if ((name == "pattern") != (kind == "pattern") || (name != "pattern" && !gradient))
                return "a gradient or pattern template of another kind";
        }
        if (templates.missing)
            return "a gradient or pattern template that is not there";
        if (templates.cycle)
            return "gradient or pattern templates in a cycle";
        if (chain.size() >= 64)
            return "more gradient or pattern templates than the router reads";
        for (const SVGElement* e : chain)
            if (const std::string* t = e->findAttr(name == "pattern" ? "patternTransform" : "gradientTransform")) {
                if (transformScale(*t).shrink == 0)
                    return "a gradient or pattern transform that flattens it";
                break;
            }
        if (name == "pattern")
            return std::nullopt;
        // An attribute as the first element of the chain of the given kind that has it.
        const auto attribute = [&](const char* attr, std::string_view kind, const char* fallback) {
            for (const SVGElement* e : chain)
                if (kind.empty() || localName(e->name) == kind)
                    if (const std::string* value = e->findAttr(attr))
                        return std::string(cssTrim(*value));
            return std::string(fallback);
        };
        const bool boundingBox = attribute("gradientUnits", "", "objectBoundingBox") != "userSpaceOnUse";
        const auto length = [&](const std::string& text) -> std::optional<double> {
            const std::optional<Length> l = readLength(text);
            if (!l)
                return std::nullopt;
            return l->unit == "%" && boundingBox ? l->number / 100 : l->number;
        };
        if (name == "linearGradient") {
            const auto x1 = length(attribute("x1", "linearGradient", "0%"));
            const auto y1 = length(attribute("y1", "linearGradient", "0%"));
            const auto x2 = length(attribute("x2", "linearGradient", "100%"));
            const auto y2 = length(attribute("y2", "linearGradient", "0%"));
            if (x1 && y1 && x1 == x2 && y1 == y2)
                return "a linear gradient of no length";
        } else {
            const auto r = length(attribute("r", "radialGradient", "50%"));
            if (r && *r <= 0)
                return "a radial gradient of no radius";
            const auto fr = length(attribute("fr", "radialGradient", "0%"));
            if (r && fr && *fr >= *r)
                return "a radial gradient whose focal radius reaches its radius";
        }
        return std::nullopt;
    }

    // Whether a clip path of several shapes clips by the even-odd rule: librsvg fills its
    // shapes as one path, the canvas as a union of each.
    bool evenOddOfSeveral(const SVGElement& clipPath, const Context& own) const
    {
        int shapes = 0;
        bool evenOdd = own.evenOdd || sheetEvenOdd_;
        for (const SVGNode& node : clipPath.children) {
            const SVGElement* e = node.asElement();
            if (!e)
                continue;
            const std::string_view kind = localName(e->name);
            if (kind == "title" || kind == "desc" || kind == "metadata" || kind == "style")
                continue;
            ++shapes;
            if (cssTrim(e->attr("clip-rule").value_or("")) == "evenodd")
                evenOdd = true;
            if (const std::string* style = e->findAttr("style"))
                for (const CSSDeclaration& d : cssDeclarations(*style))
                    evenOdd = evenOdd || (d.name == "clip-rule" && cssTrim(d.value) == "evenodd");
        }
        return shapes > 1 && evenOdd;
    }

    // Whether a shape's paints are each written as a colour whose channels are all 0 or 255
    // (black, white, a pure primary): a faint edge pixel of such a paint keeps its colour in
    // both engines. Not for anything that holds other paints.
    static bool paintedInFullChannels(std::string_view name, const Context& own)
    {
        if (name != "rect" && name != "circle" && name != "ellipse" && name != "line" && name != "polyline" &&
            name != "polygon" && name != "path")
            return false;
        const auto full = [](std::string_view paint) {
            const std::optional<std::array<int, 3>> c = writtenColour(paint);
            return c && std::all_of(c->begin(), c->end(), [](int channel) { return channel == 0 || channel == 255; });
        };
        return (!own.filled || full(own.fillPaint)) && (!own.stroked || full(own.strokePaint));
    }

    // The rectangle a nested viewport clips to, in the user units of what it holds: its size
    // placed by its view box and aspect ratio. Nothing when it does not clip (overflow shown)
    // or its size is not in user units.
    std::optional<Extent> viewportClip(const SVGElement& viewport) const
    {
        for (const char* shown : {"visible", "auto"})
            if (viewport.attr("overflow").value_or("").find(shown) != std::string::npos ||
                viewport.attr("style").value_or("").find("overflow") != std::string::npos)
                return std::nullopt;
        const std::optional<double> width = userLength(viewport.findAttr("width"));
        const std::optional<double> height = userLength(viewport.findAttr("height"));
        if (!width || !height)
            return std::nullopt;
        Extent clip;
        clip.add(0, 0);
        clip.add(*width, *height);
        const std::string* box = viewport.findAttr("viewBox");
        if (!box)
            return clip;
        const std::vector<double> n = parseNumberList(*box);
        if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0))
            return std::nullopt;
        const std::string aspect(cssTrim(viewport.attr("preserveAspectRatio").value_or("xMidYMid meet")));
        if (aspect == "none") {
            clip = {};
            clip.add(n[0], n[1]);
            clip.add(n[0] + n[2], n[1] + n[3]);
            return clip;
        }
        const double sx = *width / n[2], sy = *height / n[3];
        const double scale = aspect.find("slice") != std::string::npos ? std::max(sx, sy) : std::min(sx, sy);
        const auto share = [&](const char* min, const char* max) {
            return aspect.find(min) != std::string::npos ? 0.0 : aspect.find(max) != std::string::npos ? 1.0 : 0.5;
        };
        const double w = *width / scale, h = *height / scale;
        const double x = n[0] - share("xMin", "xMax") * (w - n[2]), y = n[1] - share("YMin", "YMax") * (h - n[3]);
        clip = {};
        clip.add(x, y);
        clip.add(x + w, y + h);
        return clip;
    }

    // Whether what a viewport holds (in its own user units) reaches past it: the canvas
    // clips a symbol's and a marker's content at the viewport, librsvg draws it whole. The
    // viewport is `width` × `height` (0 when not known), its view box mapped into it.
    bool pastViewport(const SVGElement& viewport, double width, double height, double strokeWidth,
                      std::optional<double> inheritedWidth = std::nullopt) const
    {
        const std::optional<Extents> content = contentExtents(
            viewport, [this](std::string_view id) { return doc_.find(id); }, strokeWidth, inheritedWidth);
        if (!content)
            return true;
        if (content->outer.empty)
            return false;
        double x0 = 0, y0 = 0, x1 = width, y1 = height;
        if (const std::string* box = viewport.findAttr("viewBox")) {
            const std::vector<double> n = parseNumberList(*box);
            if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0))
                return true;
            // Sliced, the view box spills past a viewport of another aspect.
            if (viewport.attr("preserveAspectRatio").value_or("").find("slice") != std::string::npos &&
                !(width > 0 && height > 0 && std::abs(width / height - n[2] / n[3]) <= 1e-9 * (n[2] / n[3])))
                return true;
            x0 = n[0];
            y0 = n[1];
            x1 = n[0] + n[2];
            y1 = n[1] + n[3];
        } else if (!(width > 0 && height > 0)) {
            return true;
        }
        const Extent& o = content->outer;
        const double r = content->strokeReach, slack = 1e-6 * std::max(x1 - x0, y1 - y0);
        return o.x0 - r < x0 - slack || o.y0 - r < y0 - slack || o.x1 + r > x1 + slack || o.y1 + r > y1 + slack;
    }

    // The user size of the viewport an element stands in: its nearest nested svg's (its view
    // box, else its width and height), else the root's; 0 for a side not known.
    std::pair<double, double> standingViewport(const Context& own) const
    {
        if (!own.viewport)
            return {doc_.userWidth, doc_.userHeight};
        if (const auto box = viewBoxSize(*own.viewport))
            return *box;
        return {userLength(own.viewport->findAttr("width")).value_or(0),
                userLength(own.viewport->findAttr("height")).value_or(0)};
    }

    // Whether shares of a viewport reach what a use draws from above it: a stroke width, dash
    // array or dash offset it inherits in shares.
    static bool sharesPassedOn(const Context& own)
    {
        return own.strokeShare > 0 || usesUnit(own.dash.dashes, CSSToken::Kind::percentage) ||
               usesUnit(own.dash.offset, CSSToken::Kind::percentage);
    }

    // Whether an element or what it holds gives a length in shares of a viewport (a font size
    // is a share of another font size, an opacity of one), or a style sheet gives a stroke's in
    // shares.
    bool sharesInside(const SVGElement& element) const
    {
        for (const SheetRule& rule : rules_)
            for (const CSSDeclaration& d : rule.declarations)
                if (d.name.substr(0, 6) == "stroke" && usesUnit(d.value, CSSToken::Kind::percentage))
                    return true;
        const auto holds = [](const SVGElement& e, const auto& self) -> bool {
            // (Gradients, filters, masks, patterns and clip paths measure their own shares.)
            const std::string_view kind = localName(e.name);
            if (kind == "linearGradient" || kind == "radialGradient" || kind == "filter" || kind == "mask" ||
                kind == "pattern" || kind == "clipPath")
                return false;
            for (const SVGAttribute& a : e.attributes) {
                const auto length = [](std::string_view name) {
                    return name != "font-size" && name != "font" && name != "offset" &&
                           name.find("opacity") == std::string_view::npos;
                };
                if (a.name == "id" || a.name.find("href") != std::string::npos)
                    continue;
                if (a.name == "style") {
                    for (const CSSDeclaration& d : cssDeclarations(a.value))
                        if (length(d.name) && usesUnit(d.value, CSSToken::Kind::percentage))
                            return true;
                } else if (length(a.name) && usesUnit(a.value, CSSToken::Kind::percentage)) {
                    return true;
                }
            }
            for (const SVGNode& node : e.children)
                if (const SVGElement* child = node.asElement(); child && self(*child, self))
                    return true;
            return false;
        };
        return holds(element, holds);
    }

    // A symbol a use shows: its content within its viewport (the use's size, or the root's).
    Problem symbolViewport(const SVGElement& use, const Context& own) const
    {
        const std::optional<std::string_view> id = hrefTarget(use);
        const SVGElement* target = id ? doc_.find(*id) : nullptr;
        if (!target || localName(target->name) != "symbol")
            return std::nullopt;
        const double width = use.findAttr("width") ? userLength(use.findAttr("width")).value_or(0) : doc_.userWidth;
        const double height = use.findAttr("height") ? userLength(use.findAttr("height")).value_or(0) : doc_.userHeight;
        // The viewport the page measures shares in, and librsvg's: the symbol's view box, else
        // the page's the use's size (each side a share of the viewport the use stands in when
        // not given) and librsvg's the viewport the use stands in.
        const std::pair<double, double> standing = standingViewport(own);
        const std::pair<double, double> page{
            use.findAttr("width") ? userLength(use.findAttr("width")).value_or(0) : standing.first,
            use.findAttr("height") ? userLength(use.findAttr("height")).value_or(0) : standing.second};
        const auto box = viewBoxSize(*target);
        const bool sameShares = box || (standing.first > 0 && standing.second > 0 &&
                                         std::abs(page.first - standing.first) <= 1e-9 * standing.first &&
                                         std::abs(page.second - standing.second) <= 1e-9 * standing.second);
        // A stroke width the symbol's content inherits, though the use draws none itself
        // (found by the differential hunt: in shares, it was not passed on).
        double inheritedWidth = own.strokeWidth;
        if (!(inheritedWidth < 1e9) && sameShares && own.strokeShare > 0 && std::isfinite(own.strokeShare)) {
            const auto [w, h] = box ? *box : standing;
            inheritedWidth = own.strokeShare / 100 * std::sqrt((w * w + h * h) / 2);
        }
        if (pastViewport(*target, width, height, own.stroked ? own.strokeWidth : 0, inheritedWidth))
            return "a symbol whose content reaches past its viewport";
        // Found by the differential hunt: shares of a viewport in what the symbol draws, which
        // the page measures in the symbol's viewport and librsvg in the one the use stands in.
        if (!sameShares && (sharesPassedOn(own) || sharesInside(*target)))
            return "shares of a viewport in a symbol drawn at another size";
        // Found by the differential hunt (raster_structure_finds.h).
        if (symbolFilterFillsPastViewport(*target, width, height, [this](std::string_view id) { return doc_.find(id); }))
            return "a filter filling its region past a symbol's viewport";
        // Found by the differential hunt: the engines join strokes otherwise under an uneven
        // scale (as for a nested viewport).
        if (const auto box = viewBoxSize(*target);
            box && cssTrim(target->attr("preserveAspectRatio").value_or("")).substr(0, 4) == "none" &&
            !(width > 0 && height > 0 && std::abs(width * box->second - height * box->first) <= 1e-9 * width * box->second))
            return "a symbol's view box stretched unevenly into its viewport";
        return std::nullopt;
    }

    // A marker: its content within its viewport, and its view box centred in it when they
    // differ in aspect (the engines align it otherwise).
    Problem markerViewport(const SVGElement& marker, const Context& own) const
    {
        const auto side = [&](const char* name) {
            return marker.findAttr(name) ? userLength(marker.findAttr(name)).value_or(0) : 3.0;
        };
        const double width = side("markerWidth"), height = side("markerHeight");
        if (pastViewport(marker, width, height, own.stroked ? own.strokeWidth : 0))
            return "a marker whose content reaches past its viewport";
        if (const auto box = viewBoxSize(marker)) {
            const std::string align(cssTrim(marker.attr("preserveAspectRatio").value_or("")));
            const bool centred = align.empty() || align.rfind("xMidYMid", 0) == 0 || align.rfind("none", 0) == 0;
            if (!centred && std::abs(width * box->second - height * box->first) > 1e-9 * width * box->second)
                return "a marker's view box aligned off its centre";
        }
        return std::nullopt;
    }

    // Whether a transfer function of alpha can give more than 1 (the engines clamp it apart).
    static bool alphaAboveOne(const SVGElement& function)
    {
        const std::string type(cssTrim(function.attr("type").value_or("")));
        const auto number = [&](const char* name, double fallback) {
            return parseCNumber(cssTrim(function.attr(name).value_or(""))).value_or(fallback);
        };
        if (type == "linear")
            return std::max(number("intercept", 0), number("slope", 1) + number("intercept", 0)) > 1;
        if (type == "gamma")
            return std::max(number("offset", 0), number("amplitude", 1) + number("offset", 0)) > 1;
        if (type == "table" || type == "discrete") {
            const std::vector<double> values = parseNumberList(function.attr("tableValues").value_or(""));
            return std::any_of(values.begin(), values.end(), [](double v) { return v > 1; });
        }
        return false;
    }

    // Whether a path, line or point list has a segment of no length.
    static bool noLengthSegment(const SVGElement& element, std::string_view name)
    {
        if (name == "path")
            return hasSegmentOfNoLength(element.attr("d").value_or(""));
        if (name == "line")
            return element.attr("x1").value_or("0") == element.attr("x2").value_or("0") &&
                   element.attr("y1").value_or("0") == element.attr("y2").value_or("0");
        const std::vector<double> n = parseNumberList(element.attr("points").value_or(""));
        for (std::size_t k = 2; k + 1 < n.size(); k += 2)
            if (n[k] == n[k - 2] && n[k + 1] == n[k - 1])
                return true;
        return false;
    }

    // Markers turned with the path: the two engines turn them otherwise where a subpath
    // closes and where a new one starts.
    static Problem markerProblem(const SVGElement& element, std::string_view name, const Context& own)
    {
        if (!own.anyMarker)
            return std::nullopt;
        // The engines place a mid marker otherwise where one subpath ends and the next begins.
        if (const std::string* d = element.findAttr("d"); name == "path" && d &&
                                                           std::count_if(d->begin(), d->end(), [](char c) {
                                                               return c == 'M' || c == 'm';
                                                           }) > 1)
            return "markers on a path of several subpaths";
        if (!own.markers)
            return std::nullopt;
        if (noLengthSegment(element, name))
            return "turned markers at a segment of no length";
        if (name == "polygon")
            return "turned markers on a closed shape";
        if (name != "path")
            return std::nullopt;
        const std::string* d = element.findAttr("d");
        if (!d)
            return std::nullopt;
        const auto moves = std::count_if(d->begin(), d->end(), [](char c) { return c == 'M' || c == 'm'; });
        if (moves > 1 || d->find_first_of("zZ") != std::string::npos)
            return "turned markers on a closed path or on several subpaths";
        return std::nullopt;
    }

    // Whether a value holds a length in em (kind dimension) or a percentage: em is measured
    // from each engine's own default font size unless one is given.
    static bool usesUnit(std::string_view value, CSSToken::Kind kind)
    {
        if (value.find(kind == CSSToken::Kind::dimension ? "em" : "%") == std::string_view::npos)
            return false;
        const std::optional<std::vector<CSSToken>> tokens = cssTokens(value);
        return tokens && std::any_of(tokens->begin(), tokens->end(), [&](const CSSToken& t) {
                   return t.kind == kind && (kind != CSSToken::Kind::dimension || t.unit == "em");
               });
    }

    const Document& doc_;
    const std::vector<SheetRule>& rules_;
    std::set<std::string_view> given_; // the properties an element was given so far
    const SVGElement* maskedBy_ = nullptr; // the mask the element was given
    const SVGElement* clippedBy_ = nullptr; // the clip path the element was given
    const AdmittedEntries& entries_;
    bool sheetStrokes_ = false; // some style rule sets a stroke or its width
    bool sheetEvenOdd_ = false; // some style rule sets an even-odd clip rule
    // Blurs inside used elements and where the uses drawn directly place them.
    struct UsedBlur {
        std::string_view target;
        std::array<double, 6> sinceTarget;
        Extents extents;
        double touching;
    };
    std::vector<UsedBlur> usedBlurs_;
    // A mitred element a use or a resource draws (its target: the use's or the resource's id).
    struct UsedMitre {
        std::string_view target;
        std::array<double, 6> sinceTarget;
        const SVGElement* element;
        double limit;
        double strokeWidth;
    };
    std::vector<UsedMitre> usedMitres_, resourceMitres_;
    // A stroked element a use draws whose closed subpaths may be specks (closedSpeckBand()).
    struct UsedSpeck {
        std::string_view target;
        std::array<double, 6> sinceTarget;
        const SVGElement* element;
        bool capsDrawn, roundJoins;
    };
    std::vector<UsedSpeck> usedSpecks_;
    std::map<std::string, std::vector<std::array<double, 6>>, std::less<>> usePlacements_, contentPlacements_;
    // The uses inside each used element: the target each places and how, in the element's units.
    std::map<std::string_view, std::vector<std::pair<std::string_view, std::array<double, 6>>>> usesInTargets_;
    std::size_t throughUses_ = 0;
    double blur_ = 0, maxStretch_ = 1, useStretch_ = 0, reach_ = 0, directReach_ = 0, miterReach_ = 0;
    double useShrink_ = 1, smallestTile_ = 0, smallestUsedTile_ = 0;
    double smallestRepeatedTile_ = 0, smallestUsedRepeatedTile_ = 0;
    std::vector<PatternTile> patternTiles_;
    double quadraticHair_ = 0, quadraticUsedHair_ = 0;
    double curveEndScale_ = 0, curveEndUsedScale_ = 0;
    std::vector<AxisBox> stripeBoxes_; // opaque boxes along the axes met so far, in root units
    std::vector<JoinWedge> closingWedges_; // closing joins' wedges placed so far, halves in root units
    // The area of the miter tips a marker's or mask's placement moves across the limit, in the
    // root's user units.
    double mitreTips_ = 0;
    std::vector<RasterRoute::OwnOutlineClip> ownOutlineClips_;
    std::vector<std::vector<std::array<double, 4>>> ownOutlineEdges_; // their edges, in the root's units
    std::vector<const SVGElement*> ownOutlinePaths_;                  // the paths they are
    OpaqueCover cover_; // the opaque paint met
    HairCover hairCover_; // closing hairs, and the opaque paint above each
    struct ToldJoin {
        std::size_t hair = 0, layers = 0; // its place in hairCover_, and the paint met below it
        std::array<std::array<double, 2>, 2> points{}; // its wedge's middle and tip, from the view box's corner
    };
    std::vector<ToldJoin> toldJoins_;
    std::vector<ScaleBand> thinStrokes_, usedThinStrokes_;
    // The stretches of each nested viewport's edges along which a fill drawn so far lies.
    std::map<const SVGElement*, std::vector<EdgeStretch>> edgeFills_;
    std::vector<ThinFoldRow> thinFoldRows_;
    std::vector<HairlineStroke> hairlineStrokes_;
    std::vector<SampledRun> sampledRuns_;
    std::vector<EdgeLayer> edgeLayers_;
    // Opaque fills' sides near an axis and boxes, and the bands their rims part in (raster_light_rims.h).
    std::vector<RimSide> rimSides_;
    std::vector<RimBox> rimBoxes_;
    std::size_t rimPainted_ = 0;
    std::vector<ScaleBand> lightRims_;
    std::vector<FillCurve> fillCurves_;
    std::vector<ScaleBand> sharedCurves_;
    // The root's view box is centred in a picture of another aspect (as the page and librsvg
    // both place it unless told otherwise).
    bool centredRoot_ = [this] {
        const std::string aspect(cssTrim(doc_.root->attr("preserveAspectRatio").value_or("")));
        return aspect.empty() || aspect == "xMidYMid" || aspect == "xMidYMid meet";
    }();
    PaintBelow paintBelow_; // (the fills met so far, for the thin outlines over them)
    // The stroke paints of hairline strokes, and the fills painted (as written).
    std::vector<std::string_view> hairlinePaints_, paintColours_;
    // The own fill of each hairline stroke (as written; empty where none is surely opaque).
    std::vector<std::string_view> hairlineFills_;
    std::vector<TurnedBlur> turnedBlurs_;
    std::vector<BlurredThin> blurredThin_;
    std::vector<ThinAlpha> thinAlpha_;
    bool thinAlone_ = true, nestedSeen_ = false;
    std::vector<ScaleBand> hairEndPieces_;
    Problem curveProblem_;
};

// The rules of the document's style sheets, each admitted; what they say about text.
struct Sheets {
    std::deque<std::string> texts; // what the rules' views read
    std::vector<SheetRule> rules;
    bool markers = false;
    Problem problem;
};

void readSheets(const std::vector<const SVGElement*>& styles, const Document& doc, const AdmittedEntries& entries,
                Sheets& out)
{
    for (const SVGElement* style : styles) {
        const std::string* media = style->findAttr("media");
        if (media && !mediaAlwaysApplies(*media))
            continue; // the walk routes it
        std::string text;
        for (const SVGNode& child : style->children) {
            if (child.kind == SVGNode::Kind::text || child.kind == SVGNode::Kind::cdata)
                text += child.text;
            else if (child.kind == SVGNode::Kind::element) {
                out.problem = "markup inside a style sheet";
                return;
            }
        }
        if (cssTrim(text).empty())
            continue;
        const std::string& kept = out.texts.emplace_back(std::move(text));
        const std::optional<std::vector<CSSRule>> rules = cssRules(kept);
        if (!rules) {
            out.problem = "a style sheet whose rules do not end";
            return;
        }
        for (const CSSRule& rule : *rules) {
            if (!rule.prelude.empty() && rule.prelude.front() == '@') {
                // Rules for the dark scheme apply in neither engine's export.
                if (rule.block && mediaDarkOnly(rule.prelude)) {
                    entries.use("@media (prefers-color-scheme: dark) rules (applied by neither engine in an export)");
                    continue;
                }
                if ((out.problem = admitAtRule(rule.prelude, rule.block, entries)))
                    return;
                continue;
            }
            if (!rule.block || rule.prelude.empty()) {
                out.problem = "a style rule that does not read";
                return;
            }
            std::vector<CSSDeclaration> declarations = cssDeclarations(rule.body);
            for (const CSSDeclaration& d : declarations) {
                if (d.malformed) {
                    out.problem = "a style rule whose declarations do not read";
                    return;
                }
                if (d.important)
                    entries.use("!important");
                if ((out.problem = droppedImportant(d)))
                    return;
                // Checked here with no element; the walk checks each against what it may reach.
                if ((out.problem = admitProperty(d.name, d.value, Written::css, "g", entries)))
                    return;
            }
            const std::vector<std::string_view> selectors = splitOutside(rule.prelude, ',');
            for (const std::string_view selector : selectors) {
                if ((out.problem = admitSelector(selector, entries)))
                    return;
                const std::string_view subject = selectorSubject(selector);
                out.rules.push_back({subject, declarations,
                                     subject == cssTrim(selector) && subject.find_first_of("[:\\") == std::string_view::npos,
                                     selectorSpecificity(selector)});
            }
            entries.use("style sheet rule");
            for (const CSSDeclaration& d : declarations) {
                if (d.name == "marker" || d.name == "marker-start" || d.name == "marker-mid" || d.name == "marker-end")
                    if (const std::optional<std::string> target = urlTarget(d.value))
                        out.markers = out.markers || doc.turnedMarkers.count(*target) > 0;
            }
        }
    }
}

// The route of a document as read (`parsed`), `measure` giving what a page would take to
// draw it.
template <class Measure>
RasterRoute judgeParsed(const SVGDocument& parsed, const Measure& measure, const AdmittedEntries& entries)
{
    if (!parsed.root || localName(parsed.root->name) != "svg")
        return RasterRoute::web("the root is not an svg element");
    // (The parser lifts any "<?xml…?>" out as the declaration, a style sheet link too.)
    const bool declaration = !parsed.xmlDeclaration ||
                             (parsed.xmlDeclaration->size() > 5 && cssSpace((*parsed.xmlDeclaration)[5]));
    if (!declaration)
        return RasterRoute::web("a processing instruction");
    for (const std::vector<SVGNode>* nodes : {&parsed.prolog, &parsed.epilog})
        for (const SVGNode& node : *nodes)
            if (node.kind == SVGNode::Kind::pi)
                return RasterRoute::web("a processing instruction");
    // Both engines apply the defaults; the reading above holds only what start tags write.
    if (parsed.doctype && doctypeDeclaresAttributes(*parsed.doctype))
        return RasterRoute::web("attribute defaults declared in the doctype");
    if (parsed.doctype)
        entries.use("document type declaration");
    const DisplayBudget budget = measure();
    if (!budget.fits())
        return RasterRoute::web("the canvas refuses it as too large to display");
    if (budget.useCycle)
        return RasterRoute::web("a use that leads back to itself");

    // Sized one way only, the engines give the other side apart.
    if (!parsed.root->hasAttr("viewBox") && parsed.root->hasAttr("width") != parsed.root->hasAttr("height"))
        return RasterRoute::web("a root given only one of its width and height and no view box");
    Document doc;
    doc.root = parsed.root.get();
    if (const auto box = viewBoxSize(*parsed.root)) {
        doc.userWidth = box->first;
        doc.userHeight = box->second;
        const std::vector<double> n = parseNumberList(*parsed.root->findAttr("viewBox"));
        doc.rootBox = std::array<double, 4>{n[0], n[1], n[2], n[3]};
        const std::optional<double> width = userLength(parsed.root->findAttr("width")),
                                    height = userLength(parsed.root->findAttr("height"));
        doc.edgesKnown = n[0] == 0 && n[1] == 0 &&
                         (!width || !height || std::abs(*width * n[3] - *height * n[2]) <= 1e-9 * *width * n[3]);
        // Found by the differential hunt: a view box sliced to the size shows only part of it.
        if (width && height)
            doc.rootBox = shownPartOfTheViewBox(*doc.rootBox, *width, *height, parsed.root->attr("preserveAspectRatio").value_or(""));
    } else {
        doc.userWidth = userLength(parsed.root->findAttr("width")).value_or(0);
        doc.userHeight = userLength(parsed.root->findAttr("height")).value_or(0);
        if (doc.userWidth > 0 && doc.userHeight > 0)
            doc.rootBox = std::array<double, 4>{0, 0, doc.userWidth, doc.userHeight};
        doc.edgesKnown = doc.rootBox.has_value();
    }
    std::vector<const SVGElement*> styles;
    collect(*parsed.root, doc, styles, 0);
    for (const OwnClipMask& masked : ownClipMasks(*parsed.root))
        doc.ownClipsMasked.insert(masked.element);
    Sheets sheets;
    readSheets(styles, doc, entries, sheets);
    if (sheets.problem)
        return RasterRoute::web(*sheets.problem);
    Walk walk(doc, sheets.rules, entries);
    walk.noteSheets();
    Context start;
    start.root = true;
    start.markers = sheets.markers;
    const Scope top;
    if (Problem p = walk.visit(*parsed.root, start, top, 0))
        return RasterRoute::web(*p);
    walk.placeNestedUses();
    walk.specksWherePlaced();
    if (Problem p = walk.blurThroughUses())
        return RasterRoute::web(*p);
    // Found by the differential hunt: mitres moved across the limit where a use or a resource places them.
    if (Problem p = walk.mitresWherePlaced())
        return RasterRoute::web(*p);
    if (walk.curveProblem())
        return RasterRoute::web(*walk.curveProblem());
    RasterRoute route = RasterRoute::native();
    route.blurDeviation = walk.widestBlur();
    route.coordinateReach = walk.coordinateReach();
    route.miterReach = walk.miterReach();
    route.directReach = walk.directReach();
    route.smallestTile = walk.smallestTile();
    route.smallestRepeatedTile = walk.smallestRepeatedTile();
    route.patternTiles = walk.patternTiles();
    route.quadraticHair = walk.quadraticHair();
    route.curveEndScale = walk.curveEndScale();
    route.ownOutlineClips = walk.ownOutlineClips();
    route.thinStrokes = walk.thinStrokes();
    route.thinFoldRows = walk.thinFoldRows();
    route.turnedBlurs = walk.turnedBlurs();
    route.blurredThin = walk.blurredThin();
    route.thinAlpha = walk.thinAlpha();
    route.hairEndPieces = walk.hairEndPieces();
    route.hairlineStrokes = walk.hairlineStrokes();
    route.edgeLayers = walk.edgeLayers();
    route.lightRims = walk.lightRims();
    route.sharedCurves = walk.sharedCurves();
    route.sampledRuns = walk.sampledRuns();
    measureHairlineNeighbours(route.hairlineStrokes);
    route.userWidth = doc.userWidth;
    route.userHeight = doc.userHeight;
    return route;
}

RasterRoute judge(std::string_view svg, const AdmittedEntries& entries)
{
    SVGDocument parsed;
    try {
        parsed = SVGParser().parse(svg);
    } catch (const SVGParseError&) {
        return RasterRoute::web("the text is not read as a well-formed SVG document");
    }
    return judgeParsed(parsed, [svg] { return measureDisplayBudget(svg); }, entries);
}

} // namespace

bool RasterRoute::nativeAt(int width, int height) const
{
    if (engine != RasterEngine::native)
        return false;
    // Pixels per user unit; without a user size, as if the drawing were one unit wide.
    const bool sized = userWidth > 0 && userHeight > 0;
    const double scale = sized ? std::max(width / userWidth, height / userHeight) : std::max(width, height);
    if (coordinateReach * scale > kNativeCoordinateLimit || directReach * scale > kNativeDirectCoordinateLimit)
        return false;
    if (miterReach * scale > kMiterReachPixels)
        return false;
    if (smallestTile > 0) {
        // Pixels per user unit along the axis that shrinks most.
        const double least = sized ? std::min(width / userWidth, height / userHeight) : std::min(width, height);
        if (smallestTile * least < kNativeTileLimit)
            return false;
        if (smallestRepeatedTile > 0 && smallestRepeatedTile * least < kNativeRepeatedTileLimit)
            return false;
    }
    if (curveEndScale > 0 && scale >= curveEndScale)
        return false;
    // (A stroke's width in pixels follows the scale the view box is drawn at: the lesser.)
    const double drawn = sized ? std::min(width / userWidth, height / userHeight) : std::min(width, height);
    // Found by the differential hunt: thin content in a tile resampled to whole pixels.
    for (const PatternTile& tile : patternTiles)
        if (patternTileParts(tile, drawn, sized ? userWidth * userHeight : 1))
            return false;
    for (const ScaleBand& band : thinStrokes)
        if (drawn >= band.from && drawn <= band.upTo)
            return false;
    if (!thinFoldRows.empty() && thinFoldRowsPart(thinFoldRows, drawn, width, height))
        return false;
    for (const TurnedBlur& blur : turnedBlurs)
        if (turnedBlurParts(blur, drawn))
            return false;
    for (const BlurredThin& blur : blurredThin)
        if (blurredThinParts(blur, drawn))
            return false;
    if (!thinAlpha.empty() && thinAlphaParts(thinAlpha, drawn, width, height))
        return false;
    for (const ScaleBand& band : hairEndPieces)
        if (drawn >= band.from && drawn <= band.upTo)
            return false;
    // Found by the differential hunt (raster_hairline_rows.h): thin curved outlines, as real
    // flags draw their emblems.
    if (!hairlineStrokes.empty() && hairlineCurvesPart(hairlineStrokes, drawn))
        return false;
    // (The view box is drawn in the middle of the picture.)
    if (sized && !hairlineStrokes.empty() &&
        hairlineRowsPart(hairlineStrokes, drawn, (width - userWidth * drawn) / 2, (height - userHeight * drawn) / 2,
                         width, height))
        return false;
    // Found by judging real files (raster_letterbox_edges.h): layers along an edge left an eighth of a row.
    if (sized && letterboxEdgesPart(edgeLayers, userWidth, userHeight, width, height))
        return false;
    // Found by judging real files (raster_clipped_edges.h): layers clipped on a letterboxed edge.
    if (sized && clippedEdgeRowsPart(edgeLayers, userWidth, userHeight, width, height))
        return false;
    // Found by the differential hunt (raster_sampled_rows.h): dark strokes a little over a pixel
    // wide whose sides' edges fall where the page's rows of samples part from librsvg's.
    if (sized && !sampledRuns.empty() &&
        sampledRowsPart(sampledRuns, drawn, (width - userWidth * drawn) / 2, (height - userHeight * drawn) / 2))
        return false;
    // Found by judging real files (raster_light_rims.h): a light rim between a hairline outline and darker paint.
    for (const ScaleBand& band : lightRims)
        if (drawn >= band.from && drawn <= band.upTo)
            return false;
    // Found by judging real files (raster_shared_curves.h): a concave fill on a lighter fill's curved edge.
    for (const ScaleBand& band : sharedCurves)
        if (drawn >= band.from && drawn <= band.upTo)
            return false;
    if (quadraticHair > 0) {
        const double least = sized ? std::min(width / userWidth, height / userHeight) : std::min(width, height);
        if (quadraticHair * least < kQuadraticHairPixels)
            return false;
    }
    // A shape clipped by its own outline parts while it spans less than a few pixels across,
    // but not once it is thinner than a tenth of one or covers less than a pixel: the most
    // its drawing can change is then too little to see. Its edges lose at most a sixth of a
    // pixel's alpha per pixel of their length (and no more than it covers), which counts
    // while that is a share of the picture; the stretches of edge lying well inside opaque
    // paint below lose none.
    if (!ownOutlineClips.empty()) {
        const double least = sized ? std::min(width / userWidth, height / userHeight) : std::min(width, height);
        const bool masking = masksOwnClipsAt(width, height);
        double lost = 0;
        for (const OwnOutlineClip& c : ownOutlineClips) {
            if (!(c.masked && masking) && c.thinnest * least < kOwnOutlineClipPixels &&
                c.widest * scale > kOwnOutlineSliverPixels && c.area * scale * scale >= 1)
                return false;
            double hidden = 0;
            for (const CoveredEdge& piece : c.covered)
                hidden += piece.depth * least >= kOwnOutlineCoverPixels ? piece.length : 0;
            // The stretches along other opaque paint's border lose half as much.
            const double shared = sharedBorderPixels(c.along, least, kOwnOutlineCoverPixels) / least / 2;
            const double edges = std::min(std::max(0.0, c.edge - hidden - shared) * scale / 6, c.area * scale * scale);
            // Handed as a mask, librsvg loses what the canvas loses but for a residue along the
            // edges, seen in small pictures (kMaskedOwnOutlineResidue, raster_editor_files.h).
            if (c.masked && masking) {
                lost += edges * kMaskedOwnOutlineResidue;
                continue;
            }
            lost += edges;
            // Found measuring editors' files: a straight side along an axis off the grid.
            lost += c.axisSides * scale * 5 / 6;
        }
        if (lost > kOwnOutlineAlphaShare * width * height)
            return false;
    }
    if (blurDeviation <= 0)
        return true;
    return sized && blurDeviation * scale <= kNativeBlurLimit;
}

bool RasterRoute::masksOwnClipsAt(int width, int height) const
{
    if (std::max(width, height) > kMaskedOwnClipLargestSide)
        return false;
    const bool sized = userWidth > 0 && userHeight > 0;
    const double scale = sized ? std::max(width / userWidth, height / userHeight) : std::max(width, height);
    const double least = sized ? std::min(width / userWidth, height / userHeight) : std::min(width, height);
    // Where nativeAt would send the clip away by its thinness.
    return std::any_of(ownOutlineClips.begin(), ownOutlineClips.end(), [&](const OwnOutlineClip& c) {
        return c.masked && c.thinnest * least < kOwnOutlineClipPixels && c.widest * scale > kOwnOutlineSliverPixels &&
               c.area * scale * scale >= 1;
    });
}

bool RasterRoute::masksOwnClips() const
{
    return std::any_of(ownOutlineClips.begin(), ownOutlineClips.end(), [](const OwnOutlineClip& c) { return c.masked; });
}

RasterRoute chooseRasterEngine(std::string_view svg)
{
    try {
        return judge(svg, AdmittedEntries());
    } catch (const std::exception& error) {
        return RasterRoute::web(std::string("the document could not be judged: ") + error.what());
    }
}

RasterRoute chooseRasterEngine(const SVGDocument& document)
{
    try {
        return judgeParsed(document, [&document] { return measureDisplayBudget(*document.root); }, AdmittedEntries());
    } catch (const std::exception& error) {
        return RasterRoute::web(std::string("the document could not be judged: ") + error.what());
    }
}

std::set<std::string> rasterRouteEntries(std::string_view svg)
{
    std::set<std::string> used;
    try {
        if (judge(svg, AdmittedEntries(&used)).engine != RasterEngine::native)
            used.clear();
    } catch (const std::exception&) {
        used.clear();
    }
    return used;
}

} // namespace norv
