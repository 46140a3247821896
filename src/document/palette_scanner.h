#pragma once
// The colours a document uses, read straight from its source text: every canonical colour
// given in a fill, stroke or stop-color attribute, how often in each role, and where it was
// first used. Independent of the parser and the source tree.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// One colour of a raw palette scan.
struct PaletteRaw {
    std::string color;          // canonical "#rrggbb"
    std::int64_t count = 0;     // fill + stroke + stop + other
    std::int64_t fill = 0;      // uses as a fill="..." value
    std::int64_t stroke = 0;    // uses as a stroke="..." value
    std::int64_t stop = 0;      // uses as a stop-color="..." value
    std::int64_t other = 0;     // always 0 from the scanner
    std::int64_t firstOrder = 0; // 0-based rank of its first use among all recognised uses

    bool operator==(const PaletteRaw&) const = default;
};

namespace SVGPaletteScanner {

// One record per distinct canonical colour, in order of first use. Matches, left to right
// and without overlaps, an attribute name ending in "fill", "stroke" or "stop-color"
// (case-sensitive), optional whitespace, "=", optional whitespace and a double- or
// single-quoted value, anywhere in the text (comments and text content included; style
// properties and unquoted values are not seen). Values without a canonical colour
// (none, url(...), unknown names, malformed text) count nowhere and take no position.
std::vector<PaletteRaw> scan(std::string_view svg);

} // namespace SVGPaletteScanner
} // namespace norv
