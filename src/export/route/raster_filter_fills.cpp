/*
 * Checks a filter, or an element that is filtered, for combinations the engines draw differently,
 * and returns a reason text or nullopt. The checks that depend on what flows into a primitive hand
 * a visitor to followFills, which walks the primitives in order and tracks what each result is
 * made of. The checks that need only a primitive's presence or attributes scan the list from
 * primitives() directly. The rest work on geometry, CSS function text or the view box without
 * looking into a filter. No state outlives a call, so the checks can run in any order.
 */
#include "export/route/raster_filter_fills.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace norv {
namespace {

// The primitives of a filter, in order.
std::vector<const SVGElement*> primitives(const SVGElement& filter)
{
    // The pointers are borrowed from the filter's direct children, so the filter must stay alive
    // and unchanged while the list is used.
    std::vector<const SVGElement*> out;
    for (const SVGNode& node : filter.children)
        if (const SVGElement* e = node.asElement())
            out.push_back(e);
    return out;
}

// What a primitive's results are made of, followed through a filter: whether each fills the
// region, whether lighting or noise made it, and whether it carries the colours of what the
// filter is given (SourceGraphic).
struct Made {
    // The flags are independent and may be set together. All false stands for a result about which
    // nothing is claimed, which makes the checks built on them stay silent.
    bool fills = false, lit = false, noise = false, transfer = false, drawing = false;
};

// Whether a component transfer's alpha function raises transparent pixels (maps 0 above 0):
// it then fills the region.
bool raisesTransparent(const SVGElement& transfer)
{
    for (const SVGNode& node : transfer.children) {
        const SVGElement* f = node.asElement();
        if (!f || localName(f->name) != "feFuncA")
            continue;
        // The string is kept in a local because `type` is a view; trimming the temporary directly
        // would leave the view dangling.
        const std::string written = f->attr("type").value_or("identity");
        const std::string_view type = cssTrim(written);
        const auto number = [&](const char* name) { return parseNumberList(f->attr(name).value_or("")); };
        if (type == "linear")
            return !number("intercept").empty() && number("intercept").front() > 0;
        // Alpha 0 maps to the first entry of the table, so only that one matters: "0.2 1" raises
        // transparent pixels to 0.2, while "0 1" leaves them.
        if (type == "table" || type == "discrete")
            return !number("tableValues").empty() && number("tableValues").front() > 0;
        if (type == "gamma")
            return !number("offset").empty() && number("offset").front() > 0;
    }
    return false;
}

// Whether a colour matrix adds to alpha (its alpha row's offset above 0): it raises
// transparent pixels as an alpha transfer does.
bool matrixRaisesTransparent(const SVGElement& matrix)
{
    if (cssTrim(matrix.attr("type").value_or("matrix")) != "matrix")
        return false;
    // The matrix is four rows of five numbers, so index 19 is the constant added to alpha. A list
    // of any other length is not judged and gives false.
    const std::vector<double> values = parseNumberList(matrix.attr("values").value_or(""));
    return values.size() == 20 && values[19] > 0;
}

// Walks a filter's primitives, giving `visit` each with what its input (`in`, or the
// result before it) is made of.
template <typename Visit>
void followFills(const SVGElement& filter, Visit&& visit)
{
    // The keys are views into the filter's own `result` attributes, so the filter must not change
    // during the walk.
    std::vector<std::pair<std::string_view, Made>> named;
    Made last; // SourceGraphic before the first primitive
    last.drawing = true;
    const auto lookup = [&](const std::string* in) -> Made {
        if (!in)
            return last;
        // Searching from the back lets a later result hide an earlier one of the same name. A name
        // no earlier primitive gave falls through to the plain inputs below, where only
        // SourceGraphic sets a flag.
        const std::string_view name = cssTrim(*in);
        for (auto it = named.rbegin(); it != named.rend(); ++it)
            if (it->first == name)
                return it->second;
        Made given; // SourceGraphic, SourceAlpha and the like
        given.drawing = name == "SourceGraphic";
        return given;
    };
    for (const SVGElement* p : primitives(filter)) {
        const std::string_view kind = localName(p->name);
        const Made input = lookup(p->findAttr("in"));
        // The visitor runs before this primitive's own result is worked out, so it sees only what
        // flows in. For a flood followed by a blur, the blur's visit gets `fills` set by the
        // flood.
        visit(*p, kind, input);
        // A primitive of a kind not handled below keeps every flag false, which ends the tracking
        // along that branch.
        Made out;
        if (kind == "feFlood") {
            out.fills = true;
        } else if (kind == "feTurbulence") {
            out.fills = out.noise = true;
        } else if (kind == "feDiffuseLighting" || kind == "feSpecularLighting") {
            out.fills = out.lit = true;
        } else if (kind == "feOffset" || kind == "feGaussianBlur" || kind == "feColorMatrix" ||
                   kind == "feComponentTransfer") {
            // These pass their input's flags on, so a flood that is offset and then blurred still
            // reaches the blur as a fill.
            out = input;
            if (kind == "feComponentTransfer" && raisesTransparent(*p))
                out.fills = out.transfer = true;
        } else if (kind == "feMerge") {
            for (const SVGNode& node : p->children)
                if (const SVGElement* m = node.asElement()) {
                    // `last` changes only after the whole merge, so a node without `in` reads the
                    // result before the merge and not the node before it.
                    const Made in = lookup(m->findAttr("in"));
                    out.fills = out.fills || in.fills;
                    out.lit = out.lit || in.lit;
                    out.noise = out.noise || in.noise;
                    out.transfer = out.transfer || in.transfer;
                    out.drawing = out.drawing || in.drawing;
                }
        } else if (kind == "feBlend" || (kind == "feComposite" && cssTrim(p->attr("operator").value_or("over")) != "in" &&
                                         cssTrim(p->attr("operator").value_or("over")) != "atop")) {
            // Either input may fill the region through the other.
            const Made second = lookup(p->findAttr("in2"));
            // A flood laid over SourceGraphic, for example, comes out with both `fills` and
            // `drawing` set.
            out.fills = input.fills || second.fills;
            out.lit = input.lit || second.lit;
            out.noise = input.noise || second.noise;
            out.transfer = input.transfer || second.transfer;
            out.drawing = input.drawing || second.drawing;
        } else if (kind == "feComposite") {
            // Only `drawing` survives here: a flood composited `in` a shape and then blurred no
            // longer counts as a fill.
            out.drawing = input.drawing;
        }
        // (A composite `in` or `atop` cuts its input to the shape of its second.)
        last = out;
        if (const std::string* result = p->findAttr("result"))
            named.emplace_back(cssTrim(*result), out);
    }
}

// Either the attribute or the style is enough, without settling which of them wins, because the
// caller asks only whether sRGB may be in use.
bool saysSRGB(const SVGElement& element)
{
    const auto srgb = [](std::string_view value) {
        std::string lower(cssTrim(value));
        // The cast to unsigned char is needed because std::tolower is undefined for negative char
        // values.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return lower == "srgb";
    };
    if (const std::string* v = element.findAttr("color-interpolation-filters"); v && srgb(*v))
        return true;
    if (const std::string* style = element.findAttr("style"))
        for (const CSSDeclaration& d : cssDeclarations(*style))
            if (cssTrim(d.name) == "color-interpolation-filters" && srgb(d.value))
                return true;
    return false;
}

// The elements from `from` down to `target` (both included); empty when target is not there.
bool pathTo(const SVGElement& from, const SVGElement& target, std::vector<const SVGElement*>& path)
{
    // The element is pushed before its children are tried and popped when none leads to the
    // target, so a failed search leaves `path` as it was.
    path.push_back(&from);
    if (&from == &target)
        return true;
    for (const SVGNode& node : from.children)
        if (const SVGElement* e = node.asElement(); e && pathTo(*e, target, path))
            return true;
    path.pop_back();
    return false;
}

} // namespace

