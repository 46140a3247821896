#pragma once
// What decides which elements are drawn, for the passes that take things away: the
// conditions an element carries and the switch that draws the first child passing them.
#include "document/svg_document.h"

#include <string_view>

namespace norv {

// Whether the attribute is a condition (requiredExtensions, requiredFeatures,
// systemLanguage): its list decides whether the element is drawn, and an empty list is false.
inline bool isCondition(std::string_view name)
{
    return name == "requiredExtensions" || name == "requiredFeatures" || name == "systemLanguage";
}

// Whether the element carries a condition, whatever its value.
inline bool carriesCondition(const SVGElement& element)
{
    for (const SVGAttribute& a : element.attributes)
        if (isCondition(a.name))
            return true;
    return false;
}

// Whether the element is a switch (under any prefix): it draws its first child element whose
// conditions pass, empty, metadata or not, so taking a child away would draw the next one.
inline bool picksAChild(const SVGElement& element)
{
    const std::string_view name = element.name;
    const std::size_t colon = name.rfind(':');
    return (colon == std::string_view::npos ? name : name.substr(colon + 1)) == "switch";
}

} // namespace norv
