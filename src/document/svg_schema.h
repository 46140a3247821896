#pragma once
// Fixed lists of SVG element names and their attribute names, offered for completion by
// the raw source editor. Read-only, built once, safe from any thread.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace norv::SVGSchema {

// The 19 attribute names every element is offered, in display order.
const std::vector<std::string>& commonAttrs();
// Each of the 33 known elements and its own attribute names, in display order.
const std::map<std::string, std::vector<std::string>, std::less<>>& elementAttrs();
// The known element names, ascending by byte ("clipPath" before "defs").
const std::vector<std::string>& elements();

// The element's own attributes, then the common ones; repeats dropped, first place kept.
// An unknown element gets the common ones only.
std::vector<std::string> attrs(std::string_view element);
// The element's own attributes, then fill, stroke, stroke-width, opacity, transform, id;
// repeats dropped, first place kept.
std::vector<std::string> inspectorAttrs(std::string_view element);

} // namespace norv::SVGSchema
