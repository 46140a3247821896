// Any bytes: what parses goes through Tier A and the colour remap without failing, and
// the optimised text parses again; the remap written while reading gives the very text the
// remapped tree gives (or the same error). The text scanners also see the raw bytes.
#include "document/canon_hex.h"
#include "document/color_math.h"
#include "document/passes/cleanup_numeric_values.h"
#include "document/passes/color_remap.h"
#include "document/passes/convert_colors.h"
#include "document/passes/remove_useless_defs.h"
#include "document/style_rewriter.h"
#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_processing.h"
#include "document/svg_serializer.h"
#include "document/transform_rounding.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)norv::CanonHex::canonical(text);
    (void)norv::ConvertColorsPass::shorten(text);
    (void)norv::ColorMath::parseHex(text);
    for (int precision : {0, 3, 8}) {
        (void)norv::CleanupNumericValuesPass::roundNumbers(text, precision);
        (void)norv::CleanupNumericValuesPass::roundPathNumbers(text, precision);
        static const norv::PlanePoint corners[] = {{0, 0}, {16, 16}, {-1000, 1000}};
        (void)norv::roundTransformList(text, corners, 0.01, precision);
    }
    std::vector<std::string> ids;
    norv::RemoveUselessDefsPass::collectURLReferences(text, ids);
    (void)norv::StyleRewriter::rewriteDeclarations(text, {"fill", "stroke"},
                                                   norv::ConvertColorsPass::shorten);
    const norv::ColorRemapPass::Table table{{"#000000", "#ffffff"}, {"#ff0000", "url(#x)"}, {"#0000ff", "#12345680"}};
    std::string streamed;
    std::string streamError;
    try {
        streamed = norv::processSVG(text, norv::SVGProcessing{table});
    } catch (const norv::SVGParseError& error) {
        streamError = error.description();
    }
    try {
        norv::SVGDocument doc = norv::SVGParser().parse(text);
        norv::ColorRemapPass(table).run(doc);
        if (!streamError.empty() || streamed != norv::SVGSerializer::serialize(doc))
            std::abort(); // the two ways of remapping differ
        norv::SVGPipeline::tierA(3).run(doc);
        std::string out = norv::SVGSerializer::serialize(doc);
        try {
            (void)norv::SVGParser().parse(out);
        } catch (const norv::SVGParseError&) {
            std::abort(); // the optimiser wrote text that no longer parses
        }
    } catch (const norv::SVGParseError& error) {
        if (streamError != error.description())
            std::abort(); // one way read the text, the other did not (or failed elsewhere)
    }
    return 0;
}
