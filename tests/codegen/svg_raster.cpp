/*
 * Draws SVG text to straight RGBA pixels through librsvg, and flattens such pixels to one colour.
 */
#include "svg_raster.h"

#include <string>

namespace norv::test {

std::optional<Pixels> rasterize(std::string_view svg, int size)
{
    return renderFittedWithRsvg(svg, size);
}

Pixels silhouette(const Pixels& pixels, std::string_view rgb)
{
    // The offsets skip the leading '#': for "#ff8000", channel(3) reads "80" and gives 128.
    const auto channel = [&](std::size_t at) {
        return static_cast<std::uint8_t>(std::stoi(std::string(rgb.substr(at, 2)), nullptr, 16));
    };
    const std::uint8_t colour[3] = {channel(1), channel(3), channel(5)};
    Pixels out = pixels;
    for (std::size_t i = 0; i + 3 < out.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            out[i + c] = colour[c];
    return out;
}

} // namespace norv::test
