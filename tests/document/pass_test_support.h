#pragma once
// Runs one pass (or pipeline) over SVG text and returns the compact result.
#include "document/svg_parser.h"
#include "document/svg_pass.h"
#include "document/svg_serializer.h"

#include <string>
#include <string_view>

namespace norv::test {

inline std::string runPass(const SVGPass& pass, std::string_view svg)
{
    SVGDocument doc = SVGParser().parse(svg);
    pass.run(doc);
    return SVGSerializer::serialize(doc);
}

// A before/after row of a pass table.
struct PassCase {
    const char* name;
    const char* before;
    const char* after;
};

inline void PrintTo(const PassCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace norv::test
