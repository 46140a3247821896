#pragma once
// One small document per entry of the raster routing table: what librsvg draws unlike the
// canvas goes to the web engine (with the reason the router gives), and a document of each
// feature both draw alike stays with librsvg. Shared by the router's own test and by the
// test that draws every document with both engines.
#include "export/raster_route.h"

#include <string>
#include <vector>

namespace norv::test {

struct RouteCase {
    const char* name;
    std::string svg;
    RasterEngine engine;
    const char* reason; // a piece of the router's reason (web engine only)
};

// A 100 × 100 document around `body`.
inline std::string routeDocument(const std::string& body)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(viewBox="0 0 100 100" width="100" height="100">)" +
           body + "</svg>";
}

// A 2 × 2 PNG, red with blue on its diagonal.
inline const char* checkerPNG()
{
    return "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACAQMAAABIeJ9nAAAABlBMVEUAAP//AADF+ovTAAAADElEQVQI12NwYGgAAAFEAMHrWQMJAAAAAElFTkSuQmCC";
}

inline std::vector<RouteCase> routeCases()
{
    const auto web = RasterEngine::webEngine;
    const auto native = RasterEngine::native;
    const auto doc = routeDocument;
    const std::string square = R"~(<rect x="20" y="20" width="60" height="60" fill="#cc3333")~";
    const std::string text = R"~(<text x="10" y="60" font-size="30" fill="#cc3333")~";
    return {
        // ---- drawn by the web engine ----
        {"vector-effect", doc(R"~(<g transform="scale(4)"><path d="M3 3L22 22M3 22L22 3" stroke="#000" stroke-width="2" vector-effect="non-scaling-stroke"/></g>)~"), web, "vector-effect"},
        {"foreignObject", doc(R"~(<foreignObject width="100" height="100"><div xmlns="http://www.w3.org/1999/xhtml" style="width:100px;height:100px;background:red"/></foreignObject>)~"), web, "foreignObject"},
        {"CSS var()", doc(R"~(<style>:root{--c:#22aa22}</style><rect width="100" height="100" style="fill:var(--c)"/>)~"), web, "var()"},
        {"CSS hwb()", doc(R"~(<rect width="100" height="100" style="fill:hwb(120 10% 20%)"/>)~"), web, "hwb()"},
        {"CSS calc()", doc(square + R"~( style="stroke:#000;stroke-width:calc(4px + 6px)"/>)~"), web, "calc()"},
        {"@media query", doc(R"~(<style>@media (min-width: 10px){rect{fill:#22aa22}}</style>)~" + square + "/>"), web, "@media"},
        {"style sheet for the dark scheme", doc(R"~(<style media="(prefers-color-scheme: dark)">rect{fill:#222}</style>)~" + square + "/>"), web, "other media"},
        {"@supports", doc(R"~(<style>@supports (display:grid){rect{fill:#22aa22}}</style>)~" + square + "/>"), web, "@supports"},
        {"color-scheme and Canvas", doc(R"~(<rect width="100" height="100" style="color-scheme: light dark; fill: Canvas"/>)~"), web, "color-scheme"},
        {"system colour", doc(R"~(<rect width="100" height="100" fill="ButtonFace"/>)~"), web, "system colour"},
        {"@keyframes", doc(R"~(<style>@keyframes k{from{fill:#c33}to{fill:#33c}} rect{animation:k 1s infinite}</style>)~" + square + "/>"), web, "@keyframes"},
        {"SMIL animate", doc(square + R"~(><animate attributeName="fill" to="#3333cc" dur="1s" repeatCount="indefinite"/></rect>)~"), web, "animate"},
        {"SMIL set", doc(square + R"~(><set attributeName="fill" to="#3333cc"/></rect>)~"), web, "set element"},
        {"CSS d", doc(R"~(<path d="M10 10H90V90Z" style="d:path('M10 90H90V10Z')" fill="#cc3333"/>)~"), web, "CSS d"},
        {"feDropShadow", doc(R"~(<filter id="f"><feDropShadow dx="4" dy="4" stdDeviation="2"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "feDropShadow"},
        {"feImage", doc(R"~(<defs><circle id="c" cx="10" cy="10" r="8" fill="#3333cc"/></defs><filter id="f"><feImage href="#c"/></filter><rect width="100" height="100" filter="url(#f)"/>)~"), web, "feImage"},
        {"filter reading the background", doc(R"~(<filter id="f"><feBlend in="SourceGraphic" in2="BackgroundImage" mode="multiply"/></filter><rect width="60" height="60" fill="#cc3333"/><rect x="30" y="30" width="60" height="60" fill="#33cc33" filter="url(#f)"/>)~"), web, "background"},
        {"list of filters", doc(R"~(<filter id="a"><feOffset dx="10"/></filter><filter id="b"><feGaussianBlur stdDeviation="2"/></filter>)~" + square + R"~( style="filter:url(#a) url(#b)"/>)~"), web, "list of filters"},
        {"filter that is not there", doc(square + R"~( filter="url(#nowhere)"/>)~"), web, "no filter"},
        {"CSS clip-path shape", doc(R"~(<rect width="100" height="100" fill="#cc3333" style="clip-path:circle(40%)"/>)~"), web, "clip-path shape"},
        {"clip path clipped by another", doc(R"~(<clipPath id="a"><rect width="60" height="60"/></clipPath><clipPath id="b" clip-path="url(#a)"><circle cx="50" cy="50" r="40"/></clipPath><rect width="100" height="100" fill="#cc3333" clip-path="url(#b)"/>)~"), web, "clipped by another"},
        {"image-rendering: pixelated", doc(std::string(R"~(<image href=")~") + checkerPNG() + R"~(" width="100" height="100" style="image-rendering:pixelated"/>)~"), web, "pixelated"},
        {"CSS transform", doc(square + R"~( style="transform:rotate(45deg);transform-origin:50px 50px"/>)~"), web, "transform"},
        {"transform-origin", doc(square + R"~( transform="rotate(45)" transform-origin="50 50"/>)~"), web, "transform-origin"},
        {"transform on the root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" transform="rotate(10)"><circle cx="5" cy="5" r="4" fill="#cc3333"/></svg>)~", web, "root element"},
        {"filter on the root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" filter="url(#f)"><filter id="f"><feGaussianBlur stdDeviation="3"/></filter><rect x="20" y="20" width="60" height="60" fill="#cc3333"/></svg>)~", web, "root element"},
        {"background on the root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" style="background:#3333cc"><circle cx="5" cy="5" r="4" fill="#cc3333"/></svg>)~", web, "background"},
        {"text in a font that is not installed", doc(text + R"~( font-family="Helvetica Neue">Abg</text>)~"), web, "not installed"},
        {"text in the default font", doc(text + R"~(>Abg</text>)~"), web, "default font"},
        {"dominant-baseline", doc(text + R"~( font-family="sans-serif" dominant-baseline="middle">Abg</text>)~"), web, "dominant-baseline"},
        {"alignment-baseline", doc(text + R"~( font-family="sans-serif"><tspan alignment-baseline="middle">Abg</tspan></text>)~"), web, "alignment-baseline"},
        {"baseline-shift", doc(text + R"~( font-family="sans-serif">A<tspan baseline-shift="super">b</tspan>g</text>)~"), web, "baseline-shift"},
        {"textPath", doc(R"~(<path id="p" d="M10 80Q50 10 90 80" fill="none"/><text font-family="sans-serif" font-size="20" fill="#cc3333"><textPath href="#p">Abgdef</textPath></text>)~"), web, "textPath"},
        {"textLength", doc(text + R"~( font-family="sans-serif" textLength="80">Abg</text>)~"), web, "stretched"},
        {"rotated glyphs", doc(text + R"~( font-family="sans-serif" rotate="10 20 30">Abg</text>)~"), web, "rotated"},
        {"glyph positions", doc(R"~(<text x="10 30 50" y="60" font-family="sans-serif" font-size="20" fill="#cc3333">Abg</text>)~"), web, "glyph by glyph"},
        {"text-decoration", doc(text + R"~( font-family="sans-serif" text-decoration="underline">Abg</text>)~"), web, "text-decoration"},
        {"font-variant", doc(text + R"~( font-family="sans-serif" font-variant="small-caps">Abg</text>)~"), web, "font-variant"},
        {"word-spacing", doc(text + R"~( font-family="sans-serif" word-spacing="10">A b g</text>)~"), web, "word-spacing"},
        {"named font size", doc(R"~(<text x="10" y="60" font-family="sans-serif" font-size="x-large" fill="#cc3333">Abg</text>)~"), web, "named font size"},
        {"characters the font lacks", doc(text + R"~( font-family="sans-serif">漢字</text>)~"), web, "cannot draw"},
        {"image holding SVG", doc(R"~(<image href="data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHZpZXdCb3g9IjAgMCAxMCAxMCI+PGNpcmNsZSBjeD0iNSIgY3k9IjUiIHI9IjQiIGZpbGw9ImJsdWUiLz48L3N2Zz4=" width="100" height="100"/>)~"), web, "image holding SVG"},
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
        {"feTile", doc(R"~(<filter id="f" x="0" y="0" width="1" height="1"><feFlood flood-color="#cc3333" x="0" y="0" width="10" height="10"/><feOffset dx="5" dy="5"/><feTile/></filter><rect width="100" height="100" filter="url(#f)"/>)~"), web, "feTile"},
        {"stitched noise", doc(R"~(<filter id="f"><feTurbulence type="fractalNoise" baseFrequency="0.1 0.02" numOctaves="3" stitchTiles="stitch"/></filter><rect width="100" height="100" filter="url(#f)"/>)~"), web, "stitched"},
        {"feMorphology", doc(R"~(<filter id="f"><feMorphology operator="dilate" radius="3"/></filter><path d="M20 20L80 80" stroke="#cc3333" stroke-width="2" filter="url(#f)"/>)~"), web, "feMorphology"},
        {"negative blur", doc(R"~(<filter id="f"><feGaussianBlur stdDeviation="-2"/></filter>)~" + square + R"~( filter="url(#f)"/>)~"), web, "negative blur"},
        {"gradient templates in a cycle", doc(R"~(<linearGradient id="a" href="#b"><stop stop-color="#cc3333"/></linearGradient><linearGradient id="b" href="#a"/><rect width="100" height="100" fill="url(#b)"/>)~"), web, "cycle"},
        {"linear gradient of no length", doc(R"~(<linearGradient id="g" x1=".5" x2="50%"><stop offset="0" stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient><rect width="100" height="100" fill="url(#g)"/>)~"), web, "no length"},
        {"radial gradient of no radius", doc(R"~(<radialGradient id="a" r="0"/><radialGradient id="g" href="#a"><stop offset="0" stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></radialGradient><rect width="100" height="100" fill="url(#g)"/>)~"), web, "no radius"},
        {"mask on a mask", doc(R"~(<mask id="a"><rect width="60" height="100" fill="#fff"/></mask><mask id="b" style="mask:url(#a)"><rect width="100" height="60" fill="#fff"/></mask><rect width="100" height="100" fill="#cc3333" mask="url(#b)"/>)~"), web, "masked by another"},
        {"pathLength", doc(R"~(<path d="M10 50H90" pathLength="10" stroke="#cc3333" stroke-width="6" stroke-dasharray="1 1"/>)~"), web, "pathLength"},
        {"hidden root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" style="display:none"><rect width="100" height="100" fill="#cc3333"/></svg>)~", web, "root element"},
        {"root hidden by a style sheet", R"~(<svg xmlns="http://www.w3.org/2000/svg" class="off" viewBox="0 0 100 100"><style>.off{display:none}</style><rect width="100" height="100" fill="#cc3333"/></svg>)~", web, "root element"},
        {"font-relative units", doc(R"~(<rect width="5ex" height="5ch" font-size="10" fill="#cc3333"/>)~"), web, "ex"},
        {"em without a font size", doc(R"~(<rect width="2em" height="2em" fill="#cc3333"/>)~"), web, "no font size"},
        {"em sized only for text", doc(R"~(<style>text{font-size:20px}</style><rect width="2em" height="2em" fill="#cc3333"/>)~"), web, "no font size"},
        {"text without a font size", doc(R"~(<text x="10" y="50" font-family="sans-serif" fill="#cc3333">Abg</text>)~"), web, "no font size"},
        {"text sized by a share of no font size", doc(R"~(<text x="10" y="50" font-family="sans-serif" font-size="200%" fill="#cc3333">Abg</text>)~"), web, "no font size"},
        {"style sheet of another type", doc(R"~(<style type="TEXT/CSS">rect{fill:#cc3333}</style><rect width="50" height="50" fill="#3333cc"/>)~"), web, "type"},
        {"symbol with overflow", doc(R"~(<symbol id="s" viewBox="0 0 10 10" overflow="visible"><circle cx="5" cy="5" r="8" fill="#cc3333"/></symbol><use href="#s" x="30" y="30" width="40" height="40"/>)~"), web, "overflow"},
        {"font-kerning", doc(R"~(<text x="10" y="50" font-family="sans-serif" font-size="30" style="font-kerning:none" fill="#cc3333">AVAV</text>)~"), web, "font-kerning"},
        {"white-space", doc(R"~(<text x="10" y="50" font-family="sans-serif" font-size="20" fill="#cc3333" style="white-space:pre">A  b</text>)~"), web, "white-space"},
        {"use that contains itself", doc(R"~(<defs><g id="a"><rect width="10" height="10" fill="#cc3333"/><use href="#b" x="10"/></g><g id="b"><use href="#a" y="10"/></g></defs><use href="#a" x="20" y="20"/>)~"), web, "leads back"},
        {"turned markers on a closed path", doc(R"~(<marker id="m" markerWidth="6" markerHeight="6" refX="3" refY="3" orient="auto"><path d="M0 0L6 3L0 6Z" fill="#cc3333"/></marker><path d="M20 20H80V80Z" stroke="#000" fill="none" marker-start="url(#m)" marker-mid="url(#m)"/>)~"), web, "marker"},
        {"turned markers on several subpaths", doc(R"~(<style>path{marker:url(#m)}</style><marker id="m" markerWidth="6" markerHeight="6" refX="3" refY="3" orient="auto-start-reverse"><path d="M0 0L6 3L0 6Z" fill="#cc3333"/></marker><path d="M20 20H50M60 60V90" stroke="#000" fill="none"/>)~"), web, "marker"},
        {"not well-formed", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>", web, "well-formed"},
        {"too large to display", doc(R"~(<defs><g id="a"><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/><rect width="1" height="1"/></g><g id="b"><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/><use href="#a"/></g><g id="c"><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/><use href="#b"/></g><g id="d"><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/><use href="#c"/></g><g id="e"><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/><use href="#d"/></g></defs><use href="#e"/><use href="#e"/><use href="#e"/>)~"), web, "too large"},

        // ---- drawn by librsvg: both engines draw these alike ----
        {"selectors", doc(R"~(<style>.a{fill:#cc3333} #b{fill:#33cc33} rect[data-x]{fill:#3333cc} g > rect:nth-child(2){fill:#cccc33} rect:not(.q):last-child{fill:#cc33cc} .x\:y{stroke:#000}</style><g><rect class="a x:y" width="20" height="20"/><rect x="20" width="20" height="20"/><rect id="b" x="40" width="20" height="20"/><rect data-x="1" x="60" width="20" height="20"/><rect x="80" width="20" height="20"/></g>)~"), native, ""},
        {"!important", doc(R"~(<style>rect{fill:#cc3333 !important}</style><rect width="100" height="100" style="fill:#3333cc"/>)~"), native, ""},
        {"dark rules in a style sheet", doc(R"~(<style>rect{fill:#eeeeee}@media (prefers-color-scheme: dark){rect{fill:#222222}}</style><rect width="100" height="100"/>)~"), native, ""},
        {"style sheet for the screen", doc(R"~(<style media="screen">rect{fill:#cc3333}</style><rect width="100" height="100" fill="#3333cc"/>)~"), native, ""},
        {"filters", doc(R"~(<filter id="f"><feGaussianBlur stdDeviation="3"/><feColorMatrix type="hueRotate" values="90"/></filter><filter id="t"><feTurbulence baseFrequency="0.05" numOctaves="2" seed="3"/></filter>)~" + square + R"~( filter="url(#f)"/><rect width="20" height="20" filter="url(#t)"/>)~"), native, ""},
        {"CSS filter functions", doc(square + R"~( style="filter:blur(2px) hue-rotate(90deg)"/>)~"), native, ""},
        {"mask", doc(R"~(<mask id="m"><rect width="100" height="100" fill="#fff"/><circle cx="50" cy="50" r="20" fill="#000"/></mask><rect width="100" height="100" fill="#cc3333" mask="url(#m)"/>)~"), native, ""},
        {"clip path", doc(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"><circle cx=".5" cy=".5" r=".4"/></clipPath><rect x="10" y="10" width="80" height="60" fill="#cc3333" clip-path="url(#c)"/>)~"), native, ""},
        {"pattern", doc(R"~(<pattern id="p" width="20" height="20" patternUnits="userSpaceOnUse" patternTransform="rotate(30)"><rect width="10" height="10" fill="#cc3333"/></pattern><rect width="100" height="100" fill="url(#p)"/>)~"), native, ""},
        {"marker", doc(R"~(<marker id="m" markerWidth="10" markerHeight="10" refX="5" refY="5" orient="auto-start-reverse"><path d="M0 0L10 5L0 10Z" fill="#cc3333"/></marker><path d="M10 50L80 50" stroke="#000" stroke-width="2" marker-start="url(#m)" marker-end="url(#m)"/>)~"), native, ""},
        {"blend mode and group opacity", doc(R"~(<g opacity=".5"><rect width="60" height="60" fill="#cc3333"/><rect x="30" y="30" width="60" height="60" fill="#33cc33" style="mix-blend-mode:multiply"/></g>)~"), native, ""},
        {"paint-order", doc(R"~(<path d="M10 80H90" stroke="#000" stroke-width="8" fill="#cc3333" paint-order="stroke"/>)~"), native, ""},
        {"switch", doc(R"~(<switch><rect systemLanguage="xx" width="100" height="100" fill="#3333cc"/><rect width="100" height="100" fill="#cc3333"/></switch>)~"), native, ""},
        {"use and symbol", doc(R"~(<symbol id="s" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="#cc3333"/></symbol><use href="#s" x="10" y="10" width="50" height="50"/><use xlink:href="#s" x="50" y="50" width="40" height="40"/>)~"), native, ""},
        {"PNG data image", doc(std::string(R"~(<image href=")~") + checkerPNG() + R"~(" width="100" height="100"/>)~"), native, ""},
        {"sans-serif text", doc(text + R"~( font-family="sans-serif">Abg</text>)~"), native, ""},
        {"serif text from a style sheet", doc(R"~(<style>text{font-family:serif}</style>)~" + text + R"~(>Abg</text>)~"), native, ""},
        {"installed font", doc(text + R"~( font-family="DejaVu Sans">Abg</text>)~"), native, ""},
        {"a reference named like a system colour", doc(R"~(<linearGradient id="highlight"><stop stop-color="#cc3333"/></linearGradient><rect width="100" height="100" fill="url(#highlight)"/>)~"), native, ""},
        {"@font-face and @import", doc(R"~(<style>@import url(x.css); @font-face{font-family:X;src:local(Y)} rect{fill:#cc3333}</style><rect width="100" height="100"/>)~"), native, ""},
        {"filters both draw alike", doc(R"~(<filter id="f"><feComponentTransfer><feFuncR type="table" tableValues="1 0"/></feComponentTransfer><feDiffuseLighting surfaceScale="3"><feDistantLight azimuth="45" elevation="45"/></feDiffuseLighting><feComposite in2="SourceGraphic" operator="arithmetic" k1="1"/></filter><filter id="z"><feGaussianBlur stdDeviation="0"/></filter>)~" + square + R"~( filter="url(#f)"/><circle cx="10" cy="10" r="8" fill="#3333cc" filter="url(#z)"/>)~"), native, ""},
        {"gradient templates", doc(R"~(<linearGradient id="a"><stop offset="0" stop-color="#cc3333"/><stop offset="1" stop-color="#3333cc"/></linearGradient><linearGradient id="b" href="#a" x2="0" y2="1"/><radialGradient id="c" xlink:href="#a" fx=".3" r=".4"/><rect width="100" height="50" fill="url(#b)"/><rect y="50" width="100" height="50" fill="url(#c)"/>)~"), native, ""},
        {"text with its group's font size", doc(R"~(<g font-size="20" font-family="sans-serif"><text x="10" y="40" fill="#cc3333">Abg</text><text x="10" y="80" font-size="150%" fill="#3333cc">Abg</text></g><rect x="60" y="60" width="2em" height="1em" font-size="10"/>)~"), native, ""},
        {"text sized by a style sheet", doc(R"~(<style>text{font-size:20px;font-family:sans-serif}</style><text x="10" y="50" fill="#cc3333">Abg</text>)~"), native, ""},
        {"symbol, style sheet of type text/css", doc(R"~(<style type="text/css">circle{fill:#cc3333}</style><symbol id="s" viewBox="0 0 10 10"><circle cx="5" cy="5" r="5"/></symbol><use href="#s" x="30" y="30" width="40" height="40"/>)~"), native, ""},
        {"uses without a cycle", doc(R"~(<defs><rect id="r" width="10" height="10" fill="#cc3333"/></defs><use href="#r"/><use href="#r" x="20"/><g id="g"><use href="#r" y="20"/></g><use href="#g" x="40"/>)~"), native, ""},
        {"turned markers on an open path, fixed ones on a closed path", doc(R"~(<marker id="m" markerWidth="6" markerHeight="6" refX="3" refY="3" orient="auto"><path d="M0 0L6 3L0 6Z" fill="#cc3333"/></marker><marker id="n" markerWidth="6" markerHeight="6" refX="3" refY="3"><circle cx="3" cy="3" r="3" fill="#3333cc"/></marker><path d="M20 20H80V80L20 90" stroke="#000" fill="none" marker-start="url(#m)" marker-mid="url(#m)" marker-end="url(#m)"/><path d="M10 40H40V70Z" stroke="#000" fill="none" marker-start="url(#n)" marker-mid="url(#n)"/>)~"), native, ""},
        {"hidden parts and kerning by default", doc(R"~(<style>.off{display:none}</style><rect class="off" width="100" height="100" fill="#3333cc"/><text x="10" y="50" font-family="sans-serif" font-size="30" style="font-kerning:auto;white-space:normal" fill="#cc3333">AVAV</text>)~"), native, ""},
        {"no width, height or view box", R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect x="10" y="10" width="80" height="60" fill="#cc3333"/></svg>)~", native, ""},
        {"width and height without a view box", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect x="10" y="10" width="80" height="30" fill="#cc3333"/></svg>)~", native, ""},
        {"size of another aspect than the view box", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 100"><rect x="10" y="10" width="80" height="80" fill="#cc3333"/></svg>)~", native, ""},
    };
}

} // namespace norv::test
