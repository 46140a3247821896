#pragma once
// The canvas page: a fixed HTML shell around the document's SVG text.
#include <string>
#include <string_view>

namespace norv {

struct HTMLWrap {
    // The whole page for an SVG text, inserted unchanged (no escaping, no checking), with
    // the checkerboard class on the body when asked. Never fails.
    static std::string wrap(std::string_view svg, bool checker);

    // The fixed text before the SVG (checkerboard off) and after it; wrap() is
    // head + [checker class] + middle + svg + tail.
    static std::string_view head();
    static std::string_view middle();
    static std::string_view tail();
};

} // namespace norv
