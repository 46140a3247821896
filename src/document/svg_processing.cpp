#include "document/svg_processing.h"

#include "document/passes/color_remap.h"
#include "document/svg_parser.h"
#include "document/svg_pipeline.h"
#include "document/svg_serializer.h"

namespace norv {

std::string processSVG(std::string_view svg, const SVGProcessing& processing)
{
    SVGParser parser; // one parse per parser
    SVGDocument document = parser.parse(svg);
    if (!processing.colorTable.empty())
        ColorRemapPass(processing.colorTable).run(document);
    if (processing.optimize)
        SVGPipeline::tierA(processing.decimalPrecision).run(document);
    return SVGSerializer::serialize(document);
}

} // namespace norv
