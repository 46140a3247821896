// Any bytes as a style sheet and as a style attribute: reading never fails, is deterministic,
// every rule has a selector and every declaration a property, and the cascade over a small
// tree (rules matched through their combinators) never fails. The palette's positional
// reading of the same bytes, as a sheet and as a style attribute, gives places inside the
// text, in order, and rewriting every value keeps all the rest.
#include "fuzz_support.h"
#include "document/svg_document.h"
#include "geometry/css_stylesheet.h"
#include "geometry/style_cascade.h"
#include "document/css_reader.h"
#include "document/paint_places.h"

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
    // Every declaration lies inside the text, its value after its name, in text order.
    auto checkDeclarations = [&](const std::vector<CSSReader::Declaration>& list, std::size_t from, std::size_t to) {
        std::size_t last = from;
        for (const auto& d : list) {
            NORV_REQUIRE(d.nameBegin >= last && d.nameBegin < d.nameEnd && d.nameEnd <= d.valueBegin);
            NORV_REQUIRE(d.valueBegin <= d.valueEnd && d.valueEnd <= to);
            last = d.valueEnd;
        }
    };
    checkDeclarations(CSSReader::declarations(text), 0, text.size());
    std::vector<PaintPlaces::Edit> edits;
    for (const auto& rule : CSSReader::rules(text)) {
        NORV_REQUIRE(rule.selectorBegin < rule.selectorEnd && rule.selectorEnd <= text.size());
        checkDeclarations(rule.declarations, rule.selectorEnd, text.size());
        for (const auto& d : CSSReader::effective(text, rule.declarations))
            if (d.valueBegin < d.valueEnd)
                edits.push_back({d.valueBegin, d.valueEnd, "#010203"});
    }
    // Rules come in text order and do not overlap, so their values' edits do not either.
    std::size_t end = 0, kept = 0;
    for (const auto& edit : edits) {
        NORV_REQUIRE(edit.begin >= end);
        kept += edit.begin - end;
        end = edit.end;
    }
    const std::string rewritten = PaintPlaces::applyEdits(text, edits);
    NORV_REQUIRE(rewritten.size() == kept + (text.size() - end) + 7 * edits.size());
    return 0;
}
