#pragma once
// Declarations that draw nothing where they stand: what vector editors leave on shapes
// (text properties, their own properties, `isolation: auto`, `enable-background`, another
// shape's geometry). The list refuses many of them as values or names it does not admit;
// where they stand they change no pixel in either engine (each family proven by probes
// drawn with and without it), so they do not decide the route.
#include "export/route/raster_allow_list.h"

#include <optional>
#include <string_view>

namespace norv {

// The entry a declaration the list refused rests on when it draws nothing on an SVG element
// of that local name; nothing when it may draw. `holdsText`: the element or its content
// holds text. A font size is never inert here: lengths in em are measured by it (the
// router asks inertFontSize()).
std::optional<std::string_view> inertProperty(std::string_view element, std::string_view property,
                                              std::string_view value, Written where, bool holdsText);

// The same for a font size (`font-size` or the `font` shorthand): inert on a shape that
// measures nothing in font units (`usesFontUnits`).
std::optional<std::string_view> inertFontSize(std::string_view element, std::string_view property,
                                              bool usesFontUnits);

// The entry an attribute that is not a property of that element rests on when neither engine
// reads it there (another shape's geometry, an editor's own); nothing when it may draw.
std::optional<std::string_view> inertAttribute(std::string_view element, std::string_view name,
                                               std::string_view value);

// The entry a miter limit the list refused rests on where no join is mitred: on a shape
// whose every stated join is round or bevel (`joinsNotMitred`).
std::optional<std::string_view> inertMiterLimit(std::string_view element, bool joinsNotMitred);

// Whether an element of that local name is a basic shape or a path (it holds no content that
// inherits from it).
bool isShape(std::string_view element);

// The entries these rest on, for the list's own.
inline constexpr std::string_view kInertTextProperty = "text property where no text is (draws nothing)";
inline constexpr std::string_view kInertEditorProperty = "editor's property neither engine knows (draws nothing)";
inline constexpr std::string_view kInertIsolation = "isolation: auto (draws nothing)";
inline constexpr std::string_view kInertEnableBackground = "enable-background (read by neither engine)";
inline constexpr std::string_view kInertGeometry = "another shape's geometry attribute (read by neither engine)";
inline constexpr std::string_view kInertMiterLimit = "miter limit where no join is mitred (draws nothing)";
inline constexpr std::string_view kMissingReference =
    "a paint, clip path or mask reference to no element (none, or its fallback, in both engines)";
inline constexpr std::string_view kTruncatedPathData = "path data ending at a command missing its numbers";
inline constexpr std::string_view kEmptyPathData = "empty path data (draws nothing in either engine)";
inline constexpr std::string_view kNegativeArcRadius = "an arc radius written negative (both take its size)";
inline constexpr std::string_view kZeroDashes = "a dash array of zeros only (both engines stroke solid)";

} // namespace norv