std::array<double, 4> shownPartOfTheViewBox(const std::array<double, 4>& box, double width, double height,
                                            std::string_view aspect)
{
    const std::string_view a = cssTrim(aspect);
    // The negated comparisons also catch NaN, and they keep zero sizes out of the divisions below.
    if (a.find("slice") == std::string_view::npos || a.find("none") != std::string_view::npos || !(width > 0) ||
        !(height > 0) || !(box[2] > 0) || !(box[3] > 0))
        return box;
    // Sliced: the box is scaled to cover the picture, and the picture shows this much of it.
    const double scale = std::max(width / box[2], height / box[3]);
    const double shownWidth = width / scale, shownHeight = height / scale;
    const auto share = [&](std::string_view min, std::string_view max) {
        return a.find(min) != std::string_view::npos ? 0.0 : a.find(max) != std::string_view::npos ? 1.0 : 0.5;
    };
    // A box of 0 0 100 50 in a 100 × 100 picture with "xMidYMid slice" has scale max(1, 2) = 2, so
    // 50 × 50 units show. The spare 50 units of width are halved, giving 25 0 50 50.
    return {box[0] + (box[2] - shownWidth) * share("xMin", "xMax"), box[1] + (box[3] - shownHeight) * share("YMin", "YMax"),
            shownWidth, shownHeight};
}

