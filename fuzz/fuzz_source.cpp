// Any bytes: the source tree, the source edits, the root dimensions and the palette scan
// never crash, stay inside the text, and edits that should change nothing change nothing.
#include "document/canon_hex.h"
#include "document/palette_scanner.h"
#include "document/source_ops.h"
#include "document/source_tree.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace norv;

namespace {

// Names the failed check before aborting, so a crash report says which invariant broke.
#define require(condition)                                                                  \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "invariant failed at line %d: %s\n", __LINE__, #condition); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (false)

void checkAddress(std::string_view text, bool wellFormed, std::string_view name, std::int64_t occurrence)
{
    auto tag = SVGSourceOps::startTagRange(name, occurrence, text);
    if (tag) {
        require(tag->end() <= text.size() && tag->length >= 2);
        require(text[tag->location] == '<' && text[tag->end() - 1] == '>');
        std::string_view tagText = text.substr(tag->location, tag->length);
        // Setting an absent attribute and removing it again restores the text. On malformed
        // text the quotes in the value may change how earlier broken tags end, so the tag is
        // found again by its address only where the text is well-formed.
        if (SVGSourceOps::updateAttribute(tagText, "zq", std::nullopt) == tagText) {
            std::string edited = SVGSourceOps::setAttribute(text, *tag, "zq", "v\"&<'>");
            SourceRange grown{tag->location, tag->length + edited.size() - text.size()};
            require(SVGSourceOps::setAttribute(edited, grown, "zq", std::nullopt) == text);
            if (wellFormed) {
                auto again = SVGSourceOps::startTagRange(name, occurrence, edited);
                require(again == grown);
            }
        }
    }
    auto element = SVGSourceOps::elementRange(name, occurrence, text);
    if (element) {
        require(tag && element->location == tag->location && element->end() <= text.size());
        auto removed = SVGSourceOps::removeElement(name, occurrence, text);
        require(removed && removed->size() + element->length <= text.size());
    }
    if (auto inner = SVGSourceOps::getInner(name, occurrence, text)) {
        require(element.has_value());
        require(SVGSourceOps::setInner(name, occurrence, text, *inner) == text);
    }
}

void collect(const SVGSourceNode& node, std::vector<const SVGSourceNode*>& out)
{
    out.push_back(&node);
    for (const auto& c : node.children)
        collect(c, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    SVGTreeBuilder builder;
    SVGTreeResult first = builder.build(text);
    require(builder.build(text) == first);

    std::vector<const SVGSourceNode*> nodes;
    if (first.root)
        collect(*first.root, nodes);
    for (std::size_t i = 0; i < nodes.size() && i < 16; ++i)
        checkAddress(text, first.errors.empty(), nodes[i]->name(), nodes[i]->occurrence);
    for (std::string_view name : {"svg", "g", "rect"})
        for (std::int64_t occurrence = 0; occurrence <= 3; ++occurrence)
            checkAddress(text, first.errors.empty(), name, occurrence);

    (void)SVGSourceOps::rootDimensions(text);

    std::int64_t expectedOrder = -1;
    for (const PaletteRaw& p : SVGPaletteScanner::scan(text)) {
        require(CanonHex::canonical(p.color) == p.color);
        require(p.count == p.fill + p.stroke + p.stop + p.other && p.count > 0 && p.firstOrder > expectedOrder);
        expectedOrder = p.firstOrder;
    }
    return 0;
}
