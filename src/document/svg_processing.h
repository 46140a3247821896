#pragma once
// The one way the application turns a document's text into what it saves, exports or hands
// to code generation: parse, apply the colour mappings, optionally optimize, serialize.
#include <string>
#include <string_view>
#include <unordered_map>

namespace norv {

struct SVGDocument;

struct SVGProcessing {
    // Canonical colour ("#rrggbb") to the target text written as stored; empty: no remapping.
    std::unordered_map<std::string, std::string> colorTable;
    // Runs the built-in lossless clean-up set after the mappings.
    bool optimize = false;
    // Number precision of the clean-up (held to 0...8 by the optimizer).
    int decimalPrecision = 3;
};

// Parses svg, applies the mappings and the optimizer as asked, and serializes compactly;
// throws SVGParseError when the text does not parse.
std::string processSVG(std::string_view svg, const SVGProcessing& processing);

// As above, and the processed document in `processed` when the processing built one (the
// optimizer on): the tree the returned text is written from, for readers that would
// otherwise read that text again. Left empty (no root) otherwise.
std::string processSVG(std::string_view svg, const SVGProcessing& processing, SVGDocument& processed);

} // namespace norv
