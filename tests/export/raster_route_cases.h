/*
 * Builds two tables of SVG documents, each paired with the engine the router is expected to choose
 * and a piece of the reason it should give. The rows are plain strings, and nothing here parses,
 * routes or draws them. Most documents pass through routeDocument(), which supplies a common root,
 * while rows about the root or about the text before it spell out the whole document. Within each
 * table function, unfinished start tags for a square and a line of text are completed by the rows,
 * so a row shows little more than the feature it is about. Both functions build a new vector on
 * every call and share no state.
 */
#pragma once
// One small document per entry of the raster routing table: what librsvg draws unlike the
// canvas goes to the web engine (with the reason the router gives), and a document of each
// feature both draw alike stays with librsvg. Shared by the router's own test and by the
// test that draws every document with both engines.
#include "export/route/raster_route.h"

#include <string>
#include <vector>

namespace norv::test {

// An aggregate that the tables fill by position: name, document, engine, reason. A member inserted
// between these would shift the values of all rows, and since name and reason have the same type,
// swapping those two would still compile. The document is an owned string because rows join it
// from pieces at run time; the two pointers refer to string literals, which live as long as the
// program, so copies of a case can be kept after the vector is gone.
struct RouteCase {
    // Says which feature the row is about, not which engine wins. A few names occur in
    // near-identical form in both tables, such as "installed font" and "text in an installed
    // font", so a name should be read together with its table. The pointer is not owned: a name
    // put together at run time would need storage that outlives the case.
    const char* name;
    // The complete source text, kept as text rather than as a parsed tree because some rows are
    // about things a tree may no longer show: the unclosed rect of "not well-formed", the
    // instruction in front of the root in "a processing instruction", or the capitals of FILL in a
    // style attribute.
    std::string svg;
    // This value decides what a row expects, not the heading above it. The rows "sans-serif text",
    // "serif text from a style sheet" and "installed font" stand under the librsvg heading and
    // still expect the web engine, as does the gradient in the box of a rotated shape.
    RasterEngine engine;
    // It separates rows that would reach the web engine anyway from rows that get there for the
    // intended cause. "masks that refer to each other" expects "mask property on a mask", while
    // "gradient templates in a cycle" expects "cycle", so the piece also fixes which of several
    // possible causes is named. Very short pieces such as "ex", "vw" or "type" can occur inside
    // unrelated words and prove less than a longer one. Rewording a reason in the router means
    // changing the pieces here as well.
    const char* reason; // a piece of the router's reason (web engine only)
};

// A 100 × 100 document around `body`.
inline std::string routeDocument(const std::string& body)
{
    // The xlink prefix has to be bound here because rows such as "use and symbol" and "gradient
    // templates" write xlink:href, and an unbound prefix would break the document's namespaces.
    // Width and height equal the view box, so one user unit is one pixel and a rect of 100 by 100
    // covers the canvas. The two literals are joined by the compiler, and the space that ends the
    // first keeps viewBox apart from the attribute before it. The body is inserted as it stands,
    // without escaping, so it must be balanced markup.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(viewBox="0 0 100 100" width="100" height="100">)" +
           body + "</svg>";
}

// A 2 × 2 PNG, red with blue on its diagonal.
inline const char* checkerPNG()
{
    // A data URL keeps the documents free of outside files. The result is a pointer to a literal,
    // so a row has to turn its first piece into a std::string before joining; two plain pointers
    // cannot be added. With only 2 pixels a side, stretching to 100 units gives each pixel 50,
    // which makes smoothing easy to see against "pixelated". In the sliced image the box is 60 by
    // 30, so slicing scales by 60 / 2 = 30 to 60 by 60, and 15 units lie past the box above and
    // below.
    return "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACAQMAAABIeJ9nAAAABlBMVEUAAP//AADF+ovTAAAADElEQVQI12NwYGgAAAFEAMHrWQMJAAAAAElFTkSuQmCC";
}

// The first part of the table expects the web engine, the second mostly librsvg, and many rows of
// the second are near neighbours of a row in the first. Such a pair marks the border of a rule:
// changing the router so that one of the two moves should leave the other where it is. A new rule
// is best given both, a document it must catch and a close one it must let through. Because the
// documents are also drawn with both engines, a row here costs more time than one in
// probedRouteCases().
inline std::vector<RouteCase> routeCases()
{
    // Rows with this engine are kept close to what librsvg may draw, so that one detail tips the
    // choice. An em length shows it. In "em sized only for text" the sheet gives 20px to text
    // elements, which leaves the rect with no font size, and the row goes to the web engine. In
    // "em lengths under a group's font size" the group gives 20, so 2em is 40 wide; the second
    // rect takes 150% of 20, so its 1em is 30 high; the last sets 10 itself, so its 2em is 20.
    const auto web = RasterEngine::webEngine;
    // Rows with this engine guard against rules that catch too much. A gradient with the id
    // highlight must not be taken for the system colour of that name, though ButtonFace as a fill
    // is. font-kerning:auto and white-space:normal pass, while none and pre do not. A dark rule
    // inside a style sheet stays with librsvg, but a media attribute for the dark scheme on the
    // style element does not. Turned markers are accepted on an open path and fixed ones on a
    // closed path; only the two together, turned and closed, go to the web engine.
    const auto native = RasterEngine::native;
    // Holds a pointer to the function, to keep the rows short. Rows about the root must not use
    // it: wrapped, their svg element would become a nested one and its attributes would be tested
    // in the wrong place. That is why "transform on the root", "filter on the root", "hidden root"
    // and the rows about missing width, height or view box give the whole document. The same goes
    // for "not well-formed", which is about the document as a whole.
    const auto doc = routeDocument;
    // Left open on purpose: a row ends it with "/>", adds attributes that begin with a space, or
    // closes the tag with ">" to put children such as animate inside. It already has x, y, width,
    // height and fill, and giving one of them again as an attribute would make the document not
    // well-formed, so rows that need another fill use a style or a sheet. The square spans 20 to
    // 80. A filter with the default region reaches 10% further, 6 units, and so covers 14 to 86,
    // still inside the canvas.
    const std::string square = R"~(<rect x="20" y="20" width="60" height="60" fill="#cc3333")~";
    // Also left open, and without a font family, so that "text in the default font" can close it
    // at once while other rows add a family first. It fixes the font size at 30 and one position,
    // so rows about a named size, a missing size, a percentage size or a list of x positions write
    // their own element. Plain sans-serif text already goes to the web engine for its "glyphs".
    // For rows such as dominant-baseline or textLength the engine therefore proves nothing, and
    // only the reason shows that the feature itself was noticed.
    const std::string text = R"~(<text x="10" y="60" font-size="30" fill="#cc3333")~";
    // Some rows hide their point in how values combine. The linear gradient runs from x .5 to 50%,
    // the same place written in two ways, and so has no length. The radial gradient has no radius
    // of its own and takes r 0 from its template. "too large to display" writes ten rects, and
    // four further groups each use the one before ten times: 10, 100, 1,000, 10,000, 100,000.
    // Three uses of the last give 300,000 rects, so size has to be judged after the uses are
    // expanded, not by the length of the text.
    return {
        // ---- drawn by the web engine ----
        {"vector-effect", doc(R"~(<g transform="scale(4)"><path d="M3 3L22 22M3 22L22 3" stroke="#000" stroke-width="2" vector-effect="non-scaling-stroke"/></g>)~"), web, "vector-effect"},
        {"foreignObject", doc(R"~(<foreignObject width="100" height="100"><div xmlns="http://www.w3.org/1999/xhtml" style="width:100px;height:100px;background:red"/></foreignObject>)~"), web, "foreignObject"},
        {"CSS var()", doc(R"~(<rect width="100" height="100" style="fill:var(--c, #22aa22)"/>)~"), web, "var()"},
        {"CSS custom property", doc(R"~(<style>:root{--c:#22aa22}</style><rect width="100" height="100" fill="#22aa22"/>)~"), web, "custom property"},
        {"CSS hwb()", doc(R"~(<rect width="100" height="100" style="fill:hwb(120 10% 20%)"/>)~"), web, "hwb()"},
        {"CSS calc()", doc(square + R"~( style="stroke:#000;stroke-width:calc(4px + 6px)"/>)~"), web, "calc()"},
        {"@media query", doc(R"~(<style>@media (min-width: 10px){rect{fill:#22aa22}}</style>)~" + square + "/>"), web, "@media"},
        {"style sheet for the dark scheme", doc(R"~(<style media="(prefers-color-scheme: dark)">rect{fill:#222}</style>)~" + square + "/>"), web, "other media"},
        {"@supports", doc(R"~(<style>@supports (display:grid){rect{fill:#22aa22}}</style>)~" + square + "/>"), web, "@supports"},
        {"color-scheme and Canvas", doc(R"~(<rect width="100" height="100" style="color-scheme: light dark; fill: Canvas"/>)~"), web, "color-scheme"},
        {"system colour", doc(R"~(<rect width="100" height="100" fill="ButtonFace"/>)~"), web, "ButtonFace"},
        {"@keyframes", doc(R"~(<style>@keyframes k{from{fill:#c33}to{fill:#33c}} rect{animation:k 1s infinite}</style>)~" + square + "/>"), web, "@keyframes"},
        {"SMIL animate", doc(square + R"~(><animate attributeName="fill" to="#3333cc" dur="1s" repeatCount="indefinite"/></rect>)~"), web, "animate"},
        {"SMIL set", doc(square + R"~(><set attributeName="fill" to="#3333cc"/></rect>)~"), web, "set element"},
        {"CSS d", doc(R"~(<path d="M10 10H90V90Z" style="d:path('M10 90H90V10Z')" fill="#cc3333"/>)~"), web, "CSS property d"},
        {"feDropShadow", doc(R"~(<filter id="f"><feDropShadow dx="4" dy="4" stdDeviation="2"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "feDropShadow"},
        {"feImage", doc(R"~(<defs><circle id="c" cx="10" cy="10" r="8" fill="#3333cc"/></defs><filter id="f"><feImage href="#c"/></filter><rect width="100" height="100" filter="url(#f)"/>)~"), web, "feImage"},
        {"filter reading the background", doc(R"~(<filter id="f"><feBlend in="SourceGraphic" in2="BackgroundImage" mode="multiply"/></filter><rect width="60" height="60" fill="#cc3333"/><rect x="30" y="30" width="60" height="60" fill="#33cc33" filter="url(#f)"/>)~"), web, "background"},
        {"list of filters", doc(R"~(<filter id="a"><feOffset dx="10"/></filter><filter id="b"><feGaussianBlur stdDeviation="2"/></filter>)~" + square + R"~( style="filter:url(#a) url(#b)"/>)~"), web, "list of filters"},
        {"filter that is not there", doc(square + R"~( filter="url(#nowhere)"/>)~"), web, "no filter"},
        {"CSS clip-path shape", doc(R"~(<rect width="100" height="100" fill="#cc3333" style="clip-path:circle(40%)"/>)~"), web, "circle()"},
        {"clip path clipped by another", doc(R"~(<clipPath id="a"><rect width="60" height="60"/></clipPath><clipPath id="b" clip-path="url(#a)"><circle cx="50" cy="50" r="40"/></clipPath><rect width="100" height="100" fill="#cc3333" clip-path="url(#b)"/>)~"), web, "clip-path property on a clipPath"},
        {"image-rendering: pixelated", doc(std::string(R"~(<image href=")~") + checkerPNG() + R"~(" width="100" height="100" style="image-rendering:pixelated"/>)~"), web, "pixelated"},
        {"CSS transform", doc(square + R"~( style="transform:rotate(45deg);transform-origin:50px 50px"/>)~"), web, "transform"},
        {"transform-origin", doc(square + R"~( transform="rotate(45)" transform-origin="50 50"/>)~"), web, "transform-origin"},
        {"transform on the root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" transform="rotate(10)"><circle cx="5" cy="5" r="4" fill="#cc3333"/></svg>)~", web, "transform attribute on svg"},
        {"filter on the root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" filter="url(#f)"><filter id="f"><feGaussianBlur stdDeviation="3"/></filter><rect x="20" y="20" width="60" height="60" fill="#cc3333"/></svg>)~", web, "filter property on a svg"},
        {"background on the root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" style="background:#3333cc"><circle cx="5" cy="5" r="4" fill="#cc3333"/></svg>)~", web, "background"},
        {"text in a font that is not installed", doc(text + R"~( font-family="Helvetica Neue">Abg</text>)~"), web, "glyphs"},
        {"text in the default font", doc(text + R"~(>Abg</text>)~"), web, "glyphs"},
        {"dominant-baseline", doc(text + R"~( font-family="sans-serif" dominant-baseline="middle">Abg</text>)~"), web, "dominant-baseline"},
        {"alignment-baseline", doc(text + R"~( font-family="sans-serif"><tspan alignment-baseline="middle">Abg</tspan></text>)~"), web, "alignment-baseline"},
        {"baseline-shift", doc(text + R"~( font-family="sans-serif"><tspan baseline-shift="super">b</tspan>g</text>)~"), web, "baseline-shift"},
        {"textPath", doc(R"~(<path id="p" d="M10 80Q50 10 90 80" fill="none"/><text font-family="sans-serif" font-size="20" fill="#cc3333"><textPath href="#p">Abgdef</textPath></text>)~"), web, "textPath"},
        {"textLength", doc(text + R"~( font-family="sans-serif" textLength="80">Abg</text>)~"), web, "textLength"},
        {"rotated glyphs", doc(text + R"~( font-family="sans-serif" rotate="10 20 30">Abg</text>)~"), web, "rotate attribute"},
        {"glyph positions", doc(R"~(<text x="10 30 50" y="60" font-family="sans-serif" font-size="20" fill="#cc3333">Abg</text>)~"), web, "text position"},
        {"text-decoration", doc(text + R"~( font-family="sans-serif" text-decoration="underline">Abg</text>)~"), web, "text-decoration"},
        {"font-variant", doc(text + R"~( font-family="sans-serif" font-variant="small-caps">Abg</text>)~"), web, "font-variant"},
        {"word-spacing", doc(text + R"~( font-family="sans-serif" word-spacing="10">A b g</text>)~"), web, "word-spacing"},
        {"named font size", doc(R"~(<text x="10" y="60" font-family="sans-serif" font-size="x-large" fill="#cc3333">Abg</text>)~"), web, "x-large"},
        {"characters the font lacks", doc(text + R"~( font-family="sans-serif">漢字</text>)~"), web, "glyphs"},
        {"image holding SVG", doc(R"~(<image href="data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHZpZXdCb3g9IjAgMCAxMCAxMCI+PGNpcmNsZSBjeD0iNSIgY3k9IjUiIHI9IjQiIGZpbGw9ImJsdWUiLz48L3N2Zz4=" width="100" height="100"/>)~"), web, "neither PNG nor JPEG"},
        {"context-stroke in a marker", doc(R"~(<marker id="m" markerWidth="10" markerHeight="10" refX="5" refY="5" orient="auto"><path d="M0 0L10 5L0 10Z" fill="context-stroke"/></marker><path d="M10 50L80 50" stroke="#3333cc" stroke-width="2" marker-end="url(#m)"/>)~"), web, "context-stroke"},
        {"selector :is()", doc(R"~(<style>:is(.a){fill:#cc3333}</style><rect class="a" width="50" height="50"/>)~"), web, ":is"},
        {"selector :link", doc(R"~(<style>a:link rect{fill:#3333cc}</style><a href="#q"><rect width="50" height="50" fill="#999"/></a>)~"), web, ":link"},
        {"viewport units", doc(R"~(<rect width="50vw" height="20vh" fill="#cc3333"/>)~"), web, "vw"},
        {"root font units", doc(R"~(<rect width="2rem" height="2rem" fill="#cc3333"/>)~"), web, "rem"},
        {"initial keyword", doc(R"~(<g fill="#cc3333"><rect width="100" height="100" fill="initial"/></g>)~"), web, "initial"},
        {"symbol with its own size", doc(R"~(<symbol id="s" x="20" y="20" width="30" height="30" viewBox="0 0 10 10"><circle cx="5" cy="5" r="5" fill="#cc3333"/></symbol><use href="#s"/>)~"), web, "symbol"},
        {"use of an svg element", doc(R"~(<defs><svg id="s" viewBox="0 0 10 10"><circle cx="5" cy="5" r="5" fill="#cc3333"/></svg></defs><use href="#s" width="50" height="50"/>)~"), web, "svg element"},
        {"odd point list", doc(R"~(<polyline points="10,10 50,50 90" stroke="#cc3333" fill="none" stroke-width="3"/>)~"), web, "odd number"},
        {"dash of length 0", doc(R"~(<path d="M10 50H90" stroke="#cc3333" stroke-width="6" stroke-dasharray="0 10" stroke-linecap="round"/>)~"), web, "length 0"},
        {"feConvolveMatrix", doc(R"~(<filter id="f"><feConvolveMatrix order="3" kernelMatrix="1 0 -1 2 0 -2 1 0 -1"/></filter><circle cx="50" cy="50" r="30" fill="#cc3333" filter="url(#f)"/>)~"), web, "feConvolveMatrix"},
        {"feSpecularLighting", doc(R"~(<filter id="f"><feSpecularLighting surfaceScale="5" specularExponent="20"><fePointLight x="-50" y="-100" z="200"/></feSpecularLighting></filter><circle cx="50" cy="50" r="30" fill="#cc3333" filter="url(#f)"/>)~"), web, "feSpecularLighting"},
        {"feSpotLight", doc(R"~(<filter id="f"><feDiffuseLighting surfaceScale="3"><feSpotLight x="50" y="0" z="60" pointsAtX="50" pointsAtY="50" limitingConeAngle="30"/></feDiffuseLighting></filter><rect width="100" height="100" fill="#cc3333" filter="url(#f)"/>)~"), web, "feSpotLight"},
        {"feTile", doc(R"~(<filter id="f" x="0" y="0" width="1" height="1"><feFlood flood-color="#cc3333"/><feOffset dx="5" dy="5"/><feTile/></filter><rect width="100" height="100" filter="url(#f)"/>)~"), web, "feTile"},
        {"stitched noise", doc(R"~(<filter id="f"><feTurbulence type="fractalNoise" baseFrequency="0.1 0.02" numOctaves="3" stitchTiles="stitch"/></filter><rect width="100" height="100" filter="url(#f)"/>)~"), web, "stitch"},
        {"feMorphology", doc(R"~(<filter id="f"><feMorphology operator="dilate" radius="3"/></filter><path d="M20 20L80 80" stroke="#cc3333" stroke-width="2" filter="url(#f)"/>)~"), web, "feMorphology"},
        {"negative blur", doc(R"~(<filter id="f"><feGaussianBlur stdDeviation="-2"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "feGaussianBlur deviation"},
        {"gradient templates in a cycle", doc(R"~(<linearGradient id="a" href="#b"><stop stop-color="#cc3333"/></linearGradient><linearGradient id="b" href="#a"/><rect width="100" height="100" fill="url(#b)"/>)~"), web, "cycle"},
        {"linear gradient of no length", doc(R"~(<linearGradient id="g" x1=".5" x2="50%"><stop offset="0" stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient><rect width="100" height="100" fill="url(#g)"/>)~"), web, "no length"},
        {"radial gradient of no radius", doc(R"~(<radialGradient id="a" r="0"/><radialGradient id="g" href="#a"><stop offset="0" stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></radialGradient><rect width="100" height="100" fill="url(#g)"/>)~"), web, "no radius"},
        {"mask on a mask", doc(R"~(<mask id="a"><rect width="60" height="100" fill="#fff"/></mask><mask id="b" style="mask:url(#a)"><rect width="100" height="60" fill="#fff"/></mask><rect width="100" height="100" fill="#cc3333" mask="url(#b)"/>)~"), web, "mask property on a mask"},
        {"pathLength", doc(R"~(<path d="M10 50H90" pathLength="10" stroke="#cc3333" stroke-width="6" stroke-dasharray="1 1"/>)~"), web, "pathLength"},
        {"hidden root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" style="display:none"><rect width="100" height="100" fill="#cc3333"/></svg>)~", web, "root element"},
        {"root hidden by a style sheet", R"~(<svg xmlns="http://www.w3.org/2000/svg" class="off" viewBox="0 0 100 100"><style>.off{display:none}</style><rect width="100" height="100" fill="#cc3333"/></svg>)~", web, "root element"},
        {"font-relative units", doc(R"~(<rect width="5ex" height="5ch" font-size="10" fill="#cc3333"/>)~"), web, "ex"},
        {"em without a font size", doc(R"~(<rect width="2em" height="2em" fill="#cc3333"/>)~"), web, "no font size"},
        {"em sized only for text", doc(R"~(<style>text{font-size:20px}</style><rect width="2em" height="2em" fill="#cc3333"/>)~"), web, "no font size"},
        {"text without a font size", doc(R"~(<text x="10" y="50" font-family="sans-serif" fill="#cc3333">Abg</text>)~"), web, "glyphs"},
        {"text sized by a share of no font size", doc(R"~(<text x="10" y="50" font-family="sans-serif" font-size="200%" fill="#cc3333">Abg</text>)~"), web, "glyphs"},
        {"style sheet of another type", doc(R"~(<style type="TEXT/CSS">rect{fill:#cc3333}</style><rect width="50" height="50" fill="#3333cc"/>)~"), web, "type"},
        {"symbol with overflow", doc(R"~(<symbol id="s" viewBox="0 0 10 10" overflow="visible"><circle cx="5" cy="5" r="8" fill="#cc3333"/></symbol><use href="#s" x="30" y="30" width="40" height="40"/>)~"), web, "overflow"},
        {"font-kerning", doc(R"~(<text x="10" y="50" font-family="sans-serif" font-size="30" style="font-kerning:none" fill="#cc3333">AVAV</text>)~"), web, "font-kerning"},
        {"white-space", doc(R"~(<text x="10" y="50" font-family="sans-serif" font-size="20" fill="#cc3333" style="white-space:pre">A  b</text>)~"), web, "white-space"},
        {"use that contains itself", doc(R"~(<defs><g id="a"><rect width="10" height="10" fill="#cc3333"/><use href="#b" x="10"/></g><g id="b"><use href="#a" y="10"/></g></defs><use href="#a" x="20" y="20"/>)~"), web, "leads back"},
        {"turned markers on a closed path", doc(R"~(<marker id="m" markerWidth="6" markerHeight="6" refX="3" refY="3" orient="auto"><path d="M0 0L6 3L0 6Z" fill="#cc3333"/></marker><path d="M20 20H80V80Z" stroke="#000" fill="none" marker-start="url(#m)" marker-mid="url(#m)"/>)~"), web, "marker"},
        {"turned markers on several subpaths", doc(R"~(<style>path{marker:url(#m)}</style><marker id="m" markerWidth="6" markerHeight="6" refX="3" refY="3" orient="auto-start-reverse"><path d="M0 0L6 3L0 6Z" fill="#cc3333"/></marker><path d="M20 20H50M60 60V90" stroke="#000" fill="none"/>)~"), web, "marker"},
        {"a CSS filter on a group of a line stroked past its box", doc(R"~(<g style="filter:opacity(.8)"><line x1="10" y1="50" x2="90" y2="52" stroke="#333333" stroke-width="4"/></g>)~"), web, "a CSS filter on a stroke"},
        {"not well-formed", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>", web, "well-formed"},
        {"too large to display", doc(R"~(<defs><g id="a"><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/></g><g id="b"><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/></g><g id="c"><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/></g><g id="d"><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/></g><g id="e"><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/></g></defs><use href="#e"/><use href="#e"/><use href="#e"/>)~"), web, "too large"},

        // ---- drawn by librsvg: both engines draw these alike ----
        {"selectors", doc(R"~(<style>.a{fill:#cc3333} #b{fill:#33cc33} rect[data-x]{fill:#3333cc} g > rect:nth-child(2){fill:#cccc33} rect:not(.q):last-child{fill:#cc33cc} .x\:y{stroke:#000}</style><g><rect class="a x:y" width="20" height="20"/><rect x="20" width="20" height="20"/><rect id="b" x="40" width="20" height="20"/><rect data-x="1" x="60" width="20" height="20"/><rect x="80" width="20" height="20"/></g>)~"), native, ""},
        {"!important", doc(R"~(<style>rect{fill:#cc3333 !important}</style><rect width="100" height="100" style="fill:#3333cc"/>)~"), native, ""},
        {"dark rules in a style sheet", doc(R"~(<style>rect{fill:#eeeeee}@media (prefers-color-scheme: dark){rect{fill:#222222}}</style><rect width="100" height="100"/>)~"), native, ""},
        {"style sheet for the screen", doc(R"~(<style media="screen">rect{fill:#cc3333}</style><rect width="100" height="100" fill="#3333cc"/>)~"), native, ""},
        {"filters", doc(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="0" y="0" width="100" height="100"><feGaussianBlur stdDeviation="3"/><feColorMatrix type="hueRotate" values="90"/></filter><filter id="t"><feTurbulence baseFrequency="0.05" numOctaves="2" seed="3"/></filter>)~" + square + R"~( filter="url(#f)"/><rect width="20" height="20" filter="url(#t)"/>)~"), native, ""},
        {"CSS filter functions", doc(square + R"~( style="filter:blur(2px) brightness(1.2) opacity(.8)"/>)~"), native, ""},
        {"CSS filter functions on a group of stroked shapes", doc(R"~(<g style="filter:brightness(1.2) opacity(.8)"><rect x="20" y="20" width="60" height="60" fill="#cc3333" stroke="#333333" stroke-width="4"/></g>)~"), native, ""},
        {"mask", doc(R"~(<mask id="m"><rect width="100" height="100" fill="#fff"/><circle cx="50" cy="50" r="20" fill="#000"/></mask><rect width="100" height="100" fill="#cc3333" mask="url(#m)"/>)~"), native, ""},
        {"clip path", doc(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"><circle cx=".5" cy=".5" r=".4"/></clipPath><rect x="10" y="10" width="80" height="60" fill="#cc3333" clip-path="url(#c)"/>)~"), native, ""},
        {"pattern", doc(R"~(<pattern id="p" width="20" height="20" patternUnits="userSpaceOnUse" patternTransform="rotate(30)"><rect width="10" height="10" fill="#cc3333"/></pattern><rect width="100" height="100" fill="url(#p)"/>)~"), native, ""},
        {"marker", doc(R"~(<marker id="m" markerWidth="10" markerHeight="10" refX="5" refY="5" orient="auto-start-reverse"><path d="M0 0L10 5L0 10Z" fill="#cc3333"/></marker><path d="M10 50L80 50" stroke="#000" stroke-width="2" marker-start="url(#m)" marker-end="url(#m)"/>)~"), native, ""},
        {"blend mode and group opacity", doc(R"~(<g opacity=".5"><rect width="60" height="60" fill="#cc3333"/><rect x="30" y="30" width="60" height="60" fill="#33cc33" style="mix-blend-mode:multiply"/></g>)~"), native, ""},
        {"paint-order", doc(R"~(<path d="M10 80H90" stroke="#000" stroke-width="8" fill="#cc3333" paint-order="stroke"/>)~"), native, ""},
        {"switch", doc(R"~(<switch><g><rect width="100" height="100" fill="#cc3333"/></g><rect width="100" height="100" fill="#3333cc"/></switch>)~"), native, ""},
        {"use and symbol", doc(R"~(<symbol id="s" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="#cc3333"/></symbol><use href="#s" x="10" y="10" width="50" height="50"/><use xlink:href="#s" x="50" y="50" width="40" height="40"/>)~"), native, ""},
        {"PNG data image", doc(std::string(R"~(<image href=")~") + checkerPNG() + R"~(" width="100" height="100"/>)~"), native, ""},
        {"sans-serif text", doc(text + R"~( font-family="sans-serif">Abg</text>)~"), web, "glyphs"},
        {"serif text from a style sheet", doc(R"~(<style>text{font-family:serif}</style>)~" + text + R"~(>Abg</text>)~"), web, "glyphs"},
        {"installed font", doc(text + R"~( font-family="DejaVu Sans">Abg</text>)~"), web, "glyphs"},
        {"a reference named like a system colour", doc(R"~(<linearGradient id="highlight"><stop stop-color="#cc3333"/></linearGradient><rect width="100" height="100" fill="url(#highlight)"/>)~"), native, ""},
        {"@font-face and @import", doc(R"~(<style>@import url(x.css); @font-face{font-family:X;src:local(Y)} rect{fill:#cc3333}</style><rect width="100" height="100"/>)~"), native, ""},
        {"filters both draw alike", doc(R"~(<filter id="f"><feComponentTransfer><feFuncR type="table" tableValues="1 0"/></feComponentTransfer><feDiffuseLighting surfaceScale="3"><feDistantLight azimuth="45" elevation="45"/></feDiffuseLighting><feComposite in2="SourceGraphic" operator="arithmetic" k1="1"/></filter><filter id="z"><feGaussianBlur stdDeviation="0"/></filter>)~" + square + R"~( filter="url(#f)"/><circle cx="10" cy="10" r="8" fill="#3333cc" filter="url(#z)"/>)~"), native, ""},
        {"gradient templates", doc(R"~(<linearGradient id="a"><stop offset="0" stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient><linearGradient id="b" href="#a" x2="0" y2="1"/><radialGradient id="c" xlink:href="#a" fx=".3" r=".4"/><rect width="100" height="50" fill="url(#b)"/><rect y="50" width="100" height="50" fill="url(#c)"/>)~"), native, ""},
        {"em lengths under a group's font size", doc(R"~(<g font-size="20"><rect x="10" y="10" width="2em" height="1em" fill="#cc3333"/><rect x="10" y="40" width="150%" height="1em" font-size="150%" fill="#3333cc"/></g><rect x="60" y="60" width="2em" height="1em" font-size="10"/>)~"), native, ""},
        {"text sized by a style sheet", doc(R"~(<style>text{font-size:20px;font-family:sans-serif}</style><text x="10" y="50" fill="#cc3333">Abg</text>)~"), web, "glyphs"},
        {"symbol, style sheet of type text/css", doc(R"~(<style type="text/css">circle{fill:#cc3333}</style><symbol id="s" viewBox="0 0 10 10"><circle cx="5" cy="5" r="5"/></symbol><use href="#s" x="30" y="30" width="40" height="40"/>)~"), native, ""},
        {"uses without a cycle", doc(R"~(<defs><rect id="r" width="10" height="10" fill="#cc3333"/></defs><use href="#r"/><use href="#r" x="20"/><g id="g"><use href="#r" y="20"/></g><use href="#g" x="40"/>)~"), native, ""},
        {"turned markers on an open path, fixed ones on a closed path", doc(R"~(<marker id="m" markerWidth="6" markerHeight="6" refX="3" refY="3" orient="auto"><path d="M0 0L6 3L0 6Z" fill="#cc3333"/></marker><marker id="n" markerWidth="6" markerHeight="6" refX="3" refY="3"><circle cx="3" cy="3" r="3" fill="#3333cc"/></marker><path d="M20 20H80V80L20 90" stroke="#000" fill="none" marker-start="url(#m)" marker-mid="url(#m)" marker-end="url(#m)"/><path d="M10 40H40V70Z" stroke="#000" fill="none" marker-start="url(#n)" marker-mid="url(#n)"/>)~"), native, ""},
        {"hidden parts", doc(R"~(<style>.off{display:none}</style><rect class="off" width="100" height="100" fill="#3333cc"/><rect x="10" y="10" width="80" height="80" fill="#cc3333" style="font-kerning:auto;white-space:normal"/>)~"), native, ""},
        {"a sprite inside its view box", doc(R"~(<symbol id="s" viewBox="0 0 24 24"><path d="M4 12H20M12 4V20" stroke="#cc3333" stroke-width="4" stroke-linecap="round"/></symbol><use href="#s" width="100" height="100"/>)~"), native, ""},
        {"a linear gradient in the box of a rotated shape", doc(R"~(<linearGradient id="g"><stop stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient><rect x="20" y="30" width="60" height="40" fill="url(#g)" transform="rotate(20 50 50)"/>)~"), web, "bounding box of something turned"},
        {"a clip path of two shapes, non-zero", doc(R"~(<clipPath id="c"><rect x="10" y="10" width="50" height="50"/><rect x="40" y="40" width="50" height="50"/></clipPath><rect width="100" height="100" fill="#cc3333" clip-path="url(#c)"/>)~"), native, ""},
        {"an even-odd clip path of one shape", doc(R"~(<clipPath id="c"><path d="M10 10H90V90H10ZM30 30H70V70H30Z" clip-rule="evenodd"/></clipPath><rect width="100" height="100" fill="#cc3333" clip-path="url(#c)"/>)~"), native, ""},
        {"no width, height or view box", R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect x="10" y="10" width="80" height="60" fill="#cc3333"/></svg>)~", native, ""},
        {"width and height without a view box", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect x="10" y="10" width="80" height="30" fill="#cc3333"/></svg>)~", native, ""},
        {"size of another aspect than the view box", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 100"><rect x="10" y="10" width="80" height="80" fill="#cc3333"/></svg>)~", native, ""},
    };
}

// What the probes found drawn unlike the canvas (one or more documents per kind of
// difference), and what the router does not know: all drawn by the web engine. Kept apart
// from routeCases(), which the slower tests draw with both engines.
inline std::vector<RouteCase> probedRouteCases()
{
    // There is no matching name for librsvg because every row except the last expects the web
    // engine; the last spells out its engine instead. With the engine the same nearly everywhere,
    // the reason carries most of the weight here. Two rows can look alike and still differ in it:
    // saturate() below 1 expects "saturate()", and above 1 only "saturate". An entry that the
    // router comes to accept later no longer fits the rest of this table, and would need its
    // engine and reason changed together.
    const auto web = RasterEngine::webEngine;
    // The wrapper always sets a width, a height and a valid view box, so it cannot be used where
    // one of these is the point. "a root with only a width" and "a root with only a height" leave
    // out the other size and the view box, and "an invalid view box" has three numbers where four
    // are needed. The root outside the SVG namespace has to omit the xmlns that the wrapper
    // writes, and a processing instruction has to stand in front of the root.
    const auto doc = routeDocument;
    // Colour filters part on some colours only: a gradient through several.
    const std::string rainbow = R"~(<linearGradient id="rainbow"><stop stop-color="#f00"/><stop offset=".25" stop-color="#fc0"/><stop offset=".5" stop-color="#3c3"/><stop offset=".75" stop-color="#09c"/><stop offset="1" stop-color="#90c"/></linearGradient>)~";
    // The last row removes this string's final 15 characters, the length of the fill attribute
    // with its leading space, to put in a fill of its own; a change to the end of this literal or
    // to the colour's length must change that number too. Blur rows are measured against the
    // spread from 20 to 80: a region from 16 to 84 leaves 4 units, a single deviation for a blur
    // of 4, and counts as cutting into it. A region equal to the box, as with a blur of 8, leaves
    // none.
    const std::string square = R"~(<rect x="20" y="20" width="60" height="60" fill="#cc3333")~";
    // The fill attribute here gives way to a style, which is how the gradient row paints the text
    // without a second fill attribute. The pattern row cannot use this string, because the
    // attribute would win over the fill inherited from the group, so it writes a text element with
    // no fill. Text under a filter is expected to be refused for being filtered: the blur row has
    // a region as large as the canvas and a deviation of only 1, and still expects "text filtered"
    // rather than a remark about the region.
    const std::string text = R"~(<text x="10" y="60" font-size="30" fill="#cc3333")~";
    // Many rows sit just past a limit. The sprite's line starts at x 1 with a round cap of radius
    // 2 and reaches -1, outside its view box; its neighbour in routeCases() starts at 4, reaches 2
    // and stays with librsvg. A stroked rect paints 28 to 64 in a region from 22 to 70, which
    // leaves 6 units, one deviation. The path with a stroke of 24 paints 13 to 87, but its region
    // is 14 to 86, so the stroke itself is cut. An alpha of .5 with slope 3 gives 1.5, above 1.
    return {
        {"CSS grayscale()", doc(rainbow + R"~(<rect width="100" height="100" fill="url(#rainbow)" style="filter:grayscale(.7)"/>)~"), web, "grayscale()"},
        {"CSS saturate() below 1", doc(square + R"~( style="filter:saturate(.3)"/>)~"), web, "saturate()"},
        {"text in an installed font", doc(text + R"~( font-family="DejaVu Sans">Abg</text>)~"), web, "glyphs"},
        {"a path data comma before a command", doc(R"~(<path d="M10,10,L90 10,90,90z" fill="#cc3333"/>)~"), web, "comma before a command"},
        {"CSS contrast()", doc(square + R"~( style="filter:contrast(2)"/>)~"), web, "contrast()"},
        {"CSS invert()", doc(rainbow + R"~(<rect width="100" height="100" fill="url(#rainbow)" style="filter:invert(.3)"/>)~"), web, "invert()"},
        {"CSS hue-rotate()", doc(square + R"~( style="filter:hue-rotate(90deg)"/>)~"), web, "hue-rotate()"},
        {"CSS saturate() above 1", doc(square + R"~( style="filter:saturate(3)"/>)~"), web, "saturate"},
        {"CSS blur() of a bare number", doc(square + R"~( style="filter:blur(2)"/>)~"), web, "blur(2)"},
        {"coloured light", doc(R"~(<filter id="f"><feDiffuseLighting surfaceScale="3" lighting-color="#ff8800"><feDistantLight azimuth="45" elevation="45"/></feDiffuseLighting></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "lighting-color"},
        {"colour interpolation on a mask", doc(R"~(<mask id="m" color-interpolation="linearRGB"><rect width="100" height="100" fill="#808080"/></mask>)~" + square + R"~( mask="url(#m)"/>)~"), web, "color-interpolation"},
        {"opacity on a symbol", doc(R"~(<symbol id="s" viewBox="0 0 10 10" opacity=".5"><circle cx="5" cy="5" r="4" fill="#cc3333"/></symbol><use href="#s" width="80" height="80"/>)~"), web, "opacity property on a symbol"},
        {"opacity on a pattern", doc(R"~(<pattern id="p" width="10" height="10" patternUnits="userSpaceOnUse" style="opacity:.5"><rect width="5" height="5" fill="#cc3333"/></pattern><rect width="100" height="100" fill="url(#p)"/>)~"), web, "opacity property on a pattern"},
        {"opacity on a tspan", doc(text + R"~( font-family="sans-serif"><tspan opacity=".4">Ab</tspan>g</text>)~"), web, "opacity property on a tspan"},
        {"blend mode plus-lighter", doc(R"~(<rect width="60" height="60" fill="#cc3333"/><rect x="30" y="30" width="60" height="60" fill="#33cc33" style="mix-blend-mode:plus-lighter"/>)~"), web, "plus-lighter"},
        {"transform on a nested svg", doc(R"~(<svg x="10" y="10" width="40" height="40" transform="rotate(20)"><rect width="40" height="40" fill="#cc3333"/></svg>)~"), web, "transform attribute on svg"},
        {"all: unset", doc(R"~(<g fill="#33cc33"><rect width="60" height="60" fill="#cc3333" style="all:unset"/></g>)~"), web, "property all"},
        {"unset on a property", doc(R"~(<g fill="#33cc33"><rect width="60" height="60" style="fill:unset"/></g>)~"), web, "unset"},
        {"revert on a property", doc(R"~(<g stroke="#000"><rect width="60" height="60" style="stroke:revert"/></g>)~"), web, "revert"},
        {"property name in capitals in a style attribute", doc(square + R"~( style="FILL:#33cc33"/>)~"), web, "not in lower case"},
        {"property name capitalised in a style sheet", doc(R"~(<style>rect{Fill:#33cc33}</style>)~" + square + "/>"), web, "not in lower case"},
        {"text-transform", doc(text + R"~( font-family="sans-serif" style="text-transform:uppercase">Abg</text>)~"), web, "text-transform"},
        {"text painted by a gradient in its bounding box", doc(R"~(<linearGradient id="g"><stop stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient>)~" + text + R"~( font-family="sans-serif" style="fill:url(#g)">Abg</text>)~"), web, "bounding box"},
        {"text painted by a pattern from its group", doc(R"~(<pattern id="p" width=".2" height=".2"><rect width="4" height="4" fill="#3333cc"/></pattern><g fill="url(#p)"><text x="10" y="60" font-size="30" font-family="sans-serif">Abg</text></g>)~"), web, "pattern"},
        {"text clipped in its bounding box", doc(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"><rect width=".5" height="1"/></clipPath>)~" + text + R"~( font-family="sans-serif" clip-path="url(#c)">Abg</text>)~"), web, "bounding box"},
        {"text in a filtered group", doc(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="0" y="0" width="100" height="100"><feOffset dx="2"/></filter><g filter="url(#f)">)~" + text + R"~( font-family="sans-serif">Abg</text></g>)~"), web, "text filtered"},
        {"rx=\"auto\"", doc(R"~(<rect x="10" y="10" width="80" height="60" rx="auto" ry="15" fill="#cc3333"/>)~"), web, "auto"},
        {"negative stroke width", doc(R"~(<path d="M10 50H90" stroke="#cc3333" stroke-width="-4"/>)~"), web, "negative"},
        {"negative radius", doc(R"~(<circle cx="50" cy="50" r="-10" fill="#cc3333"/>)~"), web, "circle radius"},
        // Structures in which admitted entries draw otherwise, each seen with both engines.
        // A symbol's viewport: the canvas clips at it, librsvg does not.
        {"a symbol's content past its view box", doc(R"~(<symbol id="s" viewBox="0 0 10 10"><circle cx="10" cy="5" r="5" fill="#cc3333"/></symbol><use href="#s" width="50" height="50"/>)~"), web, "past its viewport"},
        {"a symbol without a view box, cut by the use's size", doc(R"~(<symbol id="s"><rect width="100" height="100" fill="#cc3333"/></symbol><use href="#s" width="40" height="40"/>)~"), web, "past its viewport"},
        {"a sprite whose round caps pass its view box", doc(R"~(<symbol id="s" viewBox="0 0 24 24"><path d="M1 12H23M12 1V23" stroke="#cc3333" stroke-width="4" stroke-linecap="round"/></symbol><use href="#s" width="100" height="100"/>)~"), web, "past its viewport"},
        // Regions and bounding boxes under a rotation or skew of the element or above it.
        {"a flood under a rotation", doc(R"~(<filter id="f" x="0" y="0" width="1" height="1"><feFlood flood-color="#3333cc"/></filter><rect x="20" y="30" width="60" height="40" filter="url(#f)" transform="rotate(30 50 50)"/>)~"), web, "filter on something turned"},
        {"an offset in a rotated group", doc(R"~(<filter id="f"><feOffset dx="10"/></filter><g transform="rotate(30 50 50)"><rect x="20" y="30" width="40" height="30" fill="#cc3333" filter="url(#f)"/></g>)~"), web, "filter on something turned"},
        {"a blur under a skew", doc(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="6 0"/></filter><rect x="30" y="30" width="40" height="40" fill="#cc3333" filter="url(#f)" transform="skewX(30)"/>)~"), web, "filter on something turned"},
        {"a clip path in the box of a rotated shape", doc(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"><circle cx=".5" cy=".5" r=".4"/></clipPath><rect x="20" y="30" width="60" height="40" fill="#cc3333" clip-path="url(#c)" transform="rotate(30 50 50)"/>)~"), web, "bounding box of something turned"},
        {"a radial gradient in the box of a rotated ellipse", doc(R"~(<radialGradient id="r" cx=".3" cy=".3" r=".6"><stop stop-color="#cc3333"/><stop offset=".5" stop-color="#33cc33"/><stop offset="1" stop-color="#3333cc"/></radialGradient><ellipse cx="50" cy="50" rx="40" ry="20" fill="url(#r)" transform="rotate(20 50 50)"/>)~"), web, "bounding box of something turned"},
        {"a pattern in the box of a rotated shape", doc(R"~(<pattern id="p" width=".25" height=".25"><rect width="5" height="5" fill="#cc3333"/></pattern><rect x="20" y="30" width="60" height="40" fill="url(#p)" transform="rotate(20 50 50)"/>)~"), web, "bounding box of something turned"},
        // Clip paths of several shapes, one of them even-odd.
        {"an even-odd clip path of two shapes", doc(R"~(<clipPath id="c"><rect x="10" y="10" width="50" height="50" clip-rule="evenodd"/><rect x="40" y="40" width="50" height="50" clip-rule="evenodd"/></clipPath><rect width="100" height="100" fill="#cc3333" clip-path="url(#c)"/>)~"), web, "even-odd"},
        {"an even-odd rule given by the clip path to its shapes", doc(R"~(<clipPath id="c" style="clip-rule:evenodd"><rect x="10" y="10" width="50" height="50"/><rect x="40" y="40" width="50" height="50"/></clipPath><rect width="100" height="100" fill="#cc3333" clip-path="url(#c)"/>)~"), web, "even-odd"},
        // Markers.
        {"a mid marker where one subpath ends and the next begins", doc(R"~(<marker id="m" markerWidth="10" markerHeight="10" refX="5" refY="5" markerUnits="userSpaceOnUse"><circle cx="5" cy="5" r="5" fill="#cc3333"/></marker><path d="M10 20L50 20M50 60L90 60" stroke="#000" fill="none" marker-mid="url(#m)"/>)~"), web, "several subpaths"},
        {"turned markers at a segment of no length", doc(R"~(<marker id="m" markerWidth="20" markerHeight="10" refX="0" refY="5" orient="auto" markerUnits="userSpaceOnUse"><path d="M0 0L20 5L0 10Z" fill="#cc3333"/></marker><path d="M10 50L50 20L50 20" stroke="#000" fill="none" marker-start="url(#m)" marker-end="url(#m)"/>)~"), web, "segment of no length"},
        {"markers inside a marker", doc(R"~(<marker id="i" markerWidth="8" markerHeight="8" refX="0" refY="4" orient="auto"><path d="M0 0L8 4L0 8Z" fill="#3333cc"/></marker><marker id="m" markerWidth="30" markerHeight="30" refX="0" refY="15" markerUnits="userSpaceOnUse"><path d="M2 15L20 5" stroke="#cc3333" stroke-width="2" marker-end="url(#i)"/></marker><path d="M10 80L50 20L90 60" fill="none" stroke="#000" marker-start="url(#m)" marker-end="url(#m)"/>)~"), web, "inside a marker"},
        {"a marker's view box sliced", doc(R"~(<marker id="m" markerWidth="30" markerHeight="10" refX="5" refY="5" viewBox="0 0 10 10" preserveAspectRatio="xMidYMid slice" markerUnits="userSpaceOnUse"><circle cx="5" cy="5" r="5" fill="#cc3333"/></marker><path d="M20 50H80" stroke="#000" marker-start="url(#m)" marker-end="url(#m)"/>)~"), web, "past its viewport"},
        {"a marker's view box met at a corner", doc(R"~(<marker id="m" markerWidth="30" markerHeight="10" viewBox="0 0 10 10" preserveAspectRatio="xMinYMax meet" markerUnits="userSpaceOnUse"><circle cx="5" cy="5" r="5" fill="#cc3333"/></marker><path d="M20 50H80" stroke="#000" marker-start="url(#m)" marker-end="url(#m)"/>)~"), web, "marker's view box"},
        {"a marker's content past its box", doc(R"~(<marker id="m" markerWidth="10" markerHeight="10" refX="5" refY="5" markerUnits="userSpaceOnUse"><circle cx="5" cy="5" r="9" fill="#cc3333"/></marker><path d="M20 50H80" stroke="#000" marker-start="url(#m)" marker-end="url(#m)"/>)~"), web, "past its viewport"},
        // Values where behaviour turns.
        {"a radial gradient whose focal radius is its radius", doc(R"~(<radialGradient id="g" r=".5" fr=".5"><stop stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></radialGradient><rect width="100" height="100" fill="url(#g)"/>)~"), web, "focal radius"},
        {"a gradient transform of all zeros", doc(R"~(<linearGradient id="g" gradientTransform="matrix(0 0 0 0 0 0)"><stop stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient><rect width="100" height="100" fill="url(#g)"/>)~"), web, "flattens"},
        {"a pattern transform of all zeros", doc(R"~(<pattern id="p" width="10" height="10" patternUnits="userSpaceOnUse" patternTransform="matrix(0 0 0 0 0 0)"><rect width="5" height="5" fill="#cc3333"/></pattern><rect width="100" height="100" fill="url(#p)"/>)~"), web, "flattens"},
        {"masks that refer to each other", doc(R"~(<mask id="a" mask="url(#b)"><rect width="100" height="100" fill="#fff"/></mask><mask id="b" mask="url(#a)"><rect width="50" height="100" fill="#fff"/></mask><rect width="100" height="100" fill="#cc3333" mask="url(#a)"/>)~"), web, "mask property on a mask"},
        {"dashes of 1e-5", doc(R"~(<path d="M10 50H90" stroke="#cc3333" stroke-width="20" stroke-dasharray="0.00001 0.00001"/>)~"), web, "dashes shorter"},
        {"transfer of alpha above 1", doc(R"~(<filter id="f"><feComponentTransfer><feFuncA type="linear" slope="3"/></feComponentTransfer></filter><rect x="20" y="20" width="60" height="60" fill="#cc3333" fill-opacity=".5" filter="url(#f)"/>)~"), web, "alpha above 1"},
        {"brightness() on white", doc(R"~(<rect width="100" height="100" fill="#ffffff" style="filter:brightness(.2)"/>)~"), web, "brightness() far from 1"},
        {"brightness() of 2 on a grey", doc(R"~(<rect width="100" height="100" fill="#808080" style="filter:brightness(2)"/>)~"), web, "brightness() far from 1"},
        // Structure.
        {"a hidden clip path", doc(R"~(<clipPath id="c" display="none"><circle cx="50" cy="50" r="30"/></clipPath><rect width="100" height="100" fill="#cc3333" clip-path="url(#c)"/>)~"), web, "hidden"},
        {"a hidden gradient", doc(R"~(<linearGradient id="g" display="none"><stop stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient><rect width="100" height="100" fill="url(#g)"/>)~"), web, "hidden"},
        {"hidden definitions", doc(R"~(<defs display="none"><clipPath id="c"><circle cx="50" cy="50" r="30"/></clipPath><linearGradient id="g"><stop stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient></defs><rect width="100" height="100" fill="url(#g)" clip-path="url(#c)"/>)~"), web, "hidden"},
        {"a mask hidden by its style", doc(R"~(<mask id="m" style="display:none"><circle cx="50" cy="50" r="30" fill="#fff"/></mask><rect width="100" height="100" fill="#cc3333" mask="url(#m)"/>)~"), web, "hidden"},
        {"a switch whose first child is of another namespace", doc(R"~(<switch><x:thing xmlns:x="http://example.org/x"/><rect width="100" height="100" fill="#cc3333"/></switch>)~"), web, "switch"},
        {"a root with only a width", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100"><rect x="10" y="10" width="80" height="60" fill="#cc3333"/><circle cx="50" cy="120" r="20" fill="#3333cc"/></svg>)~", web, "one of its width and height"},
        {"a root with only a height", R"~(<svg xmlns="http://www.w3.org/2000/svg" height="100"><rect x="10" y="10" width="80" height="60" fill="#cc3333"/><circle cx="250" cy="50" r="20" fill="#3333cc"/></svg>)~", web, "one of its width and height"},
        {"a sliced image with its overflow visible", doc(std::string(R"~(<image x="20" y="20" width="60" height="30" preserveAspectRatio="xMidYMid slice" overflow="visible" href=")~") + checkerPNG() + R"~("/>)~"), web, "sliced image"},
        {"a number ending in a point", doc(R"~(<rect x="10." y="10" width="80" height="80" fill="#cc3333"/>)~"), web, "rect geometry"},
        {"a length that does not read", doc(R"~(<rect x="10" y="10" width="80q" height="80" fill="#cc3333"/>)~"), web, "rect size"},
        {"path data broken midway", doc(R"~(<path d="M10 10L90 10L90 90 L x 10 10" fill="#cc3333"/>)~"), web, "path data"},
        {"an invalid view box", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100" width="100" height="100"><circle cx="50" cy="50" r="40" fill="#cc3333"/></svg>)~", web, "view box"},
        {"filter input FillPaint", doc(R"~(<filter id="f"><feOffset in="FillPaint" dx="3"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "FillPaint"},
        {"filter input StrokePaint", doc(R"~(<filter id="f"><feMerge><feMergeNode in="StrokePaint"/><feMergeNode in="SourceGraphic"/></feMerge></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "StrokePaint"},
        {"filter input naming no result", doc(R"~(<filter id="f"><feOffset in="nothing" dx="5"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "no earlier result"},
        {"filter input naming a later result", doc(R"~(<filter id="f"><feOffset in="b" dx="5" result="a"/><feFlood flood-color="#33cc33" result="b"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "no earlier result"},
        {"blur cut by its filter region", doc(R"~(<filter id="f" x="0" y="0" width="1" height="1"><feGaussianBlur stdDeviation="8"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "cuts into its spread"},
        {"blur cut by a user-space region", doc(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="16" y="16" width="68" height="68"><feGaussianBlur stdDeviation="4"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "cuts into its spread"},
        {"blur with a deviation of room", doc(R"~(<filter id="f" x="-0.25" y="-0.25" width="1.5" height="1.5"><feGaussianBlur stdDeviation="6"/></filter><rect x="30" y="30" width="32" height="32" fill="none" stroke="#cc3333" stroke-width="4" filter="url(#f)"/>)~"), web, "cuts into its spread"},
        {"blur of arcs cut by its region", doc(R"~(<filter id="f" x="-0.3" y="-0.05" width="1.6" height="1.1"><feGaussianBlur stdDeviation="2"/></filter><path d="M70 50A20 15 0 1 1 30 50A20 15 0 1 1 70 50Z" fill="none" stroke="#cc3333" stroke-width="4" filter="url(#f)"/>)~"), web, "cuts into its spread"},
        {"blur cut into a path's own stroke", doc(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="14" y="14" width="72" height="72"><feGaussianBlur stdDeviation="2"/></filter><path d="M25 25H75V75H25Z" fill="#cc3333" stroke="#3333cc" stroke-width="24" filter="url(#f)"/>)~"), web, "cuts into its spread"},
        {"blur on text, whose extent is not told", doc(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="0" y="0" width="100" height="100"><feGaussianBlur stdDeviation="1"/></filter>)~" + text + R"~( font-family="sans-serif" filter="url(#f)">Abg</text>)~"), web, "text filtered"},
        {"feDisplacementMap", doc(R"~(<filter id="f"><feTurbulence baseFrequency=".05" result="t"/><feDisplacementMap in="SourceGraphic" in2="t" scale="10"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "feDisplacementMap"},
        {"composite lighter", doc(R"~(<filter id="f"><feOffset dx="5" result="a"/><feComposite in="SourceGraphic" in2="a" operator="lighter"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "lighter"},
        {"data: WebP image", doc(R"~(<image width="100" height="100" href="data:image/webp;base64,UklGRm4AAABXRUJQVlA4IGIAAADwAgCdASoEAAQAAgA0JbACdLoA1AC+AOkA8oAGwALIIAD+94ajK9NHUfId2vg1n+ufYXzyd997OTLLm72L7/5N8x//rn/IEB4wHzraC5mf/FDvDtHJio/+LDjMvb/g36MAAA=="/>)~"), web, "WebP"},
        {"data: AVIF image", doc(R"~(<image width="100" height="100" href="data:image/avif;base64,AAAAHGZ0eXBhdmlmAAAAAGF2aWZtaWYxbWlhZgAAAAA="/>)~"), web, "AVIF"},
        {"data: GIF image", doc(R"~(<image width="100" height="100" href="data:image/gif;base64,R0lGODlhBAAEAPAAAP8AAAAA/yH5BAAAAAAAIf8LSW1hZ2VNYWdpY2sNZ2FtbWE9MC40NTQ1NQAsAAAAAAQABAAAAgUMDoZ6UQA7"/>)~"), web, "GIF"},
        {"PNG bytes declared as JPEG", doc(R"~(<image width="100" height="100" href="data:image/jpeg;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGO4IwcEdxiAGMgCAB6uBGEcrQRXAAAAAElFTkSuQmCC"/>)~"), web, "MIME type"},
        {"JPEG bytes declared as image/jpg", doc(R"~(<image width="100" height="100" href="data:image/jpg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJBwYGCAsICQoKCgoKBggLDAsKDAkKCgr/2wBDAQICAgICAgUDAwUKBwYHCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgr/wAARCAAGAAgDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAACP/EACMQAAADBgcAAAAAAAAAAAAAAAEDEQAFCBITFAIEBgcVFlH/xAAUAQEAAAAAAAAAAAAAAAAAAAAH/8QAIxEAAAUDAwUAAAAAAAAAAAAAAgMREhMEFBUBBwgFCRchMf/aAAwDAQACEQMRAD8ANEC8Gm2Gqe08g/n9goWMlHNEAs1wqqSPgMP8ouWO4u8WIzNLSF2twyEBwVlhc555ipGFET7qq+kaeUu5HXO27iPGhZdZnbi4yOgjmWMEUNsOja68NkfIrQNYgnf/2Q=="/>)~"), web, "MIME type"},
        {"JPEG turned by its EXIF orientation", doc(R"~(<image width="100" height="100" href="data:image/jpeg;base64,/9j/4QAiRXhpZgAATU0AKgAAAAgAAQESAAMAAAABAAYAAAAAAAD/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJBwYGCAsICQoKCgoKBggLDAsKDAkKCgr/2wBDAQICAgICAgUDAwUKBwYHCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgr/wAARCAAGAAgDAREAAhEBAxEB/8QAFAABAAAAAAAAAAAAAAAAAAAACP/EACMQAAADBgcAAAAAAAAAAAAAAAEDEQAFCBITFAIEBgcVFlH/xAAUAQEAAAAAAAAAAAAAAAAAAAAH/8QAIxEAAAUDAwUAAAAAAAAAAAAAAgMREhMEFBUBBwgFCRchMf/aAAwDAQACEQMRAD8ANEC8Gm2Gqe08g/n9goWMlHNEAs1wqqSPgMP8ouWO4u8WIzNLSF2twyEBwVlhc555ipGFET7qq+kaeUu5HXO27iPGhZdZnbi4yOgjmWMEUNsOja68NkfIrQNYgnf/2Q=="/>)~"), web, "EXIF orientation"},
        {"PNG with a gamma chunk", doc(R"~(<image width="100" height="100" href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAABGdBTUEAALGPC/xhBQAAABJJREFUeJxjuCMHBHcYgBjIAgAergRhHK0EVwAAAABJRU5ErkJggg=="/>)~"), web, "gAMA"},
        {"PNG with a colour profile", doc(R"~(<image width="100" height="100" href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAD2lDQ1B4AAB4nGNgGFgAAACAAAGOMo+lAAAAEklEQVR4nGO4IwcEdxiAGMgCAB6uBGEcrQRXAAAAAElFTkSuQmCC"/>)~"), web, "iCCP"},
        {"PNG with chromaticities", doc(R"~(<image width="100" height="100" href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAIGNIUk0AAHomAACAhAAA+gAAAIDoAAB1MAAA6mAAADqYAAAXcJy6UTwAAAASSURBVHicY7gjBwR3GIAYyAIAHq4EYRytBFcAAAAASUVORK5CYII="/>)~"), web, "cHRM"},
        {"PNG with an sRGB intent", doc(R"~(<image width="100" height="100" href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAAXNSR0IArs4c6QAAABJJREFUeJxjuCMHBHcYgBjIAgAergRhHK0EVwAAAABJRU5ErkJggg=="/>)~"), web, "sRGB"},
        {"animated PNG", doc(R"~(<image width="100" height="100" href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAACGFjVEwAAAABAAAAALQt6aAAAAASSURBVHicY7gjBwR3GIAYyAIAHq4EYRytBFcAAAAASUVORK5CYII="/>)~"), web, "acTL"},
        {"PNG cut short", doc(R"~(<image width="100" height="100" href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGO4IwcEdxiAGMgCAB6u"/>)~"), web, "cut short"},
        {"requiredExtensions", doc(R"~(<switch><rect requiredExtensions="http://example.org/x" width="100" height="100" fill="#3333cc"/><rect width="100" height="100" fill="#cc3333"/></switch>)~"), web, "requiredExtensions"},
        {"an empty requiredExtensions", doc(R"~(<rect requiredExtensions="" width="100" height="100" fill="#3333cc"/>)~"), web, "requiredExtensions"},
        {"systemLanguage", doc(R"~(<switch><rect systemLanguage="xx" width="100" height="100" fill="#3333cc"/><rect width="100" height="100" fill="#cc3333"/></switch>)~"), web, "systemLanguage"},
        {"requiredFeatures", doc(R"~(<rect requiredFeatures="http://www.w3.org/TR/SVG11/feature#Shape" width="100" height="100" fill="#3333cc"/>)~"), web, "requiredFeatures"},
        {"an element not on the list", doc(R"~(<blob><rect width="100" height="100" fill="#cc3333"/></blob>)~"), web, "blob element"},
        {"an attribute not on the list", doc(R"~(<rect width="100" height="100" fill="#cc3333" clip="rect(0 50 50 0)"/>)~"), web, "clip attribute"},
        {"a CSS property not on the list", doc(R"~(<rect width="100" height="100" style="fill:#cc3333;zoom:2"/>)~"), web, "zoom"},
        {"an event handler", doc(R"~(<rect width="100" height="100" fill="#cc3333" onclick="alert(1)"/>)~"), web, "event handler"},
        {"an SVG element under a prefix", doc(R"~(<s:rect xmlns:s="http://www.w3.org/2000/svg" width="100" height="100" fill="#cc3333"/>)~"), web, "prefix"},
        {"a root outside the SVG namespace", R"~(<svg viewBox="0 0 100 100"><circle cx="50" cy="50" r="40" fill="#cc3333"/></svg>)~", web, "namespace"},
        {"a processing instruction", R"~(<?xml-stylesheet href="x.css"?><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><circle cx="50" cy="50" r="40" fill="#cc3333"/></svg>)~", web, "processing instruction"},
        {"@media for all", doc(R"~(<style>@media all{rect{fill:#33cc33}}</style>)~" + square + "/>"), web, "@media"},
        {"@namespace", doc(R"~(<style>@namespace svg url(http://www.w3.org/2000/svg); svg|rect{fill:#33cc33}</style>)~" + square + "/>"), web, "@namespace"},
        {"selector :lang()", doc(R"~(<style>rect:lang(en){fill:#33cc33}</style><g xml:lang="en">)~" + square + "/></g>"), web, ":lang()"},
        {"attribute selector with a case flag", doc(R"~(<style>[data-x="A" i]{fill:#33cc33}</style>)~" + square + R"~( data-x="a"/>)~"), web, "attribute selector"},
        {"a type selector in the wrong case", doc(R"~(<style>RECT{fill:#33cc33}</style>)~" + square + "/>"), web, "type selector"},
        {"a style rule left open", doc(R"~(<style>.a{fill:#33cc33</style>)~" + square + R"~( class="a"/>)~"), web, "do not end"},
        {"a clip path on a clip path's child", doc(R"~(<clipPath id="c"><rect width="60" height="60" clip-path="url(#d)"/></clipPath><clipPath id="d"><circle cx="50" cy="50" r="30"/></clipPath>)~" + square + R"~( clip-path="url(#c)"/>)~"), web, "clip path is made of"},
        {"a square cap on a subpath of no length", doc(R"~(<path d="M50 50z" stroke="#cc3333" stroke-width="20" stroke-linecap="square"/>)~"), web, "no length"},
        {"a number beyond any a double holds", doc(R"~(<path d="M0 0L1e400 0" stroke="#cc3333"/>)~"), web, "path data"},
        {"a clip path on a nested svg", doc(R"~(<clipPath id="c"><circle cx="50" cy="50" r="30"/></clipPath><svg x="10" y="10" width="80" height="80" clip-path="url(#c)"><rect width="100" height="100" fill="#cc3333"/></svg>)~"), web, "clip-path property on a svg"},
        {"a mask on a nested svg", doc(R"~(<mask id="m"><circle cx="50" cy="50" r="30" fill="#fff"/></mask><svg x="10" y="10" width="80" height="80" mask="url(#m)"><rect width="100" height="100" fill="#cc3333"/></svg>)~"), web, "mask property on a svg"},
        {"an image given its width alone", doc(R"~(<image x="10" y="10" width="80" href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGO4IwcEdxiAGMgCAB6uBGEcrQRXAAAAAElFTkSuQmCC"/>)~"), web, "only one of its width and height"},
        {"a pattern's view box sliced", doc(R"~(<pattern id="p" width="20" height="10" patternUnits="userSpaceOnUse" viewBox="0 0 10 10" preserveAspectRatio="xMidYMid slice"><circle cx="5" cy="5" r="5" fill="#cc3333"/></pattern><rect width="100" height="100" fill="url(#p)"/>)~"), web, "slice"},
        {"a percentage in a marker", doc(R"~(<marker id="m" markerWidth="20" markerHeight="20" viewBox="0 0 10 10" refX="5" refY="5"><rect width="50%" height="50%" fill="#cc3333"/></marker><path d="M10 50H90" stroke="#000" stroke-width="2" marker-end="url(#m)"/>)~"), web, "percentage in a marker"},
        {"a percentage in mask content measured by the box", doc(R"~(<mask id="m" maskContentUnits="objectBoundingBox"><rect width="50%" height="100%" fill="#fff"/></mask><rect x="10" y="10" width="80" height="80" fill="#cc3333" mask="url(#m)"/>)~"), web, "bounding box"},
        {"dashes with square caps", doc(R"~(<path d="M10 50H90" stroke="#cc3333" stroke-width="10" stroke-dasharray="10 10" stroke-linecap="square"/>)~"), web, "square caps"},
        {"dashes given by a group, square caps by the shape", doc(R"~(<g stroke-dasharray="10 10"><path d="M10 50H90" stroke="#cc3333" stroke-width="10" style="stroke-linecap:square"/></g>)~"), web, "square caps"},
        {"a clip path in the box under a transform", doc(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox" transform="scale(.5)"><rect width="1" height="1"/></clipPath><rect x="20" y="20" width="60" height="60" fill="#cc3333" clip-path="url(#c)"/>)~"), web, "bounding-box units with a transform"},
        {"a filter region of negative width", doc(R"~(<filter id="f" width="-1"><feOffset dx="5"/></filter><rect x="20" y="20" width="60" height="60" fill="#cc3333" filter="url(#f)"/>)~"), web, "filter region"},
        {"a mask region of no height", doc(R"~(<mask id="m" height="0"><rect width="100" height="100" fill="#fff"/></mask><rect x="20" y="20" width="60" height="60" fill="#cc3333" mask="url(#m)"/>)~"), web, "mask region"},
        {"noise of no frequency along one axis", doc(R"~(<filter id="f"><feTurbulence baseFrequency=".05 0"/></filter><rect x="10" y="10" width="80" height="80" filter="url(#f)"/>)~"), web, "feTurbulence frequency"},
        {"markers on a circle", doc(R"~(<marker id="m" markerWidth="10" markerHeight="10" refX="5" refY="5"><circle cx="5" cy="5" r="4" fill="#cc3333"/></marker><circle cx="50" cy="50" r="30" fill="none" stroke="#000" marker-start="url(#m)" marker-mid="url(#m)"/>)~"), web, "markers on a circle"},
        {"a link inside a link", doc(R"~(<a href="#x"><a href="#y"><rect width="50" height="50" fill="#cc3333"/></a></a>)~"), web, "link inside a link"},
        {"a filter primitive's subregion", doc(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="0" y="0" width="100" height="100"><feFlood flood-color="#3333cc" x="10.5" y="10.5" width="30.25" height="30.25"/><feOffset dx="20.5" dy="20.5"/></filter><rect width="100" height="100" fill="#cc3333" filter="url(#f)"/>)~"), web, "attribute on feFlood"},
        // Both draw its fallback colour (raster_route_leftovers.h).
        {"a paint reference to nothing", doc(square.substr(0, square.size() - 15) + R"~( fill="url(#nowhere) #33cc33"/>)~"), RasterEngine::native, ""},

    };
}

} // namespace norv::test
