#pragma once
// SVG text drawn in this process by librsvg (the library rsvg-convert wraps), so a table test
// can draw thousands of icons without starting a process for each.
#include "render_compare.h"

#include <optional>
#include <string_view>

namespace norv::test {

// The document fitted into size x size pixels as straight RGBA, or nullopt when librsvg
// cannot read it. Safe to call from several threads at once.
std::optional<Pixels> rasterize(std::string_view svg, int size);

// The pixels with every colour replaced by `rgb` ("#rrggbb"), alpha kept: what a template
// image or a symbol shows when the host tints it.
Pixels silhouette(const Pixels& pixels, std::string_view rgb);

} // namespace norv::test
