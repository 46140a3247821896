#include "export/route/raster_viewports.h"

#include "document/svg_document.h"
#include "export/route/raster_allow_list.h"
#include "export/route/raster_css.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace norv {
namespace {

// A length in user units (absent: `fallback`); nothing for other units and shares.
std::optional<double> viewportLength(const SVGElement& svg, const char* name, std::optional<double> fallback)
{
    const std::string* text = svg.findAttr(name);
    if (!text)
        return fallback;
    const std::optional<Length> length = readLength(*text);
    if (!length || (!length->unit.empty() && length->unit != "px"))
        return std::nullopt;
    return length->number;
}

} // namespace

std::optional<std::array<double, 6>> nestedViewportMatrix(const SVGElement& svg)
{
    const std::optional<double> x = viewportLength(svg, "x", 0.0), y = viewportLength(svg, "y", 0.0);
    const std::optional<double> width = viewportLength(svg, "width", std::nullopt);
    const std::optional<double> height = viewportLength(svg, "height", std::nullopt);
    if (!x || !y || !width || !height || !(*width > 0) || !(*height > 0))
        return std::nullopt;
    const std::string* box = svg.findAttr("viewBox");
    if (!box)
        return std::array<double, 6>{1, 0, 0, 1, *x, *y};
    const std::vector<double> n = parseNumberList(*box);
    if (n.size() != 4 || !(n[2] > 0) || !(n[3] > 0))
        return std::nullopt;
    double sx = *width / n[2], sy = *height / n[3];
    const std::string aspect(cssTrim(svg.attr("preserveAspectRatio").value_or("xMidYMid meet")));
    double alignX = 0, alignY = 0;
    if (aspect != "none") {
        sx = sy = aspect.find("slice") != std::string::npos ? std::max(sx, sy) : std::min(sx, sy);
        const auto share = [&](const char* min, const char* max) {
            return aspect.find(min) != std::string::npos ? 0.0 : aspect.find(max) != std::string::npos ? 1.0 : 0.5;
        };
        alignX = share("xMin", "xMax") * (*width - n[2] * sx);
        alignY = share("YMin", "YMax") * (*height - n[3] * sy);
    }
    return std::array<double, 6>{sx, 0, 0, sy, *x + alignX - sx * n[0], *y + alignY - sy * n[1]};
}

std::optional<Extent> rectangleInOwnUnits(const Extent& clip, const std::array<double, 6>& t)
{
    const double det = t[0] * t[3] - t[1] * t[2];
    const bool keepsAxes = (t[1] == 0 && t[2] == 0) || (t[0] == 0 && t[3] == 0);
    if (clip.empty || !keepsAxes || !(std::abs(det) > 0))
        return std::nullopt;
    Extent out;
    for (const double x : {clip.x0, clip.x1})
        for (const double y : {clip.y0, clip.y1}) {
            const double dx = x - t[4], dy = y - t[5];
            out.add((t[3] * dx - t[2] * dy) / det, (t[0] * dy - t[1] * dx) / det);
        }
    return out;
}

} // namespace norv
