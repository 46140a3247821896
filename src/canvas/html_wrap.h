#pragma once
// The canvas page: a fixed HTML shell whose drawing area (#wrap) starts empty. The
// document never passes through the page's HTML parser: the page script reads it with
// XML rules and puts it into #wrap (bridge::insertDocumentScript), so SVG markup that
// HTML treats specially (breakout elements, prefixed or mixed-case names, CDATA) keeps
// its meaning.
#include <string>
#include <string_view>

namespace norv {

struct HTMLWrap {
    // The whole page with an empty drawing area, with the checkerboard class on the body
    // when asked. Never fails.
    static std::string page(bool checker);

    // The fixed text before the drawing area's content (checkerboard off) and after it;
    // page() is head + [checker class] + middle + tail.
    static std::string_view head();
    static std::string_view middle();
    static std::string_view tail();
};

} // namespace norv