std::optional<std::string> regionFillBlurredOrShifted(const SVGElement& filter)
{
    std::optional<std::string> found;
    // The walk cannot be stopped early, so testing `found` keeps the first reason and skips the
    // later ones.
    followFills(filter, [&](const SVGElement&, std::string_view kind, const Made& input) {
        if (found || !input.fills)
            return;
        if (kind == "feGaussianBlur")
            found = "a blur of a region the filter fills (flood, noise or lighting)";
        else if (kind == "feOffset" && input.lit)
            found = "a filter that shifts the region its lighting fills";
        else if (kind == "feOffset" && input.transfer)
            found = "a filter that shifts the region an alpha transfer fills";
    });
    return found;
}

std::optional<std::string> noiseLit(const SVGElement& filter)
{
    std::optional<std::string> found;
    // The noise flag passes through blurs, offsets, colour matrices and merges, so noise softened
    // before it is lit is told too.
    followFills(filter, [&](const SVGElement&, std::string_view kind, const Made& input) {
        if (!found && input.noise && (kind == "feDiffuseLighting" || kind == "feSpecularLighting"))
            found = "lighting of noise";
    });
    return found;
}

std::optional<std::string> noiseAlphaRaised(const SVGElement& filter)
{
    std::optional<std::string> found;
    followFills(filter, [&](const SVGElement& p, std::string_view kind, const Made& input) {
        if (!found && input.noise && kind == "feComponentTransfer" && raisesTransparent(p))
            found = "noise whose transparent pixels an alpha transfer raises";
    });
    return found;
}

std::optional<std::string> drawingAlphaRaised(const SVGElement& filter)
{
    std::optional<std::string> found;
    // The walk starts with `drawing` set, so a first primitive without `in` counts as reading
    // SourceGraphic, while one reading SourceAlpha does not.
    followFills(filter, [&](const SVGElement& p, std::string_view kind, const Made& input) {
        if (!found && input.drawing &&
            ((kind == "feComponentTransfer" && raisesTransparent(p)) ||
             (kind == "feColorMatrix" && matrixRaisesTransparent(p))))
            found = "a filter raising the transparent pixels of what it is given (the colours of a shape's faintest "
                    "edge pixels come out of each engine's rounding)";
    });
    return found;
}

std::optional<std::string> blurOfNoDeviationInSRGB(const SVGElement& root, const SVGElement& filter, bool sheets)
{
    bool srgb = sheets;
    // When a style sheet already says sRGB, the search through the tree is skipped. Otherwise
    // every element from the root down to the filter itself is asked.
    if (!srgb) {
        std::vector<const SVGElement*> above;
        if (pathTo(root, filter, above))
            srgb = std::any_of(above.begin(), above.end(), [](const SVGElement* e) { return saysSRGB(*e); });
    }
    for (const SVGElement* p : primitives(filter)) {
        if (localName(p->name) != "feGaussianBlur")
            continue;
        // A list without numbers leaves this true, as does "0 0"; "0 2" blurs along one axis and
        // is passed over.
        bool none = true;
        for (const double n : parseNumberList(p->attr("stdDeviation").value_or("")))
            none = none && n == 0;
        if (none && (srgb || saysSRGB(*p)))
            return std::string("a blur of no deviation in sRGB (librsvg passes its input on uncut by the region)");
    }
    return std::nullopt;
}

