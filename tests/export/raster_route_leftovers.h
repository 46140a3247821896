/*
 * Builds two tables of SVG test documents as plain data, one of pairs that must look the same and
 * one of single documents that must be refused. Fragments are turned into whole documents by the
 * shared helper routeDocument. The pairs carry the allow-list entries they depend on, taken from
 * the included headers, so a test can go from an entry to a drawing that exercises it. Both
 * functions are inline, keep no state and return a fresh vector by value, so callers may use them
 * in any order and alter what they get.
 */
#pragma once
// What vector editors leave in a file that draws nothing where it stands: each case is a
// document with the leftover and the same drawing without it. The router leaves each with
// librsvg (RasterRoute.EditorLeftoversDoNotDecideTheRoute), both engines draw each pair
// byte for byte alike (RasterProbes.EachEditorLeftoverDrawsNothingWhereItStands), and each
// proves its allow-list entries as a probe. The near misses are the same declarations
// where they do draw, or where the engines part: they still go to the web engine.
#include "export/route/raster_leftovers.h"
#include "raster_route_cases.h"

#include <string>
#include <vector>

namespace norv::test {

// An aggregate filled by position: name, entries, with, without. The last two have the same type,
// so swapping them still compiles and would only mislabel which drawing holds the leftover.
struct LeftoverCase {
    // Not owned. The cases point it at string literals, which outlive every copy of the case; a
    // name built at run time would dangle.
    const char* name;
    // Owned copies, and more than one where a document mixes kinds of leftover: the first case
    // names two, the others one.
    std::vector<std::string> entries; // the allow-list entries it rests on
    // Complete documents that may differ in nothing but the leftover. Whatever else is stated,
    // such as display:inline in the first case, has to stand in both, or a difference in the
    // drawing could no longer be put down to the leftover.
    std::string with, without;
};

// The fragments use the raw string delimiter ~ because SVG values such as url(#gone) put a closing
// parenthesis right before a quote, which would end a plain raw string early.
inline std::vector<LeftoverCase> leftoverCases()
{
    // A short local name for the helper that makes a document of each fragment; both halves of a
    // pair go through it, so their surroundings are the same.
    const auto doc = routeDocument;
    // A string_view does not convert to std::string implicitly, so the constants need this
    // explicit step before they can stand in the braced list of entries.
    const auto entry = [](std::string_view e) { return std::string(e); };
    // A shape with sharp corners, stroked.
    const std::string zigzag = R"~(d="M10 90L30 10L50 90L70 10L90 90" fill="none" stroke-width="8")~";
    // The second document is not always the first with text deleted; sometimes it spells out what
    // the leftover amounts to. A fill of url(#gone) becomes none, while a stroke of url(#gone)
    // #c33 becomes its fallback #c33. Path data stops at the first command without numbers, so M55
    // 55H90L L55 90 equals M55 55H90 and the later L55 90 is lost too. In the empty path case the
    // flood shows the group's box: the square from 50 to 75 gives a default filter region from
    // 47.5 to 77.5, which would grow if the empty path counted as a point at the origin.
    return {
        {"text properties on a path, as an editor writes them",
         {entry(kInertTextProperty), entry(kInertEditorProperty)},
         doc(R"~(<path d="M25 25H75V75H25Z" fill="#3a3" style="font-style:normal;font-weight:normal;font-size:xx-small;line-height:125%;font-family:Sans;-inkscape-font-specification:Sans;text-indent:0pt;text-align:start;text-decoration:none;text-decoration-line:none;letter-spacing:0px;word-spacing:0px;text-transform:none;direction:ltr;block-progression:tb;writing-mode:lr-tb;baseline-shift:baseline;text-anchor:start;display:inline"/>)~"),
         doc(R"~(<path d="M25 25H75V75H25Z" fill="#3a3" style="display:inline"/>)~")},
        {"text properties on shapes as attributes",
         {entry(kInertTextProperty)},
         doc(R"~(<rect x="10" y="10" width="40" height="80" fill="#33c" font-size="x-large" writing-mode="tb-rl" direction="rtl" text-decoration="underline" letter-spacing="4px"/><circle cx="70" cy="50" r="20" fill="#c33" style="font:bold 12px serif" dominant-baseline="middle" text-indent="2px"/>)~"),
         doc(R"~(<rect x="10" y="10" width="40" height="80" fill="#33c"/><circle cx="70" cy="50" r="20" fill="#c33"/>)~")},
        {"text properties on a group that holds no text",
         {entry(kInertTextProperty)},
         doc(R"~(<g style="writing-mode:tb-rl;text-indent:5px;line-height:2;white-space:pre" font-weight="900"><rect x="25" y="25" width="50" height="50" fill="#c33"/></g>)~"),
         doc(R"~(<g><rect x="25" y="25" width="50" height="50" fill="#c33"/></g>)~")},
        {"an editor's own properties",
         {entry(kInertEditorProperty)},
         doc(R"~(<circle cx="50" cy="50" r="30" fill="#36c" style="solid-color:#000000;solid-opacity:1;filter-blend-mode:normal;filter-gaussianBlur-deviation:0;-inkscape-stroke:hairline;font-variant-east_asian:normal" solid-color="#ff0000"/>)~"),
         doc(R"~(<circle cx="50" cy="50" r="30" fill="#36c"/>)~")},
        {"isolation: auto as an attribute and where the list takes no isolation",
         {entry(kInertIsolation)},
         doc(R"~(<linearGradient id="l" style="isolation:auto"><stop stop-color="#36c"/><stop offset="1" stop-color="#c33"/></linearGradient><rect x="10" y="10" width="80" height="80" fill="url(#l)" isolation="auto"/><circle cx="50" cy="50" r="20" fill="#fc3" style="mix-blend-mode:multiply" isolation="auto"/>)~"),
         doc(R"~(<linearGradient id="l"><stop stop-color="#36c"/><stop offset="1" stop-color="#c33"/></linearGradient><rect x="10" y="10" width="80" height="80" fill="url(#l)"/><circle cx="50" cy="50" r="20" fill="#fc3" style="mix-blend-mode:multiply"/>)~")},
        {"enable-background in forms the list does not take",
         {entry(kInertEnableBackground)},
         doc(R"~(<g enable-background="new 0,0,100,100"><rect x="20" y="20" width="60" height="60" fill="#c33" style="enable-background:new 0 0 48"/></g>)~"),
         doc(R"~(<g><rect x="20" y="20" width="60" height="60" fill="#c33"/></g>)~")},
        {"another shape's geometry on a shape",
         {entry(kInertGeometry)},
         doc(R"~(<path d="M10 10H50V50H10Z" fill="#c33" width="100" height="50" x="5" cx="3" r="9" points="0,0 100,100"/><rect x="55" y="55" width="35" height="35" fill="#33c" r="30" cx="0" d="M0 0H100V100Z"/><circle cx="70" cy="30" r="15" fill="#3a3" width="90" rx="40"/>)~"),
         doc(R"~(<path d="M10 10H50V50H10Z" fill="#c33"/><rect x="55" y="55" width="35" height="35" fill="#33c"/><circle cx="70" cy="30" r="15" fill="#3a3"/>)~")},
        {"a miter limit under round and bevel joins",
         {entry(kInertMiterLimit)},
         doc("<path " + zigzag + R"~( stroke="#c33" style="stroke-linejoin:round;stroke-miterlimit:0"/><path transform="translate(0 5)" )~" + zigzag + R"~( stroke-linejoin="bevel" stroke-miterlimit="0.5" stroke="#36c"/>)~"),
         doc("<path " + zigzag + R"~( stroke="#c33" style="stroke-linejoin:round"/><path transform="translate(0 5)" )~" + zigzag + R"~( stroke-linejoin="bevel" stroke="#36c"/>)~")},
        {"a fill, stroke, clip path and mask naming no element",
         {entry(kMissingReference)},
         doc(R"~(<g clip-path="url(#gone)"><rect x="10" y="10" width="50" height="50" style="fill:url(#gone);stroke:url(#gone) #c33;stroke-width:6"/></g><circle cx="65" cy="65" r="25" fill="url(#gone) #36c" style="mask:url(#gone)"/><rect x="70" y="10" width="20" height="20" stroke="url(#gone)" stroke-width="4" fill="#3a3"/>)~"),
         doc(R"~(<g><rect x="10" y="10" width="50" height="50" style="fill:none;stroke:#c33;stroke-width:6"/></g><circle cx="65" cy="65" r="25" fill="#36c"/><rect x="70" y="10" width="20" height="20" fill="#3a3"/>)~")},
        {"path data ending at a command missing its numbers",
         {entry(kTruncatedPathData)},
         doc(R"~(<path d="M10 10H50V50L" fill="#c33" stroke="#33c" stroke-width="4"/><path d="M55 55H90L L55 90" fill="none" stroke="#3a3" stroke-width="6"/><path d="M10 60h30v30zc" fill="#fc3"/>)~"),
         doc(R"~(<path d="M10 10H50V50" fill="#c33" stroke="#33c" stroke-width="4"/><path d="M55 55H90" fill="none" stroke="#3a3" stroke-width="6"/><path d="M10 60h30v30z" fill="#fc3"/>)~")},
        {"empty path data, also in a group whose box a filter and a gradient measure",
         {entry(kEmptyPathData)},
         doc(R"~(<filter id="f"><feFlood flood-color="#36c" flood-opacity=".5"/></filter><linearGradient id="l"><stop stop-color="#c33"/><stop offset="1" stop-color="#fc3"/></linearGradient><g filter="url(#f)"><rect x="50" y="50" width="25" height="25" fill="url(#l)"/><path d="" stroke="#000" stroke-width="9" stroke-linecap="round"/></g><path d=" " fill="#000"/>)~"),
         doc(R"~(<filter id="f"><feFlood flood-color="#36c" flood-opacity=".5"/></filter><linearGradient id="l"><stop stop-color="#c33"/><stop offset="1" stop-color="#fc3"/></linearGradient><g filter="url(#f)"><rect x="50" y="50" width="25" height="25" fill="url(#l)"/></g>)~")},
        {"an arc whose radii are written negative",
         {entry(kNegativeArcRadius)},
         doc(R"~(<path d="M10 50a-40,20 0 1 1 80,0 -40,20 0 0 1 -80,0z" fill="#36c" stroke="#c33" stroke-width="3"/><path d="M20 90a10,-10 30 0 1 20,-10" fill="none" stroke="#3a3" stroke-width="5"/>)~"),
         doc(R"~(<path d="M10 50a40,20 0 1 1 80,0 40,20 0 0 1 -80,0z" fill="#36c" stroke="#c33" stroke-width="3"/><path d="M20 90a10,10 30 0 1 20,-10" fill="none" stroke="#3a3" stroke-width="5"/>)~")},
        {"a dash array of zeros",
         {entry(kZeroDashes)},
         doc(R"~(<path d="M10 20H90M10 40L90 90" stroke="#c33" stroke-width="6" stroke-dasharray="0"/><path d="M10 60H90" stroke="#33c" stroke-width="6" style="stroke-dasharray:0,0"/>)~"),
         doc(R"~(<path d="M10 20H90M10 40L90 90" stroke="#c33" stroke-width="6"/><path d="M10 60H90" stroke="#33c" stroke-width="6"/>)~")},
    };
}

// The same declarations where they draw, or where the engines part: the web engine's.
inline std::vector<RouteCase> leftoverNearMisses()
{
    // Shared by each row below. A document that librsvg may keep belongs in leftoverCases(), with
    // a counterpart to compare it to.
    const auto web = RasterEngine::webEngine;
    // Used for each row but the one that tests the root: there the property must sit on the svg
    // element itself, so that row writes its whole document out.
    const auto doc = routeDocument;
    // Each row changes the one condition that makes a leftover inert. A miter limit of 0 matters
    // once joins are mitred, and they are by default, hence the row with no join stated. A font
    // size matters when stroke-width is .5em, half of it. Dashes of 0 4 add up to 4, so they do
    // not fall back to a solid line as 0,0 does. An id that exists but belongs to a circle is not
    // a missing reference. The last string of a row is a short phrase for the obstacle, so keep it
    // in step with the document.
    return {
        {"a font size the list refuses on a shape measured in em", doc(R"~(<rect x="20" y="20" width="60" height="60" fill="#36c" stroke="#c33" stroke-width=".5em" style="font-size:xx-small"/>)~"), web, "xx-small"},
        {"a text property on a group that holds text", doc(R"~(<g style="text-indent:5px"><text x="10" y="50" font-size="20"/></g>)~"), web, "text-indent"},
        {"a text property on the root", R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" style="writing-mode:tb-rl"><rect width="50" height="50"/></svg>)~", web, "writing-mode"},
        {"isolation: isolate as an attribute", doc(R"~(<g isolation="isolate"><rect width="50" height="50"/></g>)~"), web, "isolation"},
        {"a filter naming no element", doc(R"~(<rect x="20" y="20" width="60" height="60" fill="#36c" filter="url(#gone)"/>)~"), web, "no filter"},
        {"a fill naming an element that is no paint", doc(R"~(<circle id="c" cx="50" cy="50" r="5"/><rect x="20" y="20" width="60" height="60" fill="url(#c)"/>)~"), web, "no gradient or pattern"},
        {"a fill naming a gradient inside metadata", doc(R"~(<metadata><linearGradient id="m"><stop stop-color="#c33"/></linearGradient></metadata><rect x="20" y="20" width="60" height="60" fill="url(#m)"/>)~"), web, "no gradient or pattern"},
        {"a miter limit the list refuses under mitred joins", doc(R"~(<path d="M10 90L30 10L50 90" fill="none" stroke="#c33" stroke-width="8" style="stroke-linejoin:miter;stroke-miterlimit:0"/>)~"), web, "stroke-miterlimit"},
        {"a miter limit the list refuses with no join stated", doc(R"~(<path d="M10 90L30 10L50 90" fill="none" stroke="#c33" stroke-width="8" stroke-miterlimit="0"/>)~"), web, "stroke-miterlimit"},
        {"path data broken by a number", doc(R"~(<path d="M10 10H50V50L10." fill="#c33"/>)~"), web, "does not read to its end"},
        {"path data that is only a move missing its numbers", doc(R"~(<path d="M" fill="#c33"/>)~"), web, "missing its numbers"},
        {"a dash array with some zeros", doc(R"~(<path d="M10 20H90" stroke="#c33" stroke-width="6" stroke-dasharray="0 4"/>)~"), web, "length 0"},
        {"a width on a use", doc(R"~(<symbol id="s" viewBox="0 0 10 10"><rect width="10" height="10"/></symbol><use href="#s" width="50" height="50" r="4"/>)~"), web, "attribute on use"},
    };
}

} // namespace norv::test
