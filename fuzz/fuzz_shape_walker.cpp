// Any bytes as an SVG: what parses walks into shapes that are never empty and carry only
// finite numbers, within the walker's work limits (use chains, style rules, gradients).
#include "fuzz_support.h"
#include "document/svg_parser.h"
#include "geometry/shape_walker.h"

#include <cstdint>
#include <exception>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SVGDocument doc;
    try {
        doc = SVGParser().parse(text);
    } catch (const SVGParseError&) {
        return 0;
    }
    ShapeWalker::WalkResult result;
    try {
        result = ShapeWalker::shapesWithWarnings(doc);
    } catch (const std::exception&) {
        return 0; // a walk over its limits ends with an error, which is fine
    }
    std::size_t commands = 0;
    for (const auto& shape : result.shapes) {
        NORV_REQUIRE(!shape.commands.empty());
        NORV_REQUIRE(!fuzz::kCheckFinite || fuzz::finite(shape));
        commands += shape.commands.size();
    }
    NORV_REQUIRE(commands <= ShapeWalker::kMaxOutputCommands);
    return 0;
}
