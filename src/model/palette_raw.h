#pragma once
// One colour of a raw palette scan: filled by the palette scanner of the document engine,
// kept by the model for the document and for every batch file.
// Until the scanner is part of the engine, its record is declared here; the scanner's own
// declaration replaces this one when it lands.
#include <cstdint>
#include <string>

namespace norv {

struct PaletteRaw {
    std::string color;       // canonical "#rrggbb"
    std::int64_t count = 0;  // fill + stroke + stop + other
    std::int64_t fill = 0;
    std::int64_t stroke = 0;
    std::int64_t stop = 0;
    std::int64_t other = 0;
    std::int64_t firstOrder = 0; // 0-based position of the first use

    bool operator==(const PaletteRaw&) const = default;
};

} // namespace norv
