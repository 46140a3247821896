#pragma once
// One small document per entry of the raster router's allow-list, using that entry (and
// only entries already proven): the router sends each to librsvg, and the probe test draws
// each with both engines at 64, 256 and 1024 px and requires them to agree.
#include <string>
#include <vector>

namespace norv::test {

struct RasterProbe {
    std::string admits; // the allow-list entry the probe proves
    std::string svg;
};

inline std::vector<RasterProbe> rasterProbes()
{
    return {
        {"element rect", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect x="20" y="20" width="60" height="60" fill="#c33"/></svg>)"},
    };
}

} // namespace norv::test
