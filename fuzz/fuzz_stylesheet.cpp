// Any bytes as a style sheet: reading never fails, is deterministic, every rule has a
// selector, and matching the rules against a few elements never fails.
#include "fuzz_support.h"
#include "document/svg_document.h"
#include "geometry/css_stylesheet.h"

#include <cstdint>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const CSSStylesheet sheet = CSSStylesheet::parse(text);
    NORV_REQUIRE(CSSStylesheet::parse(text).rules == sheet.rules);
    for (const auto& rule : sheet.rules)
        NORV_REQUIRE(!rule.selectors.empty());

    static const SVGElementPtr elements[] = {
        SVGElement::make("path", {{"id", "a"}, {"class", "b c"}}),
        SVGElement::make("rect", {{"class", "a"}}),
        SVGElement::make("g"),
    };
    for (const auto& element : elements) {
        const auto declared = sheet.declarations(*element);
        for (const auto& [property, value] : declared)
            NORV_REQUIRE(!property.empty());
    }
    return 0;
}
