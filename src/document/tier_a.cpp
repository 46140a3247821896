// The Tier A optimizer: the one pipeline the application runs, in this order.
#include "svg_pipeline.h"

#include "passes/cleanup_attrs.h"
#include "passes/cleanup_numeric_values.h"
#include "passes/convert_colors.h"
#include "passes/remove_comments.h"
#include "passes/remove_doctype.h"
#include "passes/remove_editors_ns_data.h"
#include "passes/remove_empty_attrs.h"
#include "passes/remove_empty_containers.h"
#include "passes/remove_metadata.h"
#include "passes/remove_unused_ns.h"
#include "passes/remove_useless_defs.h"
#include "passes/remove_xml_proc_inst.h"

#include <algorithm>
#include <memory>

namespace norv {

// Each call constructs its own pass objects, so two pipelines built here have no pass in common.
// Only CleanupNumericValuesPass is given the precision; the other eleven passes are constructed
// without arguments, so a change of decimalPrecision reaches them only through what that pass
// leaves in the document.
SVGPipeline SVGPipeline::tierA(int decimalPrecision)
{
    // Out-of-range requests are pulled in, not refused: -3 becomes 0 and 12 becomes 8.
    // roundTransformList limits its own decimals to the same 0 to 8.
    const int precision = std::clamp(decimalPrecision, 0, 8);
    // The initializer is positional, the pass list first and the number after it, so both must
    // stay in this order.
    return SVGPipeline{
        {
            std::make_shared<RemoveXMLProcInstPass>(),               //  1 removeXMLProcInst
            std::make_shared<RemoveDoctypePass>(),                   //  2 removeDoctype
            std::make_shared<RemoveCommentsPass>(),                  //  3 removeComments
            std::make_shared<RemoveMetadataPass>(),                  //  4 removeMetadata
            std::make_shared<RemoveEditorsNSDataPass>(),             //  5 removeEditorsNSData
            std::make_shared<RemoveUselessDefsPass>(),               //  6 removeUselessDefs
            std::make_shared<RemoveEmptyAttrsPass>(),                //  7 removeEmptyAttrs
            std::make_shared<RemoveEmptyContainersPass>(),           //  8 removeEmptyContainers
            std::make_shared<RemoveUnusedNSPass>(),                  //  9 removeUnusedNS
            std::make_shared<CleanupAttrsPass>(),                    // 10 cleanupAttrs
            std::make_shared<CleanupNumericValuesPass>(precision),   // 11 cleanupNumericValues
            std::make_shared<ConvertColorsPass>(),                   // 12 convertColors
        },
        4,
    };
}

} // namespace norv