std::optional<std::string> filteredWhollyOutsideInAGroup(const SVGElement& root, const SVGElement& element,
                                                         const Extents& extents, const std::array<double, 6>& ctm,
                                                         const std::array<double, 4>& box)
{
    if (extents.outer.empty)
        return std::nullopt;
    for (const SVGNode& node : root.children)
        if (node.asElement() == &element)
            return std::nullopt;
    const double r = extents.strokeReach;
    Extent mapped;
    // All four corners are mapped, since after a turn or skew any of them may lie furthest out.
    // The stroke's reach is added before mapping so that `ctm` scales it as well.
    for (const double x : {extents.outer.x0 - r, extents.outer.x1 + r})
        for (const double y : {extents.outer.y0 - r, extents.outer.y1 + r})
            mapped.add(ctm[0] * x + ctm[2] * y + ctm[4], ctm[1] * x + ctm[3] * y + ctm[5]);
    // (Touching the box from outside counts: the canvas leaves out what shares no area with it.)
    if (mapped.x1 <= box[0] || mapped.y1 <= box[1] || mapped.x0 >= box[0] + box[2] || mapped.y0 >= box[1] + box[3])
        return std::string("a filtered shape wholly outside the picture, inside a group (the canvas leaves it out)");
    return std::nullopt;
}

std::optional<std::string> cssBlurMixingPaints(std::string_view functions, std::string_view element, bool filled,
                                               bool stroked, bool paintServer)
{
    bool blurs = false;
    for (const std::string_view part : splitOutside(functions, ' ')) {
        const std::string_view item = cssTrim(part);
        const std::size_t open = item.find('(');
        if (open == std::string_view::npos)
            continue;
        const std::string_view kind = item.substr(0, open);
        // Without a closing bracket the count wraps to a huge number, and substr then simply stops
        // at the end of the text.
        const std::string_view inside = item.substr(open + 1, item.rfind(')') - open - 1);
        // The lengths inside: blur()'s radius, or drop-shadow()'s offsets and radius.
        std::vector<double> lengths;
        // Pieces that are not lengths are skipped, so a colour does not shift the positions:
        // drop-shadow(2px 2px 3px black) gives 2, 2, 3, and the third is the blur radius.
        for (const std::string_view piece : splitOutside(inside, ' '))
            if (const std::optional<Length> l = readLength(cssTrim(piece)))
                lengths.push_back(l->number);
        if ((kind == "blur" && !lengths.empty() && lengths[0] > 0) ||
            (kind == "drop-shadow" && lengths.size() >= 3 && lengths[2] > 0))
            blurs = true;
    }
    if (!blurs)
        return std::nullopt;
    // Any name outside this list, such as a group or text, is treated as possibly holding several
    // paints, whatever the other arguments say.
    const bool shape = element == "rect" || element == "circle" || element == "ellipse" || element == "line" ||
                       element == "polyline" || element == "polygon" || element == "path";
    if (!shape || (filled && stroked) || paintServer)
        return std::string("a CSS blur over more than one paint (the canvas mixes them in sRGB, librsvg in linear light)");
    return std::nullopt;
}

std::optional<std::string> noiseShrunk(const SVGElement& filter, double shrink)
{
    // The limit itself is not told, nor is a NaN shrink. 5e-5 is one part in 20,000, the figure in
    // the reason, so the two must change together.
    if (!(shrink < kNoiseShrinkLimit))
        return std::nullopt;
    for (const SVGElement* p : primitives(filter))
        if (localName(p->name) == "feTurbulence")
            return std::string("noise shrunk more than 20,000 times");
    return std::nullopt;
}

std::optional<std::string> noiseStepped(const SVGElement& filter)
{
    std::optional<std::string> found;
    // The input must already carry noise, and a discrete function on one channel is enough,
    // whichever channel it is.
    followFills(filter, [&](const SVGElement& p, std::string_view kind, const Made& input) {
        if (found || !input.noise || kind != "feComponentTransfer")
            return;
        for (const SVGNode& node : p.children)
            if (const SVGElement* f = node.asElement(); f && cssTrim(f->attr("type").value_or("")) == "discrete")
                found = "noise through a discrete transfer";
    });
    return found;
}

std::optional<std::string> noiseShifted(const SVGElement& filter, const std::array<double, 6>& ctm)
{
    // Only the shift entries of the matrix are read, so a plain scale or a turn about the origin
    // gives no reason.
    if (ctm[4] == 0 && ctm[5] == 0)
        return std::nullopt;
    for (const SVGElement* p : primitives(filter))
        if (localName(p->name) == "feTurbulence")
            return std::string("noise moved by a transform's shift");
    return std::nullopt;
}

} // namespace norv
