#pragma once
// Seeded documents for the differential test of the raster router: each is composed from
// the allow-list's own rows (its elements, attributes, properties and their value forms)
// placed in the structures where librsvg and the web engine may part: inside symbol,
// marker, pattern, mask, clipPath, use and nested svg, with content inside, on and past
// their viewports; under translations, scales, rotations and skews on the element and
// above it; in both unit systems; at the values where behaviour turns (zero, tiny, huge,
// negative, equal within float precision, degenerate matrices and segments); with
// one-sided or missing sizes. Beside them, what designers and their tools write: cascades of
// several selectors, uses of shapes and groups, colour chains, units, transforms written with
// commas and packed signs, backdrops under blends, gradient and pattern templates with many
// translucent stops, relative and packed path data, rounded corners by ry, dashes whose
// boundaries land at corners and ends, viewports in viewports, guides far past the drawing,
// editors' layers and style attributes, chains of filter primitives, and visibility inside
// masks and clip paths. About three documents in ten have the numbers of their path data,
// point lists, transforms and view boxes packed as one tool would write them: run together
// as minifiers do ("19.25.8", "-100-100", ".5.5"), or spread with commas and line breaks as
// editors do, some without leading zeros or in exponent form ("1.2e1", "5E-2"). The same
// (seed, index) gives the same document on every machine (the generator's own random
// numbers, no library distribution).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace norv::test {

// A small element tree: what the generator writes and the shrinker cuts.
struct GenNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<GenNode> children;
    std::string text; // character data before the children (a style sheet)

    std::string write() const;
    // Elements and attributes in the tree, the measure of a shrunk document.
    std::size_t weight() const;
};

// Document `index` of the series `seed`: a root svg element.
GenNode generateRouteDocument(std::uint64_t seed, std::uint64_t index);

// The one-step reductions of a document, the largest cuts first: an element dropped, an
// element replaced by its children, an attribute dropped, an attribute's numbers rounded.
std::vector<GenNode> reductionsOf(const GenNode& document);

// Cuts `document` down while `stillFails` holds for some candidate: each round offers the
// one-step reductions in order, `chunk` at a time (so a caller can judge them in one
// batch), and keeps the first that fails; ends when none does. `stillFails` answers for
// each candidate.
GenNode shrinkDocument(GenNode document,
                       const std::function<std::vector<bool>(const std::vector<GenNode>&)>& stillFails,
                       std::size_t chunk = 32);

} // namespace norv::test
