// Raw values of the stroke and fill enumerations, and paint equality.
#include "geometry/drawable_shape.h"

namespace norv {

std::string_view rawValue(FillRule value)
{
    return value == FillRule::evenOdd ? "evenOdd" : "nonZero";
}

std::string_view rawValue(LineCap value)
{
    switch (value) {
    case LineCap::butt: return "butt";
    case LineCap::round: return "round";
    case LineCap::square: return "square";
    }
    // Reached only by a value outside the named cases, such as a cast integer; it then reads as
    // SVG's initial line cap.
    return "butt";
}

std::string_view rawValue(LineJoin value)
{
    switch (value) {
    case LineJoin::miter: return "miter";
    case LineJoin::round: return "round";
    case LineJoin::bevel: return "bevel";
    }
    return "miter";
}

// Tries each case through rawValue, so the spellings live in one place. A case added to the enum
// must also join the list in its reader, or its own text comes back as nullopt. The cap and join
// readers work the same way.
std::optional<FillRule> fillRuleFromRaw(std::string_view raw)
{
    for (auto v : {FillRule::nonZero, FillRule::evenOdd})
        if (rawValue(v) == raw)
            return v;
    return std::nullopt;
}

std::optional<LineCap> lineCapFromRaw(std::string_view raw)
{
    for (auto v : {LineCap::butt, LineCap::round, LineCap::square})
        if (rawValue(v) == raw)
            return v;
    return std::nullopt;
}

std::optional<LineJoin> lineJoinFromRaw(std::string_view raw)
{
    for (auto v : {LineJoin::miter, LineJoin::round, LineJoin::bevel})
        if (rawValue(v) == raw)
            return v;
    return std::nullopt;
}

// Only the payload that the kind selects is compared, so leftovers in the other fields do not
// count: two none paints are equal even if their hex strings differ.
bool Paint::operator==(const Paint& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::hex: return hex == other.hex;
    case Kind::linearGradient: return linear == other.linear;
    case Kind::radialGradient: return radial == other.radial;
    case Kind::none:
    case Kind::currentColor: return true;
    }
    return true;
}

} // namespace norv
