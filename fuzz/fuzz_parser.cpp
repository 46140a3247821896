// Any bytes: the parser either throws SVGParseError or returns a tree that serializes
// and parses again to the same text, and whose attributes are all written in the text.
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        norv::SVGDocument doc = norv::SVGParser().parse(text);
        // Without entities to repeat markup, each attribute is one "=" of a start tag: none
        // comes from a default the doctype declares.
        if (text.find("<!ENTITY") == std::string_view::npos) {
            std::size_t attributes = 0;
            doc.root->walkElements([&](norv::SVGElement& e) { attributes += e.attributes.size(); });
            if (attributes > static_cast<std::size_t>(std::count(text.begin(), text.end(), '=')))
                std::abort();
        }
        std::string once = norv::SVGSerializer::serialize(doc);
        (void)norv::SVGSerializer::serialize(doc, norv::SVGSerializerOptions::prettyPrinted());
        (void)doc.resolvedViewBox();
        norv::SVGDocument again = norv::SVGParser().parse(once);
        std::string twice = norv::SVGSerializer::serialize(again);
        norv::SVGDocument third = norv::SVGParser().parse(twice);
        // Tabs and line breaks inside attribute values are normalised by one reparse,
        // so stability is checked from the second write on.
        if (norv::SVGSerializer::serialize(third) != twice)
            std::abort();
    } catch (const norv::SVGParseError&) {
    }
    return 0;
}
