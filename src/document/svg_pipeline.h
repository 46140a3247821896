#pragma once
// Runs an ordered list of passes, iteration after iteration, until the compact
// serialisation stops changing or the iteration limit is reached.
#include "svg_pass.h"

#include <string>
#include <vector>

namespace norv {

struct SVGPipeline {
    std::vector<SVGPassPtr> passes;
    int maxIterations = 1; // taken as given: 1 or less means exactly one iteration

    // What a run did; callers that only want the document can ignore it.
    struct RunStats {
        int iterations = 0;
        int serializations = 0;
        // The compact serialisation of the document as the run left it, when the run
        // serialised (a limit above 1); empty otherwise. Spares callers writing it again.
        std::string text;
    };

    // Runs the passes on the document in place; never fails.
    RunStats run(SVGDocument& document) const;

    // The built-in clean-up set: twelve lossless passes, at most 4 iterations, numbers
    // rounded to decimalPrecision held to 0...8.
    static SVGPipeline tierA(int decimalPrecision);
};

} // namespace norv
