// Basic shapes to path commands.
#include "geometry/shape_synthesizer.h"
#include "base/text_trim.h"

#include "document/svg_document.h"

#include <algorithm>
#include <cmath>

namespace norv::ShapeSynthesizer {

namespace {

// Strict whole-text number; a value that is not finite has no geometry and counts as absent.
std::optional<double> strictNumber(std::string_view text)
{
    auto v = parseCNumber(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

double number(const SVGElement& e, std::string_view name)
{
    const std::string* value = e.findAttr(name);
    if (!value)
        return 0;
    // Trimming comes first because the number must fill the whole text. Absent and unreadable
    // values both become 0, which for a width, height or radius means that nothing is drawn.
    return strictNumber(trimSpaceSeparatorsAndTabs(*value)).value_or(0);
}

// Keeps an absent value apart from a given 0, which number() cannot do. rectCommands needs the
// difference to decide whether one radius takes over the other.
std::optional<double> untrimmedNumber(const SVGElement& e, std::string_view name)
{
    const std::string* value = e.findAttr(name);
    return value ? strictNumber(*value) : std::nullopt;
}

void appendArc(std::vector<PathCommand>& out, double x1, double y1, double x2, double y2, double rx,
               double ry, bool largeArc, bool sweep)
{
    // Rotation is 0 because these shapes are aligned to the axes. The conversion may yield several
    // curves, a line or nothing, so the whole result is appended.
    auto arc = ArcToBezier::arcToCubic(x1, y1, x2, y2, rx, ry, 0, largeArc, sweep);
    out.insert(out.end(), arc.begin(), arc.end());
}

std::vector<PathCommand> rectCommands(const SVGElement& e)
{
    const double x = number(e, "x"), y = number(e, "y");
    const double w = number(e, "width"), h = number(e, "height");
    auto rxGiven = untrimmedNumber(e, "rx");
    auto ryGiven = untrimmedNumber(e, "ry");
    // One given radius serves for both axes. After these two steps either both are set or neither
    // is, which is why testing rxGiven below is enough before reading ryGiven.
    if (rxGiven && !ryGiven)
        ryGiven = rxGiven;
    if (ryGiven && !rxGiven)
        rxGiven = ryGiven;
    if (w <= 0 || h <= 0)
        return {};
    // A radius of 0 or less on either axis makes all corners square, so rx 5 with ry 0 gives the
    // plain outline.
    if (!rxGiven || std::min(*rxGiven, w / 2) <= 0 || std::min(*ryGiven, h / 2) <= 0)
        return {PathCommand::moveTo(x, y), PathCommand::lineTo(x + w, y),
                PathCommand::lineTo(x + w, y + h), PathCommand::lineTo(x, y + h),
                PathCommand::close()};
    // Each axis is capped separately: width 40, height 10 and a lone rx of 8 give rx 8 and ry 5,
    // so the corners become elliptical.
    const double rx = std::min(*rxGiven, w / 2), ry = std::min(*ryGiven, h / 2);
    std::vector<PathCommand> out;
    // One move, four lines, four corners of one curve each and a close.
    out.reserve(10);
    // Starts after the top left corner and runs clockwise with y down, each corner a quarter turn,
    // hence the small arc with sweep on. At rx equal to half the width the horizontal lines shrink
    // to no length but are still emitted.
    out.push_back(PathCommand::moveTo(x + rx, y));
    out.push_back(PathCommand::lineTo(x + w - rx, y));
    appendArc(out, x + w - rx, y, x + w, y + ry, rx, ry, false, true);
    out.push_back(PathCommand::lineTo(x + w, y + h - ry));
    appendArc(out, x + w, y + h - ry, x + w - rx, y + h, rx, ry, false, true);
    out.push_back(PathCommand::lineTo(x + rx, y + h));
    appendArc(out, x + rx, y + h, x, y + h - ry, rx, ry, false, true);
    out.push_back(PathCommand::lineTo(x, y + ry));
    appendArc(out, x, y + ry, x + rx, y, rx, ry, false, true);
    out.push_back(PathCommand::close());
    return out;
}

std::vector<PathCommand> ellipseCommandsRaw(double cx, double cy, double rx, double ry)
{
    if (rx <= 0 || ry <= 0)
        return {};
    std::vector<PathCommand> out;
    // Clockwise on a y-down screen from the rightmost point, as renderers draw it: dashes
    // and markers start there and run the same way.
    out.push_back(PathCommand::moveTo(cx + rx, cy));
    // Two halves are needed because an arc whose end points coincide draws nothing. With sweep on,
    // the first passes through the bottom and the second returns through the top.
    appendArc(out, cx + rx, cy, cx - rx, cy, rx, ry, true, true);
    appendArc(out, cx - rx, cy, cx + rx, cy, rx, ry, true, true);
    out.push_back(PathCommand::close());
    return out;
}

std::vector<PathCommand> polylineCommands(const SVGElement& e, bool closed)
{
    const std::string* points = e.findAttr("points");
    if (!points)
        return {};
    auto pairs = parsePointsList(*points);
    // A single point has no line to draw, so it gives an empty list.
    if (pairs.size() < 2)
        return {};
    std::vector<PathCommand> out;
    out.reserve(pairs.size() + 1);
    out.push_back(PathCommand::moveTo(pairs[0].first, pairs[0].second));
    for (std::size_t i = 1; i < pairs.size(); ++i)
        out.push_back(PathCommand::lineTo(pairs[i].first, pairs[i].second));
    if (closed)
        out.push_back(PathCommand::close());
    return out;
}

} // namespace

std::vector<std::pair<double, double>> parsePointsList(std::string_view text)
{
    std::vector<double> numbers = parseNumberList(text);
    // A number out of range has no geometry: the pairs after it move up.
    std::erase_if(numbers, [](double v) { return !std::isfinite(v); });
    std::vector<std::pair<double, double>> out;
    out.reserve(numbers.size() / 2);
    // A number left without a partner is dropped: "0,0 10,0 5" gives two points. Writing the test
    // as k + 1 also keeps an empty list from wrapping below zero.
    for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
        out.emplace_back(numbers[k], numbers[k + 1]);
    return out;
}

std::optional<std::vector<PathCommand>> commands(const SVGElement& e) { return commands(e, e.name); }

// The name decides the shape while the attributes still come from e, so a caller can have an
// element read as another kind.
std::optional<std::vector<PathCommand>> commands(const SVGElement& e, std::string_view name)
{
    return commands(e, name, SIZE_MAX);
}

std::optional<std::vector<PathCommand>> commands(const SVGElement& e, std::string_view name, std::size_t limit)
{
    // No value means a path without d or a name with no shape here; a known shape without
    // geometry, such as a rectangle of width 0, gives an empty list instead.
    if (name == "path") {
        const std::string* d = e.findAttr("d");
        if (!d)
            return std::nullopt;
        // Only paths heed the limit, and their result may exceed it, so the caller has to compare
        // the size itself. The other shapes are built in full, even a polygon with more points
        // than the limit.
        return PathParser::parse(*d, limit);
    }
    if (name == "rect")
        return rectCommands(e);
    if (name == "circle") {
        const double r = number(e, "r");
        return ellipseCommandsRaw(number(e, "cx"), number(e, "cy"), r, r);
    }
    if (name == "ellipse")
        return ellipseCommandsRaw(number(e, "cx"), number(e, "cy"), number(e, "rx"),
                                  number(e, "ry"));
    // Returned even when both ends coincide, unlike the shapes above, which come back empty at
    // zero size.
    if (name == "line")
        return std::vector<PathCommand>{PathCommand::moveTo(number(e, "x1"), number(e, "y1")),
                                        PathCommand::lineTo(number(e, "x2"), number(e, "y2"))};
    if (name == "polyline")
        return polylineCommands(e, false);
    if (name == "polygon")
        return polylineCommands(e, true);
    return std::nullopt;
}

} // namespace norv::ShapeSynthesizer
