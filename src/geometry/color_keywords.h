#pragma once
// The named colours of SVG and CSS (aliceblue ... yellowgreen), for drawing what a
// renderer draws; the document engine's canonical colours know only a few of them.
#include <optional>
#include <string>
#include <string_view>

namespace norv {

// "#rrggbb" of a colour keyword, compared without regard to ASCII case; absent when the
// text is no keyword.
std::optional<std::string> svgColorKeyword(std::string_view name);

} // namespace norv
