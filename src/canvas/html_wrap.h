#pragma once
// The canvas page: a fixed HTML shell whose drawing area (#wrap) starts empty. The
// document never passes through the page's HTML parser: the page script reads it with
// XML rules and puts it into #wrap (bridge::insertDocumentScript), so SVG markup that
// HTML treats specially (breakout elements, prefixed or mixed-case names, CDATA) keeps
// its meaning.
#include <optional>
#include <string>
#include <string_view>

namespace norv {

struct HTMLWrap {
    // The whole page with an empty drawing area, with the checkerboard class on the body
    // when asked, and pinned to the light or dark appearance when one is given (else the
    // engine's own preferred scheme decides), so that its first frame already has it.
    // Never fails.
    static std::string page(bool checker, std::optional<bool> dark = std::nullopt);

    // The fixed text before the drawing area's content (checkerboard off) and after it;
    // page() is head + [checker class] + middle + tail.
    static std::string_view head();
    static std::string_view middle();
    static std::string_view tail();
};

} // namespace norv
