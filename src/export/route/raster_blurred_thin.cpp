/*
 * Measures blurs and the shapes beneath them, then tells whether the engines would draw the pair
 * differently at a given scale. The deviation range and the shape's width come out in the units of
 * their own elements, so both must be brought to root units before they go into a BlurredThin. The
 * final test multiplies them by the scale and compares pixels.
 */
#include "export/route/raster_blurred_thin.h"

#include "document/svg_document.h"
#include "export/route/raster_css.h"
#include "export/route/raster_extent.h"

#include <algorithm>
#include <cmath>

namespace norv {

std::optional<std::pair<double, double>> filterDeviations(const SVGElement& filter)
{
    if (cssTrim(filter.attr("primitiveUnits").value_or("")) == "objectBoundingBox")
        return std::nullopt;
    std::optional<std::pair<double, double>> found;
    for (const SVGNode& node : filter.children) {
        const SVGElement* e = node.asElement();
        if (!e || localName(e->name) != "feGaussianBlur")
            continue;
        // Both numbers of a two-value deviation widen the range, and zeros drop out: "0 3" gives 3
        // to 3.
        for (const double n : parseNumberList(e->attr("stdDeviation").value_or(""))) {
            if (!(n > 0) || !std::isfinite(n))
                continue;
            found = found ? std::pair{std::min(found->first, n), std::max(found->second, n)} : std::pair{n, n};
        }
    }
    return found;
}

double blurredContentWidth(const SVGElement& shape, bool filled, double strokeWidth)
{
    const std::optional<OutlineMeasure> m = measureOutline(shape);
    if (!m)
        return 0;
    const double area = m->area, length = m->length;
    double width = 0;
    const auto keep = [&](double w, double along) {
        // A filled 24 by 2 bar has area 48 and perimeter 52: width 1.85, kept since 26 exceeds 6
        // times that.
        if (w > 0 && along >= kBlurredThinElongation * w)
            width = width > 0 ? std::min(width, w) : w;
    };
    if (strokeWidth > 0)
        keep(strokeWidth, length);
    // (A filled shape's length: half its perimeter.)
    if (filled && length > 0)
        keep(2 * area / length, length / 2);
    return width;
}

bool blurredThinParts(const BlurredThin& blur, double scale)
{
    if (!(blur.thinnest > 0))
        return false;
    const double least = blur.leastSigma * scale, most = blur.mostSigma * scale;
    if (most < kBlurredThinSigmaFrom || least >= kBlurredThinSigmaBelow)
        return false;
    // (The deviation in the band nearest the content's width decides.)
    const double sigma = std::min(most, std::nextafter(kBlurredThinSigmaBelow, 0.0));
    // The limit stays 3.5 px up to a deviation of about 1.46 px, then grows to just under 4.8 px.
    return blur.thinnest * scale < std::max(kBlurredThinContentPixels, kBlurredThinContentSigmas * sigma);
}

} // namespace norv
