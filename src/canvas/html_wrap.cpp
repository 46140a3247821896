/*
 * Builds the canvas page as one string from constant pieces: a head that stops inside the body
 * tag, an optional class attribute, a middle that closes that tag and opens the drawing area, and
 * a tail carrying the page script. The pieces are only valid HTML when joined in that order. The
 * tail is assembled once and shared by later calls, while each page is a fresh string.
 */
#include "canvas/html_wrap.h"

#include "canvas/canvas_page_script.h"

namespace norv {

namespace {

// Ends at an unclosed body tag so that an attribute can still follow. The checker tile is 44px
// wide with four quarter turns of alternating colour, which gives 22px squares.
constexpr std::string_view kHead =
    "<!doctype html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<style>\n"
    "html,body{margin:0;padding:0;background:transparent;overflow:hidden}\n"
    ":root{--norv-check-a:#f0f0f2;--norv-check-b:#e2e2e7}\n"
    "@media (prefers-color-scheme: dark){:root{--norv-check-a:#1e1e23;--norv-check-b:#29292f}}\n"
    "body.norv-checker{background:conic-gradient(var(--norv-check-a) 0 25%,var(--norv-check-b) 0 "
    "50%,var(--norv-check-a) 0 75%,var(--norv-check-b) 0) 0 0/44px 44px}\n"
    "#stage{width:100vw;height:100vh;display:flex;align-items:center;justify-content:center;box-sizing:border-box;"
    "padding:0 var(--norv-covered-r,0px) 0 var(--norv-covered-l,0px)}\n"
    "#wrap{width:100%;height:100%;display:flex;align-items:center;justify-content:center;"
    "transform-origin:center center;will-change:transform}\n"
    "svg{max-width:100%;max-height:100%;display:block}\n"
    ".norv-highlight{filter:drop-shadow(0 0 3px #00AEEF) drop-shadow(0 0 1px #00AEEF)}\n"
    "</style>\n"
    "</head>\n"
    "<body";

constexpr std::string_view kCheckerClass = " class=\"norv-checker\"";

// Each colour row of these matrices sums to 1 (0.625 + 0.375, for example), so white and greys
// pass through unchanged. This svg precedes the drawing, so a search for the drawing has to start
// from #wrap.
constexpr std::string_view kMiddle =
    ">\n"
    "<svg width=\"0\" height=\"0\" style=\"position:absolute;width:0;height:0;overflow:hidden\" "
    "aria-hidden=\"true\">\n"
    "<defs>\n"
    "<filter id=\"norv-cb-deuteranopia\">\n"
    "<feColorMatrix type=\"matrix\" values=\"0.625 0.375 0 0 0  0.7 0.3 0 0 0  0 0.3 0.7 0 0  0 0 0 1 "
    "0\"/>\n"
    "</filter>\n"
    "<filter id=\"norv-cb-protanopia\">\n"
    "<feColorMatrix type=\"matrix\" values=\"0.567 0.433 0 0 0  0.558 0.442 0 0 0  0 0.242 0.758 0 0  "
    "0 0 0 1 0\"/>\n"
    "</filter>\n"
    "<filter id=\"norv-cb-tritanopia\">\n"
    "<feColorMatrix type=\"matrix\" values=\"0.95 0.05 0 0 0  0 0.433 0.567 0 0  0 0.475 0.525 0 0  0 "
    "0 0 1 0\"/>\n"
    "</filter>\n"
    "<filter id=\"norv-cb-achromatopsia\">\n"
    "<feColorMatrix type=\"matrix\" values=\"0.299 0.587 0.114 0 0  0.299 0.587 0.114 0 0  0.299 0.587 "
    "0.114 0 0  0 0 0 1 0\"/>\n"
    "</filter>\n"
    "</defs>\n"
    "</svg>\n"
    "<div id=\"stage\"><div id=\"wrap\">";

// The script follows the drawing area, so #stage and #wrap exist when it runs. Its text must not
// contain a closing script tag, which would end the element early.
constexpr std::string_view kTailOpen = "</div></div>\n<script>\n";
constexpr std::string_view kTailClose = "\n</script>\n</body>\n</html>";

const std::string& tailText()
{
    // Built on the first call and unchanged afterwards, so views returned by tail() stay valid.
    static const std::string text = [] {
        std::string t(kTailOpen);
        t += canvasPageScript();
        t += kTailClose;
        return t;
    }();
    return text;
}

} // namespace

std::string_view HTMLWrap::head()
{
    return kHead;
}

std::string_view HTMLWrap::middle()
{
    return kMiddle;
}

std::string_view HTMLWrap::tail()
{
    return tailText();
}

std::string HTMLWrap::page(bool checker, std::optional<bool> dark)
{
    const std::string& tail = tailText();
    std::string page;
    // The spare 128 bytes cover the longer root tag, which adds under 80.
    page.reserve(kHead.size() + kCheckerClass.size() + kMiddle.size() + tail.size() + 128);
    page += kHead;
    if (dark) {
        // What the page script's scheme switch sets on the root, there from the start.
        constexpr std::string_view kRoot = "<html>";
        // Inline properties outrank the stylesheet's media query. The search needs the bare root
        // tag in kHead: without it, replace would throw.
        page.replace(page.find(kRoot), kRoot.size(),
                     *dark ? "<html data-norv-scheme=\"dark\" style=\"--norv-check-a:#1e1e23;--norv-check-b:#29292f\">"
                           : "<html data-norv-scheme=\"light\" style=\"--norv-check-a:#f0f0f2;--norv-check-b:#e2e2e7\">");
    }
    if (checker)
        page += kCheckerClass;
    page += kMiddle;
    page += tail;
    return page;
}

} // namespace norv
