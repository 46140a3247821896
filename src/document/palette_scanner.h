#pragma once
// The colours a document paints: every canonical colour written in a place that paints
// (attributes, style attributes and style sheets; see paint_places.h), how often in each
// role, and where it was first used.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// One colour of a raw palette scan.
struct PaletteRaw {
    std::string color;          // canonical "#rrggbb"
    std::int64_t count = 0;     // fill + stroke + stop + other
    std::int64_t fill = 0;      // places that write it as fill
    std::int64_t stroke = 0;    // as stroke
    std::int64_t stop = 0;      // as stop-color
    std::int64_t other = 0;     // as flood-color, lighting-color or color, where they paint
    std::int64_t firstOrder = 0; // 0-based rank of its first use among all recognised uses

    bool operator==(const PaletteRaw&) const = default;
};

namespace SVGPaletteScanner {

// One record per distinct canonical colour, in order of first use: each place counts once
// (an attribute, or one property of a declaration block), in document order (within an
// element, in its stored attribute order; a sheet where its style element stands). Values
// without a canonical colour (none, url(...), unknown names, malformed text) count nowhere
// and take no position. A text that does not parse gives what was read before the fault.
std::vector<PaletteRaw> scan(std::string_view svg);

} // namespace SVGPaletteScanner
} // namespace norv
