#pragma once
// The differential hunt's finds (tools/route_hunt.cpp), each shrunk to the fewest elements
// and attributes that still disagree, with the seed and document that found it: librsvg
// draws each unlike the canvas, so the router sends each to the web engine for the reason
// given. Shared by the router's test and by the test that draws them with both engines.
#include <string>
#include <vector>

namespace norv::test {

struct HuntedCase {
    const char* found;  // "seed-document" of the find
    const char* reason; // a piece of the router's reason
    std::string svg;
    // Unlike only on the picture's border, which the judge has counted as inside since
    // 17 Dec: drawn alike now, the rule kept as a margin.
    bool onTheBorder = false;
};

inline std::vector<HuntedCase> huntedCases()
{
    return {
        // librsvg refuses the whole document (InvalidMatrix).
        {"1-218", "flattens what it holds",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1"/><use xlink:href="#s1" transform="matrix(1 1 1 1 0 0)"/></svg>)~"},
        // The canvas draws nothing of a line whose box has no height under these; librsvg
        // draws it whole.
        {"1-219", "bounding box has no area",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><clipPath id="c1" clipPathUnits="objectBoundingBox"/><line x1="24" stroke="rgba(20,40,160,1)" clip-path="url(#c1)"/></svg>)~"},
        {"1-508", "bounding box has no area",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><mask id="k2" maskContentUnits="objectBoundingBox"/><line y1="24" x2="24" y2="24" stroke="#3366cc" mask="url(#k2)"/></svg>)~"},
        {"1-464", "bounding box has no area",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><line stroke="#808080" stroke-width="4" stroke-linecap="square" style="fill-rule:evenodd;text-align:right;filter:drop-shadow(1px 1px #333)"/></svg>)~"},
        // librsvg cannot make the tile (InvalidSize, NoMemory), or loses the coordinates.
        {"1-648", "stretches by more than ten thousand",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p3" width="0.25" height="0.25"><line/></pattern><rect width="19" height="19" transform="translate(12 12) scale(1e+5) translate(-12 -12)" fill="url(#p3)"/></svg>)~"},
        {"1-440", "pattern tile larger",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><pattern id="p2" x="1e5" width="8" height="8"><path d="M01 1L11 1L11 1L11 2"/></pattern><path d="M70 12C14 11 10 6 5 15" fill="url(#p2)"/></svg>)~"},
        // librsvg cannot make the tile (InvalidSize).
        {"1-770", "pattern tile larger",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><pattern id="p1" width="4" height="4" patternTransform="translate(2 2) scale(1e+5) translate(-2 -2)"><path/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~"},
        // A mask region in its bounding box's shares cuts elsewhere.
        {"1-810", "mask region given in shares",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" height="50%"><rect width="8" height="14" fill="#fff"/></mask><rect width="4" height="8" mask="url(#k1)"/></svg>)~"},
        // A nested viewport of no size: the canvas draws what overflows it, librsvg does not.
        {"1-895", "viewport of no size",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><svg y="8" width="0" overflow="visible"><polygon points="7 12 9 17 5 11"/></svg></svg>)~"},
        {"1-966", "viewport of no size",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg x="1" height="1e-5px" overflow="visible"><path d="M14 5A70 4 42 0 1 16 14"/></svg></svg>)~"},
        {"1-1918", "viewport of no size",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><svg y="4" width="0" overflow="visible"><line x2="4" stroke="#808080"/></svg></svg>)~"},
        // Noise in a filter region under a mirror.
        {"1-1221", "filter on something mirrored",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feTurbulence baseFrequency="0.2"/></filter><g transform="translate(12 12) scale(-1 1) translate(-12 -12)"><path d="M27 32C-4 -3 -9 33 -9 33" filter="url(#f1)"/></g></svg>)~"},
        // A gradient shrunk to almost nothing: the canvas paints its edge colour.
        {"1-1364", "shrinks it to almost nothing",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g1" gradientTransform="scale(1e-5)"><stop/><stop stop-color="rgba(20,40,160,1)"/></linearGradient><rect width="19" height="19" fill="url(#g1)"/></svg>)~"},
        // A pattern with a view box, its tile measured in the bounding box.
        {"1-1486", "pattern with a view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" width="1" height="1" viewBox="0 0 4 4"><rect width="3" height="0.30000000000000004"/></pattern><rect width="38" height="19" fill="url(#p1)"/></svg>)~"},
        // A repeated gradient whose stops stand at one offset.
        {"1-1513", "stops stand at one offset",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g1" spreadMethod="repeat"><stop/><stop stop-color="rgba(20,40,160,1)"/></linearGradient><ellipse ry="9" fill="url(#g1)"/></svg>)~"},
        // inline-size: the canvas takes it for the rectangle's width.
        {"1-1754", "inline-size on something with a width",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><rect width="9" height="3" style="inline-size:0"/></svg>)~"},
        {"1-1813", "stops stand at one offset",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g1" spreadMethod="repeat"><stop/><stop stop-color="#36c8"/></linearGradient><path d="M0 24A8 6 47 0 1 0 0" stroke-width="1e+5" stroke="url(#g1)"/></svg>)~"},
        // An arc's box (the filter region's measure) is measured otherwise by librsvg.
        {"1-1875", "filter measured in the box of an arc",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feOffset dx="-3"/></filter><path d="M27 -3A8 6 38 0 1 -7 25" filter="url(#f1)"/></svg>)~"},
        // An offset moves the edge the root cuts by a share of a pixel: hard in one engine, soft in the other.
        {"2-759", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feOffset dy="2"/></filter><g filter="url(#f1)"><rect width="26" height="38"/></g></svg>)~"},
        {"2-862", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feOffset dy="2"/></filter><polyline points="0 0 24 24 24 0" filter="url(#f1)"/></svg>)~"},
        // A repeated gradient whose stops stand at one offset.
        {"2-1021", "stops stand at one offset",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g1" spreadMethod="repeat"><stop/><stop stop-color="#808080"/></linearGradient><rect width="19" height="19" fill="url(#g1)"/></svg>)~"},
        // An ellipse almost without width, clipped in its box.
        {"2-1889", "shape almost without width",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c2" clipPathUnits="objectBoundingBox"/><ellipse rx="1e-5" ry="8" stroke="#cc3333" clip-path="url(#c2)"/></svg>)~"},
        // Coordinates stretched a hundred thousand times: librsvg loses them below its range.
        {"60-203", "stretches by more than ten thousand",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24"><g transform="translate(0 0) scale(1e+5) translate(0 0)"><polygon points="-12 -12 12 -12 -12 12"/></g></svg>)~"},
        // Dashes under a pixel are covered otherwise.
        {"60-360", "dashes under a pixel",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1"><path d="M17.674 7.355Q18.813 13.858 13.281 18.214T9.435 16.84" fill="none" stroke="#33aa55" stroke-width="0.30000000000000004" stroke-linecap="round" stroke-dasharray="0.05"/></symbol><use href="#s1"/></svg>)~"},
        // A filter on something its visibility hides: librsvg draws the noise.
        {"60-951", "hidden by its visibility",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feTurbulence baseFrequency="0.2"/></filter><circle r="9" visibility="collapse" filter="url(#f1)"/></svg>)~"},
        // Pattern tiles drawn without antialiasing, or with strokes in the box's shares, or in a root without a size.
        {"60-1114", "without antialiasing",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p2" width="0.25" height="0.25"><path d="M30 3C21 1 2 3 2 3" style="shape-rendering:optimizeSpeed"/></pattern><rect width="19" height="19" fill="url(#p2)"/></svg>)~"},
        {"60-1254", "strokes are measured in the bounding box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" width="0.25" height="0.25" patternContentUnits="objectBoundingBox" patternTransform="translate(0.125 0.125) scale(0.865) translate(-0.125 -0.125)"><line x1="0.203" y1="0.106" x2="0.169" y2="0.043" stroke="rgba(20,40,160,1)"/></pattern><rect width="19" height="19.2" fill="url(#p1)"/></svg>)~"},
        {"62-465", "root without a size",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="4"><line x1="4" y2="4" stroke="#333333"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~"},
        // A stroked rectangle almost without height.
        {"61-423", "shape almost without width",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><rect y="12" width="12" height="1e-5" stroke="#808080" stroke-width="3"/></svg>)~"},
        // A filter that fills its region, on a box the engines bound otherwise.
        {"7-431", "fills its region on something whose box is not sure",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feComponentTransfer><feFuncA type="linear" slope="0.5" intercept="0.3"/></feComponentTransfer></filter><g filter="url(#f1)"><path d="M-1 0L-8 -4L40 5ZM-1 0L-5 8" transform="rotate(-68 0 0)"/></g></svg>)~"},
        // Masks measured otherwise.
        {"7-1097", "mask whose content is measured in the box of something turned",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskContentUnits="objectBoundingBox"><rect x="-0.223" width="1" height="1" fill="#808080"/></mask><g transform="rotate(30 12 12) skewX(20)"><path d="M4 4l16 0 0 16z m2 2 l4 0" mask="url(#k1)"/></g></svg>)~"},
        {"7-1588", "mask region in user units left to shares",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24"><mask id="k1" maskUnits="userSpaceOnUse"><path d="M-16 19L17 -17L-18 -17Z" fill="#808080"/></mask><circle r="10" mask="url(#k1)"/></svg>)~"},
        // A repeated gradient whose stops do not span its vector.
        {"7-2240", "stops do not span its vector",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g2" spreadMethod="repeat"><stop offset="0.5" stop-color="#33aa55"/><stop offset="1"/></linearGradient><rect width="19" height="19" fill="url(#g2)"/></svg>)~"},
        // A stroke far wider than the drawing.
        {"7-2397", "stroke wider than a drawing",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><line x2="14" y2="9" stroke="#33aa55" stroke-width="1e+5"/></svg>)~"},
        // A diagonal gradient in the box of something skewed.
        {"7-2846", "diagonal linear gradient in the bounding box of something turned",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24"><linearGradient id="g1" y2="1"><stop offset="50%" stop-color="#33aa55"/><stop/></linearGradient><rect width="19" height="19" transform="skewX(-38)" fill="url(#g1)"/></svg>)~"},
        // A curve's end control point a tenth of a unit from its end, stroked wide.
        {"7-1169", "direction at an end is set by a hair",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24"><path d="M6.895 -8.034C-1.936 -3.811 -5.905 4.176 -5.905 4.076" fill="#bbbbbb" stroke="#808080" stroke-width="4"/></svg>)~"},
        {"11-1550", "direction at an end is set by a hair",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M1.376 6.844C3.239 3.549 3.21 10.091 3.21 9.991" stroke="#cc3333" stroke-width="4"/></svg>)~"},
        // Noise that fills the filter region, shifted.
        {"13-2064", "fills its region and shifts it",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" width="20" height="15"><feTurbulence baseFrequency="0.05 0.3"/><feOffset dx="-1"/></filter><path d="M12.379 6.752L13.058 2.168L12.419 7.091ZM12.379 6.752L2.946 6.613" filter="url(#f1)"/></svg>)~"},
        // Strokes in a mask's content measured in the bounding box.
        {"13-3190", "strokes are measured in the bounding box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskContentUnits="objectBoundingBox"><path d="M-0.067 -0.082C-0.152 -0.225 1.161 1.205 1.161 1.105" stroke="#e0a030"/></mask><rect width="8" height="14" mask="url(#k1)"/></svg>)~"},
        // A curve that comes back to where it starts: the canvas strokes the loop.
        {"17-352", "direction at an end is set by a hair",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0 24C24 0 24 0 0 24" stroke="#bbbbbb"/></svg>)~"},
        // An ellipse almost without width, stroked.
        {"17-603", "shape almost without width",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><ellipse rx="1e-5" ry="10" stroke="#333333" stroke-width="4"/></svg>)~"},
        // A nested viewport sized one way, its content on its edges.
        {"19-1925", "viewport sized one way",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg height="19.727"><path d="M0 0L0 19.727L16.444 19.727Z"/></svg></svg>)~"},
        // A view box stretched unevenly: strokes and joins under an uneven scale.
        {"23-2084", "stretched unevenly",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24" preserveAspectRatio="none"><polygon points="11 12 18 6 30 8" stroke="currentColor" stroke-width="3"/></svg>)~"},
        // A clip path in the box of a group whose content is skewed.
        {"29-3182", "group the engines bound otherwise",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c1" clipPathUnits="objectBoundingBox"><path d="M0.809 0.171A0.333 0.25 78.228 1 0 0.503 0.802"/></clipPath><g clip-path="url(#c1)"><circle r="11" transform="skewX(18)"/></g></svg>)~"},
        // Dashes on an ellipse far past the drawing.
        {"13-743", "reaches beyond ten thousand units",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><ellipse cy="18" rx="1e+5" ry="5" stroke="#bbbbbb" stroke-dasharray="2 1"/></svg>)~"},
        // A clip path far past the drawing, on something skewed.
        {"13-3323", "reaches beyond ten thousand units",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><clipPath id="c1"><rect width="1e+5" height="16"/></clipPath><g transform="skewY(-34)"><rect width="15" height="11" clip-path="url(#c1)"/></g></svg>)~"},
        // An ellipse with an auto radius in a bounding-box clip path, and in a pattern.
        {"13-3465", "auto radius in a clip path or pattern",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c1" clipPathUnits="objectBoundingBox"><ellipse cx="0.422" cy="0.234" ry="0.211"/><polygon points="-0 1 1 -0 -0 -0"/></clipPath><polygon points="32 33 -5 30 26 -8" clip-path="url(#c1)"/></svg>)~"},
        {"29-4157", "auto radius in a clip path or pattern",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="4" viewBox="4 4 8 8"><ellipse ry="5"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~"},
        // Joins of a stroke under a skew.
        {"29-1595", "wide stroke joined under a skew",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><polygon points="9 12 11 16 19 20" stroke="#cc3333" stroke-width="4" transform="skewY(-22)"/></svg>)~"},
        // A CSS blur on a hairline almost along an axis.
        {"29-619", "stroke wider than its box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><style>.r1{-inkscape-font-specification:4 4 20 20 4 20 20 4;solid-color:#7f7f7f;filter:blur(1px)}</style><line x1="17" y1="19.353" x2="8" y2="19.427" stroke="#36c8" class="r1"/></svg>)~"},
        // A marker of no height whose content overflows it.
        {"37-2937", "marker of no size",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><marker id="m2" markerHeight="0" viewBox="0 0 10 10" overflow="visible"><path d="M4.93 6.926L7.318 4.448L7.318 4.448L3.419 1.919"/></marker><path d="M4.392 11.426L16.079 6.823L16.079 6.823L9.873 5.782" marker-end="url(#m2)"/></svg>)~"},
        // The same with its overflow given in the marker's style attribute.
        {"171-1470", "marker of no size",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><marker id="m2" markerHeight="0" viewBox="0 0 10 10" overflow="hidden" style="overflow: visible"><path d="M4.93 6.926L7.318 4.448L7.318 4.448L3.419 1.919"/></marker><path d="M4.392 11.426L16.079 6.823L16.079 6.823L9.873 5.782" marker-end="url(#m2)"/></svg>)~"},
        // The fresh series 101 to 110, judged by what a user sees.
        // Fills drawn without antialiasing whose edges are not on the axes.
        {"101-1611", "without antialiasing",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M-12 12Q-12 -12 -12 -12T12 12" shape-rendering="optimizeSpeed"/></svg>)~"},
        {"105-430", "without antialiasing",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><polygon points="24 0 24 24 0 0" shape-rendering="crispEdges"/></svg>)~"},
        // A colour transfer of translucent pixels after a composite.
        {"104-326", "colour transfer after a composite",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feComposite operator="in"/><feComponentTransfer><feFuncR type="gamma" exponent="0.5"/></feComponentTransfer></filter><g filter="url(#f1)"><polyline points="14 15 4 9 6 5" stroke="rgba(20,40,160,0.6)" stroke-width="3"/></g></svg>)~"},
        // A clip path of a rectangle and an anticlockwise triangle: librsvg cancels their overlap.
        {"104-967", "wind both ways",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c2" clipPathUnits="objectBoundingBox"><rect width="1" height="0.318"/><path d="M1 0L0 0L0 0L0 1"/></clipPath><g clip-path="url(#c2)"><polyline points="11 13 15 18 17 12"/></g></svg>)~"},
        {"105-1264", "marker of negative size",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><marker id="m1" markerWidth="6" markerHeight="-45" viewBox="0 0 10 10"><rect x="5" y="-2" width="0.30000000000000004" height="15" transform="translate(5 5) scale(1.064 0.383) translate(-5 -5)"/></marker><path d="M15.576 12.04L9.468 6.895L9.468 6.895L9.885 17.008" marker-mid="url(#m1)"/></svg>)~"},
        // A user-space filter region left to shares of a nested viewport of another aspect.
        {"106-614", "shares of a nested viewport",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" filterUnits="userSpaceOnUse"><feMerge><feMergeNode/></feMerge></filter><svg width="12" height="10" viewBox="0 0 6 12"><g filter="url(#f1)"><rect width="7" height="13"/></g></svg></svg>)~"},
        // A flood shifted: librsvg floods only the image's part of the region.
        {"106-1665", "shifts a region it fills",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" filterUnits="userSpaceOnUse"><feFlood/><feOffset dy="-1"/></filter><line x2="6" y2="20" filter="url(#f1)"/></svg>)~"},
        // A CSS filter on a stroke wider than its box: librsvg cuts it at the default region.
        {"60-367", "stroke that passes its default region",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><rect x="12" y="12" width="8" height="0.30000000000000004" stroke="#333333" stroke-width="3" style="filter:blur(0);text-rendering:geometricPrecision;filter:opacity(1)"/></svg>)~"},
        // A filtered line inside a pattern tile.
        {"109-212", "filter inside a pattern tile",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f2"><feColorMatrix/></filter><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8"><line x1="4.475" x2="3.063" y2="3" stroke="#bbbbbb" stroke-width="2" filter="url(#f2)"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~"},
        // The designers' families (seeds 111 to 118).
        // Dashes on a rectangle measured in other units: their boundaries meet its corners.
        {"111-607", "cannot measure",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><rect y="0.48em" width="1.2em" height="40%" font-size="10" stroke="#7f7f7f" stroke-dasharray="2 1"/></svg>)~"},
        {"114-2869", "cannot measure",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><rect width="14" height="12" ry="4" rx="1" stroke="#3366cc" stroke-width="3" stroke-dasharray="1,3"/></svg>)~"},
        // A dash starting at a closed path's first corner.
        {"115-888", "exactly at a corner",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><rect x="12" y="10" width="17" height="10.092" stroke="#808080" stroke-dasharray="4"/></svg>)~"},
        // Dashes of a stroke wider than the shape they follow.
        {"112-2192", "dashed stroke wider than its shape",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><circle cy="18" r="0.30000000000000004" stroke="currentColor" stroke-width="4" stroke-dasharray="4"/></svg>)~"},
        {"113-1076", "dashed stroke wider than its shape",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><circle r="9" stroke="currentColor" stroke-width="30" stroke-dasharray="2 1"/></svg>)~"},
        // A rectangle measured in points mitered at √2.
        {"115-229", "miter limit equal to a corner's",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><rect width="9pt" height="10px" stroke="#333333" stroke-width="2px" stroke-miterlimit="1.4142135"/></svg>)~"},
        // Shifted by a filter where the image's edges are not the view box's.
        {"111-44", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24" preserveAspectRatio="xMidYMid slice"><filter id="f1"><feOffset dx="1"/></filter><rect x="5" width="24" height="12" filter="url(#f1)"/></svg>)~"},
        {"111-1640", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><filter id="f1"><feOffset dy="-0.087"/></filter><g filter="url(#f1)"><path d="M-17 15L16 15L16 15L-19 -16"/></g></svg>)~", true},
        // Shifted along an edge the drawing meets.
        {"111-2023", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><filter id="f1"><feOffset dx="1"/></filter><rect x="11" width="12" height="15" filter="url(#f1)"/></svg>)~", true},
        {"111-85", "given with a unit",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><filter id="f1" height="1pt"><feOffset/></filter><g filter="url(#f1)"><circle r="5"/></g></svg>)~"},
        // Curves stroked wide under a skew.
        {"113-2586", "wide stroke on curves under a skew",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><path d="M6.722 1.284Q8.33 1.855 2.364 4.999T5.828 1.839" stroke="#e0a030" stroke-width="4" transform="matrix(1.393 0.109 0.255 0.581 0 0)"/></svg>)~"},
        {"115-2675", "view box away from the origin",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="4" viewBox="4 4 8 8"><rect width="5" height="7"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~"},
        // Seeds 119 to 124.
        // A blur of what meets the image's edge.
        {"119-2057", "reaches past the root's view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><filter id="f1"><feGaussianBlur stdDeviation="1"/></filter><polygon points="24 24 0 0 0 24" filter="url(#f1)"/></svg>)~"},
        // A shifted stroke that the region in the box's shares cuts.
        {"121-1334", "cuts what it draws from",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feOffset dy="2"/></filter><polygon points="11.744 5.105 10.661 7.766 13.016 14.476" stroke="#333333" stroke-width="3" filter="url(#f1)"/></svg>)~"},
        // A curve that comes back to its start.
        {"121-235", "comes back to where it starts",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0 0Q24 24 0 0T24 0" stroke="#e0a030"/></svg>)~"},
        // A miter limit a hair above the ratio of a corner beside a curve.
        {"121-2936", "miter limit equal to a corner's",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><path d="m9.223 10.108c1-1 2-1 3 0s2 1 3 0l-1.5-1.5" stroke="#3366cc" stroke-width="2" stroke-miterlimit="1.4142136"/></svg>)~"},
        // A rectangle on the axes drawn without antialiasing, its edges between pixels.
        {"122-1543", "without antialiasing",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><rect width="11.813" height="8" shape-rendering="optimizeSpeed"/></svg>)~"},
        // A symbol's view box stretched unevenly by a use of another aspect.
        {"122-1893", "stretched unevenly",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1" viewBox="0 0 24 24" preserveAspectRatio="none"><polygon points="17.981 4.729 14.602 10.824 18.345 13.571" stroke="#bbbbbb"/></symbol><use xlink:href="#s1" width="18"/></svg>)~"},
        // Dashes of a stroke given in shares of the viewport.
        {"125-912", "dashed stroke wider than its shape",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><ellipse rx="4" stroke="#7f7f7f" stroke-width="150%" stroke-dasharray="2 1"/></svg>)~"},
        // Seeds 142 to 148.
        // Dashes along a cubic that stops inside (its control points fold back on its line):
        // librsvg dashes it past where the canvas's dashes end.
        {"142-2810", "dashes along a curve that stops or turns back inside",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0 0C24 0 0 0 24 0" stroke="#e0a030" stroke-width="4" stroke-linecap="round" stroke-dasharray="4"/></svg>)~"},
        // Dashes along a cubic that turns back inside (a cusp, all but one).
        {"144-1810", "dashes along a curve that stops or turns back inside",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g stroke-dashoffset="1"><path d="M-6 -5C28 33 -4 -5 -4 -5" stroke="#cc3333" stroke-dasharray="4"/></g></svg>)~"},
        // A symbol's content reaching past its viewport by the bulge of a T (whose control
        // point is the last one mirrored, written nowhere): the canvas clips it. (The first
        // was found as a cusp under a wide stroke; it is the clip that parts.)
        {"142-2005", "reaches past its viewport",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1"><path d="M13.002 7.707Q11.165 19.613 14.011 6.905T5.441 10.365" stroke="#3366cc" stroke-width="4"/></symbol><use id="u2" href="#s1"/><use href="#u2" x="2" y="2"/></svg>)~"},
        {"157-1058", "reaches past its viewport",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1" viewBox="0 0 24 24"><path d="M0 24Q24 0 24 24T0 24"/></symbol><use href="#s1" height="12"/></svg>)~"},
        // A gradient in the bounding box with a length in inches.
        {"154-592", "given with a unit",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><radialGradient id="g1" cx="0.1in"><stop/><stop offset="1" stop-color="#33aa55"/></radialGradient><polyline points="-4 29 31 28 32 -1" fill="url(#g1)"/></svg>)~"},
        // A filled curve whose end a control point a tenth of a unit away turns back: the
        // engines flatten the spike otherwise (each along the image's edge or diagonal).
        {"147-1134", "a filled curve turned at an end within a hair",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><path d="M24 0C0 24 0 24.1 0 24"/></svg>)~"},
        {"149-2096", "a filled curve turned at an end within a hair",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0 0C24 0 24 0.1 24 0"/></svg>)~"},
        {"161-897", "a filled curve turned at an end within a hair",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><path d="M24 24C0 0 0 0.1 0 0"/></svg>)~"},
        // A pattern's view box of almost no size: the canvas draws nothing of the tile.
        {"148-2404", "pattern view box of almost no size",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8" viewBox="0 0 1e-5 1e-5"><circle cy="4" r="3.725"/></pattern><ellipse ry="3px" fill="url(#p1)"/></svg>)~"},
        // A symbol hidden by display: none, drawn by a use: librsvg draws it, the canvas
        // does not.
        {"178-220", "a symbol hidden by display: none",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1" style="display:none"><circle cx="7" cy="7" r="4"/></symbol><use xlink:href="#s1"/></svg>)~"},
        // A flood on what a group's visibility hides: librsvg draws the flood.
        {"180-1959", "a filter on something hidden by its visibility",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feFlood/></filter><g visibility="hidden"><ellipse rx="5" filter="url(#f1)"/></g></svg>)~"},
        // A mask's region that cuts what it masks where its content reaches past the cut:
        // the default region (a tenth of the box around it) cutting a stroke, and regions in
        // user units whose edges fall between pixels.
        {"178-89", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><circle cx="20" r="6" fill="rgba(255,255,255,1)"/></mask><line x1="18" x2="16" y2="20" stroke="rgba(20,40,160,1)" mask="url(#k1)"/></svg>)~"},
        {"181-309", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><path d="M-3 30H-7V-8H30Z" fill="#7f7f7f"/></mask><g mask="url(#k1)"><line x2="16" y2="6" stroke="#e0a030" stroke-width="4"/></g></svg>)~"},
        {"187-2491", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><ellipse ry="9" fill="#808080"/></mask><g mask="url(#k1)"><ellipse rx="3" stroke="#cc3333" stroke-width="4"/></g></svg>)~"},
        {"200-1875", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><path d="M19.523 19.232L6.866 4.358L6.866 4.358L8.771 19.093" fill="#e0a030"/></mask><circle cx="18" cy="20" r="1" stroke="gray" mask="url(#k1)"/></svg>)~"},
        {"179-2852", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><mask id="k1" maskUnits="userSpaceOnUse" maskContentUnits="objectBoundingBox" x="0" y="0" width="19.2" height="24"><path d="M0.397 0.669A0.333 0.25 81.714 0 0 0.738 0.672" fill="#3366cc"/></mask><line x1="-9" x2="33" y2="33" stroke="#3366cc" mask="url(#k1)"/></svg>)~"},
        {"180-728", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskUnits="userSpaceOnUse" x="-0" y="0" width="1.2" height="1"><rect width="10" height="10" fill="rgba(255,255,255,1)"/></mask><path d="M-3.048 -1.419L0.078 -2.745L7.835 4.459ZM-3.048 -1.419L-5.887 7.512" mask="url(#k1)"/></svg>)~"},
        {"183-2985", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskUnits="userSpaceOnUse" x="0" y="0" width="19.2" height="24"><path d="M-4 30L28 -9M31 29L25 30" stroke="#e0a030"/></mask><path d="M-6 -8A8 6 5 0 0 33 -7" mask="url(#k1)"/></svg>)~"},
        {"189-503", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskUnits="userSpaceOnUse" x="-0" y="0" width="1.2" height="1"><polygon points="24 24 24 0 0 0" fill="white"/></mask><ellipse ry="4" mask="url(#k1)"/></svg>)~"},
        {"200-310", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskUnits="userSpaceOnUse" x="0" y="0" width="19.2" height="24"><circle cx="24" r="11" fill="rgba(255,255,255,1)" transform="matrix(0.639 0.49 0.261 0.628 0 0)"/></mask><g mask="url(#k1)"><ellipse cx="24" cy="24" ry="8" transform="translate(0 -2)"/></g></svg>)~"},
        {"200-2629", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskUnits="userSpaceOnUse" x="-0" y="0" width="1" height="0.7"><path d="M25 -8H-5V28H31Z" fill="#fff"/></mask><polygon points="24 24 0 0 0 0" stroke="#cc3333" mask="url(#k1)"/></svg>)~"},
        {"203-2958", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><mask id="k1" maskUnits="userSpaceOnUse" x="0" y="0" width="19.2" height="24"><circle cx="14" cy="13" r="12" stroke="gray" stroke-width="4"/></mask><line x1="24" y2="24" stroke="#cc3333" mask="url(#k1)"/></svg>)~"},
        // An arc that ends where it starts, round-capped: the canvas draws the caps' dot
        // as nothing or otherwise than librsvg.
        {"176-2928", "an arc of no length with round caps",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0 4A10 1 54 1 1 0 4" stroke="#808080" stroke-width="3" stroke-linecap="round"/></svg>)~"},
        {"199-472", "an arc of no length with round caps",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24"><path d="M48 0A16 6 60 1 0 48 0" stroke="#808080" stroke-width="2" stroke-linecap="round"/></svg>)~"},
        {"212-709", "an arc of no length with round caps",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0 0A8 6 1 1 0 0 0" stroke="#808080" stroke-linecap="round"/></svg>)~"},
        // A filled cubic that goes out and comes back to its start along almost the same
        // line: a loop of no width, filled otherwise.
        {"206-430", "a filled loop of no width",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M24 0C0 0 24 0.1 24 0"/></svg>)~"},
        {"208-952", "a filled loop of no width",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0 0C24 0 0 0.1 0 0"/></svg>)~"},
        {"230-839", "a filled loop of no width",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><path d="M-12 -12C12 -12 -12 -11.9 -12 -12"/></svg>)~"},
        {"175-960", "a filled loop of no width",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><path d="M12 -12C-12 -12 12 -11.9 12 -12"/></svg>)~"},
        // A shape wholly outside a nested viewport with a side along its edge, between
        // pixels: librsvg leaves a sliver of it where the edge cuts the pixels, the canvas none.
        {"1014-724", "a filled shape outside a nested viewport along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><svg width="8" height="8" viewBox="0 0 4 4"><path d="M4 4A1.333 1 76.904 1 1 0 4"/></svg></svg>)~"},
        {"1012-1069", "a filled shape outside a nested viewport along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg x="11.742" width="7.497" height="17" viewBox="0 0 12 12"><rect x="12" width="20" height="9"/></svg></svg>)~"},
        // A filled cubic of no width along a diagonal, its control points the wrong way round
        // (the first nearer the end): the canvas fills a sliver of it, librsvg nothing.
        {"1032-1970", "a filled cubic of no width drawn back along its line",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M24 24C0 0 24 24 0 0"/></svg>)~"},
        // The same along an axis, turned off it by a transform above it.
        {"1043-2124", "a filled cubic of no width drawn back along its line",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g transform="translate(-1-1)rotate(3,12,12)"><path d="M24 0C0 0 24 0 0 0" transform="matrix(1,0,0,1,1,2)"/></g></svg>)~"},
        // Dashes over subpaths of no length under round caps: the engines place the dots
        // otherwise.
        {"225-1226", "dashes over a subpath of no length with round caps",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M4 0L4 0M4 4L4 4" stroke="#7f7f7f" stroke-width="3" stroke-linecap="round" stroke-dasharray="4"/></svg>)~"},
        // A round-capped dashed wave whose last dash starts a hair before its end (four
        // series found it): librsvg draws that dash's dot, the canvas nothing.
        {"175-2834", "a hair before the end of a curved path",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="m10.79 7.959c1-1 2-1 3 0s2 1 3 0l-1.5-1.5" stroke="#33aa55" stroke-linecap="round" stroke-dasharray="2 1"/></svg>)~"},
        {"253-2101", "a hair before the end of a curved path",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="m5.585 5.578c1-1 2-1 3 0s2 1 3 0l-1.5-1.5" stroke="#3366cc" stroke-linecap="round" stroke-dasharray="2 1"/></svg>)~"},
        {"279-329", "a hair before the end of a curved path",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><path d="m-1.849 -3.75c1-1 2-1 3 0s2 1 3 0l-1.5-1.5" stroke="#3366cc" stroke-linecap="round" stroke-dasharray="2 1"/></svg>)~"},
        {"287-1403", "a hair before the end of a curved path",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="m11.767 4.957c1-1 2-1 3 0s2 1 3 0l-1.5-1.5" stroke="currentColor" stroke-linecap="round" stroke-dasharray="2 1"/></svg>)~"},
        // A filter region in user units (a side in inches) that cuts a shifted drawing: one
        // engine cuts the drawing before it shifts it.
        {"223-129", "a filter region in user units",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><filter id="f1" filterUnits="userSpaceOnUse" y="0.1in"><feOffset dy="3"/></filter><polyline points="8 5 4 10 13 20" filter="url(#f1)"/></svg>)~"},
        // A line of no length with square caps under a scale: the engines cap it otherwise.
        {"186-1628", "a line of no length with square caps under a scale",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g transform="translate(12 12) scale(0.64) translate(-12 -12)"><line stroke="#808080" stroke-width="4" stroke-linecap="square" transform="rotate(30)"/></g></svg>)~"},
        // Dashes given in millimetres, inches and shares of the viewport start at a rectangle's
        // first corner as dashes in user units do (the corner's measure read only those).
        {"1030-2069", "exactly at a corner",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><rect x="11" y="10" width="11" height="14" stroke="#cc3333" stroke-dasharray="2mm"/></svg>)~"},
        {"1009-1226", "exactly at a corner",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><rect x="11" width="12" height="15" transform="skewY(34)" stroke="#3366cc80" style="stroke-dasharray:0.1in"/></svg>)~"},
        {"1059-2567", "exactly at a corner",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><rect x="8" y="5" width="26" height="3" stroke="#808080" stroke-width="1.332" style="stroke-dasharray:50%"/></svg>)~"},
        // Clip paths of several shapes where one is a curve closed by its chord, winding the
        // other way: librsvg fills them as one shape and cancels their overlap (the curve's
        // winding was read from its chord, which encloses nothing); an arc's is not told.
        {"1031-1460", "wind both ways",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c1" clipPathUnits="objectBoundingBox"><path d="M0.333 0.835Q0.786 0.201 0.46 0.277T0.671 0.684" transform="skewY(-34)"/><circle cx="0.592" r="0.377"/></clipPath><g clip-path="url(#c1)"><polygon points="13 6 5 4 4 12"/></g></svg>)~"},
        {"1074-1064", "wind both ways",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c1" clipPathUnits="objectBoundingBox"><path d="M-0.267 1.196C1.112 1.12 1.18 1.177 1.053 -0.398"/><rect y="0.5" width="0.323" height="0.426"/></clipPath><rect width="11" height="16" clip-path="url(#c1)"/></svg>)~"},
        {"1074-2683", "wind both ways",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><clipPath id="c1" clipPathUnits="objectBoundingBox"><rect width="1" height="0.463"/><path d="M0.356 0.816C0.489 0.809 0.727 0.365 0.727 0.265"/></clipPath><g clip-path="url(#c1)"><circle cy="12" r="6"/></g></svg>)~"},
        {"1079-1589", "wind both ways",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c1"><polyline points="32 32 -5 -3 -7 32"/><path d="M0 24A8 6 10 1 1 24 0"/></clipPath><path d="M0 24L24 0" stroke="#7f7f7f" clip-path="url(#c1)"/></svg>)~"},
        // A cubic that comes back to meet itself at its ends (at parameters -0.004 and 0.984)
        // among three shapes of a clip path, all winding one way: the canvas draws nothing,
        // librsvg the clipped piece (3,140 pixels at 256 px); any two of the three draw alike.
        {"1715-2717", "loops back to its ends",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c1" clipPathUnits="objectBoundingBox"><path d="M0.312 0.479L0.42 0.655L0.405 0.81Z"/><path d="M1.3 1.155C-0.086 1.141 1.209 -0.274 1.323 1.225"/><circle cx="1" cy="1" r="0.196"/></clipPath><g clip-path="url(#c1)"><circle r="9"/></g></svg>)~"},
        // A mask whose content is measured in the box of a group holding something turned.
        {"1052-2855", "a mask measured in the box of a group the engines bound otherwise",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskContentUnits="objectBoundingBox"><rect width="0.36" height="1" fill="#36c8"/></mask><g mask="url(#k1)"><rect width="12" height="15" transform="rotate(-115 12 12)"/></g></svg>)~"},
        // A mask's default region on a group holding a line turned and skewed, stroked wide past
        // the region: the page cuts at the line's box, librsvg at a wider one (142 pixels at
        // 256 px).
        {"1704-2863", "a mask region in the shares of a box the engines bound otherwise",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0,0,24,24"><mask id="k1"><path d="M0 24H24V0H0Z" stroke="#e0a030"/></mask><g mask="url(#k1)"><line y2="7" stroke="#cc3333" stroke-width="180" transform="rotate(30,12,1.2e1)skewX(20)"/></g></svg>)~"},
        // A mask's default region cutting a square cap whose width is given in millimetres (the
        // cut was measured only for widths in user units).
        {"1060-857", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><rect width="38" height="34" fill="#e0a030"/></mask><g mask="url(#k1)"><polyline points="28.776 26.31 28.915 26.786 27.886 32.887"/><line y1="24" y2="24" stroke="#cc3333" stroke-linecap="square" style="stroke-width:2mm"/></g></svg>)~"},
        // A filled shape wholly outside a nested viewport along its edge, placed there by its
        // own transform (a move; a mirror, an arc's chord on the edge).
        {"1048-430", "outside a nested viewport along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0dtd"><svg x="2" width="17" height="17"><rect x="-5" width="9" height="23" transform="translate(-4 -5)"/></svg></svg>)~"},
        {"1049-1251", "outside a nested viewport along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg x="2" width="8" height="8"><path d="M4,4A1.333,1,26.531,0 0 4 0" transform="translate(2,2)scale(-1,1)translate(-2-2)"/></svg></svg>)~"},
        // A mitred corner moved across the miter limit by a use's uneven scale, and by its own
        // skew where it stands though a use draws it too.
        {"1005-291", "across the miter limit",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g id="u1"><polygon points="7 15 9 8 6 10" stroke="#e0a030"/></g><use xlink:href="#u1" transform="matrix(0.975,0,0,0.871,-1.493,-0.674)"/></svg>)~"},
        {"1064-1223", "across the miter limit",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g id="u1"><path d="M12.518,19.882L5.294,4.873L15.637 10.925ZM12.518 19.882L9.906 17.105" stroke="#808080" transform="matrix(0.807 0.445-.302,1.008 0 0)"/></g><use href="#u1"/></svg>)~"},
        // An arc stroked 100,000 units wide under scale(1e-5) (librsvg draws nothing of it).
        {"1026-2777", "arcs under a stroke a hundred thousand units wide",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><radialGradient id="g1"><stop/></radialGradient><path d="M18.69 12.655A8 6 53.058 0 0 3.928 16.407" stroke-width="1e+05" transform="scale(1e-5)" stroke="url(#g1)"/></svg>)~"},
        // A radial gradient repeated every twentieth of a unit.
        {"1009-2556", "a gradient repeated finer than the pixels sample it",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><radialGradient id="g1" gradientUnits="userSpaceOnUse" r="0.05" spreadMethod="repeat"><stop/><stop offset="1" stop-color="#33aa55"/></radialGradient><rect width="19" height="19" fill="url(#g1)"/></svg>)~"},
        // A triangle clipped away along the diagonal it shares with its clip path (a line
        // beside it fills nothing).
        {"1156-924", "outside its clip path along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c1"><path d="M24 24L24 0L0 24Z"/></clipPath><path d="M0 24L0 0L24 0ZM0 24L24 24" clip-path="url(#c1)"/></svg>)~"},
        // The same where the clip's triangle is left open (the fill closes it along the shared
        // diagonal) and repeats a corner: the rule read only its pieces' starts.
        {"1936-1874", "outside its clip path along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c5"><path d="M0 0L24 0L24 0L0 24"/></clipPath><path d="M24 0H24V24H0Z" clip-path="url(#c5)"/></svg>)~"},
        // The same where the clip path's transform mirrors its rectangle onto the shape's side
        // (the page leaves a faint line along the shared edge: 64 pixels visibly at 256 px).
        {"3206-840", "outside its clip path along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><clipPath id="c1" transform="translate(12 12) scale(-1 1) translate(-12 -12)"><rect x="12" width="9" height="33"/></clipPath><g transform="rotate(30 12 12) skewX(20)"><rect x="12" width="12" height="21" clip-path="url(#c1)"/></g></svg>)~"},
        // ...and as generated: the clip adds a circle and a line away from the shape, whose
        // corners are rounded (23 pixels at 256 px).
        {"3206-840 (whole)", "outside its clip path along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><defs><clipPath id="c1" transform="translate(12 12) scale(-1 1) translate(-12 -12)" text-decoration="none"><rect x="12" y="-7.68" width="8.614" height="33.145" fill="currentColor"/><circle cx="24" cy="24" r="9.349" fill="#cc3333" text-decoration="none" style="text-align:center" clip-rule="nonzero"/><path d="M24 0L24 24M24 0L24 24" fill="#e0a030"/></clipPath></defs><g transform="rotate(30 12 12) skewX(20)"><rect x="12" y="12" width="12.494" height="20.682" rx="2.4" fill="currentColor" clip-path="url(#c1)"/></g></svg>)~"},
        // A blur across the edge of a view box sliced to the root's size.
        {"1078-434", "reaches past the root's view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24" preserveAspectRatio="xMidYMid slice"><filter id="f1" y="-2" height="28"><feGaussianBlur stdDeviation="1"/></filter><ellipse cx="14" cy="9" rx="12" ry="5" filter="url(#f1)"/></svg>)~"},
        // Lighting fills the region; shifted, its edge moves otherwise.
        {"1024-2724", "shifts the region its lighting fills",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feDiffuseLighting><feDistantLight/></feDiffuseLighting><feOffset dy="1"/></filter><circle cx="11" cy="10" r="9" filter="url(#f1)"/></svg>)~"},
        {"1037-942", "shifts the region its lighting fills",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" filterUnits="userSpaceOnUse"><feDiffuseLighting><feDistantLight/></feDiffuseLighting><feOffset dy="0.426"/></filter><path d="M10.86,1.0579E1L8.209,1.7436e1" filter="url(#f1)"/></svg>)~"},
        // A region filled by lighting or noise, then blurred: the engines soften its edge otherwise.
        {"1034-1541", "a blur of a region the filter fills",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" x="-2" y="-2" width="28" height="28"><feDiffuseLighting><feDistantLight/></feDiffuseLighting><feGaussianBlur stdDeviation="1"/></filter><path d="M 1.567E1,19 L 17,15 L1.7337E1 15 L 16,16" filter="url(#f1)"/></svg>)~"},
        {"1075-2757", "a blur of a region the filter fills",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24" preserveAspectRatio="xMidYMid slice"><filter id="f1" x="-2" y="-2" width="52" height="28"><feTurbulence baseFrequency="0.2"/><feGaussianBlur stdDeviation="1"/></filter><line x1="23" y1="19" x2="35" y2="11" filter="url(#f1)"/></svg>)~"},
        // A blur of no deviation in sRGB: librsvg passes its input on uncut by the region.
        {"1061-2810", "a blur of no deviation",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" color-interpolation-filters="sRGB" width="0.05"><feGaussianBlur/></filter><g filter="url(#f1)"><rect width="17" height="19"/></g></svg>)~"},
        // A filtered circle above the picture, in a group: the canvas leaves it out.
        {"1065-685", "wholly outside the picture, inside a group",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" height="28"><feTurbulence baseFrequency="0.2"/></filter><g><circle cy="-9" r="7" filter="url(#f1)"/></g></svg>)~"},
        // Noise lit at 64 px: the engines light its fine relief otherwise.
        {"1016-1897", "lighting of noise",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feTurbulence baseFrequency="0.05 0.3"/><feDiffuseLighting><feDistantLight azimuth="45"/></feDiffuseLighting></filter><g filter="url(#f1)"><polyline points="9.235 18.418 18.299 12.353 16.778 12.384"/></g></svg>)~"},
        {"1024-2376", "lighting of noise",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feTurbulence baseFrequency="0.2" numOctaves="2"/><feDiffuseLighting surfaceScale="2"><feDistantLight/></feDiffuseLighting></filter><g filter="url(#f1)"><polygon points="19.789,18.903,21.526,4.028 3.9596E1,11.687"/></g></svg>)~"},
        {"1037-2656", "lighting of noise",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feTurbulence baseFrequency="0.05 0.3" numOctaves="2" seed="3"/><feDiffuseLighting surfaceScale="2"><feDistantLight azimuth="45" elevation="30"/></feDiffuseLighting></filter><rect width="10" height="8.282" filter="url(#f1)"/></svg>)~"},
        // A CSS blur over a grey fill and its black stroke: the engines mix them in other
        // colour spaces.
        {"1059-2757", "a CSS blur over more than one paint",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><style>.r1{flood-color:#36c8;filter:blur(1px)}</style><path d="M9.341 13.11L5.172 20.146L15.844 14.391ZM9.341 13.11L8.757 13.958" fill="#bbbbbb" stroke="currentColor" class="r1"/></svg>)~"},
        // Noise under scale(1e-5): librsvg draws nothing of it where the canvas draws some.
        {"1041-962", "noise shrunk",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" height="1e+05"><feTurbulence baseFrequency="1e-5" numOctaves="2" seed="3"/></filter><g transform="scale(1e-5)"><rect width="12" height="11" filter="url(#f1)"/></g></svg>)~"},
        // An alpha transfer with an intercept fills the region; shifted, its edge moves
        // otherwise.
        {"1128-1901", "shifts the region an alpha transfer fills",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" x="-2" width="28"><feComponentTransfer><feFuncA type="linear" slope="0.5" intercept="0.3"/></feComponentTransfer><feOffset dx="2"/></filter><polygon points="13 10 8 8 17 14" filter="url(#f1)"/></svg>)~"},
        // A shift bringing a circle's top from above the picture into view, the circle placed
        // there by a translated group, its own transform, a use or a nested viewport: the shift
        // was measured where the circle stood before any of them.
        {"1201-2951", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" height="28"><feOffset dy="3"/></filter><g transform="translate(0-6)"><circle cx="11" cy="12" r="9" filter="url(#f1)"/></g></svg>)~"},
        {"1201-2951 moved by its own transform", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><filter id="f1" height="2"><feOffset dy="3"/></filter><circle cx="11" cy="12" r="9" transform="translate(0-6)" filter="url(#f1)"/></svg>)~"},
        {"1201-2951 moved by a use", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><filter id="f1" height="2"><feOffset dy="3"/></filter><defs><circle id="c" cx="11" cy="12" r="9" filter="url(#f1)"/></defs><use href="#c" y="-6"/></svg>)~"},
        {"1201-2951 moved by a nested viewport", "moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><filter id="f1" height="2"><feOffset dy="3"/></filter><svg y="-6" overflow="visible"><circle cx="11" cy="12" r="9" filter="url(#f1)"/></svg></svg>)~"},
        // A filter on a group holding a rectangle turned 45°, its wide stroke's corners past the
        // region: librsvg takes the turned stroke into the group's box, the canvas cuts it.
        {"1147-346", "a filter region in the box of a turned stroke",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feBlend/></filter><g filter="url(#f1)"><rect width="14" height="9" stroke="#7f7f7f" stroke-width="4" transform="rotate(45)"/></g></svg>)~"},
        // A rectangle 0.3 unit wide under a 1-unit stroke (its fill all under the stroke), clipped
        // in its box's units through its middle: the canvas clips fill and stroke apart, so the
        // black fill shows through the stroke's edge pixels all down the clip's edge; librsvg
        // clips the two as one.
        {"1160-2063", "filled and stroked, its fill under the stroke, clipped in its box's units",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><clipPath id="c1" clipPathUnits="objectBoundingBox"><rect x="0.5" width="1" height="2"/></clipPath><rect x="7.56" width="0.30000000000000004" height="14" stroke="#cc3333" clip-path="url(#c1)"/></svg>)~"},
        // Lighting in a symbol, its region in user units (a share of the viewport, past the
        // view box): the canvas clips the lit region at the symbol's viewport, librsvg
        // lights it whole.
        {"1152-2001", "a filter filling its region past a symbol's viewport",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f2" filterUnits="userSpaceOnUse"><feDiffuseLighting><feDistantLight/></feDiffuseLighting></filter><symbol id="s1" viewBox="0 0 24 24"><g filter="url(#f2)"><polyline points="18 19 8 11 8 13"/></g></symbol><use xlink:href="#s1" width="50%"/></svg>)~"},
        // A stroked ellipse shifted up by a filter offset, its group moved down so that its
        // stroke meets the root's bottom edge: the edge moves into view (a group's shift was
        // not counted where the drawing meets the edge).
        {"1113-647", "a filter offset that moves the root's edge into view",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" filterUnits="userSpaceOnUse"><feOffset dy="-1"/></filter><g transform="translate(-0 5)"><ellipse cx="9" cy="12.468" rx="5" ry="6" stroke="#36c8" stroke-width="2" filter="url(#f1)"/></g></svg>)~"},
        // Dashes along a quadratic whose reflected control point turns it back along its own
        // line (no crossing to tell a tight turn by, its speed falling to nothing between the
        // samples), at the picture's left edge.
        {"1122-916", "dashes along a curve that stops or turns back inside",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><path d="M0 24Q0 24 0 0T0 24" stroke="#cc3333" stroke-width="2" stroke-dasharray="4"/></svg>)~"},
        // A mask's default region (a tenth of the box around it) cutting a stroke across a
        // curve whose control points reach past it: the box along the curve is a hair tall
        // (1022-1405: a line bent by a hair, 0.044 unit), or smaller than its control points'
        // (1207-624, 1235-1837), and the region cuts the stroke where librsvg clips it.
        {"1022-1405", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" mask-type="alpha"><ellipse ry="5"/></mask><path d="M0 0C0 0 24 0.1 24 0" stroke="#3366cc" stroke-width="1.303" mask="url(#k1)"/></svg>)~"},
        {"1207-624", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskContentUnits="objectBoundingBox"><ellipse ry="0.422" fill="#fff"/></mask><path d="M4.608 6.427C5.842 4.811 3.072 5.935 3.072 5.835" stroke="#e0a030" stroke-linecap="round" mask="url(#k1)"/></svg>)~"},
        {"1235-1837", "a mask region that cuts what it masks",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><ellipse cx="24" cy="24" ry="11" stroke="#3366cc"/></mask><path d="M16.72 19.156C7.399 17.793 8.922 15.305 8.922 15.205" stroke="#36c8" stroke-width="4" mask="url(#k1)"/></svg>)~"},
        // Round-capped dashes offset by 150 % of a nested viewport (36 units: a dash ends
        // where the line starts): librsvg dots the start, the canvas does not (44 pixels
        // visibly at 256 px).
        {"1448-82", "round-capped dashes in shares of a viewport",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="25" height="22" viewBox="0 0 24 24" stroke-dashoffset="150%"><line y2="17" stroke="#33aa55" stroke-linecap="round" stroke-dasharray="4"/></svg></svg>)~"},
        // A triangle filled and stroked with two sides along a nested viewport's edges, which
        // cut its stroke a fraction of a pixel off the grid: librsvg shows the fill through the
        // edge's pixels, the canvas does not (21 and 85 pixels visibly at 64 and 256 px).
        {"1434-1820", "filled and stroked along a nested viewport's edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg x="2" y="2" width="17" height="17"><svg x="2" y="2" width="8" height="8" viewBox="0 0 4 4"><polygon points="4 4 4 0 0 0" stroke="#e0a030"/></svg></svg></svg>)~"},
        // Lighting on a circle that a moved group puts wholly outside a nested viewport, its
        // region (16 times the circle's width) reaching into it: the canvas leaves it out,
        // librsvg lights a strip of the viewport.
        {"1628-1652", "wholly outside the picture",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" width="16"><feDiffuseLighting><feDistantLight/></feDiffuseLighting></filter><svg width="14" height="21"><g transform="translate(-3,1)"><circle r="2" filter="url(#f1)"/></g></svg></svg>)~"},
        // An alpha transfer raising transparent pixels (to 0.3) of a green line sloped one in
        // two: the line's edge pixels of the least coverage come out green on the page, black
        // from librsvg, raised to 0.3 (85 pixels visibly at 256 px).
        {"1620-527", "raising the transparent pixels of what it is given",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24"><filter id="f3"><feComponentTransfer><feFuncA type="linear" slope="0.5" intercept="0.3"/></feComponentTransfer></filter><g transform="translate(24 12) scale(-1 1) translate(-24 -12)"><line x1="48" y2="24" stroke="#33aa55" transform="translate(24 12) scale(-1 1) translate(-24 -12)" filter="url(#f3)"/></g></svg>)~"},
        // A stroke width in shares set on a use, inherited by the symbol it draws (22 units
        // wide): the stroke reaches past the symbol's viewport, which the canvas clips and
        // librsvg does not (1,678 pixels visibly at 256 px). The share was not passed on.
        {"1562-162", "a symbol whose content reaches past its viewport",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1" stroke="#3366cc80"><path d="M9.667 11.206L20.071 7.723"/></symbol><use xlink:href="#s1" width="22" style="stroke-width:150%"/></svg>)~"},
        // A dash array in shares (150 % of the root's 24 units) on a rectangle a use draws
        // again: its first dash starts at a corner, where the engines part on the join (28
        // pixels at 256 px). The shares were not measured in what a use draws.
        {"1703-2943", "a dash that starts or ends exactly at a corner",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g id="u1"><rect y="12" width="11" height="22" stroke="#808080" stroke-dasharray="150%"/></g><use href="#u1" x="2" y="-1"/></svg>)~"},
        // A fill wholly outside a nested viewport along its left edge, under a quarter turn
        // (its cosine a hair off zero: the turn was not seen to keep axes); 43 pixels at 256 px.
        {"1566-2669", "a filled shape outside a nested viewport along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg x="2" width="8" height="8"><path d="M 4
	0 L0,0 L 0 0 L 4,4" transform="rotate(90)"/></svg></svg>)~"},
        // A rectangle turned 45° under a miter limit a hair above √2: cairo, which rounds the
        // turned corner's points, bevels it; the canvas miters (130 pixels visibly at 256 px).
        {"1570-1507", "rounding of a turned corner's miter ratio",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><rect width="8" height="9.063" stroke="currentColor" stroke-width="3" stroke-miterlimit="1.4142136" transform="rotate(45)"/></svg>)~"},
        // A rounded rectangle composited by xor with itself: only its antialiased edges are left,
        // and the canvas covers its bottom row by a quarter where librsvg does by 0.14 (107 pixels
        // visibly at 256 px).
        {"1564-186", "antialiased edges are left",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feComposite operator="xor"/></filter><rect width="14" height="10.419" rx="2" filter="url(#f1)"/></svg>)~"},
        // An unblurred CSS shadow (declared twice) of a path holding a filled triangle and a line
        // beside it: the line's shadow lies a tenth of a unit off it, a gap the engines cover
        // otherwise (34 pixels visibly at 256 px); the path's mean width was the triangle's.
        {"1569-2367", "a CSS drop-shadow without blur",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M18.713 4.613L8.785 7.671L11.246 20.132ZM18.713 4.613L4.417 6.446" stroke="#7f7f7f" style="filter:drop-shadow(1px 1px #333);filter:drop-shadow(1px 1px #333)"/></svg>)~"},
        // A CSS filter on a group holding a line 2 units wide whose box is 0.23 unit tall:
        // librsvg cuts the child's stroke at the group's default region, the canvas draws it
        // whole (307 pixels visibly at 256 px). Only the filtered element's own stroke was read.
        // A mitred corner in a pattern tile painted under scale(2 1): a right angle turned 52.6°
        // under a limit of 2, mitred by librsvg, bevelled by the canvas (282 pixels at 256 px).
        {"1614-28", "across the miter limit",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="6" height="6" stroke-miterlimit="2"><rect y="2" width="1" height="1" stroke="gray" transform="rotate(-5.256E1,2 2)"/></pattern><g transform="translate(1.2e1 12)scale(2 1)translate(-12-12)"><rect width="19" height="19" fill="url(#p1)"/></g></svg>)~"},
        {"1740-2073", "a CSS filter on a stroke",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g style="filter:opacity(1);flood-opacity:0"><line y1="7" x2="11" y2="6.767" stroke="#3366cc" stroke-width="2"/></g></svg>)~"},
        // Noise on a line whose box touches a nested viewport's corner from outside, its region
        // reaching in: the canvas leaves it out, librsvg draws the noise (349 pixels visibly at
        // 256 px).
        {"1959-88", "wholly outside the picture",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" height="16"><feTurbulence baseFrequency="0.2"/></filter><svg width="20" height="9"><line x2="-9" y2="-2" filter="url(#f1)"/></svg></svg>)~"},
        // Noise under a scale about the centre, which shifts it (196 pixels visibly at 256 px).
        {"1931-1803", "noise moved by a transform's shift",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><filter id="f1" filterUnits="userSpaceOnUse"><feTurbulence baseFrequency="0.05 0.3"/></filter><g transform="translate(12 12) scale(0.895) translate(-12 -12)" filter="url(#f1)"><polyline points="17 5 19 14 16 7"/></g></svg>)~"},
        // Noise through a discrete transfer of its red (52 pixels visibly at 256 px).
        {"1926-2940", "noise through a discrete transfer",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f4" filterUnits="userSpaceOnUse"><feTurbulence baseFrequency="0.2"/><feComponentTransfer><feFuncR type="discrete" tableValues="0 1 1"/></feComponentTransfer></filter><path d="M26.475 32.223A8 6 83.133 1 0 30.989 -5.622" filter="url(#f4)"/></svg>)~"},
        // Mitred corners in a symbol moved across the miter limit: a rectangle under a limit a
        // hair past √2 by the use's skew (363 pixels visibly at 256 px), a polyline by its own
        // uneven scale (310). The rules measured only what a use of a group places.
        {"1934-2315", "across the miter limit",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1"><rect x="8" y="7" width="1" height="8" stroke="rgba(20,40,160,1)" stroke-width="4" stroke-miterlimit="1.4142136"/></symbol><use xlink:href="#s1" transform="matrix(0.815 0.052 0.231 1.055 0 0)"/></svg>)~"},
        {"1853-2839", "across the miter limit",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1"><polyline points="20 7 16 16 13 12" stroke="rgba(20,40,160,1)" stroke-width="4" transform="translate(12 12) scale(0.355 1.432) translate(-12 -12)"/></symbol><use href="#s1"/></svg>)~"},
        // Acute corners stroked 4 units, their ratios 4.0021 and 4.0022, a twentieth of a
        // percent past the default limit: cairo, whose rounded points turn the short pieces,
        // mitres them where the canvas bevels (99 pixels visibly at 64 px; 26 for the
        // triangle, its view box fitted at half scale).
        {"2906-1053", "its tip seen",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><polyline points="19.531 6.033 8.833 9.156 10.96 9.634" stroke="#808080" stroke-width="4"/></svg>)~"},
        {"2906-1801", "its tip seen",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48,2.4e1" width="24" height="24"><path d="M22.152 8.847l-5.17.106,9.802-5.685z" stroke="#33aa55" stroke-width="4"/></svg>)~"},
        // A filled cubic loop leaving the bottom edge of a nested viewport scaled 2 along it,
        // wholly outside: librsvg leaves its sliver in the pixels the edge cuts (27 pixels at
        // 256 px), as it does a straight side's.
        {"1902-1815", "a filled shape outside a nested viewport along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="8" height="8" viewBox="0 0 4 4"><path d="M4 4C0 4 4 4.1 4 4"/></svg></svg>)~"},
        // A tile placed in its box by a length in absolute units: one engine draws it, the other
        // not (librsvg reads such a length otherwise).
        {"2191-2783", "placed in its box by a length",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" y="1pt" width="1" height="1"><circle cy="3" r="2"/></pattern><polyline points="-0.587 0.535 4.347 -6.419 1.049 4.641" fill="url(#p1)"/></svg>)~"},
        {"1929-1984", "a filled shape outside a nested viewport along its edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><svg width="8" height="8" viewBox="0 0 4 4"><path d="M4 4C0 4 4 4.1 4 4"/></svg></svg>)~"},
        // Editor-written documents whose paint is a url marked !important, which librsvg drops:
        // a fill of a missing gradient in a style attribute (librsvg fills black, the page
        // nothing; 390 pixels visibly at 64 px), and a class rule's stroke over a style
        // attribute's colour (librsvg strokes the colour; 370 at 64 px).
        {"3101-40", "marked !important",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="48" height="48"><path d="M 38 31 C 33 32 21 33 15 33 C 16 30 17 25 17 22 21 22 27 21 30 20 32 23 36 28 38 31Z M 23 26 30 26 30 32 23 32Z" style="fill:url(#linearGradient3851) !important;"/></svg>)~"},
        // A class rule's dashes marked !important, which librsvg drops too (700 pixels at 256 px).
        {"3102-719", "marked !important",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="16px" height="16px"><style>.ColorScheme-Text7 { stroke-dasharray:2 1 !important; }</style><ellipse rx="7" class="ColorScheme-Background3 ColorScheme-Text7" style="stroke:#68b723;"/></svg>)~"},
        {"3101-2", "marked !important",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="16px" height="16px"><style>.st6{stroke:url(#linearGradient_4_) !important;}</style><path d="m6.092 4.592l-1.352 5.563-3.771-3.061l.753-4.259zm-3.32 2.855l0-2.711 1.602 0 0 2.711z" class="st4 st5 st6 st7" style="stroke:#00ff00;"/></svg>)~"},
        // A triangle closed by a hair at a corner of 27.3° (miter ratio 4.23, bevelled under the
        // default limit of 4), stretched 1.2 times as tall as wide: drawn at 32.0° (ratio 3.63),
        // both engines drop the hair and join the corner, one telling a miter by the ratio in
        // the path's units, the other by the ratio drawn (25 and 379 pixels visibly at 64 and
        // 256 px).
        {"3107-381", "a stretch moves across the miter limit",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><g transform="matrix(1.1142014 0 0 1.1142014-1.2737275-.7536864) matrix(1.0111518 0 0 1.2176083-.1243797-1.4361335)"><path d="m11.309308 8.88656c-1.425015.010704-4.275046.032112-5.700062.042816-.052471-.760811-.157412-2.282432-.209883-3.043242 1.477486.750107 4.432458 2.25032 5.909944 3.000427z" stroke="#00ff00"/></g></svg>)~"},
    };
}

// The hunt's finds that part only once their stroke spans some pixels: each stays with
// librsvg at 16 px and goes to the web engine at 256 px, where librsvg draws it unlike.
struct HuntedSizeCase {
    const char* found;
    std::string svg;
};

inline std::vector<HuntedSizeCase> huntedSizeCases()
{
    return {
        // A rectangle's dashes offset by a hair (1e-5) so that its first dash began just before
        // its closing corner: the canvas draws the corner's join piece, librsvg not (24 pixels
        // visibly at 256 px, 440 at 1,024 px). Only a dash starting exactly there was seen.
        {"1726-2761",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g transform="translate(2 3)" stroke-dashoffset="1e-5px"><rect width="12.366" height="10" stroke="#7f7f7f" stroke-dasharray="2 1"/></g></svg>)~"},
        // Dashes on an ellipse in a nested viewport, turning at 0.15 of the stroke's width at its
        // tips, a dash starting 0.15 of the width before the left tip: parting from 14.8 px of
        // stroke (32 pixels visibly at 256 px), under the 24 px the ellipse's turn alone waits for.
        {"1731-244",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="8" height="8" viewBox="0 0 4 4"><ellipse cx="2" cy="2" rx="1.431" ry="0.415" stroke="rgba(20,40,160,1)" stroke-width="0.794" stroke-dasharray="2 1"/></svg></svg>)~"},
        // Mitred corners a marker's or mask's placement moves across the miter limit (the
        // pattern's tile of 1614-28 goes at every size): each parts once its tip spans some
        // pixels.
        // A marker turned along a skewed path: the skew moves a corner across the limit (34 pixels
        // at 256 px).
        {"1617-2522",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><marker id="m1" markerWidth="6" markerHeight="6" refX="3" orient="auto" viewBox="0 0 10 10"><path d="M2.579 5.601L6.483 8.197L1.696 7.042ZM2.579 5.601L5.61 3.705" stroke="#cc3333" stroke-width="2"/></marker><path d="M-3 6L-1 -2" stroke-width="2" marker-end="url(#m1)" transform="matrix(0.8 0.206 0.128 0.512 0 0)"/></svg>)~"},
        // A mask's content under a skew of its own that moves a corner across the limit (116
        // pixels at 256 px).
        {"1619-326",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><path d="M18.425 16.494L17.231 10.283L11.831 6.816Z" stroke="#e0a030" transform="matrix(0.733 -0.384 0.026 1.208 0 0)"/></mask><rect width="20" height="20" mask="url(#k1)"/></svg>)~"},
        // A marker on a path under skewY(-26): a corner of ratio 2.65 at 4.09 once skewed (77 pixels
        // at 256 px).
        {"1719-791",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><marker id="m1"><polygon points="1.408 1.214 2.086 2.021 0.682 2.339" stroke="#36c8"/></marker><path d="M6.947 3.667C4.587 11.32 8.651 9.358 12.329 10.078" style="marker:url(#m1)" transform="skewY(-26)"/></svg>)~"},
        // A marker whose view box is stretched 0.6 × 0.3 to fill it: a corner of ratio 3.16 at 5.6
        // (85 pixels at 256 px).
        {"1728-880",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-1.2e1,-1.2E1,2.4E1
	2.4e1" width="24" height="24"><marker id="m1" markerWidth="6" viewBox="0 0 1E1
	10" preserveAspectRatio="none"><polygon points="2,5 2 8 6,8" stroke="currentColor" stroke-width="3"/></marker><path d="M 7 -7 H-1 V 3 H -5 Z" marker-start="url(#m1)"/></svg>)~"},
        // A mask's default region across the square caps of two crossed lines, their corners
        // reaching 0.41 unit past it (the reach was measured as half the stroke's width, short
        // of a turned square cap's corner): librsvg cuts the corners, the page does not (26
        // pixels at 256 px; alike at 64 px, where the cut is a pixel deep).
        {"1707-962",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><mask id="k1"><path d="M20.395 -19.629L-20.083 19.647M15.768 21.034L13.444 -21.519" stroke="#e0a030" stroke-width="4"/></mask><path d="M-6.102 5.689L8.079 -7.055M3.836 -7.638L-0.535 7.486" stroke="gray" stroke-width="2.586" stroke-linecap="square" mask="url(#k1)"/></svg>)~"},
        // A circle of radius 100,000 drawn where it stands and again by a use: librsvg's
        // coordinates overflow from 256 px as for the circle alone (what the use also draws
        // of it hid how far it reaches where it stands).
        {"1039-53",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><circle cx="-18.338" cy="15.073" r="1e+05" stroke="#808080" stroke-width="2.038" id="u1"/><use href="#u1"/></svg>)~"},
        // A cubic that turns back inside, all but a cusp, under a 3-unit stroke, and a
        // quadratic under a 1-unit one.
        {"142-286",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s1"><path d="M16 11C15 16 18 4 20 20" stroke="#33aa55" stroke-width="3"/></symbol><use href="#s1"/></svg>)~"},
        {"152-1584",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M13.991 12.219Q5.928 18.727 19.555 8.027T15.011 14.544" stroke="#cc3333"/></svg>)~"},
        // A cubic's end turned 140-150° within a tenth of a unit under a stroke of 1-1.5
        // units (10.7-16 px at 256 px).
        {"142-1006",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M17.838 10.417C8.191 6.965 18.678 20.35 18.678 20.25" stroke="currentColor"/></svg>)~"},
        {"143-1019",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><path d="M7.628 -2.45C-0.642 -2.936 -8.388 6.663 -8.388 6.563" stroke="#bbbbbb" stroke-width="1.449"/></svg>)~"},
        {"145-1199",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M18.731 10.728C14.004 7.242 8.149 14.292 8.149 14.192" stroke="#cc3333" stroke-width="1.365"/></svg>)~"},
        // Dashes along a curve that turns within a tenth of the stroke's width (the fold of a
        // wide stroke, where librsvg lays the dashes' ends otherwise), from a stroke of 8 px.
        {"1055-2775",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M17.473 8.846C12.149 11.489 10.295 16.227 16.318 11.706" stroke="#33aa55" stroke-width="4" stroke-dasharray="0.5,3"/></svg>)~"},
        {"1033-2206",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M8.833 9.809C6.358 7.99 16.69 11.338 7.316 14.675" stroke="#cc3333" stroke-width="3" stroke-dasharray="3"/></svg>)~"},
        {"1032-956",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M1.6236E1 8.902Q9.013 8.422 18.217 1.1532e1T6.083,11.621" stroke="gray" stroke-width="1.696" stroke-dasharray="2 1"/></svg>)~"},
        {"1073-36",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><path d="M0.495 -0.107Q3.4 -5.757 2.294 -7.099T8.35 2.697" stroke="currentColor" stroke-width="2" stroke-dasharray="2 1"/></svg>)~"},
        // Dashes of half a unit under a 4-unit stroke along a circle stretched to twice its
        // height, on the circle and on a group above it.
        {"1005-1940",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><circle cy="12" r="5.653" stroke="#cc3333" stroke-width="4" stroke-dasharray="0.5,3" transform="translate(1.2e1 1.2E1)  scale(1 2)  translate(-1.2e1 -12)"/></svg>)~"},
        {"1057-2947",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><radialGradient id="g3"><stop/></radialGradient><g transform="translate(12 12) scale(1 2) translate(-12 -12)"><circle cy="13" r="4.531" stroke-width="4" stroke-dasharray="1,3" stroke="url(#g3)"/></g></svg>)~"},
        // A circle of radius 100,000 in a nested viewport: what a viewport holds was not
        // measured where it stands.
        {"1067-2877",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="17" height="17" viewBox="0 0 16 16"><circle cx="21.949" cy="-2.893" r="1e+05" stroke="#cc3333" stroke-width="3.115"/></svg></svg>)~"},
        // Curves shorter than twice their stroke's width folding back on themselves midway
        // (quadratics under strokes of 3 and 4 units, one in a viewport of twice the scale).
        {"1046-262",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M1.718 1.921Q2.167 2.091 1.326 0.665T1.714 1.113" stroke="#e0a030" stroke-width="3"/></svg>)~"},
        {"1080-2350",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M2.174.854Q2.333 3.099 1.7.904T2.631 1.184" stroke="currentColor" stroke-width="4"/></svg>)~"},
        {"1012-1788",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="8" height="8" viewBox="0 0 4 4"><path d="M3.06 1.936Q1.896 1.481 3.272 2.034T2.733 2.771" stroke="gray" stroke-width="3"/></svg></svg>)~"},
        // A line reaching 30,000 units, turned, with a marker (of nothing) at its start:
        // librsvg's wrong sliver from 256 px as for the line alone (the marker hid the line
        // from the measure of what is drawn in place). Found reaching 100,000, which is the
        // web engine's from 17 px.
        {"1129-2351",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><marker id="m1"/><path d="M0 0L3e4 3e4" stroke="#33aa55" marker-start="url(#m1)" transform="rotate(-161 9 4)"/></svg>)~"},
        // A mask of a rectangle 100,000 boxes wide, measured in the box of a 24-unit shape:
        // 2.4 million units, past librsvg's coordinates from 256 px (the mask's numbers were
        // read as they are written, not in the box's units).
        {"1135-72",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1" maskContentUnits="objectBoundingBox"><rect width="1e+05" height="1" fill="#808080"/></mask><polyline points="24 24 24 0 0 24" mask="url(#k1)"/></svg>)~"},
        // A filled wedge 0.009 unit tall and 3.6 long in a viewport of another aspect (0.24 px
        // by 96 px at 256 px): the page samples the pixel's rows, librsvg takes the area.
        {"1026-1713",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0,0,24 24"><svg width="15" height="20" viewBox="0 0 6
	6"><path d="M 4.534,3.225 H 3.831 V3.234 H 0.906 Z"/></svg></svg>)~"},
        // Dashes on an ellipse 4 units tall under a 3.5-unit stroke: its tips turn with a radius
        // of 0.11 of the width (the stroke folds there), parting from 33 px of stroke.
        {"1366-2292",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><ellipse rx="10.306" ry="2" stroke="#e0a030" stroke-width="3.535" stroke-dasharray="2 1"/></svg>)~"},
        // A cubic's end turned by a hair of a tenth of a unit under a stroke thin for its curve
        // (2 to 7 % of it) but wide in pixels: turned 153° and 117° under 32 and 5.3 px, and
        // back 175° under 9.1 px.
        {"1104-174",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M48 24C48 0 0 24.1 0 24" stroke="#808080" stroke-width="3"/></svg>)~"},
        {"1120-1339",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24"><path d="M0 24C0 0 48 24.1 48 24" stroke="#33aa55"/></svg>)~"},
        {"1121-2414",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M12.011 7.613C11.9 7.836 12.888 20.185 12.888 20.085" fill="none" stroke="#808080" stroke-width="0.856"/></svg>)~"},
        // Hooks: a short curve's end turned 90-120° by a hair under a stroke 2 to 3.3 times
        // as wide as the curve (16 px at 64 px in a viewport of twice the scale; 21 px).
        {"1205-1750",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="8" height="8" viewBox="0 0 4 4"><path d="M1.539 2.942C3.221 1.174 0.771 2.573 0.771 2.473" stroke="#e0a030" stroke-width="3"/></svg></svg>)~"},
        {"1134-972",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M17.752 12.566C16.163 12.345 17.704 13.627 17.704 13.527" fill="none" stroke="currentColor" stroke-width="2"/></svg>)~"},
        // Quadratics whose control point lies behind their start, so that each turns right
        // back (173-179°) within a fifth of its width of it, under strokes 10.7 to 21 px wide
        // at 256 px: the canvas leaves a hole where the stroke folds, librsvg fills it.
        {"1164-173",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0
	0 24,24"><path d="M 17 1.0884E1 Q 19 10,9,1.4638e1 T 11,1.7919e1" stroke="currentColor" stroke-width="2"/></svg>)~"},
        {"1127-2904",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0,2.4e1,24"><path d="M13.285,6.521 Q 13.814 5.639 6.565 15.623 T19.105 9.181" stroke="rgba(20,40,160,1)"/></svg>)~"},
        {"1440-2312",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M7.231 16.93Q6.711 1.9096e1 7.739 10.345T15.388 4.805" stroke="#e0a030" stroke-width="2" id="u1"/><use xlink:href="#u1" y="-3"/></svg>)~"},
        // A polyline's mitred join (43°) under a mask's default region: the miter's tip passes
        // the region's edge (a tenth of the box out), where librsvg cuts it and the page does
        // not (84 px² cut at 256 px under a grey mask, 43 pixels; 28 from 224 px, alike at
        // 192 px and below). The region's cut was measured on the stroke's half width alone.
        {"1456-1606",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><rect y="11" width="12" height="14" fill="#808080"/></mask><polyline points="20.132 6.9 11.284 18.029 20.01 16.772" stroke="currentColor" stroke-width="1.729" mask="url(#k1)"/></svg>)~"},
        // A cubic stroked 2.3 units under a mask's default region: the stroke passes the
        // region's bottom edge (a tenth of the curve's exact box under its lowest point), which
        // librsvg cuts and the page does not (43 pixels at 256 px). The measure gave up on the
        // curve, whose control points reach past its box.
        {"1467-567",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><mask id="k1"><rect y="9" width="11" height="9" stroke="#e0a030" stroke-width="3"/></mask><path d="M9.76 7.717C5.079 8.579 6.083 20.363 20.286 13.855" stroke="currentColor" stroke-width="2.314" mask="url(#k1)"/></svg>)~"},
        // Dashes along curves whose radius falls under half the stroke's width, so that the
        // stroke's inner side folds over within a dash: a hook at a cubic's end (radius 0.002,
        // turned 39° within half the width), a turn of 0.11 of the width, and a wave of
        // quadratics turning at a third of it; 104, 42 and 25 pixels visibly at 256 px.
        {"1403-338",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M8.098,16.264C9.265 17.494 16.774 7.918,16.774,7.818" stroke="gray" stroke-width="3" stroke-dasharray="2 1"/></svg>)~"},
        {"1427-851",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M14.509 15.184C10.788 10.193 4.922 3.715 18.264 11.528" stroke="#33aa55" stroke-width="3" style="stroke-dasharray:2 0.5;display:inline"/></svg>)~"},
        {"1431-1114",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M1.1641e1 7q2-3 4,0t4,0 4,0" stroke="currentColor" stroke-width="4" stroke-dasharray="1,3"/></svg>)~"},
        // A butt-capped line from far outside a nested viewport's view box, its cap on the
        // viewport's right edge: the canvas leaves a sliver in the pixels the edge cuts,
        // librsvg none (32 pixels visibly at 256 px, 8 at 64 px).
        {"1583-2699",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="8" height="8" viewBox="0 0 4 4"><line x1="180" x2="4" stroke="currentColor" stroke-width="3"/></svg></svg>)~"},
        // A closed polygon of two points 1e-5 apart, capped round, at the picture's corner:
        // librsvg draws a quarter dot, the page nothing (24 pixels visibly at 256 px).
        {"1905-2352",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><polygon points="0 0 1e-5 1e-5" stroke="#3366cc" stroke-linecap="round"/></svg>)~"},
        // Filled curves folding back along themselves, a fold under a pixel wide: a smooth
        // quadratic out 4.8 units and back, its two sides 0.06 unit apart and crossing (25
        // pixels visibly at 256 px, 0.6 px wide over 105 px), and one out and back along the
        // diagonal, of no width (24 at 256 px, 188 px long).
        {"2903-1005",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M2.326 3.788Q-4.775,5.171,4.763 4.741T4.1 4.683"/></svg>)~"},
        {"1618-1995",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0 16Q0 0 16 16T0 0" transform="translate(8 8) scale(0.468) translate(-8 -8)"/></svg>)~"},
        // A filled cubic along its chord under a skew, bulging 0.19 % of it to one side, its
        // first control point on its start (44 pixels visibly at 256 px, 67 at 1,024 px).
        {"1995-1595",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><g transform="skewX(-20.643)"><path d="M0 24 C 0,24,2.4E1 24.1 24 24" transform="translate(3,-2)"/></g></svg>)~"},
        // A cubic bending 126° within 0.2 unit at a radius of a 150th of its 2.8-unit stroke,
        // then back: only 54° over half the width either side. librsvg facets the stroke's outer
        // side round the bend (28 pixels visibly at 256 px, 55 px of stroke; 140 at 512 px).
        {"2803-392",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="11" height="18" viewBox="0 0 6 6"><path d="M3.058 3.344C4.417 1.967 1.951 1.816 4.618 2.149" stroke="#3366cc" stroke-width="2.822"/></svg></svg>)~"},
        // A triangle closed by a hair between mitred joins, stroked only where a use draws it
        // (the stroke given in the use's style, the path itself drawn unstroked in place): 120
        // pixels visibly at 256 px, 4 at 64 px, as when the path is stroked itself.
        {"3109-436",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16px" height="16px"><g transform="translate(0 -1036)"><path id="path_1_" d="m 13.203 1042.345 c -2.732 -0.124 -8.195 -0.372 -10.927 -0.496 c 1.704 -0.906 5.111 -2.717 6.814 -3.622 c 1.028 1.029 3.084 3.088 4.113 4.118z"/><use xlink:href="#path_1_" style="stroke:#555761"/></g></svg>)~"},
    };
}

} // namespace norv::test
