/*
 * Applies the passes in list order, comparing the compact text before and after each iteration to
 * see when the document has settled.
 */
#include "svg_pipeline.h"

#include "svg_serializer.h"

namespace norv {

SVGPipeline::RunStats SVGPipeline::run(SVGDocument& document) const
{
    RunStats stats;
    auto runAll = [&] {
        for (const SVGPassPtr& pass : passes)
            pass->run(document);
        ++stats.iterations;
    };
    if (maxIterations <= 1) {
        runAll();
        return stats;
    }
    const SVGSerializerOptions& options = SVGSerializerOptions::defaults();
    std::string previous = SVGSerializer::serialize(document, options);
    ++stats.serializations;
    while (true) {
        runAll();
        std::string next = SVGSerializer::serialize(document, options);
        ++stats.serializations;
        // With a limit of 4, a document the passes leave untouched returns after one iteration and
        // two serialisations.
        if (next == previous || stats.iterations == maxIterations) {
            stats.text = std::move(next);
            return stats;
        }
        previous = std::move(next);
    }
}

} // namespace norv
