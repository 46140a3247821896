// Any bytes as a style sheet and as a style attribute: reading never fails, is deterministic,
// every rule has a selector and every declaration a property, and the cascade over a small
// tree (rules matched through their combinators) never fails.
#include "fuzz_support.h"
#include "document/svg_document.h"
#include "geometry/css_stylesheet.h"
#include "geometry/style_cascade.h"

#include <cstdint>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const CSSStylesheet sheet = CSSStylesheet::parse(text);
    NORV_REQUIRE(CSSStylesheet::parse(text).rules == sheet.rules);
    for (const auto& rule : sheet.rules) {
        NORV_REQUIRE(!rule.selectors.empty());
        for (const auto& d : rule.declarations)
            NORV_REQUIRE(!d.property.empty() && !d.value.empty());
    }
    for (const auto& d : CSSStylesheet::parseDeclarations(text))
        NORV_REQUIRE(!d.property.empty());

    // A small tree whose sheet is the text: every element's cascaded fill.
    auto style = SVGElement::make("style");
    style->appendChild(SVGNode::makeText(std::string(text)));
    auto path = SVGElement::make("path", {{"id", "a"}, {"class", "b c"}, {"style", std::string(text)}});
    auto group = SVGElement::make("g", {{"class", "a"}});
    group->appendChild(SVGNode::makeElement(path));
    group->appendChild(SVGNode::makeElement(SVGElement::make("rect", {{"class", "a"}})));
    auto root = SVGElement::make("svg");
    root->appendChild(SVGNode::makeElement(style));
    root->appendChild(SVGNode::makeElement(group));
    const StyleCascade cascade(*root);
    for (const SVGElement* e : {root.get(), group.get(), path.get()})
        for (const char* property : {"fill", "stroke-width", "color"})
            if (const auto v = cascade.declared(*e, property))
                NORV_REQUIRE(!v->empty());
    return 0;
}
