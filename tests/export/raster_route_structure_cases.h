#pragma once
// Structures librsvg draws unlike the canvas although each piece they use is admitted, each
// as the smallest document that shows it, beside a near miss that both draw alike: the
// router sends the first to the web engine for the reason given and keeps the second on
// librsvg. Shared by the router's test and by the test that draws them with both engines
// (each structure must be seen unlike at 64 or 256 px, each near miss alike at both).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace norv::test {

struct StructureCase {
    const char* name;
    const char* reason; // a piece of the router's reason; nullptr for a near miss librsvg keeps
    std::string svg;
};

// A 24 × 24 icon around `body`.
inline std::string structureIcon(const std::string& body)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(viewBox="0 0 24 24" width="24" height="24">)" +
           body + "</svg>";
}

// A loop of four cubics around the icon's centre, stroked 4 units wide, whose last point lies
// `hair` from its start, turned `degrees` from the way the loop runs there.
inline std::string closingHair(const char* hair, const char* attributes, double degrees = 42)
{
    const double h = std::stod(hair), a = degrees * 3.14159265358979323846 / 180;
    char end[64];
    std::snprintf(end, sizeof end, "%.9g %.9g", 12 - h * std::cos(a), 7 - h * std::sin(a));
    return structureIcon(std::string(R"~(<path d="M12 7C9.2385 7 7 9.2385 7 12C7 14.7615 9.2385 17 12 17C14.7615 17 17 14.7615 17 12C17 9.2385 14.7615 7 )~") +
                         end + R"~(Z" fill="none" stroke="#c33" stroke-width="4")~" + attributes + "/>");
}

// The triangle of the hunt's 3107-381, closed by a hair at a corner of 27.3° (miter ratio
// 4.23), stroked 1 unit wide with `attributes`, in a 16-unit icon under `transform`.
inline std::string hairClosedSharpCorner(const char* transform, const char* attributes = "")
{
    return std::string(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><g transform="matrix(1.1142014 0 0 1.1142014-1.2737275-.7536864) )~") +
           transform +
           R"~("><path d="m11.309308 8.88656c-1.425015.010704-4.275046.032112-5.700062.042816-.052471-.760811-.157412-2.282432-.209883-3.043242 1.477486.750107 4.432458 2.25032 5.909944 3.000427z" stroke="#00ff00" )~" +
           attributes + "/></g></svg>";
}

inline std::vector<StructureCase> structureCases()
{
    const auto icon = structureIcon;
    const char* const kept = nullptr;
    const std::string vertical =
        R"~(<linearGradient id="g" x2="0" y2="1"><stop stop-color="#c33"/><stop offset="1" stop-color="#36c"/></linearGradient>)~";
    const std::string light = R"~(<filter id="f"><feDiffuseLighting surfaceScale="3"><fePointLight x="12" y="0" z="10"/></feDiffuseLighting></filter>)~";
    const std::string square = R"~(<rect x="4" y="4" width="16" height="16" fill="none" stroke="#2a7" stroke-width="3")~";
    return {
        // A frame clip around a blending layer, as editors write it.
        {"a blend inside a clipped group", "blend mode inside a clipped group",
         icon(R"~(<clipPath id="c"><rect width="24" height="16"/></clipPath><rect width="24" height="24" fill="#fc3"/><g clip-path="url(#c)"><circle cx="12" cy="12" r="9" fill="#36c" style="mix-blend-mode:multiply"/></g>)~")},
        {"a blend inside a masked group", kept,
         icon(R"~(<mask id="c"><rect width="24" height="16" fill="#fff"/></mask><rect width="24" height="24" fill="#fc3"/><g mask="url(#c)"><circle cx="12" cy="12" r="9" fill="#36c" style="mix-blend-mode:multiply"/></g>)~")},
        {"a clipped blend", kept,
         icon(R"~(<clipPath id="c"><rect width="24" height="16"/></clipPath><rect width="24" height="24" fill="#fc3"/><circle cx="12" cy="12" r="9" fill="#36c" clip-path="url(#c)" style="mix-blend-mode:multiply"/>)~")},
        // Dotted dividers: a dash starts where the line ends.
        {"a round-capped dash starting at the end", "starts exactly at the end",
         icon(R"~(<path d="M3 12H21" stroke="#c33" stroke-width="3" stroke-linecap="round" stroke-dasharray="2 4"/>)~")},
        {"a butt-capped dash starting at the end", kept,
         icon(R"~(<path d="M3 12H21" stroke="#c33" stroke-width="3" stroke-dasharray="2 4"/>)~")},
        {"round-capped dashes shifted off the end", kept,
         icon(R"~(<path d="M3 12H20" stroke="#c33" stroke-width="3" stroke-linecap="round" stroke-dasharray="2 4" stroke-dashoffset="5"/>)~")},
        // A wave: its curves' lengths leave a round-capped dash starting 0.008 unit before
        // the end (librsvg draws its dot at 256 px, the canvas nothing); 0.02 unit before it,
        // and on straight pieces, both draw alike.
        {"a round-capped dash starting a hair before a wave's end", "a hair before the end of a curved path",
         icon(R"~(<path d="M5.585 5.578c1-1 2-1 3 0s2 1 3 0l-1.5-1.5" stroke="#36c" fill="none" stroke-linecap="round" stroke-dasharray="2 1"/>)~")},
        {"a round-capped dash starting 0.02 unit before a wave's end", kept,
         icon(R"~(<path d="M5.585 5.578c1-1 2-1 3 0s2 1 3 0l-1.508427-1.508427" stroke="#36c" fill="none" stroke-linecap="round" stroke-dasharray="2 1"/>)~")},
        {"a round-capped dash starting a hair before a straight path's end", kept,
         icon(R"~(<path d="M3 5.578h9.008" stroke="#36c" fill="none" stroke-linecap="round" stroke-dasharray="2 1"/>)~")},
        // A dash boundary exactly at a corner.
        {"a dash starting at a rectangle's corner", "exactly at a corner", icon(square + R"~( stroke-dasharray="12 20"/>)~")},
        {"a dash ending at a rectangle's corner", "exactly at a corner", icon(square + R"~( stroke-dasharray="16 16"/>)~")},
        {"dashes at every corner", "exactly at a corner",
         icon(R"~(<rect x="4" y="4" width="16" height="16" fill="none" stroke="#2a7" stroke-width="2" stroke-dasharray="4 4"/>)~")},
        {"a dash moved onto a corner by its offset", "exactly at a corner",
         icon(square + R"~( stroke-dasharray="3 5" stroke-dashoffset="3"/>)~")},
        {"a dash ending at a path's corner", "exactly at a corner",
         icon(R"~(<path d="M4 4H20V20" fill="none" stroke="#2a7" stroke-width="3" stroke-dasharray="16 4"/>)~")},
        {"a round-joined dash at a corner", "exactly at a corner",
         icon(square + R"~( stroke-linejoin="round" stroke-dasharray="12 20"/>)~")},
        {"dashes moved off the corners by their offset", kept,
         icon(square + R"~( stroke-dasharray="8 8" stroke-dashoffset="4"/>)~")},
        // color: currentColor in a style attribute under a class's colour.
        {"color: currentColor over a class's colour", "currentColor beside another colour",
         icon(R"~(<style>.t{color:#c33}</style><g color="#36c"><rect class="t" style="color:currentColor;fill:currentColor" x="2" y="2" width="20" height="20"/></g>)~")},
        {"a colour attribute of currentColor under a class's colour", kept,
         icon(R"~(<style>.t{color:#c33}</style><g color="#36c"><rect class="t" color="currentColor" fill="currentColor" x="2" y="2" width="20" height="20"/></g>)~")},
        // XInclude: librsvg draws the fallback or the data it names, the canvas nothing.
        {"an XInclude with a fallback", "XInclude",
         icon(R"~(<xi:include xmlns:xi="http://www.w3.org/2001/XInclude" href="nothing-here.svg"><xi:fallback><rect width="20" height="20" fill="#c33"/></xi:fallback></xi:include>)~")},
        {"an XInclude of data", "XInclude",
         icon(R"~(<xi:include xmlns:xi="http://www.w3.org/2001/XInclude" parse="xml" href="data:image/svg+xml;base64,PHJlY3QgeG1sbnM9Imh0dHA6Ly93d3cudzMub3JnLzIwMDAvc3ZnIiB3aWR0aD0iMjAiIGhlaWdodD0iMjAiIGZpbGw9IiNjMzMiLz4="/>)~")},
        // Lighting under a quarter turn.
        {"a point light under a quarter turn", "lighting on something turned",
         icon(light + R"~(<g transform="rotate(90 12 12)"><rect x="4" y="4" width="16" height="16" fill="#c33" filter="url(#f)"/></g>)~")},
        {"a distant light under a quarter turn", "lighting on something turned",
         icon(R"~(<filter id="f"><feDiffuseLighting surfaceScale="3"><feDistantLight azimuth="30" elevation="40"/></feDiffuseLighting></filter><g transform="rotate(90 12 12)"><circle cx="12" cy="12" r="8" fill="#c33" filter="url(#f)"/></g>)~")},
        {"a point light on what is not turned", kept,
         icon(light + R"~(<rect x="4" y="4" width="16" height="16" fill="#c33" filter="url(#f)"/>)~")},
        // Gradients in the bounding box of something turned.
        {"a vertical gradient in a turned box", "linear gradient in the bounding box of something turned",
         icon(vertical + R"~(<rect x="2" y="8" width="20" height="8" fill="url(#g)" transform="rotate(30 12 12)"/>)~")},
        {"a horizontal gradient in a turned tall box", "linear gradient in the bounding box of something turned",
         icon(R"~(<linearGradient id="g"><stop stop-color="#c33"/><stop offset="1" stop-color="#36c"/></linearGradient><rect x="8" y="2" width="8" height="20" fill="url(#g)" transform="rotate(30 12 12)"/>)~")},
        {"a mask holding a vertical gradient on something turned", "mask holding a gradient",
         icon(R"~(<linearGradient id="g" x2="0" y2="1"><stop stop-color="#fff"/><stop offset="1" stop-color="#000"/></linearGradient><mask id="m"><rect x="2" y="8" width="20" height="8" fill="url(#g)"/></mask><rect x="2" y="8" width="20" height="8" fill="#c33" mask="url(#m)" transform="rotate(30 12 12)"/>)~")},
        {"a gradient in a box under a quarter turn", kept,
         icon(R"~(<linearGradient id="g"><stop stop-color="#c33"/><stop offset="1" stop-color="#36c"/></linearGradient><rect x="2" y="8" width="20" height="8" fill="url(#g)" transform="rotate(90 12 12)"/>)~")},
        // A miter limit equal to a right angle's ratio, √2: one engine miters, one bevels.
        {"a miter limit at a right angle's ratio", "miter limit equal to a corner's",
         icon(R"~(<rect x="5" y="5" width="14" height="14" fill="none" stroke="#c33" stroke-width="4" stroke-miterlimit="1.4142135"/>)~")},
        {"a miter limit just past a right angle's ratio", kept,
         icon(R"~(<rect x="5" y="5" width="14" height="14" fill="none" stroke="#c33" stroke-width="4" stroke-miterlimit="1.4142136"/>)~")},
        // Off the pixel axes, cairo rounds the corner's points and so its angle: a limit a few
        // millionths either side of √2 parts too (130 pixels visibly at 256 px turned 45°; at a
        // 30° turn, 26 at 128 px), one of 1.415 no longer.
        {"a miter limit a hair past a turned right angle's ratio", "rounding of a turned corner's miter ratio",
         icon(R"~(<rect width="8" height="9.063" stroke="#000" stroke-width="3" stroke-miterlimit="1.41422" transform="rotate(45)"/>)~")},
        {"a miter limit a hair below a right angle's ratio off the axes", "rounding of a turned corner's miter ratio",
         icon(R"~(<path d="M2 2L18 10L10 26" fill="none" stroke="#000" stroke-width="3" stroke-miterlimit="1.41421"/>)~")},
        {"a miter limit a thousandth past a turned right angle's ratio", kept,
         icon(R"~(<rect width="8" height="9.063" stroke="#000" stroke-width="3" stroke-miterlimit="1.415" transform="rotate(45)"/>)~")},
        // Where a corner's tip is long, cairo's rounding parts a limit further off the ratio,
        // beside short pieces too: an acute corner a twentieth of a percent past the default
        // limit of 4 (unlike at 32 to 192 px, with the short piece 0.5 to 4 units long: 99
        // pixels at 64 px for 1), and a turned 1.25 × 10 rectangle stroked 5 under a limit a
        // hair past √2, in place or by a use (36 and 668 pixels at 64 and 256 px). Corners of 3.967 and 4.06 beside
        // a short piece, and the rectangle under 1.41 or 1.42, are drawn alike.
        {"an acute corner a hair past the default limit beside a short piece", "its tip seen",
         icon(R"~(<polyline points="19.531 6.033 8.833 9.156 9.8087 9.3753" fill="none" stroke="#808080" stroke-width="4"/>)~")},
        {"a turned narrow rectangle under a limit a hair past a right angle's ratio", "its tip seen",
         icon(R"~(<rect x="7" y="6" width="1.25" height="10" stroke="#14a" stroke-width="5" stroke-miterlimit="1.4142136" transform="rotate(20 12 12)"/>)~")},
        {"a narrow rectangle a use turns, under a limit a hair past a right angle's ratio", "its tip seen",
         icon(R"~(<symbol id="s"><rect x="7" y="6" width="1.25" height="10" stroke="#14a" stroke-width="5" stroke-miterlimit="1.4142136"/></symbol><use xlink:href="#s" transform="rotate(20 12 12)"/>)~")},
        {"a narrow rectangle a use turns, under a limit a hundredth past a right angle's ratio", kept,
         icon(R"~(<symbol id="s"><rect x="7" y="6" width="1.25" height="10" stroke="#14a" stroke-width="5" stroke-miterlimit="1.42"/></symbol><use xlink:href="#s" transform="rotate(20 12 12)"/>)~")},
        {"an acute corner a percent inside the default limit beside a short piece", kept,
         icon(R"~(<polyline points="19.531 6.033 8.833 9.156 10.9578 9.6437" fill="none" stroke="#808080" stroke-width="4"/>)~")},
        {"an acute corner a percent past the default limit beside a short piece", kept,
         icon(R"~(<polyline points="19.531 6.033 8.833 9.156 10.9636 9.6177" fill="none" stroke="#808080" stroke-width="4"/>)~")},
        {"a turned narrow rectangle under a limit a hundredth past a right angle's ratio", kept,
         icon(R"~(<rect x="7" y="6" width="1.25" height="10" stroke="#14a" stroke-width="5" stroke-miterlimit="1.42" transform="rotate(20 12 12)"/>)~")},
        // A line that runs out and back turned 0.66° from opposite: the page bevels such a
        // corner at any limit, librsvg mitres it within one (sizedStructureCases()). Turned
        // 1.4° from opposite, both mitre; under a limit below its ratio (174), both bevel.
        {"a line turned back 1.4° from opposite under a vast miter limit", kept,
         icon(R"~(<path d="M4 12L14 12L4.00298 11.75567" stroke-miterlimit="700" stroke="#000" fill="none"/>)~")},
        {"a line turned back 0.66° from opposite under a limit below its ratio", kept,
         icon(R"~(<path d="M4 12L14 12L4.00066 11.88481" stroke-miterlimit="100" stroke="#000" fill="none"/>)~")},
        // A composite of a shape with itself that leaves only its antialiased edges, steeper
        // than the shape's own (an arithmetic xor, thrice as steep): the engines cover an edge
        // row otherwise (by up to an eighth), and nothing beside it hides that. As steep as
        // the shape's own (`out`, or the arithmetic of it), alike.
        {"an arithmetic composite of a shape with itself left steeper at its edges", "antialiased edges are left",
         icon(R"~(<filter id="f1"><feComposite operator="arithmetic" k1="-3" k2="1.5" k3="1.5"/></filter><rect width="14" height="10.419" rx="2" filter="url(#f1)"/>)~")},
        {"a shape composited out of itself", kept,
         icon(R"~(<filter id="f1"><feComposite in2="SourceAlpha" operator="out"/></filter><rect width="14" height="10.419" rx="2" filter="url(#f1)"/>)~")},
        {"an arithmetic composite of a shape with itself as steep as the shape", kept,
         icon(R"~(<filter id="f1"><feComposite operator="arithmetic" k1="-1" k2="0.5" k3="0.5"/></filter><rect width="14" height="10.419" rx="2" filter="url(#f1)"/>)~")},
        // A blur of content past the image's edge: the export fades a band.
        {"a blur of what passes the left edge", "reaches past the root's view box",
         icon(R"~(<filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><rect x="-10" y="4" width="20" height="16" fill="#c33" filter="url(#f)"/>)~")},
        {"a blur in a user-space region of what passes the right edge", "reaches past the root's view box",
         icon(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="-20" y="-20" width="64" height="64"><feGaussianBlur stdDeviation="1.5"/></filter><circle cx="22" cy="12" r="6" fill="#c33" filter="url(#f)"/>)~")},
        {"a blur of what passes the left edge in a hidden layer", kept,
         icon(R"~(<filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><g style="display:none"><rect x="-10" y="4" width="20" height="16" fill="#c33" filter="url(#f)"/></g><rect x="5" y="6" width="14" height="12" fill="#36c"/>)~")},
        {"a blur of what passes the left edge in a layer a sheet shows again", "reaches past the root's view box",
         icon(R"~(<style>g{display:inline!important}</style><filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><g style="display:none"><rect x="-10" y="4" width="20" height="16" fill="#c33" filter="url(#f)"/></g>)~")},
        // An editor's blurred ring of two arcs, its region room enough past the arcs' bulge
        // (though not past the chord between their ends).
        {"a blur of arcs with room past their bulge", kept,
         icon(R"~(<filter id="f" x="-0.35" y="-0.6" width="1.7" height="2.2"><feGaussianBlur stdDeviation="1"/></filter><path d="M14 12A4 3 0 1 1 6 12A4 3 0 1 1 14 12Z" fill="none" stroke="#c33" stroke-width="1" filter="url(#f)"/>)~")},
        {"a blur in a user-space region around arcs", kept,
         icon(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="2" y="5" width="16" height="14"><feGaussianBlur stdDeviation="1"/></filter><path d="M14 12A4 3 0 1 1 6 12A4 3 0 1 1 14 12Z" fill="none" stroke="#c33" stroke-width="1" filter="url(#f)"/>)~")},
        // A region a deviation and a half past the stroke: both cut no more than a tail.
        {"a blur with a deviation and a half of room", kept,
         icon(R"~(<filter id="f" x="-0.34375" y="-0.34375" width="1.6875" height="1.6875"><feGaussianBlur stdDeviation="1.5"/></filter><rect x="8" y="8" width="8" height="8" fill="none" stroke="#c33" stroke-width="1" filter="url(#f)"/>)~")},
        {"a blur inside the image", kept,
         icon(R"~(<filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><rect x="5" y="6" width="14" height="12" fill="#c33" filter="url(#f)"/>)~")},
        // The same blur drawn through a use, which may carry it past the edge or back inside.
        {"a blur of what passes the left edge drawn by a use", "reaches past the root's view box",
         icon(R"~(<defs><filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><rect id="r" x="-10" y="4" width="20" height="16" fill="#36c" filter="url(#f)"/></defs><use href="#r"/>)~")},
        {"a blur of what passes the left edge drawn by an xlink use", "reaches past the root's view box",
         icon(R"~(<defs><filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><rect id="r" x="-10" y="4" width="20" height="16" fill="#36c" filter="url(#f)"/></defs><use xlink:href="#r"/>)~")},
        {"a blur a use's x carries past the left edge", "reaches past the root's view box",
         icon(R"~(<defs><filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><g id="r"><rect x="2" y="4" width="20" height="16" fill="#36c" filter="url(#f)"/></g></defs><use href="#r" x="-12"/>)~")},
        {"a blur a use's transform carries past the left edge", "reaches past the root's view box",
         icon(R"~(<defs><filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><rect id="r" x="2" y="4" width="20" height="16" fill="#36c" filter="url(#f)"/></defs><use href="#r" transform="translate(-12 0)"/>)~")},
        {"a blur past the left edge a use's x brings inside", kept,
         icon(R"~(<defs><filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><rect id="r" x="-10" y="6" width="14" height="12" fill="#36c" filter="url(#f)"/></defs><use href="#r" x="15"/>)~")},
        {"a blur past the left edge a use's transform brings inside", kept,
         icon(R"~(<defs><filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="1"/></filter><rect id="r" x="-10" y="6" width="14" height="12" fill="#36c" filter="url(#f)"/></defs><use xlink:href="#r" transform="translate(15 0)"/>)~")},
        // A pattern's view box of another aspect, centred in its tile.
        {"a pattern's view box centred in a tile of another aspect", "another aspect aligned off its corner",
         icon(R"~(<pattern id="p" width="12" height="6" patternUnits="userSpaceOnUse" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="#c33"/></pattern><rect width="24" height="24" fill="url(#p)"/>)~")},
        {"a pattern's view box at its tile's corner", kept,
         icon(R"~(<pattern id="p" width="12" height="6" patternUnits="userSpaceOnUse" viewBox="0 0 10 10" preserveAspectRatio="xMinYMin meet"><circle cx="5" cy="5" r="4" fill="#c33"/></pattern><rect width="24" height="24" fill="url(#p)"/>)~")},
        // A pattern's tile placed in its box by a length in absolute units: one engine draws it
        // and the other not (the hunt's 2191-2783, y="1pt"; 1mm, 0.1in, 2pt too). A number, px,
        // or 1pt in user units, alike.
        {"a tile placed in its box by y=\"2pt\"", "placed in its box by a length",
         icon(R"~(<pattern id="p" y="2pt" width="1" height="1"><circle cy="3" r="2"/></pattern><polyline points="-0.587 0.535 4.347 -6.419 1.049 4.641" fill="url(#p)"/>)~")},
        {"a tile placed in its box by y=\"1px\"", kept,
         icon(R"~(<pattern id="p" y="1px" width="1" height="1"><circle cy="3" r="2"/></pattern><polyline points="-0.587 0.535 4.347 -6.419 1.049 4.641" fill="url(#p)"/>)~")},
        {"a tile placed in user units by y=\"1pt\"", kept,
         icon(R"~(<pattern id="p" patternUnits="userSpaceOnUse" y="1pt" width="6" height="6"><circle cy="3" r="2"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~")},
        // Dashes along a curved outline in a pattern's tile: the engines lay them otherwise at
        // one size or another from 64 to 1,024 px, in tiles of whole pixels too (a circle's short
        // last dash meeting its first across the tile's corner, the hunt's 1991-1585: 32 pixels
        // visibly at 64 px; short dashes round a circle inside its tile: 30 at 256 px; an ellipse
        // or an arch: 175 and 66 at 1,024 px). The circle undashed, and the same dashes along
        // straight pieces, closed or open, alike.
        {"1991-1585", "dashes along a curved outline in a pattern tile",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8" viewBox="0 0 4 4"><circle cy="4" r="1" fill="none" stroke="#cc3333" stroke-dasharray="2 1"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~"},
        {"short dashes round a circle in a tile", "dashes along a curved outline in a pattern tile",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8" viewBox="0 0 4 4"><circle cx="2" cy="2" r="1" fill="none" stroke="#cc3333" stroke-dasharray="0.5 1"/></pattern><rect width="24" height="24" fill="url(#p1)"/></svg>)~"},
        {"a square dashed in a tile from the middle of a side", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8" viewBox="0 0 4 4"><path d="M2 1H3V3H1V1Z" fill="none" stroke="#cc3333" stroke-dasharray="0.9 0.4"/></pattern><rect width="24" height="24" fill="url(#p1)"/></svg>)~"},
        {"an open polyline dashed in a tile", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8" viewBox="0 0 4 4"><polyline points="0.5 0.8 3.2 1.2 1 3.3" fill="none" stroke="#cc3333" stroke-dasharray="0.9 0.4"/></pattern><rect width="24" height="24" fill="url(#p1)"/></svg>)~"},
        {"an undashed circle across a tile's corner", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8" viewBox="0 0 4 4"><circle cy="4" r="1" fill="none" stroke="#cc3333"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~"},
        // Thin strokes drawn without antialiasing.
        {"thin crisp strokes", "without antialiasing",
         icon(R"~(<path d="M3 5L21 7M3 9L21 15M5 21L19 3" fill="none" stroke="#c33" stroke-width="0.3" shape-rendering="crispEdges"/>)~")},
        // A mitred corner that an uneven scale moves across the miter limit (the hunt's
        // 148-1288: a corner of ratio 4.8 bevelled, 3.4 once squashed), and one the same
        // scale leaves beyond it.
        {"a corner an uneven scale moves across the miter limit", "across the miter limit",
         icon(R"~(<polygon points="13 12 16 18 18 4" fill="#36c" stroke="#36c" stroke-width="4" transform="translate(12 12) scale(1.168 0.649) translate(-12 -12)"/>)~")},
        {"a corner an uneven scale leaves beyond the miter limit", kept,
         icon(R"~(<polygon points="13 12 16 18 18 4" fill="#36c" stroke="#36c" stroke-width="4" transform="translate(12 12) scale(1.168 0.9) translate(-12 -12)"/>)~")},
        // The same where a resource places the corner (a pattern's tile, a marker, a mask's
        // content: the hunt's finds), and their near misses: the tile of 1614-28 under
        // scale(1.5 1) (ratio 1.41, 1.79 placed, under a limit of 2); the marker of 1728-880 its
        // view box stretched 0.6 × 0.5 (3.16, 3.63 placed); 1719-791 under skewY(-10) (2.65,
        // 3.07); 1617-2522 with its marker unturned; 1619-326 under a limit of 8.
        {"a pattern tile's corner an uneven scale leaves below the miter limit", kept, icon(R"~(<pattern id="p1" patternUnits="userSpaceOnUse" width="6" height="6" stroke-miterlimit="2"><rect y="2" width="1" height="1" stroke="gray" transform="rotate(-5.256E1,2 2)"/></pattern><g transform="translate(1.2e1 12)scale(1.5 1)translate(-12-12)"><rect width="19" height="19" fill="url(#p1)"/></g>)~")},
        {"a marker's corner its stretched view box leaves below the miter limit", kept, icon(R"~(<marker id="m1" markerWidth="6" markerHeight="5" viewBox="0 0 1E1 10" preserveAspectRatio="none"><polygon points="2,5 2 8 6,8" stroke="currentColor" stroke-width="3"/></marker><path d="M 19 5 H11 V 15 H 7 Z" marker-start="url(#m1)"/>)~")},
        {"a marker's corner its path's skew leaves below the miter limit", kept, icon(R"~(<marker id="m1"><polygon points="1.408 1.214 2.086 2.021 0.682 2.339" stroke="#36c8"/></marker><path d="M6.947 3.667C4.587 11.32 8.651 9.358 12.329 10.078" style="marker:url(#m1)" transform="skewY(-10)"/>)~")},
        {"an unturned marker's corner its path's skew leaves below the miter limit", kept, icon(R"~(<marker id="m1" markerWidth="6" markerHeight="6" refX="3" orient="0" viewBox="0 0 10 10"><path d="M2.579 5.601L6.483 8.197L1.696 7.042ZM2.579 5.601L5.61 3.705" stroke="#cc3333" stroke-width="2"/></marker><path d="M-3 6L-1 -2" stroke-width="2" marker-end="url(#m1)" transform="matrix(0.8 0.206 0.128 0.512 0 0)"/>)~")},
        {"a mask's corner its skew leaves within a limit of 8", kept, icon(R"~(<mask id="k1"><path d="M18.425 16.494L17.231 10.283L11.831 6.816Z" stroke="#e0a030" stroke-miterlimit="8" transform="matrix(0.733 -0.384 0.026 1.208 0 0)"/></mask><rect width="20" height="20" mask="url(#k1)"/>)~")},
        // A marker a group sets, on a path under skewY(-10): the corner stays below the limit
        // (under skewY(-26) it parts: sizedStructureCases()).
        {"a marker a group sets, its corner left below the miter limit by the path's skew", kept, icon(R"~(<marker id="m1" markerWidth="6" markerHeight="6" style="overflow:visible"><polygon points="1.408 1.214 2.086 2.021 0.682 2.339" stroke="#36c"/></marker><g style="marker-end:url(#m1)"><path d="M4 4L12 10" transform="skewY(-10)"/></g>)~")},
        // The same in a symbol a use draws (the hunt's 1934-2315 and 1853-2839): its view box
        // fitted to the use's size under the use's skew, or placed through a group another use
        // skews (181 pixels visibly at 256 px); near misses drawn alike: a limit of 2 under the
        // same skew, a polyline's own scale(0.6 1.2) (ratio 1.98, 3.51 placed, under 4), and the
        // view box fitted evenly.
        {"a symbol's corner its use's skew moves across the miter limit", "across the miter limit",
         icon(R"~(<symbol id="s1" viewBox="0 0 12 24"><rect x="8" y="7" width="1" height="8" stroke="#1428a0" stroke-width="4" stroke-miterlimit="1.4142136"/></symbol><use xlink:href="#s1" width="24" height="24" transform="matrix(0.815 0.052 0.231 1.055 0 0)"/>)~")},
        {"a symbol's corner a use of its use's group skews across the miter limit", "across the miter limit",
         icon(R"~(<symbol id="s1"><rect x="8" y="7" width="1" height="8" stroke="#1428a0" stroke-width="4" stroke-miterlimit="1.4142136"/></symbol><g id="g1"><use xlink:href="#s1"/></g><use xlink:href="#g1" transform="matrix(0.815 0.052 0.231 1.055 0 0)"/>)~")},
        {"a symbol's corner its use's skew leaves below the miter limit", kept,
         icon(R"~(<symbol id="s1"><rect x="8" y="7" width="1" height="8" stroke="#1428a0" stroke-width="4" stroke-miterlimit="2"/></symbol><use xlink:href="#s1" transform="matrix(0.815 0.052 0.231 1.055 0 0)"/>)~")},
        {"a symbol's corner its own uneven scale leaves below the miter limit", kept,
         icon(R"~(<symbol id="s1"><polyline points="20 7 16 16 13 12" stroke="#1428a0" stroke-width="4" transform="translate(12 12) scale(0.6 1.2) translate(-12 -12)"/></symbol><use href="#s1"/>)~")},
        {"a symbol's corner its view box fitted evenly keeps", kept,
         icon(R"~(<symbol id="s1" viewBox="0 0 12 24"><rect x="8" y="7" width="1" height="8" stroke="#1428a0" stroke-width="4" stroke-miterlimit="1.4142136"/></symbol><use xlink:href="#s1" width="24" height="24"/>)~")},
        // A pattern's view box stretched to fill its tile (2.4 × 1.6: a corner of ratio 2.61
        // at 1.93 under a limit of 2; 924 pixels at 256 px), and the tile stretched evenly.
        {"a pattern's corner its stretched view box moves across the miter limit", "across the miter limit",
         icon(R"~(<pattern id="p1" patternUnits="userSpaceOnUse" width="24" height="16" viewBox="0 0 10 10" preserveAspectRatio="none"><polygon points="3 2 7 3 6 7" fill="none" stroke="#000" stroke-width="2" stroke-miterlimit="2"/></pattern><rect x="2" y="4" width="20" height="16" fill="url(#p1)"/>)~")},
        {"a pattern's corner its evenly scaled view box keeps", kept, icon(R"~(<pattern id="p1" patternUnits="userSpaceOnUse" width="16" height="16" viewBox="0 0 10 10" preserveAspectRatio="none"><polygon points="3 2 7 3 6 7" fill="none" stroke="#000" stroke-width="2" stroke-miterlimit="2"/></pattern><rect x="2" y="4" width="20" height="16" fill="url(#p1)"/>)~")},
        // A mask's region cutting what it masks where the mask's content reaches: in user
        // units between pixels, and the default region (a tenth of the box around it) cutting
        // a wide stroke (a round cap's tip: sizedStructureCases()); the same cut along pixels'
        // edges, and a tip cut by a third of a pixel at 256 px, are drawn alike.
        {"a mask region in user units cutting between pixels", "a mask region that cuts what it masks",
         icon(R"~(<mask id="k" maskUnits="userSpaceOnUse" x="0" y="0" width="19.2" height="24"><rect width="24" height="24" fill="#fff"/></mask><line x1="24" y2="24" stroke="#c33" stroke-width="2" mask="url(#k)"/>)~")},
        {"a mask region in user units cutting along pixels' edges", kept,
         icon(R"~(<mask id="k" maskUnits="userSpaceOnUse" x="0" y="0" width="18" height="24"><rect width="24" height="24" fill="#fff"/></mask><line x1="24" y2="24" stroke="#c33" stroke-width="2" mask="url(#k)"/>)~")},
        {"a mask region in user units cutting past the mask's content", kept,
         icon(R"~(<mask id="k" maskUnits="userSpaceOnUse" x="0" y="0" width="19.2" height="24"><rect width="16" height="24" fill="#fff"/></mask><line x1="24" y2="24" stroke="#c33" stroke-width="2" mask="url(#k)"/>)~")},
        {"the default mask region cutting a wide stroke", "a mask region that cuts what it masks",
         icon(R"~(<mask id="k"><rect width="24" height="24" fill="#fff"/></mask><line x1="4" y1="10" x2="20" y2="14" stroke="#c33" stroke-width="4" mask="url(#k)"/>)~")},
        {"the default mask region around a thin stroke", kept,
         icon(R"~(<mask id="k"><rect width="24" height="24" fill="#fff"/></mask><line x1="4" y1="10" x2="20" y2="14" stroke="#c33" stroke-width="0.8" mask="url(#k)"/>)~")},
        {"the default mask region grazing round caps' tips", kept,
         icon(R"~(<mask id="k"><rect width="24" height="24" fill="#fff"/></mask><polyline points="10 10 12 14 14 10" fill="none" stroke="#c33" stroke-width="0.86" stroke-linecap="round" mask="url(#k)"/>)~")},
        // A symbol hidden by display: none that a use draws (librsvg draws it, the canvas
        // does not); shown, both draw it.
        {"a hidden symbol drawn by a use", "a symbol hidden by display: none",
         icon(R"~(<symbol id="s" style="display:none"><circle cx="7" cy="7" r="4" fill="#36c"/></symbol><use xlink:href="#s"/>)~")},
        {"a symbol shown by display: inline drawn by a use", kept,
         icon(R"~(<symbol id="s" style="display:inline"><circle cx="7" cy="7" r="4" fill="#36c"/></symbol><use xlink:href="#s"/>)~")},
        // A flood on what a group's visibility hides (librsvg draws the flood); the element
        // made visible again is drawn with its flood by both.
        {"a flood under a hidden group", "hidden by its visibility",
         icon(R"~(<filter id="f"><feFlood flood-color="#36c"/></filter><g visibility="hidden"><ellipse rx="5" filter="url(#f)"/></g>)~")},
        {"a flood on what a hidden group shows again", kept,
         icon(R"~(<filter id="f"><feFlood flood-color="#36c"/></filter><g visibility="hidden"><ellipse rx="5" visibility="visible" filter="url(#f)"/></g>)~")},
        // An arc that ends where it starts: round-capped, the engines part; butt-capped,
        // neither draws anything.
        {"a round-capped arc of no length", "an arc of no length with round caps",
         icon(R"~(<path d="M4 4A10 1 54 1 1 4 4" fill="none" stroke="#808080" stroke-width="3" stroke-linecap="round"/>)~")},
        {"a butt-capped arc of no length", kept,
         icon(R"~(<path d="M4 4A10 1 54 1 1 4 4" fill="none" stroke="#808080" stroke-width="3"/>)~")},
        // A filled cubic loop of no width (the hunt's 206-430: a twentieth of a unit wide),
        // one a unit wide, and a teardrop of one cubic.
        {"a filled cubic loop of no width", "a filled loop of no width",
         icon(R"~(<path d="M22 12C2 12 22 12.1 22 12" fill="#36c"/>)~")},
        {"a filled cubic loop a unit wide", kept,
         icon(R"~(<path d="M22 12C2 12 22 13 22 12" fill="#36c"/>)~")},
        // A rectangle wholly outside a nested viewport, a side along its edge between pixels,
        // a stroked arc whose fill lies outside (the hunt's 249-814), and their near misses:
        // the arc unfilled, a gap away, across the edge, with the overflow shown, and a circle
        // touching the edge at a point.
        {"a shape outside a nested viewport along its edge", "a filled shape outside a nested viewport along its edge",
         icon(R"~(<svg width="8" height="8" viewBox="0 0 4 4"><rect x="4" width="4" height="4" fill="#36c"/></svg>)~")},
        {"a stroked shape outside a nested viewport along its edge", "a filled shape outside a nested viewport along its edge",
         icon(R"~(<svg x="2" width="8" height="8"><path d="M0 4A1.333 1 45.248 1 1 0 0" fill="#36c" stroke="#e0a030"/></svg>)~")},
        {"an unfilled stroke outside a nested viewport along its edge", kept,
         icon(R"~(<svg x="2" width="8" height="8"><path d="M0 4A1.333 1 45.248 1 1 0 0" fill="none" stroke="#e0a030"/></svg>)~")},
        {"a shape a gap outside a nested viewport", kept,
         icon(R"~(<svg width="8" height="8" viewBox="0 0 4 4"><rect x="4.5" width="4" height="4" fill="#36c"/></svg>)~")},
        {"a shape across a nested viewport's edge", kept,
         icon(R"~(<svg width="8" height="8" viewBox="0 0 4 4"><rect x="3" width="4" height="4" fill="#36c"/></svg>)~")},
        {"a shape outside a nested viewport that shows its overflow", kept,
         icon(R"~(<svg width="8" height="8" viewBox="0 0 4 4" overflow="visible"><rect x="4" width="4" height="4" fill="#36c"/></svg>)~")},
        {"a circle outside a nested viewport touching its edge", kept,
         icon(R"~(<svg width="8" height="8" viewBox="0 0 4 4"><circle cx="2" cy="6" r="2" fill="#36c"/></svg>)~")},
        // A loop leaving the edge along it but half as wide as it is long, drawn alike up to
        // 1,024 px.
        {"a loop outside a nested viewport leaving its edge along it, half as wide as long", kept,
         icon(R"~(<svg width="8" height="8" viewBox="0 0 4 4"><path d="M4 4C0 4 4 6 4 4" fill="#36c"/></svg>)~")},
        // A filled cubic of no width along a diagonal whose control points lie the wrong way
        // round (the hunt's 1032-1970; a hundredth of its length off the line too, or slanting
        // a little), and its near misses: the same along an axis, with its control points in
        // order, shorter than half the picture, or a unit wide.
        {"a filled cubic of no width drawn back along a diagonal", "a filled cubic of no width drawn back along its line",
         icon(R"~(<path d="M24 24C0 0.3 24 24 0 0" fill="#36c"/>)~")},
        {"a filled cubic of no width drawn back along a slope", "a filled cubic of no width drawn back along its line",
         icon(R"~(<path d="M3 5C20 5.1 3 5.2 20 5.3" fill="#36c"/>)~")},
        {"a filled cubic of no width drawn back along an axis", kept,
         icon(R"~(<path d="M2 12C22 12 2 12 22 12" fill="#36c"/>)~")},
        {"a filled cubic of no width along a diagonal, its control points in order", kept,
         icon(R"~(<path d="M24 24C14 14 10 10 0 0" fill="#36c"/>)~")},
        {"a filled cubic of no width drawn back along a short diagonal", kept,
         icon(R"~(<path d="M12 12C4 4 12 12 4 4" fill="#36c"/>)~")},
        {"a filled cubic a unit wide drawn back along a diagonal", kept,
         icon(R"~(<path d="M24 24C0 1 24 24 0 0" fill="#36c"/>)~")},
        {"a teardrop of one cubic", kept,
         icon(R"~(<path d="M12 3C2 18 22 18 12 3" fill="#36c"/>)~")},
        // Round dots of subpaths of no length: dashed, the engines part; undashed, alike.
        {"dashed round dots of no length", "dashes over a subpath of no length with round caps",
         icon(R"~(<path d="M6 6L6 6M6 12L6 12" stroke="#7f7f7f" stroke-width="3" stroke-linecap="round" stroke-dasharray="4"/>)~")},
        {"round dots of no length", kept,
         icon(R"~(<path d="M6 6L6 6M6 12L6 12" stroke="#7f7f7f" stroke-width="3" stroke-linecap="round"/>)~")},
        // A filter region in user units cutting what a shift moves, and one holding it.
        {"a user-space filter region cutting a shift", "cuts what a shift moves",
         icon(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="0" y="9.6" width="24" height="14.4"><feOffset dy="3"/></filter><polyline points="8 5 4 10 13 20" filter="url(#f)"/>)~")},
        {"a user-space filter region holding a shift", kept,
         icon(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="0" y="0" width="24" height="24"><feOffset dy="3"/></filter><polyline points="8 5 4 10 13 20" filter="url(#f)"/>)~")},
        // A square-capped line of no length under a scale (the canvas draws nothing of it at
        // 64 px); turned or moved, both draw its square.
        {"a square-capped line of no length under a scale", "a line of no length with square caps under a scale",
         icon(R"~(<g transform="translate(12 12) scale(0.64)"><line stroke="#808080" stroke-width="4" stroke-linecap="square"/></g>)~")},
        {"a square-capped line of no length turned", kept,
         icon(R"~(<g transform="translate(12 12)"><line stroke="#808080" stroke-width="4" stroke-linecap="square" transform="rotate(30)"/></g>)~")},
        // A filter on something turned: librsvg filters in the device's axes (a blur along
        // the turned deviations' components), the canvas filters unturned and turns the
        // result, resampling it; hairlines part even where the filter changes nothing. An even
        // blur of a filled shape is handed to librsvg with deviations it turns into the blur
        // written (below).
        {"a blur under an eighth of a turn", kept,
         icon(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="1"/></filter><g transform="rotate(45 12 12)"><rect x="8" y="6" width="8" height="12" fill="#c33" filter="url(#f)"/></g>)~")},
        {"a filter that changes nothing, on hairlines turned 22.5°", "filter on something turned",
         icon(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="-12" y="-12" width="48" height="48"><feOffset/></filter><g transform="rotate(22.5 12 12)"><g filter="url(#f)" fill="none" stroke="#123"><path d="M3 3V21" stroke-width="0.02"/><path d="M5.2 3V21" stroke-width="0.04"/><path d="M7.4 3V21" stroke-width="0.08"/><path d="M9.6 3V21" stroke-width="0.15"/><path d="M11.8 3V21" stroke-width="0.3"/></g></g>)~")},
        {"the same hairlines turned 22.5°, unfiltered", kept,
         icon(R"~(<g transform="rotate(22.5 12 12)"><g fill="none" stroke="#123"><path d="M3 3V21" stroke-width="0.02"/><path d="M5.2 3V21" stroke-width="0.04"/><path d="M7.4 3V21" stroke-width="0.08"/><path d="M9.6 3V21" stroke-width="0.15"/><path d="M11.8 3V21" stroke-width="0.3"/></g></g>)~")},
        {"a blur under a quarter turn", kept,
         icon(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="1"/></filter><g transform="rotate(90 12 12)"><rect x="8" y="6" width="8" height="12" fill="#c33" filter="url(#f)"/></g>)~")},
        // A point list whose numbers run together (librsvg draws nothing of it), and the same
        // points written apart.
        {"a point list whose numbers run together", "numbers run together",
         icon(R"~(<polygon points="8.5 19.25.8 13.7 11.7 12-1 20" fill="#36c"/>)~")},
        {"a point list whose numbers are written apart", kept,
         icon(R"~(<polygon points="8.5 19.25 .8 13.7 11.7,12 -1,20" fill="#36c"/>)~")},
        // A closed loop of cubics whose last point lies a hair from its start, under round or
        // bevel joins, at a right angle, or closed exactly: librsvg draws it as the canvas does
        // (the mitred spike it parts on is among the cases decided per image).
        {"a closing hair between bevelled curves", kept, closingHair("2e-05", R"~( stroke-linejoin="bevel")~")},
        {"a closing hair at a right angle", kept, closingHair("2e-05", "", 90)},
        {"a loop of cubics closed exactly", kept, closingHair("0", "")},
        // Dashes in millimetres starting at a rectangle's corner, and shifted off its corners.
        {"dashes in millimetres from a rectangle's corner", "exactly at a corner",
         icon(R"~(<rect x="5" y="6" width="14" height="12" fill="none" stroke="#2a7" stroke-width="2" stroke-dasharray="2mm"/>)~")},
        {"dashes in millimetres shifted off the corners", kept,
         icon(R"~(<rect x="5" y="6" width="14" height="12" fill="none" stroke="#2a7" stroke-width="2" stroke-dasharray="2mm" stroke-dashoffset="1"/>)~")},
        // A clip path of a square and a curve closed by its chord, overlapping: winding the other
        // way librsvg cancels their overlap; winding alike both draw the union.
        {"a clip path of a square and a curve winding the other way", "wind both ways",
         icon(R"~(<clipPath id="c"><rect x="3" y="4" width="11" height="16"/><path d="M10 20C21 20 21 4 10 4"/></clipPath><rect width="24" height="24" fill="#36c" clip-path="url(#c)"/>)~")},
        {"a clip path of a square and a curve winding alike", kept,
         icon(R"~(<clipPath id="c"><rect x="3" y="4" width="11" height="16"/><path d="M10 4C21 4 21 20 10 20"/></clipPath><rect width="24" height="24" fill="#36c" clip-path="url(#c)"/>)~")},
        // A shape that crosses itself winds each of its loops its own way: a figure eight's lobes
        // opposite ways (a square over the one winding against it cancels in librsvg), a star's
        // points and centre alike; alone in a clip path, a figure eight draws alike.
        {"a clip path of a square over a figure eight's lobe winding the other way", "wind both ways",
         icon(R"~(<clipPath id="c"><polygon points="3 4 21 20 21 4 3 20"/><rect x="2" y="9" width="6" height="6"/></clipPath><rect width="24" height="24" fill="#36c" clip-path="url(#c)"/>)~")},
        {"a clip path of a square and a star crossing itself, winding alike", kept,
         icon(R"~(<clipPath id="c"><polygon points="12 2 18 20 3 9 21 9 6 20"/><rect x="9" y="9" width="6" height="6"/></clipPath><rect width="24" height="24" fill="#36c" clip-path="url(#c)"/>)~")},
        {"a figure eight alone in a clip path", kept,
         icon(R"~(<clipPath id="c"><polygon points="3 4 21 20 21 4 3 20"/></clipPath><rect width="24" height="24" fill="#36c" clip-path="url(#c)"/>)~")},
        // A cubic that comes back to meet itself at its ends (at parameters -0.001 and 1.004),
        // among a clip path's shapes: the canvas's union keeps only the square. Alone, or
        // meeting itself 0.16 short of its end, it draws alike.
        {"a clip path of shapes holding a cubic that loops back to its ends", "loops back to its ends",
         icon(R"~(<clipPath id="c"><rect x="1" y="1" width="2" height="2"/><path d="M15.101 15.01C-5.72 19.377 11.877 -0.904 15.151 14.809"/><circle cx="11.938" cy="11.432" r="1.896"/></clipPath><rect width="24" height="24" fill="#36c" clip-path="url(#c)"/>)~")},
        {"a clip path of shapes holding a cubic that meets itself short of its end", kept,
         icon(R"~(<clipPath id="c"><rect width="1" height="1"/><path d="M15.897 19.977C9.806 5.892 20.341 18.921 14.366 22.839"/><circle cx="15.634" cy="18.011" r="1.62"/></clipPath><rect width="24" height="24" fill="#36c" clip-path="url(#c)"/>)~")},
        {"a cubic that loops back to its ends alone in a clip path", kept,
         icon(R"~(<clipPath id="c"><path d="M20 16C2 16 10 2 20.5 17"/></clipPath><rect width="24" height="24" fill="#36c" clip-path="url(#c)"/>)~")},
        // A mask whose content is measured in the box of a group holding a turned circle (the
        // engines bound the group otherwise); the rectangle turned a quarter round, and the
        // same mask in user units, drawn alike.
        {"a mask measured in the box of a group holding a turned circle", "a mask measured in the box of a group",
         icon(R"~(<mask id="k" maskContentUnits="objectBoundingBox"><rect width="0.36" height="1" fill="#36c8"/></mask><g mask="url(#k)"><circle cx="12" cy="12" r="7" transform="rotate(-115 12 12)"/></g>)~")},
        {"a mask measured in the box of a group holding a rectangle turned a quarter round", kept,
         icon(R"~(<mask id="k" maskContentUnits="objectBoundingBox"><rect width="0.36" height="1" fill="#36c8"/></mask><g mask="url(#k)"><rect width="12" height="15" transform="rotate(-90 12 12)"/></g>)~")},
        {"a mask in user units on a group holding a turned rectangle", kept,
         icon(R"~(<mask id="k"><rect width="9" height="24" fill="#36c8"/></mask><g mask="url(#k)"><rect width="12" height="15" transform="rotate(-115 12 12)"/></g>)~")},
        // The default region of a mask on a group holding a turned rectangle, its stroke 2 units
        // past it: the engines bound the group otherwise and cut the stroke each at its own
        // region; filled only, it lies inside both regions.
        {"a mask's default region on a group holding a turned rectangle, its stroke past it", "a box the engines bound otherwise",
         icon(R"~(<mask id="k"><rect width="24" height="24" fill="#fff"/></mask><g mask="url(#k)"><rect x="6" y="6" width="12" height="8" fill="#c33" stroke="#333" stroke-width="4" transform="rotate(30 12 12)"/></g>)~")},
        // Two crossed lines under a mask's default region: butt caps, or square caps 1.2 units
        // wide, keep their corners inside it (square caps 2.586 wide pass it, a size case).
        {"butt caps of turned lines inside a mask's default region", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-12 -12 24 24" width="24" height="24"><mask id="k1"><path d="M20.395 -19.629L-20.083 19.647M15.768 21.034L13.444 -21.519" stroke="#e0a030" stroke-width="4"/></mask><path d="M-6.102 5.689L8.079 -7.055M3.836 -7.638L-0.535 7.486" stroke="gray" stroke-width="2.586" stroke-linecap="butt" mask="url(#k1)"/></svg>)~"},
        {"square caps of turned lines, their corners inside a mask's default region", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-12 -12 24 24" width="24" height="24"><mask id="k1"><path d="M20.395 -19.629L-20.083 19.647M15.768 21.034L13.444 -21.519" stroke="#e0a030" stroke-width="4"/></mask><path d="M-6.102 5.689L8.079 -7.055M3.836 -7.638L-0.535 7.486" stroke="gray" stroke-width="1.2" stroke-linecap="square" mask="url(#k1)"/></svg>)~"},
        {"a mask's default region on a group holding a turned rectangle, filled", kept,
         icon(R"~(<mask id="k"><rect width="24" height="24" fill="#fff"/></mask><g mask="url(#k)"><rect x="6" y="6" width="12" height="8" fill="#c33" transform="rotate(30 12 12)"/></g>)~")},
        // A rectangle moved by its own transform to lie outside a nested viewport along its
        // edge (librsvg leaves a sliver in the pixels the edge cuts); moved half a unit further,
        // both draw nothing of it.
        {"a rectangle moved outside a nested viewport along its edge", "outside a nested viewport along its edge",
         icon(R"~(<svg x="2" y="2" width="17" height="17"><rect x="-5" width="9" height="20" fill="#36c" transform="translate(-4 -2)"/></svg>)~")},
        {"a rectangle moved outside a nested viewport half a unit off its edge", kept,
         icon(R"~(<svg x="2" y="2" width="17" height="17"><rect x="-5" width="9" height="20" fill="#36c" transform="translate(-4.5 -2)"/></svg>)~")},
        // A corner of miter ratio 4.2 that a use squashes below the limit of 4 (one engine
        // bevels it, the other mitres it); a use scaling it evenly keeps the ratio.
        {"a mitred corner a use squashes across the miter limit", "across the miter limit",
         icon(R"~(<g id="u"><polygon points="7 15 9 8 6 10" fill="none" stroke="#c80" stroke-width="1.5"/></g><use href="#u" x="8" transform="matrix(1 0 0 0.85 0 1)"/>)~")},
        {"a mitred corner a use scales evenly", kept,
         icon(R"~(<g id="u"><polygon points="7 15 9 8 6 10" fill="none" stroke="#c80" stroke-width="1.5"/></g><use href="#u" x="8" transform="matrix(0.85 0 0 0.85 0 1)"/>)~")},
        // A circle stroked 100,000 units wide under scale(1e-5); 30,000 wide under 3e-5, and a
        // quadratic under the first, drawn alike.
        {"a circle under a stroke 100,000 units wide", "a hundred thousand units wide",
         icon(R"~(<circle cx="12" cy="12" r="8" fill="none" stroke="#000" stroke-width="1e5" transform="scale(1e-5)"/>)~")},
        {"an arc under a stroke 30,000 units wide", kept,
         icon(R"~(<path d="M18.69 12.655A8 6 53.058 0 0 3.928 16.407" fill="none" stroke="#000" stroke-width="3e4" transform="scale(3e-5)"/>)~")},
        {"a quadratic under a stroke 100,000 units wide", kept,
         icon(R"~(<path d="M18.69 12.655Q10 0 3.928 16.407" fill="none" stroke="#000" stroke-width="1e5" transform="scale(1e-5)"/>)~")},
        // Gradients repeated every tenth and twentieth of a unit; every 0.15 unit, and reflected
        // every twentieth, drawn alike.
        {"a radial gradient repeated every tenth of a unit", "repeated finer than the pixels",
         icon(R"~(<radialGradient id="g" gradientUnits="userSpaceOnUse" r="0.1" spreadMethod="repeat"><stop/><stop offset="1" stop-color="#3a5"/></radialGradient><rect width="19" height="19" fill="url(#g)"/>)~")},
        {"a linear gradient repeated every twentieth of a unit", "repeated finer than the pixels",
         icon(R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse" x2="0.05" spreadMethod="repeat"><stop/><stop offset="1" stop-color="#3a5"/></linearGradient><rect width="19" height="19" fill="url(#g)"/>)~")},
        {"a radial gradient repeated every 0.15 unit", kept,
         icon(R"~(<radialGradient id="g" gradientUnits="userSpaceOnUse" r="0.15" spreadMethod="repeat"><stop/><stop offset="1" stop-color="#3a5"/></radialGradient><rect width="19" height="19" fill="url(#g)"/>)~")},
        {"a radial gradient reflected every twentieth of a unit", kept,
         icon(R"~(<radialGradient id="g" gradientUnits="userSpaceOnUse" r="0.05" spreadMethod="reflect"><stop/><stop offset="1" stop-color="#3a5"/></radialGradient><rect width="19" height="19" fill="url(#g)"/>)~")},
        // A triangle clipped away along the diagonal it shares with its clip path's triangle
        // (librsvg leaves a sliver along the edge); 0.7 unit off the diagonal, both draw nothing
        // of it.
        {"a triangle clipped away along its clip's diagonal", "outside its clip path along its edge",
         icon(R"~(<clipPath id="c"><polygon points="4 4 20 20 4 20"/></clipPath><polygon points="4 4 20 4 20 20" fill="#36c" clip-path="url(#c)"/>)~")},
        {"a triangle clipped away 0.7 unit off its clip's diagonal", kept,
         icon(R"~(<clipPath id="c"><polygon points="4 4 20 20 4 20"/></clipPath><polygon points="4.5 3.5 20.5 3.5 20.5 19.5" fill="#36c" clip-path="url(#c)"/>)~")},
        // The same clip left open, a polyline that the fill closes along the diagonal (the
        // hunt's 1936-1874: 170 pixels at 256 px).
        {"a triangle clipped away along its open clip's closing side", "outside its clip path along its edge",
         icon(R"~(<clipPath id="c"><polyline points="4 4 20 20 4 20"/></clipPath><polygon points="4 4 20 4 20 20" fill="#36c" clip-path="url(#c)"/>)~")},
        {"a triangle clipped away 0.7 unit off its open clip's closing side", kept,
         icon(R"~(<clipPath id="c"><polyline points="4 4 20 20 4 20"/></clipPath><polygon points="4.5 3.5 20.5 3.5 20.5 19.5" fill="#36c" clip-path="url(#c)"/>)~")},
        // The clip path's transform places its edge on the shape's side (moved, or mirrored:
        // the page leaves a faint line along it, 64 pixels visibly at 256 px under a turn).
        {"a rectangle clipped away along its clip's edge, the clip moved by its transform", "outside its clip path along its edge",
         icon(R"~(<clipPath id="c" transform="translate(-9 0)"><rect x="12" width="9" height="33"/></clipPath><g transform="rotate(30 12 12) skewX(20)"><rect x="12" width="12" height="21" clip-path="url(#c)"/></g>)~")},
        {"a rectangle clipped away along its clip's edge, the clip mirrored by its transform", "outside its clip path along its edge",
         icon(R"~(<clipPath id="c" transform="translate(12 12) scale(-1 1) translate(-12 -12)"><rect x="12" width="9" height="33"/></clipPath><g transform="skewX(20)"><rect x="12" y="2" width="12" height="20" clip-path="url(#c)"/></g>)~")},
        {"a rectangle clipped away 0.7 unit off its mirrored clip's edge", kept,
         icon(R"~(<clipPath id="c" transform="translate(12 12) scale(-1 1) translate(-12 -12)"><rect x="12" width="9" height="33"/></clipPath><g transform="rotate(30 12 12) skewX(20)"><rect x="12.7" width="12" height="21" clip-path="url(#c)"/></g>)~")},
        {"a rectangle reaching 0.7 unit across its mirrored clip's edge", kept,
         icon(R"~(<clipPath id="c" transform="translate(12 12) scale(-1 1) translate(-12 -12)"><rect x="12" width="9" height="33"/></clipPath><g transform="rotate(30 12 12) skewX(20)"><rect x="11.3" width="12" height="21" clip-path="url(#c)"/></g>)~")},
        // ...where the shape's corners are rounded (56 pixels at 256 px), and where the clip
        // path adds shapes away from it, a circle and a line (68); an ellipse touching the edge
        // at a point is drawn alike.
        {"a rounded rectangle clipped away along its mirrored clip's edge", "outside its clip path along its edge",
         icon(R"~(<clipPath id="c" transform="translate(12 12) scale(-1 1) translate(-12 -12)"><rect x="12" width="9" height="33"/></clipPath><g transform="rotate(30 12 12) skewX(20)"><rect x="12" width="12" height="21" rx="2" clip-path="url(#c)"/></g>)~")},
        {"a rectangle clipped away along the edge of one of its clip's three shapes", "outside its clip path along its edge",
         icon(R"~(<clipPath id="c" transform="translate(12 12) scale(-1 1) translate(-12 -12)"><rect x="12" width="9" height="33"/><circle cx="24" cy="24" r="9.349"/><path d="M24 0L24 24"/></clipPath><g transform="rotate(30 12 12) skewX(20)"><rect x="12" width="12" height="21" clip-path="url(#c)"/></g>)~")},
        {"an ellipse clipped away touching its mirrored clip's edge", kept,
         icon(R"~(<clipPath id="c" transform="translate(12 12) scale(-1 1) translate(-12 -12)"><rect x="12" width="9" height="33"/></clipPath><g transform="rotate(30 12 12) skewX(20)"><ellipse cx="18" cy="10" rx="6" ry="8" clip-path="url(#c)"/></g>)~")},
        // A root whose view box is sliced to its size shows only part of it: a blur of what
        // passes the shown part's edge is the edge's, as at the view box's own.
        {"a blur across the edge of a sliced view box", "reaches past the root's view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24" preserveAspectRatio="xMidYMid slice"><filter id="f" y="-2" height="28"><feGaussianBlur stdDeviation="1"/></filter><ellipse cx="14" cy="9" rx="12" ry="5" filter="url(#f)"/></svg>)~"},
        {"a blur inside the shown part of a sliced view box", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24" preserveAspectRatio="xMidYMid slice"><filter id="f" y="-2" height="28"><feGaussianBlur stdDeviation="1"/></filter><ellipse cx="24" cy="9" rx="8" ry="5" filter="url(#f)"/></svg>)~"},
        {"the same blur in a view box met in its size", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><filter id="f" y="-2" height="28"><feGaussianBlur stdDeviation="1"/></filter><ellipse cx="14" cy="9" rx="12" ry="5" filter="url(#f)"/></svg>)~"},
        // Lighting fills the filter's region as a flood does: shifted or blurred, the
        // region's edge is moved or softened otherwise. Lit and cut to the shape first, or
        // lit after the shift, it draws alike.
        {"lighting shifted", "shifts the region its lighting fills",
         icon(R"~(<filter id="f"><feDiffuseLighting><feDistantLight/></feDiffuseLighting><feOffset dy="1"/></filter><circle cx="11" cy="10" r="9" filter="url(#f)"/>)~")},
        {"lighting cut to the shape, then shifted", kept,
         icon(R"~(<filter id="f"><feDiffuseLighting><feDistantLight/></feDiffuseLighting><feComposite in2="SourceAlpha" operator="in"/><feOffset dy="1"/></filter><circle cx="11" cy="10" r="9" filter="url(#f)"/>)~")},
        {"a shape shifted, then lit", kept,
         icon(R"~(<filter id="f"><feOffset dy="1"/><feDiffuseLighting><feDistantLight/></feDiffuseLighting></filter><circle cx="11" cy="10" r="9" filter="url(#f)"/>)~")},
        {"a flood blurred in a wide region", "a blur of a region the filter fills",
         icon(R"~(<filter id="f" x="-2" y="-2" width="28" height="28"><feFlood flood-color="#36c"/><feGaussianBlur stdDeviation="1"/></filter><path d="M15.67 19L17 15L17.337 15L16 16" filter="url(#f)"/>)~")},
        {"lighting cut to the shape, then blurred", kept,
         icon(R"~(<filter id="f"><feDiffuseLighting><feDistantLight/></feDiffuseLighting><feComposite in2="SourceAlpha" operator="in"/><feGaussianBlur stdDeviation="0.5"/></filter><circle cx="12" cy="12" r="5" filter="url(#f)"/>)~")},
        // A blur of no deviation computed in sRGB: librsvg passes its input on uncut by the
        // region (a region beside the group cuts it all away on the canvas); in linear light
        // both cut it.
        {"a blur of no deviation in sRGB", "a blur of no deviation",
         icon(R"~(<filter id="f" color-interpolation-filters="sRGB" width="0.05"><feGaussianBlur/></filter><g filter="url(#f)"><rect width="17" height="19"/></g>)~")},
        {"a blur of no deviation in linear light", kept,
         icon(R"~(<filter id="f" width="0.05"><feGaussianBlur/></filter><g filter="url(#f)"><rect width="17" height="19"/></g>)~")},
        // A filtered shape wholly outside the picture whose region reaches into it: inside a
        // group the canvas leaves it out, drawn as it stands both draw the region.
        {"a filtered shape outside the picture, in a group", "wholly outside the picture, inside a group",
         icon(R"~(<filter id="f" height="28"><feFlood flood-color="#36c"/></filter><g><circle cy="-9" r="7" filter="url(#f)"/></g>)~")},
        {"a filtered shape outside the picture, drawn where it stands", kept,
         icon(R"~(<filter id="f" height="28"><feFlood flood-color="#36c"/></filter><circle cy="-9" r="7" filter="url(#f)"/>)~")},
        {"a filtered shape inside the picture, in a group", kept,
         icon(R"~(<filter id="f" height="28"><feFlood flood-color="#36c"/></filter><g><circle cx="8" cy="3" r="7" filter="url(#f)"/></g>)~")},
        // Noise lit: its relief changes within a pixel at 64 px, which the engines light
        // otherwise; a shape lit draws alike.
        {"noise lit", "lighting of noise",
         icon(R"~(<filter id="f"><feTurbulence baseFrequency="0.2" numOctaves="2"/><feDiffuseLighting surfaceScale="2"><feDistantLight/></feDiffuseLighting></filter><g filter="url(#f)"><polygon points="19.789,18.903,21.526,4.028 39.596,11.687"/></g>)~")},
        {"a shape lit", kept,
         icon(R"~(<filter id="f"><feDiffuseLighting surfaceScale="2"><feDistantLight/></feDiffuseLighting></filter><circle cx="12" cy="12" r="6" filter="url(#f)"/>)~")},
        // A CSS blur mixes what it blurs in sRGB on the canvas, in linear light in librsvg: a
        // grey fill beside its black stroke, or two greys side by side, part; one paint alone
        // is only faded, alike.
        {"a CSS blur over a grey fill and its black stroke", "a CSS blur over more than one paint",
         icon(R"~(<rect x="4" y="4" width="16" height="16" fill="#bbb" stroke="#000" style="filter:blur(1px)"/>)~")},
        {"a CSS blur over a group of two greys", "a CSS blur over more than one paint",
         icon(R"~(<g style="filter:blur(1px)"><rect x="4" y="4" width="8" height="16" fill="#bbb"/><rect x="12" y="4" width="8" height="16" fill="#000"/></g>)~")},
        {"a CSS blur over a grey fill alone", kept,
         icon(R"~(<rect x="5" y="13" width="11" height="7" fill="#bbb" style="filter:blur(1px)"/>)~")},
        {"a CSS shadow without a blur over a fill and its stroke", kept,
         icon(R"~(<rect x="4" y="4" width="14" height="14" fill="#bbb" stroke="#000" style="filter:drop-shadow(1px 1px #333)"/>)~")},
        // Noise under a transform that shrinks it 30,000 times (its frequency grown alike):
        // the engines lose its coordinates' precision otherwise; 10,000 times draws alike.
        {"noise shrunk 30,000 times", "noise shrunk",
         icon(R"~(<filter id="f"><feTurbulence baseFrequency="3e-5" numOctaves="2" seed="3"/></filter><g transform="scale(3e-5)"><rect width="400000" height="366666" filter="url(#f)"/></g>)~")},
        {"noise shrunk 10,000 times", kept,
         icon(R"~(<filter id="f"><feTurbulence baseFrequency="1e-4" numOctaves="2" seed="3"/></filter><g transform="scale(1e-4)"><rect width="120000" height="110000" filter="url(#f)"/></g>)~")},
        // An alpha transfer that raises transparent pixels (an intercept, a table from 0.3)
        // fills the region as a flood does: shifted, its edge moves otherwise. Without the
        // intercept, or unshifted, alike.
        {"an alpha transfer filling the region, shifted", "shifts the region an alpha transfer fills",
         icon(R"~(<filter id="f" x="-2" width="28"><feComponentTransfer><feFuncA type="table" tableValues="0.3 1"/></feComponentTransfer><feOffset dx="2"/></filter><polygon points="13 10 8 8 17 14" filter="url(#f)"/>)~")},
        {"an alpha transfer keeping transparent pixels, shifted", kept,
         icon(R"~(<filter id="f" x="-2" width="28"><feComponentTransfer><feFuncA type="linear" slope="0.5"/></feComponentTransfer><feOffset dx="2"/></filter><polygon points="13 10 8 8 17 14" filter="url(#f)"/>)~")},
        {"an alpha transfer filling the region, unshifted", kept,
         icon(R"~(<filter id="f" x="-2" width="28"><feComponentTransfer><feFuncA type="linear" slope="0.5" intercept="0.3"/></feComponentTransfer></filter><polygon points="13 10 8 8 17 14" filter="url(#f)"/>)~")},
        // A shift of a circle a translated group places: it parts where the group lifts the
        // circle past the picture's top (1201-2951), not where it moves a circle past the top
        // back inside.
        {"a shift of a circle a group moves past the top", "moves the root's edge into view",
         icon(R"~(<filter id="f" height="2"><feOffset dy="3"/></filter><g transform="translate(0-6)"><circle cx="11" cy="12" r="9" filter="url(#f)"/></g>)~")},
        {"a shift of a circle a group moves inside from past the top", kept,
         icon(R"~(<filter id="f" height="2"><feOffset dy="3"/></filter><g transform="translate(0 4)"><circle cx="11" cy="6" r="9" filter="url(#f)"/></g>)~")},
        // A filter region in the box of a group whose stroked rectangle a transform inside turns
        // off the axes (2° to 45°, or skews): librsvg's box takes the stroke in, the canvas cuts
        // the stroke at the region. A quarter turn, a mirror or a stretch keeps the box as the
        // canvas's; a region with room for the stroke cuts nothing.
        {"a filter region cutting a stroke turned 10° in a group", "a filter region in the box of a turned stroke",
         icon(R"~(<filter id="f"><feBlend/></filter><g filter="url(#f)"><rect x="4" y="4" width="14" height="9" stroke="#7f7f7f" stroke-width="4" transform="rotate(10 12 12)"/></g>)~")},
        {"a filter region cutting a skewed stroke in a group", "a filter region in the box of a turned stroke",
         icon(R"~(<filter id="f"><feBlend/></filter><g filter="url(#f)"><rect x="4" y="4" width="14" height="9" stroke="#7f7f7f" stroke-width="4" transform="skewX(20)"/></g>)~")},
        {"a filter region cutting a stroke turned by a group inside", "a filter region in the box of a turned stroke",
         icon(R"~(<filter id="f"><feBlend/></filter><g filter="url(#f)"><g transform="translate(8 0) rotate(45)" stroke="#7f7f7f" stroke-width="4"><rect width="14" height="9"/></g></g>)~")},
        // So where a use draws the stroke (33 and 1,107 pixels visibly at 64 and 256 px, as the
        // rectangle in place): the use turning what it draws and handing down its stroke, the
        // stroke the target's own, or handed down by the filtered group. Turned a quarter by
        // the use: alike.
        {"a filter region cutting a stroke a use turns and hands down", "a filter region in the box of a turned stroke",
         icon(R"~(<filter id="f"><feBlend/></filter><defs><rect id="r" x="4" y="4" width="14" height="9"/></defs><g filter="url(#f)"><use xlink:href="#r" stroke="#7f7f7f" stroke-width="4" transform="rotate(10 12 12)"/></g>)~")},
        {"a filter region cutting a turned stroke a use draws", "a filter region in the box of a turned stroke",
         icon(R"~(<filter id="f"><feBlend/></filter><defs><rect id="r" x="4" y="4" width="14" height="9" stroke="#7f7f7f" stroke-width="4" transform="rotate(10 12 12)"/></defs><g filter="url(#f)"><use xlink:href="#r"/></g>)~")},
        {"a filter region cutting a turned stroke its group hands to a use", "a filter region in the box of a turned stroke",
         icon(R"~(<filter id="f"><feBlend/></filter><defs><rect id="r" x="4" y="4" width="14" height="9" transform="rotate(10 12 12)"/></defs><g filter="url(#f)" stroke="#7f7f7f" stroke-width="4"><use xlink:href="#r"/></g>)~")},
        {"a filter region cutting a stroke a use turns a quarter", kept,
         icon(R"~(<filter id="f"><feBlend/></filter><defs><rect id="r" x="4" y="4" width="14" height="9"/></defs><g filter="url(#f)"><use xlink:href="#r" stroke="#7f7f7f" stroke-width="4" transform="rotate(90 12 12)"/></g>)~")},
        {"a filter region cutting a stroke turned a quarter in a group", kept,
         icon(R"~(<filter id="f"><feBlend/></filter><g filter="url(#f)"><rect x="4" y="4" width="14" height="9" stroke="#7f7f7f" stroke-width="4" transform="rotate(90 12 12)"/></g>)~")},
        {"a filter region cutting a mirrored stroke in a group", kept,
         icon(R"~(<filter id="f"><feBlend/></filter><g filter="url(#f)"><rect x="4" y="4" width="14" height="9" stroke="#7f7f7f" stroke-width="4" transform="matrix(-1 0 0 1 24 0)"/></g>)~")},
        {"a filter region with room for a stroke turned 45° in a group", kept,
         icon(R"~(<filter id="f" x="-0.3" y="-0.3" width="1.6" height="1.6"><feBlend/></filter><g filter="url(#f)"><rect width="14" height="9" stroke="#7f7f7f" stroke-width="4" transform="translate(8 0) rotate(45)"/></g>)~")},
        {"a filter region around a thin stroke turned 45° in a group", kept,
         icon(R"~(<filter id="f"><feBlend/></filter><g filter="url(#f)"><rect x="2" width="14" height="9" stroke="#7f7f7f" stroke-width="2" transform="rotate(45)"/></g>)~")},
        // A shape filled and stroked whose fill lies all under its stroke, clipped in its box's
        // units across it: the canvas clips fill and stroke apart (the fill shows through the
        // stroke's edge pixels), librsvg as one. A clip in user units is applied to each by
        // both engines; without a fill, or across a wide shape where the fill lies under the
        // stroke only along its sides, they draw alike.
        {"an ellipse thinner than its stroke clipped in its box's units across it",
         "filled and stroked, its fill under the stroke, clipped in its box's units",
         icon(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"><rect x="0.5" width="1" height="2"/></clipPath><ellipse cx="7.71" cy="7" rx="0.15" ry="7" stroke="#c33" clip-path="url(#c)"/>)~")},
        {"a rectangle thinner than its stroke, unfilled, clipped in its box's units across it", kept,
         icon(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"><rect x="0.5" width="1" height="2"/></clipPath><rect x="7.56" width="0.3" height="14" stroke="#c33" fill="none" clip-path="url(#c)"/>)~")},
        {"a rectangle thinner than its stroke clipped in user units across it", kept,
         icon(R"~(<clipPath id="c"><rect x="7.71" width="0.3" height="28"/></clipPath><rect x="7.56" width="0.3" height="14" stroke="#c33" clip-path="url(#c)"/>)~")},
        {"a wide rectangle clipped in its box's units along its stroke's inner half", kept,
         icon(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"><rect x="0.2" width="1" height="2"/></clipPath><rect x="7.56" width="3" height="14" stroke="#c33" clip-path="url(#c)"/>)~")},
        // A flood in a symbol whose region reaches past the symbol's view box: the canvas
        // clips it at the viewport, librsvg floods it whole. A region that fits, in the box's
        // shares or in user units, is drawn alike.
        {"a flood in a symbol past its view box", "a filter filling its region past a symbol's viewport",
         icon(R"~(<filter id="f"><feFlood flood-color="#36c"/></filter><symbol id="s" viewBox="0 0 24 24"><rect x="4" y="4" width="20" height="16" filter="url(#f)"/></symbol><use xlink:href="#s" width="12" height="24"/>)~")},
        {"a flood in a symbol within its view box", kept,
         icon(R"~(<filter id="f" x="0" width="1"><feFlood flood-color="#36c"/></filter><symbol id="s" viewBox="0 0 24 24"><rect x="4" y="4" width="20" height="16" filter="url(#f)"/></symbol><use xlink:href="#s" width="12" height="24"/>)~")},
        {"lighting in a symbol within its view box, in user units", kept,
         icon(R"~(<filter id="f" filterUnits="userSpaceOnUse" x="2" y="2" width="20" height="20"><feDiffuseLighting><feDistantLight/></feDiffuseLighting></filter><symbol id="s" viewBox="0 0 24 24"><g filter="url(#f)"><polyline points="18 19 8 11 8 13"/></g></symbol><use xlink:href="#s" width="50%"/>)~")},
        // A shape shifted by a filter offset whose stroke meets the root's edge where it is
        // written, and which its group moves well inside: drawn alike.
        {"a shifted stroke its group moves away from the root's edge", kept,
         icon(R"~(<filter id="f" filterUnits="userSpaceOnUse"><feOffset dy="-1"/></filter><g transform="translate(0 -5)"><ellipse cx="9" cy="17.468" rx="5" ry="6" stroke="#36c8" stroke-width="2" filter="url(#f)"/></g>)~")},
        // Dashes along a curve turned back along its own line (54 pixels at 256 px); the same
        // curve one way only is dashed alike.
        {"dashes along a quadratic turned back along its line", "dashes along a curve that stops or turns back inside",
         icon(R"~(<path d="M12 24Q12 24 12 0T12 24" stroke="#c33" stroke-width="2" stroke-dasharray="4"/>)~")},
        {"dashes along a quadratic along a line one way", kept,
         icon(R"~(<path d="M12 24Q12 24 12 0" stroke="#c33" stroke-width="2" stroke-dasharray="4"/>)~")},
        // The same clipped through a group: the canvas still clips fill and stroke apart.
        {"a rectangle thinner than its stroke in a group clipped in the group's box units",
         "filled and stroked, its fill under the stroke, clipped in its box's units",
         icon(R"~(<clipPath id="c" clipPathUnits="objectBoundingBox"><rect x="0.5" width="1" height="2"/></clipPath><g clip-path="url(#c)"><rect x="7.56" width="0.3" height="14" stroke="#c33"/></g>)~")},
        // An ellipse a fiftieth as wide as it is tall, stroked wider than it is (the hunt's
        // 1127-2239, 1145-244, 1106-1715: 0.05 by 9 or 10 units): librsvg leaves much of the
        // stroke's band out around its thin middle and tips (40-80 % less alpha at 64 px),
        // the page fills it. A fortieth as wide (0.2 by 9), the same ellipse filled and not
        // stroked, and a stroke no wider than it, drawn alike.
        {"a stroked ellipse 0.05 unit wide (1127-2239)", "a stroked ellipse all but flat",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><ellipse rx="0.05" ry="10" stroke="#bbbbbb"/></svg>)~"},
        {"a stroked ellipse 0.05 unit tall (1145-244)", "a stroked ellipse all but flat",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0,0,24 24"><ellipse cy="16" rx="10" ry="0.05" stroke="#e0a030"/></svg>)~"},
        {"a filled ellipse 0.05 unit wide under a thinner stroke (1106-1715)", "a stroked ellipse all but flat",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><ellipse rx="0.05" ry="9" style="fill:#333333;stroke:#e0a030;stroke-width:0.687"/></svg>)~"},
        {"a stroked ellipse 0.05 unit wide, turned", "a stroked ellipse all but flat",
         icon(R"~(<ellipse cx="12" cy="12" rx="0.05" ry="9" fill="none" stroke="#333" transform="rotate(30 12 12)"/>)~")},
        {"a stroked ellipse a fortieth as wide as it is tall", kept,
         icon(R"~(<ellipse cx="12" cy="12" rx="0.2" ry="9" fill="none" stroke="#333"/>)~")},
        {"a filled ellipse 0.05 unit wide", kept, icon(R"~(<ellipse cx="12" cy="12" rx="0.05" ry="9" fill="#333"/>)~")},
        {"an ellipse 0.05 unit wide under a stroke no wider", kept,
         icon(R"~(<ellipse cx="12" cy="12" rx="0.05" ry="9" fill="none" stroke="#333" stroke-width="0.04"/>)~")},
        // A thin ellipse under a stroke whose half width passes its larger radius (the hunt's
        // 3012-2738: 0.3 by 8 under 30): the stroke's inner side leaves a hole bounded by arcs
        // swept round the tips, which the page draws round and librsvg in facets. Three eighths
        // as wide as tall under four times its length, half as wide under twice, and a thin one
        // under a stroke short of its length, drawn alike.
        {"a stroked ellipse 0.3 by 8 under a 30-unit stroke (3012-2738)", "an ellipse stroked past its length",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><ellipse rx="0.30000000000000004" ry="8" stroke="#33aa55" stroke-width="30"/></svg>)~"},
        {"an ellipse an eighth as wide as tall under a stroke 1.25 times its length", "an ellipse stroked past its length",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="-18 -18 36 36"><ellipse rx="1" ry="8" fill="#333" stroke="#3a5" stroke-width="20"/></svg>)~"},
        {"an ellipse a quarter as wide as tall under a stroke 1.5 times its length, turned", "an ellipse stroked past its length",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="-20 -20 40 40"><ellipse rx="2" ry="8" fill="#333" stroke="#3a5" stroke-width="24" transform="rotate(90)"/></svg>)~"},
        {"an ellipse three eighths as wide as tall under a stroke 4 times its length", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="-40 -40 80 80"><ellipse rx="3" ry="8" fill="#333" stroke="#3a5" stroke-width="64"/></svg>)~"},
        {"an ellipse half as wide as tall under a stroke twice its length", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="-24 -24 48 48"><ellipse rx="4" ry="8" fill="#333" stroke="#3a5" stroke-width="32"/></svg>)~"},
        {"a thin ellipse under a stroke 0.9 times its length", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="-15.2 -15.2 30.4 30.4"><ellipse rx="0.4" ry="8" fill="#333" stroke="#3a5" stroke-width="14.4"/></svg>)~"},
        // An even blur of a filled shape under a turn that keeps shapes (a rotation and a
        // uniform scale) is handed to librsvg with deviations it turns into the blur written:
        // elementary's wait cursor (three of its wedges blurred under rings, turned 135°: 25
        // pixels visibly unlike at 256 px before). A stroke and the filter used under two turns
        // are not told: they still part. (Uneven blurs and skews go too, by the rule above;
        // a rectangle blurred by 1 and 0.3 unit turned 45°, or skewed 30°, drew alike at 64
        // and 256 px.)
        {"the wait cursor's blurred wedges turned 135°", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 6.35 6.35"><defs><filter style="color-interpolation-filters:sRGB" id="a" x="-0.18629195" y="-0.17077314" width="1.3725839" height="1.3415463"><feGaussianBlur stdDeviation="0.10637736"/></filter><filter style="color-interpolation-filters:sRGB" id="b" x="-0.17077302" y="-0.18628864" width="1.341546" height="1.3725773"><feGaussianBlur stdDeviation="0.10637736"/></filter><filter style="color-interpolation-filters:sRGB" id="c" x="-0.17053804" y="-0.18622184" width="1.3410761" height="1.3724437"><feGaussianBlur stdDeviation="0.10637736"/></filter></defs><g transform="rotate(135,3.1749999,2.9104162)"><path fill="#fff" d="m 3.1760305,0.52916598 c -1.3173874,0 -2.38228052,1.06482552 -2.38228052,2.38150832 0,1.3166839 1.06489312,2.3809914 2.38228052,2.3809914 1.3173975,0 2.3802193,-1.0646115 2.3802193,-2.3809914 0,-1.3163788 -1.0628218,-2.38150832 -2.3802193,-2.38150832 z m 0,1.58612212 c 0.4315709,0 0.7932363,0.3625273 0.7932363,0.7953862 0,0.432861 -0.3616654,0.7948703 -0.7932363,0.7948703 -0.4315708,0 -0.7958179,-0.3635295 -0.7958179,-0.7948703 0,-0.4313398 0.3642471,-0.7953862 0.7958179,-0.7953862 z"/><path style="fill:#f37329;stroke:none;filter:url(#a)" d="m 1.6806933,4.405201 0.74828,-0.748791 c -0.19226,-0.192215 -0.31213,-0.456878 -0.31213,-0.746208 h -1.05833 a 2.1166666,2.1166666 0 0 0 0.62218,1.494999 z"/><path style="fill:#c6262e;stroke:none;filter:url(#b)" d="m 2.4294933,3.65641 c -9e-5,-8.8e-5 -4.3e-4,8.8e-5 -5.2e-4,0 l -0.74828,0.748791 a 2.1166666,2.1166666 0 0 0 1.49449,0.621668 2.1166666,2.1166666 0 0 0 5.1e-4,0 l -5.1e-4,-1.058334 C 2.8860133,3.968392 2.6217233,3.84847 2.4294933,3.65641 Z"/><path style="fill:#de3e80;stroke:none;filter:url(#c)" d="m 3.9213833,3.655893 c -0.19177,0.192535 -0.45587,0.312642 -0.74569,0.312642 h -5.1e-4 l 5.1e-4,1.058334 a 2.1166666,2.1166666 0 0 0 1.49655,-0.620117 z"/><path fill="#fff" d="m 3.1765502,1.8520833 c -0.5748641,0 -1.0598836,0.4847278 -1.0598836,1.0588501 0,0.5741235 0.4850195,1.0578165 1.0598836,1.0578165 0.5748645,0 1.056783,-0.4816694 1.056783,-1.0578165 0,-0.5761442 -0.4819185,-1.0588501 -1.056783,-1.0588501 z m -5.167e-4,0.2645833 c 0.4311483,0 0.7927164,0.3616419 0.7927164,0.79375 0,0.4321104 -0.3615681,0.79375 -0.7927164,0.79375 -0.4311482,0 -0.7947836,-0.3631573 -0.7947836,-0.79375 0,-0.4305917 0.3636354,-0.79375 0.7947836,-0.79375 z"/><path fill="#fff" d="m 3.1760335,0.52916665 c -1.3173861,0 -2.38228352,1.06456845 -2.38228352,2.38124995 0,1.3166826 1.06489742,2.3812499 2.38228352,2.3812499 1.3173961,0 2.3802164,-1.0648713 2.3802164,-2.3812499 0,-1.3163775 -1.0628203,-2.38124995 -2.3802164,-2.38124995 z m -0.00103,0.26458333 A 2.1166666,2.1166666 0 0 1 5.2916665,2.9104166 2.1166666,2.1166666 0 0 1 3.1749999,5.0270832 2.1166666,2.1166666 0 0 1 1.0583333,2.9104166 2.1166666,2.1166666 0 0 1 3.1749999,0.79374998 Z"/></g></svg>)~"},
        {"an even blur on a filled shape under a turn of 30° and a uniform scale", kept,
         icon(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="0.5"/></filter><g transform="translate(12 12) rotate(30) scale(0.8) translate(-12 -12)"><path d="M12 12L20 8A9 9 0 0 1 21 14Z" fill="#123" filter="url(#f)"/><path d="M12 12L4 10L6 5Z" fill="#c33" filter="url(#f)"/></g>)~")},
        {"an even blur on a stroked shape under an eighth of a turn", "filter on something turned",
         icon(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="1"/></filter><g transform="rotate(45 12 12)"><rect x="8" y="6" width="8" height="12" fill="#c33" stroke="#123" stroke-width="1.5" filter="url(#f)"/></g>)~")},
        {"an even blur used under an eighth of a turn and unturned", "a blur used under two turns",
         icon(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="1"/></filter><rect x="2" y="2" width="6" height="9" fill="#c33" filter="url(#f)"/><g transform="rotate(45 15 15)"><rect x="12" y="10" width="6" height="9" fill="#c33" filter="url(#f)"/></g>)~")},
        // The shrunk find of noise in a symbol whose region passes its view box (1306-1412:
        // 744 pixels visibly at 256 px).
        {"noise in a symbol shown by a use of another width (1306-1412)", "a filter filling its region past a symbol's viewport",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f2"><feTurbulence baseFrequency="0.2"/></filter><symbol id="s1" viewBox="0,0 12 24"><path d="M12 24L0 0L0,0L0 2.4E1" filter="url(#f2)"/></symbol><use href="#s1" width="7"/></svg>)~"},
        // Near misses of a mask's default region across a curve (the box along the curve, not
        // its control points): the hunt's curve filled, unstroked, which the region's tenth
        // around its box holds; a curve stroked thinner than that tenth.
        {"a curve turned by a hair, filled under a mask in its box's units", nullptr,
         icon(R"~(<mask id="k1" maskContentUnits="objectBoundingBox"><ellipse ry="0.422" fill="#fff"/></mask><path d="M4.608 6.427C5.842 4.811 3.072 5.935 3.072 5.835" fill="#e0a030" mask="url(#k1)"/>)~")},
        {"a curve stroked within the tenth of its box a mask's region adds", nullptr,
         icon(R"~(<mask id="k1"><ellipse cx="24" cy="24" ry="11" stroke="#3366cc"/></mask><path d="M16.72 19.156C7.399 17.793 8.922 15.305 8.922 15.205" fill="#36c8" stroke="#36c8" stroke-width="0.5" mask="url(#k1)"/>)~")},
        // Near misses of a mask's default region cutting a mitred join's tip and a curve's
        // stroke (the hunt's 1456-1606 and 1467-567): the join bevelled, rounded, or under a
        // miter limit below its ratio (2.7); the curve's stroke within a tenth of its exact box
        // (0.75 unit, the tenth 0.81); the mask's content ending above the cut. Drawn alike at
        // 64, 256 and 1,024 px.
        {"a mask's default region beside a bevelled join", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><mask id="k1"><rect y="11" width="12" height="14" fill="#808080"/></mask><polyline points="20.132 6.9 11.284 18.029 20.01 16.772" stroke="currentColor" stroke-width="1.729" stroke-linejoin="bevel" mask="url(#k1)"/></svg>)~"},
        {"a mask's default region beside a round join", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><mask id="k1"><rect y="11" width="12" height="14" fill="#808080"/></mask><polyline points="20.132 6.9 11.284 18.029 20.01 16.772" stroke="currentColor" stroke-width="1.729" stroke-linejoin="round" mask="url(#k1)"/></svg>)~"},
        {"a mask's default region beside a join past its miter limit", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><mask id="k1"><rect y="11" width="12" height="14" fill="#808080"/></mask><polyline points="20.132 6.9 11.284 18.029 20.01 16.772" stroke="currentColor" stroke-width="1.729" stroke-miterlimit="2.5" mask="url(#k1)"/></svg>)~"},
        {"a mask's default region around a curve's stroke within a tenth of its box", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><mask id="k1"><rect y="9" width="11" height="9" stroke="#e0a030" stroke-width="3"/></mask><path d="M9.76 7.717C5.079 8.579 6.083 20.363 20.286 13.855" stroke="currentColor" stroke-width="1.5" mask="url(#k1)"/></svg>)~"},
        {"a mask's default region cutting a curve's stroke below the mask's content", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><mask id="k1"><rect y="9" width="11" height="6" fill="#fff"/></mask><path d="M9.76 7.717C5.079 8.579 6.083 20.363 20.286 13.855" stroke="currentColor" stroke-width="2.314" mask="url(#k1)"/></svg>)~"},
        // A pattern tile in user units whose height is a share of the picture (24 units here)
        // and whose view box of another aspect centres its content (1303-640: 15,213 pixels
        // visibly at 256 px). Near misses: the same view box aligned at the tile's corner, and
        // a tile a quarter of a 48-unit view box wide without a view box.
        {"a tile a share of the picture tall, its view box centred (1303-640)", "a pattern's view box of another aspect aligned off its corner",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="100%" viewBox="0 0 4 4"><circle r="2"/></pattern><rect width="35" height="18" fill="url(#p1)"/></svg>)~"},
        {"a tile a share of the picture tall, its view box at the corner", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="100%" viewBox="0 0 4 4" preserveAspectRatio="xMinYMin"><circle r="2"/></pattern><rect width="35" height="18" fill="url(#p1)"/></svg>)~"},
        {"a tile a quarter of the view box wide", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 48 48"><pattern id="p1" patternUnits="userSpaceOnUse" width="25%" height="16"><circle cx="6" cy="6" r="5"/></pattern><rect width="48" height="48" fill="url(#p1)"/></svg>)~"},
        // The same share painted inside a nested viewport, the pattern outside it: the engines
        // take the share of different viewports.
        {"a tile a share tall, painted in a nested viewport", "a pattern tile in shares of a nested viewport",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="50%"><circle cx="2" cy="2" r="2"/></pattern><svg width="12" height="12"><rect width="35" height="18" fill="url(#p1)"/></svg></svg>)~"},
        // A CSS shadow offset by half a unit: the canvas floors each offset to whole units
        // (0.5 draws no shadow; 960 pixels visibly at 256 px), blurred or not. Whole units,
        // blurred, alike.
        {"a CSS shadow offset by half a unit", "a CSS drop-shadow offset by a share of a unit",
         icon(R"~(<rect x="3" y="6" width="18" height="6" fill="#000" style="filter:drop-shadow(0 0.5px #c00)"/>)~")},
        {"a CSS shadow offset by a whole unit, blurred", kept,
         icon(R"~(<rect x="3" y="6" width="18" height="6" fill="#000" style="filter:drop-shadow(0 1px 0.5px #c00)"/>)~")},
        // An unblurred CSS shadow a pixel or less from what casts it, along a slanted sliver or
        // stroke: the engines cover the gap otherwise (1436-573: 60 pixels visibly at 256 px;
        // 1053-529: 44). The same shadow blurred by a quarter unit, alike.
        {"an unblurred CSS shadow of a filled sliver (1436-573)", "a CSS drop-shadow without blur",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><style>.r1{font-variant:normal;filter:drop-shadow(1px 1px #333)}</style><path d="M6.099 7.187L19.527 19.969L19.527 19.969L4.06 6.062" fill="#808080" class="r1"/></svg>)~"},
        {"an unblurred CSS shadow of slanted strokes (1053-529)", "a CSS drop-shadow without blur",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><style>.r1{shape-padding:0;clip-rule:evenodd;filter:drop-shadow(1px 1px #333)}</style><path d="M9.703 5.735L10.045 19.404M8.527 20.254L15.746 19.652" stroke="#333333" class="r1"/></svg>)~"},
        {"a filled sliver's CSS shadow blurred by a quarter unit", kept,
         icon(R"~(<path d="M6.099 7.187L19.527 19.969L19.527 19.969L4.06 6.062" fill="#808080" style="filter:drop-shadow(1px 1px 0.25px #333)"/>)~")},
        // So for a line drawn beside a filled triangle in one path, which the path's mean
        // width hid (1569-2367: 34 pixels visibly at 256 px; shadowed twice, 79). The line
        // stroked 2 wide, or a second triangle in its place, alike.
        {"an unblurred CSS shadow twice of a line beside a filled triangle", "a CSS drop-shadow without blur",
         icon(R"~(<path d="M18.713 4.613L8.785 7.671L11.246 20.132ZM18.713 4.613L4.417 6.446" stroke="#7f7f7f" style="filter:drop-shadow(1px 1px #333) drop-shadow(1px 1px #333)"/>)~")},
        {"an unblurred CSS shadow of a line stroked wider than it beside a filled triangle", kept,
         icon(R"~(<path d="M18.713 4.613L8.785 7.671L11.246 20.132ZM18.713 4.613L4.417 6.446" stroke="#7f7f7f" stroke-width="2" style="filter:drop-shadow(1px 1px #333)"/>)~")},
        {"an unblurred CSS shadow of two filled triangles", kept,
         icon(R"~(<path d="M18.713 4.613L8.785 7.671L11.246 20.132ZM4 14L10 14L7 22Z" stroke="#7f7f7f" style="filter:drop-shadow(1px 1px #333)"/>)~")},
        // A reflected or repeated radial gradient whose focal point lies a hair from its
        // circle: its rings shrink to nothing there, which the engines sample otherwise
        // (1415-1265, 0.6 % of the radius outside: 76 pixels visibly at 256 px; 0.7 % outside,
        // 2,285). 5 % of the radius inside or outside, alike.
        {"a reflected radial gradient focused a hair outside its circle (1415-1265)", "a radial gradient reflected or repeated, focused at its circle's edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><radialGradient id="g1" cx="-0.176" cy="0.56" r="0.366" fx="0.148" fy="0.385" spreadMethod="reflect"><stop/><stop offset="1" stop-color="#808080"/></radialGradient><rect width="19.2" height="19.2" fill="url(#g1)"/></svg>)~"},
        {"a repeated radial gradient focused 1 % of its radius outside its circle", "a radial gradient reflected or repeated, focused at its circle's edge",
         icon(R"~(<radialGradient id="g" cx="0.5" cy="0.5" r="0.3" fx="0.803" fy="0.5" spreadMethod="repeat"><stop/><stop offset="1" stop-color="#808080"/></radialGradient><rect width="19.2" height="19.2" fill="url(#g)"/>)~")},
        {"a repeated radial gradient focused 5 % of its radius inside its circle", kept,
         icon(R"~(<radialGradient id="g" cx="0.5" cy="0.5" r="0.3" fx="0.785" fy="0.5" spreadMethod="repeat"><stop/><stop offset="1" stop-color="#808080"/></radialGradient><rect width="19.2" height="19.2" fill="url(#g)"/>)~")},
        {"a reflected radial gradient focused 5 % of its radius outside its circle", kept,
         icon(R"~(<radialGradient id="g" cx="0.5" cy="0.5" r="0.3" fx="0.815" fy="0.5" spreadMethod="reflect"><stop/><stop offset="1" stop-color="#808080"/></radialGradient><rect width="19.2" height="19.2" fill="url(#g)"/>)~")},
        {"a padded radial gradient focused 1 % of its radius outside its circle", kept,
         icon(R"~(<radialGradient id="g" cx="0.5" cy="0.5" r="0.3" fx="0.803" fy="0.5"><stop/><stop offset="1" stop-color="#808080"/></radialGradient><rect width="19.2" height="19.2" fill="url(#g)"/>)~")},
        // Noise whose transparent pixels an alpha transfer raises: its colours where it is
        // almost transparent come out of each engine's rounding (1401-1742: 64 pixels visibly
        // at 256 px, 3,560 at 1,024). The same transfer without an intercept, alike.
        {"noise under an alpha transfer with an intercept (1401-1742)", "noise whose transparent pixels an alpha transfer raises",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" filterUnits="userSpaceOnUse"><feTurbulence baseFrequency="0.2"/><feComponentTransfer><feFuncA type="linear" slope="0.5" intercept="0.3"/></feComponentTransfer></filter><ellipse ry="9" filter="url(#f1)"/></svg>)~"},
        {"noise under an alpha transfer without an intercept", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1" filterUnits="userSpaceOnUse"><feTurbulence baseFrequency="0.2"/><feComponentTransfer><feFuncA type="linear" slope="0.5"/></feComponentTransfer></filter><ellipse ry="9" filter="url(#f1)"/></svg>)~"},
        // A radial gradient focused on its circle, within a hair (1470-1940, 0.016 % of the
        // radius outside: 48 pixels visibly at 256 px; 0.02 % inside at 40°: 6,779): the canvas
        // paints the half-plane of a focal point on the circle, whose edge librsvg places
        // otherwise. 0.05 % inside, alike.
        {"a radial gradient of one stop focused a hair outside its circle (1470-1940)", "a radial gradient focused on its circle",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><radialGradient id="g1" cx="0.712" cy="0.03" r="0.611" fx="0.271" fy="0.453"><stop/></radialGradient><rect y="-9.6" width="19.2" height="19.2" fill="url(#g1)"/></svg>)~"},
        {"a radial gradient focused 0.02 % of its radius inside its circle", "a radial gradient focused on its circle",
         icon(R"~(<radialGradient id="g" cx="0.5" cy="0.5" r="0.3" fx="0.729767370" fy="0.692797716"><stop/><stop offset="1" stop-color="#808080"/></radialGradient><rect width="19.2" height="19.2" fill="url(#g)"/>)~")},
        {"a radial gradient focused 0.05 % of its radius inside its circle", kept,
         icon(R"~(<radialGradient id="g" cx="0.5" cy="0.5" r="0.3" fx="0.729698426" fy="0.692739865"><stop/><stop offset="1" stop-color="#808080"/></radialGradient><rect width="19.2" height="19.2" fill="url(#g)"/>)~")},
        // A repeated gradient steps from its last colour back to its first where it starts
        // over; the engines place the step otherwise, the more so the longer its period
        // (1458-1610, a period of 13,440 units under a skew: 34 pixels visibly at 256 px). The
        // same gradient ending in its first colour, alike.
        {"a gradient repeated with a step every 13,440 units, skewed (1458-1610)", "a gradient repeated with a step",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g1" x2="700" gradientTransform="matrix(.88 -.297 .227 1.379 0,0)" spreadMethod="repeat"><stop/><stop offset="1" stop-color="#3366cc"/></linearGradient><rect width="19.2" height="19" fill="url(#g1)"/></svg>)~"},
        {"a gradient repeated without a step, skewed", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g1" x2="700" gradientTransform="matrix(.88 -.297 .227 1.379 0,0)" spreadMethod="repeat"><stop/><stop offset="0.5" stop-color="#3366cc"/><stop offset="1"/></linearGradient><rect width="19.2" height="19" fill="url(#g1)"/></svg>)~"},
        // Noise on a line lying wholly outside a nested viewport whose region reaches into it:
        // the canvas leaves the line out, region and all (1529-1702: 23,556 pixels visibly at
        // 256 px). The same line starting inside the viewport, alike.
        {"noise on a line wholly outside a nested viewport (1529-1702)", "wholly outside the picture",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feTurbulence baseFrequency="0.05 0.3"/></filter><svg width="22" height="23" viewBox="0 0 12 12"><line y1="15" x2="14" y2="700" filter="url(#f1)"/></svg></svg>)~"},
        {"noise on a line reaching into a nested viewport", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><filter id="f1"><feTurbulence baseFrequency="0.05 0.3"/></filter><svg width="22" height="23" viewBox="0 0 12 12"><line y1="5" x2="14" y2="700" filter="url(#f1)"/></svg></svg>)~"},
        // Lighting on a circle moved wholly out of a nested viewport by a group's or its own
        // transform, its region reaching into the viewport: the canvas leaves it out, librsvg
        // lights the region's strip (1628-1652: 5,550 pixels visibly at 256 px). Moved so that
        // the circle reaches into the viewport, alike.
        {"lighting on a circle moved out of a nested viewport by its own transform", "wholly outside the picture",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><filter id="f1" width="16"><feDiffuseLighting><feDistantLight/></feDiffuseLighting></filter><svg width="14" height="21"><circle r="2" transform="translate(-3,1)" filter="url(#f1)"/></svg></svg>)~"},
        // A colour matrix adding 0.3 to alpha over a green line sloped one in two: the line's
        // faintest edge pixels keep each engine's colour, raised to show (85 pixels visibly at
        // 256 px, as an alpha transfer's intercept). The same transfer of the line's alpha, or
        // one that raises no transparent pixel, alike.
        {"a colour matrix adding to alpha over a sloped line", "raising the transparent pixels of what it is given",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><filter id="f3"><feColorMatrix values="1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 0.5 0.3"/></filter><line x1="48" y2="24" stroke="#33aa55" filter="url(#f3)"/></svg>)~"},
        {"an alpha transfer raising the transparent pixels of a sloped line's alpha", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><filter id="f3"><feComponentTransfer in="SourceAlpha"><feFuncA type="linear" slope="0.5" intercept="0.3"/></feComponentTransfer></filter><line x1="48" y2="24" stroke="#33aa55" filter="url(#f3)"/></svg>)~"},
        {"an alpha transfer raising the transparent pixels of a sloped line in full channels", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><filter id="f3"><feComponentTransfer><feFuncA type="linear" slope="0.5" intercept="0.3"/></feComponentTransfer></filter><line x1="48" y2="24" stroke="#0f0" filter="url(#f3)"/></svg>)~"},
        {"an alpha transfer raising no transparent pixel of a sloped line", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><filter id="f3"><feComponentTransfer><feFuncA type="linear" slope="0.5"/></feComponentTransfer></filter><line x1="48" y2="24" stroke="#33aa55" filter="url(#f3)"/></svg>)~"},
        {"lighting on a circle moved into a nested viewport by a group", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><filter id="f1" width="16"><feDiffuseLighting><feDistantLight/></feDiffuseLighting></filter><svg width="14" height="21"><g transform="translate(-3,1)"><circle cx="4" r="2" filter="url(#f1)"/></g></svg></svg>)~"},
        // A round-capped dash ending where a line or a curve starts, by an offset or a dash
        // array in shares of the viewport: librsvg resolves the share a hair short and dots the
        // start (102 pixels visibly at 256 px). The same offset in user units, butt caps, or a
        // share that starts a dash there, drawn alike.
        {"a round-capped dash ending at a line's start by an offset in shares",
         "round-capped dashes in shares of a viewport",
         icon(R"~(<line x1="5" y1="3" x2="5" y2="20" stroke="#33aa55" stroke-linecap="round" stroke-dasharray="4" stroke-dashoffset="150%"/>)~")},
        {"a round-capped dash ending at a curve's start by dashes in shares",
         "round-capped dashes in shares of a viewport",
         icon(R"~(<path d="M5 3C9 8 9 14 5 20" fill="none" stroke="#33aa55" stroke-linecap="round" stroke-dasharray="16.66666666666667%" stroke-dashoffset="4"/>)~")},
        {"a round-capped dash ending at a line's start by an offset in user units", kept,
         icon(R"~(<line x1="5" y1="3" x2="5" y2="20" stroke="#33aa55" stroke-linecap="round" stroke-dasharray="4" stroke-dashoffset="36"/>)~")},
        {"a butt-capped dash ending at a line's start by an offset in shares", kept,
         icon(R"~(<line x1="5" y1="3" x2="5" y2="20" stroke="#33aa55" stroke-dasharray="4" stroke-dashoffset="150%"/>)~")},
        {"a round-capped dash starting at a line's start by an offset in shares", kept,
         icon(R"~(<line x1="5" y1="3" x2="5" y2="20" stroke="#33aa55" stroke-linecap="round" stroke-dasharray="4" stroke-dashoffset="133.3333%"/>)~")},
        // A rectangle filled and stroked along a nested viewport's top edge, 42.7 px down at
        // 256 px: librsvg clips fill and stroke apart, and the fill shows through the edge's
        // pixels (42 pixels visibly; the edge at a third to two thirds of a pixel or whole drew
        // alike). Unfilled, unstroked, or with its side a quarter of a unit inside the viewport
        // or across its edge, alike.
        {"a rectangle filled and stroked along a nested viewport's edge", "filled and stroked along a nested viewport's edge",
         icon(R"~(<svg x="4" y="4" width="8" height="8" viewBox="0 0 4 4"><rect x="1" width="2" height="2" stroke="#e0a030" stroke-width="0.5"/></svg>)~")},
        {"a rectangle stroked along a nested viewport's edge", kept,
         icon(R"~(<svg x="4" y="4" width="8" height="8" viewBox="0 0 4 4"><rect x="1" width="2" height="2" fill="none" stroke="#e0a030" stroke-width="0.5"/></svg>)~")},
        {"a rectangle filled along a nested viewport's edge", kept,
         icon(R"~(<svg x="4" y="4" width="8" height="8" viewBox="0 0 4 4"><rect x="1" width="2" height="2" fill="#e0a030"/></svg>)~")},
        {"a triangle filled and stroked a quarter of a unit inside a nested viewport's edges", kept,
         icon(R"~(<svg x="4" y="4" width="8" height="8" viewBox="0 0 4 4"><polygon points="3.75 4 3.75 0.25 0 0.25" stroke="#e0a030"/></svg>)~")},
        {"a triangle filled and stroked across a nested viewport's edges", kept,
         icon(R"~(<svg x="4" y="4" width="8" height="8" viewBox="0 0 4 4"><polygon points="4.25 4 4.25 -0.25 0 -0.25" stroke="#e0a030"/></svg>)~")},
        // Shares of a viewport in what a symbol draws, the use giving it another size than the
        // viewport it stands in: the page measures them in the use's size, librsvg in the viewport
        // around the use (a dash array of 10 % inside, an offset of 10 % passed on by the use, at
        // half the size: 1,068 and 1,344 pixels visibly at 256 px). At the viewport's own size,
        // or in a nested viewport, alike.
        {"a dash array in shares inside a symbol drawn at half the size",
         "shares of a viewport in a symbol drawn at another size",
         icon(R"~(<symbol id="s" stroke="#36c" stroke-width="2" stroke-dasharray="10%"><path d="M1 6H11"/></symbol><use xlink:href="#s" width="12" height="12"/>)~")},
        {"a dash offset in shares passed to a symbol drawn at half the size",
         "shares of a viewport in a symbol drawn at another size",
         icon(R"~(<symbol id="s" stroke="#36c" stroke-width="2" stroke-dasharray="2"><path d="M1 6H11"/></symbol><use xlink:href="#s" width="12" height="12" stroke-dashoffset="10%"/>)~")},
        {"a dash array in shares inside a symbol drawn at the root's size", kept,
         icon(R"~(<symbol id="s" stroke="#36c" stroke-width="2" stroke-dasharray="10%"><path d="M1 6H11"/></symbol><use xlink:href="#s" width="24" height="24"/>)~")},
        {"a stroke width in shares passed to a symbol drawn at the root's size", kept,
         icon(R"~(<symbol id="s" stroke="#36c"><path d="M4 6H8"/></symbol><use xlink:href="#s" stroke-width="20%"/>)~")},
        {"a stroke width in shares passed to a symbol drawn at its nested viewport's size", kept,
         icon(R"~(<svg width="12" height="12"><symbol id="s" stroke="#36c"><path d="M2 3H5"/></symbol><use xlink:href="#s" width="12" height="12" stroke-width="20%"/></svg>)~")},
        // A fill wholly outside a nested viewport along its edge under a quarter turn, as the
        // same fill under no turn (42 pixels visibly at 256 px). A tenth of a unit off the
        // edge or across it, alike.
        {"a fill turned a quarter outside a nested viewport along its edge",
         "a filled shape outside a nested viewport along its edge",
         icon(R"~(<svg x="2" y="2" width="8" height="8"><path d="M4 0L0 0L4 4" fill="#c33" transform="rotate(90)"/></svg>)~")},
        {"a fill turned a quarter outside a nested viewport a tenth off its edge", kept,
         icon(R"~(<svg x="2" y="2" width="8" height="8"><path d="M4 0.1L0 0.1L4 4" fill="#c33" transform="rotate(90)"/></svg>)~")},
        {"a fill turned a quarter across a nested viewport's edge", kept,
         icon(R"~(<svg x="2" y="2" width="8" height="8"><path d="M4 -0.5L0 -0.5L4 4" fill="#c33" transform="rotate(90)"/></svg>)~")},
        // A line ending on a nested viewport's edge from outside (raster_viewport_edges.h), its
        // end round or cut aslant, or one along an edge that is the picture's own: alike.
        {"a round-capped line ending on a nested viewport's edge from outside", kept,
         icon(R"~(<svg x="2" y="2" width="8" height="8" viewBox="0 0 4 4"><line x1="20" y1="2" x2="4" y2="2" stroke="#36c" stroke-width="1.5" stroke-linecap="round"/></svg>)~")},
        {"a line ending aslant on a nested viewport's edge from outside", kept,
         icon(R"~(<svg x="2" y="2" width="8" height="8" viewBox="0 0 4 4"><line x1="10" y1="-4" x2="4" y2="2" stroke="#36c" stroke-width="1.5"/></svg>)~")},
        {"a line outside a nested viewport along its edge on the picture's edge", kept,
         icon(R"~(<svg width="8" height="8" viewBox="0 0 4 4"><line y1="-0.5" x2="4" y2="-0.5" stroke="#36c"/></svg>)~")},
        // A dash starting a thousandth of a unit past a rectangle's corner: one engine joins it
        // to the corner, the other not (28 pixels visibly at 256 px, 461 at 1,024 px; two
        // thousandths parts at 256 px, three under a tenth of a scale). A thousandth before the
        // corner, or five past it, alike.
        {"a dash starting a thousandth past a corner", "a hair past a corner",
         icon(R"~(<rect x="2" y="3" width="12.366" height="10" fill="none" stroke="#808080" stroke-dasharray="2 1" stroke-dashoffset="-0.367"/>)~")},
        {"a dash ending a thousandth past a corner", "a hair past a corner",
         icon(R"~(<rect x="2" y="3" width="12.366" height="10" fill="none" stroke="#808080" stroke-dasharray="2 1" stroke-dashoffset="1.633"/>)~")},
        {"a dash starting a thousandth before a corner", kept,
         icon(R"~(<rect x="2" y="3" width="12.366" height="10" fill="none" stroke="#808080" stroke-dasharray="2 1" stroke-dashoffset="-0.365"/>)~")},
        {"a dash starting five thousandths past a corner", kept,
         icon(R"~(<rect x="2" y="3" width="12.366" height="10" fill="none" stroke="#808080" stroke-dasharray="2 1" stroke-dashoffset="-0.371"/>)~")},
        // A dashed circle centred on the picture's bottom edge, so that it starts on the edge and
        // its first dash runs out of the picture: librsvg draws a line of it along the last row
        // (the hunt's 1970-1975, 39 pixels visibly at 256 px). Starting on the top edge, running
        // in, or a tenth of a unit above the edge, alike.
        {"a dashed circle starting on the picture's edge, running out (1970-1975)", "leaving the picture at its start",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><circle cy="12" r="10.596" fill="#7f7f7f" stroke="#e0a030" stroke-width="4" stroke-dasharray="0.5,3"/></svg>)~"},
        {"a dashed circle starting on the picture's edge, running in", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-12 -12 24 24" width="24" height="24"><circle cy="-12" r="10.596" fill="#7f7f7f" stroke="#e0a030" stroke-width="4" stroke-dasharray="0.5,3"/></svg>)~"},
        {"a dashed circle starting a tenth of a unit above the picture's edge", kept,
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-12 -12 24 24" width="24" height="24"><circle cy="11.9" r="10.596" fill="#7f7f7f" stroke="#e0a030" stroke-width="4" stroke-dasharray="0.5,3"/></svg>)~"},
        // Noise on a line whose box touches a nested viewport's or the picture's edge from outside
        // (a corner, or a side), its region reaching in: the canvas leaves it out, region and
        // all, as for a line wholly outside (1959-88: 349 pixels visibly at 256 px; a rectangle
        // along a group's corner, 888). The line reaching a tenth of a unit in, alike.
        {"noise on a rectangle touching the picture's corner from outside, in a group", "wholly outside the picture",
         icon(R"~(<filter id="f1" height="16"><feTurbulence baseFrequency="0.2"/></filter><g><rect x="-9" y="-2" width="9" height="2" filter="url(#f1)"/></g>)~")},
        {"noise on a line reaching a tenth of a unit into a nested viewport", kept,
         icon(R"~(<filter id="f1" height="16"><feTurbulence baseFrequency="0.2"/></filter><svg width="20" height="9"><line x1="0.1" y1="0.1" x2="-9" y2="-2" filter="url(#f1)"/></svg>)~")},
        // So in a nested viewport whose overflow is visible, stroked wholly left of the picture
        // (the hunt's 1959-88 as found: 10,427 pixels visibly at 256 px); its stroke reaching a
        // unit into the picture, alike.
        {"noise on a line left of the picture in a viewport whose overflow is visible", "wholly outside the picture",
         icon(R"~(<filter id="f1" filterUnits="userSpaceOnUse" x="-2" y="-2" width="28" height="16"><feTurbulence baseFrequency="0.2"/></filter><svg width="20" height="9" viewBox="0 0 24 12" overflow="visible"><line x1="-6" y1="16" x2="-9" y2="-2" stroke="#000" stroke-width="4" filter="url(#f1)"/></svg>)~")},
        {"noise on a line reaching into the picture from a viewport whose overflow is visible", kept,
         icon(R"~(<filter id="f1" filterUnits="userSpaceOnUse" x="-2" y="-2" width="28" height="16"><feTurbulence baseFrequency="0.2"/></filter><svg width="20" height="9" viewBox="0 0 24 12" overflow="visible"><line x1="-1" y1="16" x2="-2" y2="-2" stroke="#000" stroke-width="4" filter="url(#f1)"/></svg>)~")},
        // Noise through a discrete transfer: each engine's noise lands on the other side of a
        // step in many pixels (1926-2940: 52 pixels visibly at 256 px; any step seen parting at
        // 1,024 px). Through a table, a line or a gamma function, alike at 64-1,024 px.
        {"noise over an arc through a discrete alpha transfer", "noise through a discrete transfer",
         icon(R"~(<filter id="f4" filterUnits="userSpaceOnUse"><feTurbulence baseFrequency="0.2"/><feComponentTransfer><feFuncA type="discrete" tableValues="0 1 1"/></feComponentTransfer></filter><path d="M26.475 32.223A8 6 83.133 1 0 30.989 -5.622" filter="url(#f4)"/>)~")},
        {"noise over an arc through a table transfer", kept,
         icon(R"~(<filter id="f4" filterUnits="userSpaceOnUse"><feTurbulence baseFrequency="0.2"/><feComponentTransfer><feFuncR type="table" tableValues="0 1 1"/></feComponentTransfer></filter><path d="M26.475 32.223A8 6 83.133 1 0 30.989 -5.622" filter="url(#f4)"/>)~")},
        // Noise moved by a transform's shift: the engines lay its lattice otherwise off whole
        // pixels (1931-1803: 196 pixels visibly at 256 px; a shift of a unit, 2.67 px at 64 px,
        // 120). Scaled alone, alike at 64 and 256 px.
        {"noise moved by a shift", "noise moved by a transform's shift",
         icon(R"~(<filter id="f1" filterUnits="userSpaceOnUse"><feTurbulence baseFrequency="2"/></filter><g transform="translate(1 1)" filter="url(#f1)"><polyline points="17 5 19 14 16 7"/></g>)~")},
        {"noise scaled", kept,
         icon(R"~(<filter id="f1" filterUnits="userSpaceOnUse"><feTurbulence baseFrequency="2"/></filter><g transform="scale(0.895)" filter="url(#f1)"><polyline points="17 5 19 14 16 7"/></g>)~")},
        // A fill or stroke by a url, or a filter of urls or functions, marked !important:
        // librsvg drops the declaration (the default black fill, the attribute's or a lesser
        // rule's paint or filter), the page applies it. With a fallback colour after the url,
        // a filter of none, or on a clip path or mask, librsvg reads it.
        {"a gradient fill marked !important in a style attribute", "marked !important",
         icon(vertical + R"~(<rect x="4" y="4" width="16" height="16" fill="#2a7" style="fill:url(#g) !important"/>)~")},
        {"a stroke of a missing server marked !important in a sheet, over a colour", "marked !important",
         icon(R"~(<style>.a{stroke:url( '#none' )!IMPORTANT}</style><rect x="4" y="4" width="16" height="16" fill="none" stroke-width="3" class="a" style="stroke:#2a7"/>)~")},
        {"a filter marked !important", "marked !important",
         icon(R"~(<filter id="f"><feFlood flood-color="#c33"/></filter><rect x="4" y="4" width="16" height="16" fill="#2a7" style="filter:url(#f) !important"/>)~")},
        {"a filter function marked !important over a class rule's", "marked !important",
         icon(R"~(<style>.b{filter:opacity(.5)}</style><rect x="4" y="4" width="16" height="16" fill="#2a7" class="b" style="filter:drop-shadow(2px 2px 0 #000)!important"/>)~")},
        {"a filter of none marked !important over a class rule's", kept,
         icon(R"~(<style>.b{filter:opacity(.5)}</style><rect x="4" y="4" width="16" height="16" fill="#2a7" class="b" style="filter:none !important"/>)~")},
        // Lists librsvg reads on past their last item too: dashes and a paint order.
        {"dashes marked !important in a class rule", "marked !important",
         icon(R"~(<style>.d{stroke-dasharray:2,1 !important}</style><path d="M4 4L20 6L6 20" fill="none" stroke="#36c" stroke-width="3" class="d"/>)~")},
        {"a paint order marked !important", "marked !important",
         icon(R"~(<path d="M4 4L20 6L6 20" fill="#2a7" stroke="#36c" stroke-width="3" style="paint-order:stroke fill!important"/>)~")},
        {"no dashes marked !important over dashes", kept,
         icon(R"~(<path d="M4 4L20 6L6 20" fill="none" stroke="#36c" stroke-width="3" stroke-dasharray="4 2" style="stroke-dasharray:none !important"/>)~")},
        {"a missing server and its fallback marked !important", kept,
         icon(R"~(<rect x="4" y="4" width="16" height="16" style="fill:url(#none) #2a7 !important"/>)~")},
        {"a clip path and a mask marked !important", kept,
         icon(R"~(<clipPath id="c"><circle cx="12" cy="12" r="7"/></clipPath><mask id="k"><rect width="24" height="14" fill="#fff"/></mask><style>rect{mask:url(#k) !important}</style><rect x="4" y="4" width="16" height="16" fill="#2a7" style="clip-path:url(#c) !important"/>)~")},
        // The corner of 3107-381 across its closing hair (both engines drop the hair and join
        // the corner, one judging the limit in the path's units): drawn within the limit of
        // 4 by an uneven stretch or a skew (ratios drawn 3.91, 3.70 and 3.92), 20, 16 and 20
        // pixels visibly at 64 px, 342, 277 and 324 at 256 (stretched 1.07 times, 3.998: 20 and
        // 334). Near misses alike at 16 to 256 px: stretched 1.04 times (4.09 drawn), under
        // limits of 3.5 and 4.5 (the same join in either measure), joined round.
        {"a sharp corner closed by a hair, stretched 1.1 times as tall", "a stretch moves across the miter limit",
         hairClosedSharpCorner("scale(1 1.1)")},
        {"a sharp corner closed by a hair, stretched 0.85 times as wide", "a stretch moves across the miter limit",
         hairClosedSharpCorner("scale(0.85 1)")},
        {"a sharp corner closed by a hair, skewed 10°", "a stretch moves across the miter limit",
         hairClosedSharpCorner("skewX(-10)")},
        {"a sharp corner closed by a hair, stretched 1.04 times as tall", kept, hairClosedSharpCorner("scale(1 1.04)")},
        {"a sharp corner closed by a hair under a limit of 3.5", kept,
         hairClosedSharpCorner("scale(1 1.2)", R"~(stroke-miterlimit="3.5")~")},
        {"a sharp corner closed by a hair under a limit of 4.5", kept,
         hairClosedSharpCorner("scale(1 1.2)", R"~(stroke-miterlimit="4.5")~")},
        {"a sharp corner closed by a hair joined round", kept,
         hairClosedSharpCorner("scale(1 1.2)", R"~(stroke-linejoin="round")~")},
    };
}

// Structures whose route is decided per image, as a document with the sizes (px) at which
// it stays with librsvg and those at which it goes to the web engine. Shared like the cases
// above: the drawn test sees each unlike at its first web size among 64, 256 and 1,024 px
// and alike at its librsvg sizes among them.
struct SizedStructureCase {
    const char* name;
    std::string svg;
    std::vector<int> nativeSizes, webSizes;
};

// A band along an arch, `width` units thick, in a 24-unit icon.
inline std::string archBand(double width)
{
    const auto n = [](double v) {
        char text[32];
        return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
    };
    return "M3 16C3 6 21 6 21 16L" + n(21 - width) + " 16C" + n(21 - width) + " " + n(6 + 1.3 * width) + " " +
           n(3 + width) + " " + n(6 + 1.3 * width) + " " + n(3 + width) + " 16Z";
}

// The loop of closingHair() leaving its start downwards: the hair's join with the last
// curve turns 138°, its join with the first curve 48°.
inline std::string oneJoinSpiking(const char* attributes = "")
{
    return structureIcon(
        std::string(
            R"~(<path d="M12 7C12 9 7 9.2385 7 12C7 14.7615 9.2385 17 12 17C14.7615 17 17 14.7615 17 12C17 9.2385 14.7615 7 11.9999851 6.99998662Z" fill="none" stroke="#c33" stroke-width="4")~") +
        attributes + "/>");
}

// A rounded square (corners of 0.3 unit) stroked about a unit wide, in relative data whose
// sum closes exactly in double precision but 1.9e-6 unit back along its top side in single
// (elementary's preferences-desktop), seen 5 units wide: the page notches the corner where
// it closes from 256 px; librsvg's.
inline std::string closedInSinglePrecision()
{
    return R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="4.5 22.5 5 5"><path d="m 8.206706,23.492713 h -2.413411 c -0.166522,0 -0.300581,0.13406 -0.300581,0.300581 v 2.413411 c 0,0.166522 0.134059,0.300581 0.300581,0.300581 h 2.413411 c 0.166521,0 0.300581,-0.134059 0.300581,-0.300581 v -2.413411 c 0,-0.166521 -0.13406,-0.300581 -0.300581,-0.300581 z" fill="#eee" stroke="#36c" stroke-width="0.98542714"/></svg>)~";
}

// A 24-unit icon filled by a pattern of `tile`-unit square tiles, each holding path `d`
// stroked `width` wide.
inline std::string tiledStroke(const char* tile, const char* d, const char* width)
{
    return structureIcon(std::string(R"~(<pattern id="p" patternUnits="userSpaceOnUse" width=")~") + tile +
                         R"~(" height=")~" + tile + R"~("><path d=")~" + d + R"~(" stroke="#000" stroke-width=")~" + width +
                         R"~("/></pattern><rect width="24" height="24" fill="url(#p)"/>)~");
}

// The triangle of the hunt's 3109-436, closed by a hair between mitred joins (its data far
// from the origin, as written: moved nearer, the data closes otherwise), in a 16-unit icon's
// defs as the path "p": `defs` holds it ("%" standing for the path; the path alone when
// empty), and `drawn` draws it through a use.
inline std::string hairClosedTriangle(const std::string& defs, const std::string& drawn)
{
    const std::string path =
        R"~(<path id="p" transform="translate(0 -1036)" d="m 13.203 1042.345 c -2.732 -0.124 -8.195 -0.372 -10.927 -0.496 c 1.704 -0.906 5.111 -2.717 6.814 -3.622 c 1.028 1.029 3.084 3.088 4.113 4.118z"/>)~";
    std::string held = defs.empty() ? path : defs;
    if (const std::size_t at = held.find('%'); at != std::string::npos)
        held.replace(at, 1, path);
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" height="16"><defs>)" +
           held + "</defs>" + drawn + "</svg>";
}

// 64 curves 0.2 unit long on a grid 3 units apart, each joined at a corner to a line, its
// end turned 120° by a hair of 3 % of it, stroked half a unit wide.
inline std::string hairTurnedCorners()
{
    std::string d;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            d += "M" + std::to_string(1 + 3 * i) + ".3 " + std::to_string(1 + 3 * j) + ".66l.2-.16c.06-.07.205-.0033.2 0l.18-.18";
    return R"~(<path d=")~" + d + R"~(" fill="none" stroke="#000" stroke-width="0.5"/>)~";
}

inline std::vector<SizedStructureCase> sizedStructureCases()
{
    const auto icon = structureIcon;
    // Each shape in a group clipped by the shape's own outline, the clip given in a style:
    // librsvg is handed such a clip as it is, and the measures of its edges and width decide.
    const auto selfClipped = [](const std::string& d) {
        return R"~(<clipPath id="c"><path d=")~" + d + R"~("/></clipPath><g style="clip-path:url(#c)"><path d=")~" + d +
               R"~(" fill="#333"/></g>)~";
    };
    // As PDF imports write it, the clip an attribute: librsvg is handed a mask of the outline
    // while a shape so clipped spans less than a few pixels (raster_editor_files.h).
    const auto maskedSelfClipped = [](const std::string& d) {
        return R"~(<clipPath id="c"><path d=")~" + d + R"~("/></clipPath><g clip-path="url(#c)"><path d=")~" + d +
               R"~(" fill="#333"/></g>)~";
    };
    return {
        // A join declared in a style attribute beats the attribute written after it: mitred
        // (the hunt's 3103-969, a far layer's spike past the picture's corner: 260 pixels
        // visibly at 256 px), as when written as the attribute alone.
        {"a miter join declared over a round attribute",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><g transform="translate(0,-1004)"><path d="m 4.970115,1014.923152 c -5.268159,-2.383836 -15.804478,-7.151508 -21.072637,-9.535344 c 3.762448,-4.301979 11.287344,-12.905937 15.049792,-17.207917 1.505711,6.685815 4.517134,20.057446 6.022845,26.743261z" stroke="#f0f" stroke-width="4.5" style="stroke-linejoin:miter" stroke-linejoin="round"/></g></svg>)~",
         {}, {256}},
        // The same spike mitred by a rule that wins by its selector over a later one
        // (the hunt's 3101-717: `.st10.st11` over `.st10`), and the near miss the other way.
        {"a miter join by the more specific of two rules",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><style>.j.k{stroke-linejoin:miter}.j{stroke-linejoin:round}</style><g transform="translate(0,-1004)"><path d="m 4.970115,1014.923152 c -5.268159,-2.383836 -15.804478,-7.151508 -21.072637,-9.535344 c 3.762448,-4.301979 11.287344,-12.905937 15.049792,-17.207917 1.505711,6.685815 4.517134,20.057446 6.022845,26.743261z" stroke="#f0f" stroke-width="4.5" class="j k"/></g></svg>)~",
         {}, {256}},
        {"a round join by the more specific of two rules",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><style>g path.j{stroke-linejoin:round}.j{stroke-linejoin:miter}</style><g transform="translate(0,-1004)"><path d="m 4.970115,1014.923152 c -5.268159,-2.383836 -15.804478,-7.151508 -21.072637,-9.535344 c 3.762448,-4.301979 11.287344,-12.905937 15.049792,-17.207917 1.505711,6.685815 4.517134,20.057446 6.022845,26.743261z" stroke="#f0f" stroke-width="4.5" class="j"/></g></svg>)~",
         {64, 256, 1024}, {}},
        {"a round join declared over a miter attribute",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><g transform="translate(0,-1004)"><path d="m 4.970115,1014.923152 c -5.268159,-2.383836 -15.804478,-7.151508 -21.072637,-9.535344 c 3.762448,-4.301979 11.287344,-12.905937 15.049792,-17.207917 1.505711,6.685815 4.517134,20.057446 6.022845,26.743261z" stroke="#f0f" stroke-width="4.5" style="stroke-linejoin:round" stroke-linejoin="miter"/></g></svg>)~",
         {64, 256, 1024}, {}},
        // A filled cubic looping back across its chord, a sliver 0.11 unit wide on average
        // (its area along the curve, not the chord's), in a 4-unit tile: 1.2 px in a 42.7-px
        // tile at 256 px (1950-1733: 66 pixels visibly), 4.7 px at 1,024 px, alike.
        {"a filled cubic sliver in a tile not whole in pixels (1950-1733)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p3" patternUnits="userSpaceOnUse" width="4" height="4"><path d="M2.628 2.54C0.803 2.35 3.167 2.243 2.939 2.642"/></pattern><rect width="19" height="19" fill="url(#p3)"/></svg>)~",
         {1024},
         {256}},
        // The default mask region cutting round caps' tips 0.05 unit deep (0.53 px at 256 px).
        {"the default mask region cutting round caps' tips",
         icon(R"~(<mask id="k"><rect width="24" height="24" fill="#fff"/></mask><polyline points="10 10 12 14 14 10" fill="none" stroke="#c33" stroke-width="0.9" stroke-linecap="round" mask="url(#k)"/>)~"),
         {16, 64}, {256, 1024}},
        // A closed loop of cubics whose last point lies a hair from its start, under a stroke
        // 4 units wide (43 px at 256 px): the page mitres the hair's joins into a spike.
        {"a closing hair between mitred curves", closingHair("2e-05", ""), {64}, {256, 1024}},
        // A mitred corner a marker's or mask's placement moves across the miter limit parts once
        // its tip spans some pixels: a marker set on a group around a path under skewY(-26) (a
        // corner of ratio 2.65 at 4.09: 3 pixels visibly at 64 px, 59 at 256), and a marker
        // whose view box is stretched 0.6 × 0.4 (3.16 at 4.35), stroked half a unit of its view
        // box wide (4 pixels at 256 px, 86 at 1,024).
        {"a marker a group sets, its corner moved across the miter limit by the path's skew", icon(R"~(<marker id="m1" markerWidth="6" markerHeight="6" style="overflow:visible"><polygon points="1.408 1.214 2.086 2.021 0.682 2.339" stroke="#36c"/></marker><g style="marker-end:url(#m1)"><path d="M4 4L12 10" transform="skewY(-26)"/></g>)~"),
         {16, 64}, {256, 1024}},
        {"a thin marker's corner its stretched view box moves across the miter limit", icon(R"~(<marker id="m1" markerWidth="6" markerHeight="4" viewBox="0 0 1E1 10" preserveAspectRatio="none"><polygon points="2,5 2 8 6,8" stroke="currentColor" stroke-width="0.5"/></marker><path d="M 19 5 H11 V 15 H 7 Z" marker-start="url(#m1)"/>)~"), {64, 256}, {1024}},
        {"a closing segment of a thousandth of the stroke's width", closingHair("0.004", ""), {64}, {256, 1024}},
        // One join of the hair sharp, the other blunt: the page spikes the sharp one.
        {"a closing hair whose join with the last curve alone spikes", oneJoinSpiking(), {64}, {128, 256, 1024}},
        // Elementary's edit-clear (24)'s handle highlight as the file writes it: its hair's
        // joins spike at 34° between curves that run on straight (from a 12-px stroke).
        {"a closing hair spiking at 34° between curves",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="none" stroke="#000" d="m 17.578054,1.5621796 c -0.736891,0.00954 -1.264014,0.3293179 -1.821071,1.0059203 -0.557057,0.6766024 -1.055877,1.7117493 -1.460138,2.8198749 -0.404261,1.1081255 -0.728686,2.2819413 -1.033581,3.3145899 -0.145459,0.4926574 -0.263553,0.9423715 -0.410151,1.3522203 l 0.246091,0.09894 c 0.947662,-1.4068532 2.488015,-3.3194221 3.69136,-5.2769586 0.681057,-1.1079071 1.171833,-2.165678 1.263265,-2.7539129 0.04572,-0.2941175 -0.0054,-0.4260185 -0.01641,-0.4452435 -0.0097,-0.016893 -0.0594,-0.047291 -0.24609,-0.098943 -0.0658,-0.00415 -0.126325,-0.017616 -0.213279,-0.016491 z"/></svg>)~",
         {64, 256}, {1024}},
        // A triangle's corner of 30° closed by a hair turned back 169° from the side before it:
        // librsvg mitres the corner, the page bevels the hair's sharp join (unlike from 5.3 px
        // of stroke, 128 px here). The same corner closed by a hair along its last side joins
        // as librsvg does.
        {"a corner closed by a hair the page bevels",
         icon(R"~(<path fill="none" stroke="#000" d="M12,12 L19,12 L18.062159033,8.500006840 L11.999981206,12.000006840 Z"/>)~"),
         {64}, {256, 1024}},
        {"a corner closed by a hair along its last side",
         icon(R"~(<path fill="none" stroke="#000" d="M12,12 L19,12 L15.49998,5.937822174 L11.99998,12 Z"/>)~"),
         {64, 256, 1024}, {}},
        // A corner of 25° that librsvg bevels (beyond the limit of 4), closed by a hair turned
        // back 4° along the side before it: the page joins neither side there, and they part by
        // librsvg's bevel alone, from a 32-px stroke (alike at 24 px, 11 pixels: 384 px here).
        // The same hair turned 40°, which the page joins about, parts from 12 px (192 px here).
        {"a corner librsvg bevels closed by a hair turned back along its last side",
         icon(R"~(<path fill="none" stroke="#000" stroke-width="1.5" d="M6,6 L20,6 L16.875693,11.071419 L5.999912538,5.999951519 Z"/>)~"),
         {64, 256, 384}, {512, 1024}},
        {"a corner librsvg bevels closed by a hair turned 40°",
         icon(R"~(<path fill="none" stroke="#000" stroke-width="1.5" d="M6,6 L20,6 L16.875693,11.071419 L5.999957738,5.999909369 Z"/>)~"),
         {64}, {192, 256, 1024}},
        // A spike of 14° at the hair beside a right angle, under a miter limit of 10: unlike
        // from 3.3 px of stroke (80 px here).
        {"a sharp spike at a hair beside a corner",
         icon(R"~(<path fill="none" stroke="#000" stroke-miterlimit="10" d="M12,12 L19,12 L12.000019487,5.000004499 L12.000019487,12.000004499 Z"/>)~"),
         {}, {256, 1024}},
        // A bit of a curve at a stroke's start, far shorter than the width (elementary's
        // audio-headset, seen 12 units wide): the start's direction parts from a 40-px stroke
        // (alike at 20 and 27 px: 192 and 256 px here).
        {"a bit of a curve setting a stroke's start",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="50 60 12 12"><g transform="matrix(1.25,0,0,-1.25,0,80)"><path transform="translate(42.0488,9.3711)" d="m 0,0 c 0.001,0 0.001,0 0.001,0.001 0.918,1.035 3.054,6.228 5.134,12.587 2.258,6.898 3.633,12.676 3.194,13.33" fill="none" stroke="#231f20"/></g></svg>)~",
         {64, 128, 192}, {384, 1024}},
        // The same spike painted faintly (elementary's contact-new strokes its at 5 %), and
        // under a style's opacity that wins over a faint attribute.
        {"a spiking closing hair at 12 % opacity", oneJoinSpiking(R"~( opacity="0.12")~"), {64, 256, 1024}, {}},
        {"a spiking closing hair at half the stroke's opacity", oneJoinSpiking(R"~( stroke-opacity="0.5")~"), {64},
         {256, 1024}},
        {"a spiking closing hair under a style's opacity of 0.4 over an attribute's 0.05",
         oneJoinSpiking(R"~( opacity="0.05" style="opacity:.4")~"), {64}, {256, 1024}},
        // A 1e-6 hair in double that is 2.7e-6 long and diagonal in single (a highlight of
        // elementary's document-revert): its second join spikes.
        {"a highlight closing a hair off in single precision",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="11.78 15.5 8 8"><path d="M 15.776577,19.499522 C 18.204253,16.656335 16.681014,9.2327401 8.62462,9.7835896 L 8.5395,6.6329403 2.198697,11.546959 8.5395,16.417623 l 0,-2.902512 c 7.70931,-0.744941 7.962298,4.835058 7.237078,5.984411 z" fill="none" stroke="#c80" stroke-width="0.96392483" stroke-miterlimit="7"/></svg>)~",
         {64, 128}, {512, 1024}},
        // The mirrored highlight: 1e-6 off in double, closed exactly in single.
        {"a highlight closing exactly in single precision",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="9.06 13.26 4 4"><path d="M 11.06141,15.258273 C 9.304558,13.199411 10.836393,7.8236994 16.456473,8.5590324 l 0.0616,-2.197396 4.369328,3.137879 -4.369328,3.0644276 v -2.059765 c -6.167442,-0.329165 -5.981488,3.921804 -5.456662,4.754095 z" fill="none" stroke="#c80" stroke-width="0.96392483" stroke-miterlimit="7"/></svg>)~",
         {64, 256, 1024}, {}},
        {"a thin band clipped by its own outline", icon(selfClipped(archBand(0.3))), {1024}, {16, 64, 256}},
        {"a wide band clipped by its own outline", icon(selfClipped(archBand(4))), {256, 1024}, {16, 64}},
        {"a thin band clipped by its own outline on the shape itself",
         icon(R"~(<clipPath id="c"><path d=")~" + archBand(0.3) + R"~("/></clipPath><path d=")~" + archBand(0.3) +
              R"~(" fill="#333" style="clip-path:url(#c)"/>)~"),
         {1024}, {16, 64, 256}},
        {"a sliver of no width clipped by its own outline", icon(selfClipped(archBand(0.001))), {16, 64, 256, 1024}, {}},
        // Dashes along a curve that turns within a tenth of the stroke's width, from a stroke of
        // 10 px; under a 2-unit stroke (the turn's radius 0.115 of it), and solid under 4, drawn
        // alike up to 256 px (at 1,024 px the 2-unit stroke parts too: the band widens there).
        {"dashes along a tight turn", icon(R"~(<path d="M17.473 8.846C12.149 11.489 10.295 16.227 16.318 11.706" fill="none" stroke="#2a7" stroke-width="3" stroke-dasharray="0.5,3"/>)~"),
         {16, 64}, {256, 1024}},
        {"dashes along a turn wide for their stroke", icon(R"~(<path d="M17.473 8.846C12.149 11.489 10.295 16.227 16.318 11.706" fill="none" stroke="#2a7" stroke-width="2" stroke-dasharray="0.5,3"/>)~"),
         {16, 64, 256}, {}},
        {"a solid stroke along the tight turn", icon(R"~(<path d="M17.473 8.846C12.149 11.489 10.295 16.227 16.318 11.706" fill="none" stroke="#2a7" stroke-width="4"/>)~"),
         {16, 64, 256}, {}},
        // The hunt's 1006-1302: a hook at a quadratic's end, the dashes going on along the next
        // one (its end's hair is the web engine's at 16 px already).
        {"dashes along a hook at a quadratic's end", R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><symbol id="s3"><path d="M4.172 10.376Q19.92 3.98 19.108 4.137T9.597 4.422" stroke="#3366cc" stroke-dasharray="4"/></symbol><use href="#s3"/></svg>)~",
         {32, 64}, {256, 1024}},
        // Short dashes along a circle stretched unevenly, from a stroke of 24 px; dashes of half
        // the width of a 4-unit stroke, the stretched circle under a 1-unit one, and an ellipse
        // of the same shape unstretched, drawn alike up to 256 px (the ellipse parts at 1,024).
        {"short dashes on a circle stretched unevenly", icon(R"~(<circle cx="12" cy="12" r="5.653" fill="none" stroke="#c33" stroke-width="4" stroke-dasharray="0.5,3" transform="translate(12 12) scale(1 1.3) translate(-12 -12)"/>)~"),
         {16, 64}, {256, 1024}},
        {"dashes of half the width on a circle stretched unevenly", icon(R"~(<circle cx="12" cy="12" r="5.653" fill="none" stroke="#c33" stroke-width="4" stroke-dasharray="2,3" transform="translate(12 12) scale(1 2) translate(-12 -12)"/>)~"),
         {16, 64, 256}, {}},
        {"short dashes on a circle stretched unevenly under a thinner stroke", icon(R"~(<circle cx="12" cy="12" r="5.653" fill="none" stroke="#c33" stroke-width="1" stroke-dasharray="0.25,1" transform="translate(12 12) scale(1 2) translate(-12 -12)"/>)~"),
         {16, 64, 256}, {}},
        {"short dashes on an ellipse unstretched", icon(R"~(<ellipse cx="12" cy="12" rx="5.653" ry="11.3" fill="none" stroke="#c33" stroke-width="4" stroke-dasharray="0.5,3"/>)~"),
         {16, 64, 256}, {}},
        // The hunt's 1048-743: a cubic folding midway under a 24-unit stroke (9 % of the pixels
        // off), the web engine's at every size; the hunt's 1046-262, a quadratic folding midway
        // under a 3-unit stroke, alike at 64 px (8 px of stroke) and the web engine's from 10 px;
        // under a stroke of 8 units (the curve 0.3 of it) it parts at 64 px.
        {"a cubic folding midway under a stroke wider than the icon", R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0dtd"><linearGradient id="g1"><stop/></linearGradient><path d="M4.971 4.414C13.405 12.651 16.476 4.914 5.143 11.414" stroke-width="24" stroke="url(#g1)"/></svg>)~",
         {}, {16, 64, 256}},
        {"a quadratic folding midway under a 3-unit stroke",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M1.718 1.921Q2.167 2.091 1.326 0.665T1.714 1.113" stroke="#e0a030" stroke-width="3"/></svg>)~",
         {16, 64}, {256, 1024}},
        {"a quadratic folding midway under an 8-unit stroke",
         icon(R"~(<path d="M1.718 1.921Q2.167 2.091 1.326 0.665T1.714 1.113" fill="none" stroke="#e0a030" stroke-width="8" transform="translate(8 8)"/>)~"),
         {16}, {64, 256}},
        {"a thin band clipped by a rectangle",
         icon(R"~(<clipPath id="c"><rect x="2" y="2" width="20" height="12"/></clipPath><g clip-path="url(#c)"><path d=")~" +
              archBand(0.3) + R"~(" fill="#333"/></g>)~"),
         {16, 64, 256, 1024}, {}},
        // A repeated tile is resampled to whole pixels on the canvas: a stroke a pixel or two
        // wide in it parts where the tile's side in pixels is not whole (a 4-unit tile, 10.7 px
        // at 64 px), not where it is (4.5 units, 12 px), nor once the stroke spans 3 pixels.
        {"a thin stroke in a tile 10.7 pixels wide", tiledStroke("4", "M0.5 2.1H3.5", "0.5"), {256, 1024}, {64}},
        {"a thin stroke in a tile 12 pixels wide", tiledStroke("4.5", "M0.5 2.1H3.5", "0.5"), {64, 256, 1024}, {}},
        {"a thin diagonal stroke in a tile 10.7 pixels wide", tiledStroke("4", "M0.8 0.8L3.2 3.1", "0.3"), {256, 1024}, {64}},
        {"a stroke of 2 pixels in a tile 42.7 pixels wide", tiledStroke("4", "M0.5 2.1H3.5", "0.2"), {1024}, {64, 256}},
        {"a speck in a tile 10.7 pixels wide",
         icon(R"~(<pattern id="p" patternUnits="userSpaceOnUse" width="4" height="4"><rect x="1" y="1" width="0.3" height="0.3"/></pattern><rect width="24" height="24" fill="url(#p)"/>)~"),
         {64, 256, 1024}, {}},
        // The hunt's: a sliver of a polyline filled, and a square-capped stroke half a unit wide,
        // in 4- and 8-unit tiles. (The sliver's mean width spans 4 pixels at 1,024 px, where its
        // tip still parts: left with librsvg there.)
        {"1058-2366",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="4"><polyline points="3.771 3.727 -0.316 -0.703 -0.807 -1.072"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~",
         {}, {256}},
        {"1025-40",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8"><path d="M4.825,6.641L2.156,1.862" stroke="currentColor" stroke-width="0.515" stroke-linecap="square"/></pattern><rect x="2" y="2" width="19" height="19" fill="url(#p1)"/></svg>)~",
         {256, 1024}, {64}},
        // A butt-capped line shorter than its stroke is wide is as thin as it is long: 0.47 unit
        // stroked 3 wide across a 4-unit tile's edge, 1.25 px at 64 px (the hunt's 1965-386: 30
        // pixels visibly), 5 px at 256 px. Round caps, or a tile of whole pixels, alike.
        {"1965-386",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="4"><line x1="1.712" y1="2.682" x2="1.489" y2="2.271" stroke="#36c8" stroke-width="3" transform="rotate(30)"/></pattern><rect width="19" height="19.2" fill="url(#p1)"/></svg>)~",
         {256, 1024}, {64}},
        {"a short line stroked wide with round caps in a tile 10.7 pixels wide",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="4"><line x1="1.5" y1="2" x2="1.97" y2="2" stroke="#36c8" stroke-width="3" stroke-linecap="round" transform="rotate(30 2 2)"/></pattern><rect width="19" height="19.2" fill="url(#p1)"/></svg>)~",
         {64, 256, 1024}, {}},
        {"a short line stroked wide in a tile 12 pixels wide",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4.5" height="4.5"><line x1="1.5" y1="2" x2="1.97" y2="2" stroke="#36c8" stroke-width="3" transform="rotate(30 2 2)"/></pattern><rect width="19" height="19.2" fill="url(#p1)"/></svg>)~",
         {64, 256, 1024}, {}},
        // Straight dashes in a tile are pieces as long as the dashes: butt-capped dashes of 0.2
        // unit of the tile's view box under a stroke of 1 (1.1 px at 64 px: 28 pixels visibly),
        // alike from 4 px (256 px); dashes of 1 alike at every size.
        {"short straight dashes in a tile 21.3 pixels wide",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8" viewBox="0 0 4 4"><line x1="0.5" y1="1.8" x2="3.5" y2="1.8" stroke="#cc3333" stroke-dasharray="0.2 0.5"/></pattern><rect width="24" height="24" fill="url(#p1)"/></svg>)~",
         {256, 1024}, {64}},
        {"straight dashes a unit long in a tile 21.3 pixels wide",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="8" height="8" viewBox="0 0 4 4"><line x1="0.5" y1="2" x2="3.5" y2="2" stroke="#cc3333" stroke-dasharray="1 1"/></pattern><rect width="24" height="24" fill="url(#p1)"/></svg>)~",
         {64, 256, 1024}, {}},
        // A thin filled cubic in a 4-unit tile (the hunt's 1991-124: 44 pixels visibly at
        // 256 px), sent by its mean width along the curve.
        {"1991-124",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="4"><path d="M1.822 2.044C2.823 2.171 3.155 0.923 2.654 1.775"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~",
         {}, {256, 1024}},
        // Content in a tile reaching far past it: a stroked circle of radius 100,000 parts from
        // about a million pixels (256 px), not at 267,000 (64 px); one of radius 10,000, or
        // filled, alike.
        {"a stroked circle of radius 100,000 in a tile",
         icon(R"~(<pattern id="p" width="6" height="6"><circle cx="6" cy="6" r="1e5" fill="none" stroke="#36c8"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~"),
         {64}, {256}},
        {"a stroked circle of radius 10,000 in a tile",
         icon(R"~(<pattern id="p" width="6" height="6"><circle cx="6" cy="6" r="1e4" fill="none" stroke="#36c8"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~"),
         {64, 256, 1024}, {}},
        {"a filled circle of radius 100,000 in a tile",
         icon(R"~(<pattern id="p" width="6" height="6"><circle cx="6" cy="6" r="1e5" fill="#36c8"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~"),
         {64, 256}, {}},
        {"1056-435",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><pattern id="p1" width="1" height="0.5" patternContentUnits="objectBoundingBox"><ellipse rx="1e+05" ry="0.126" transform="rotate(-31.802 0.25 0.25)"/></pattern><path d="M10.225 19.073C18.903 15.365 16.188 10.868 18.976 8.472" fill="url(#p1)"/></svg>)~",
         {}, {64, 256}},
        // Strokes under a pixel: the page draws a line a pixel wide whose alpha the width
        // scales, so a path that runs back along itself is painted twice there (the hunt's
        // finds, 0.3 unit at 64 px: 0.8 px).
        {"a thin polyline folded back along the image's edge (1059-1288)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><polyline points="0 0 0 24 0 0" stroke="#3366cc" stroke-width="0.30000000000000004"/></svg>)~",
         {256, 1024}, {64}},
        {"a thin polygon whose sides run back along each other (1001-1864)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><polygon points="-8 -5 60 -6 53 -6" stroke="currentColor" stroke-width="0.535"/></svg>)~",
         {256, 1024}, {64}},
        {"a thin path closed back along its first side (1010-557)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-12 -12,24 24" width="24" height="24"><path d="M 1.2e1,-12 H -12 V -1.2e1 H -12 Z" style="fill:gray;stroke:#33aa55;stroke-width:0.30000000000000004"/></svg>)~",
         {256, 1024}, {64}},
        {"a thin triangle of no width under a turn (1036-2545)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><polygon points="40.334 14.218 12.78 5.901 34.225 12.325" transform="rotate(-15)" style="fill:#bbbbbb;stroke:#36c8;stroke-width:0.30000000000000004"/></svg>)~",
         {256, 1024}, {64}},
        {"a thin polyline folded back along a diagonal (1050-2591)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><polyline points="-12 -12 12 12 -12 -12" stroke="rgba(20,40,160,1)" stroke-width="0.30000000000000004"/></svg>)~",
         {256, 1024}, {64}},
        {"a thin fold in the middle of the image",
         icon(R"~(<polyline points="12.1 2 12.1 22 12.1 2" fill="none" stroke="#36c" stroke-width="0.3"/>)~"), {256, 1024},
         {64}},
        // Near misses: the same line drawn twice by two elements (each engine paints both), a
        // fold a pixel wide at 64 px (stroked by its outline on the page too), a faint fold
        // (a tenth of alpha doubled gains too little to see) and a short one (4 units).
        {"a thin line drawn back by a second element",
         icon(R"~(<line x1="0" y1="0" x2="0" y2="24" stroke="#36c" stroke-width="0.3"/><line x1="0" y1="24" x2="0" y2="0" stroke="#36c" stroke-width="0.3"/>)~"),
         {64, 256}, {}},
        {"a fold stroked wider than a pixel",
         icon(R"~(<polyline points="0 0 0 24 0 0" stroke="#36c" stroke-width="0.45"/>)~"), {64, 256}, {}},
        {"a faint thin fold", icon(R"~(<polyline points="0 0 0 24 0 0" stroke="#36c" stroke-width="0.3" stroke-opacity="0.1"/>)~"),
         {64, 256}, {}},
        {"a short thin fold", icon(R"~(<polyline points="12.1 2 12.1 4 12.1 2" fill="none" stroke="#36c" stroke-width="0.3"/>)~"),
         {64, 256}, {}},
        // A cubic's end that a control point a tenth of a unit away turns, under a stroke of
        // 6.9 px (1007-846: turned 158° under 2.6 units at 64 px), 10.7 px (1027-1660: 90°,
        // its first control point on its start, 4 units at 64 px) and 13.4 px (1031-209:
        // 130°, 1.25 units at 256 px): the hair rule's wider tier parted from 8 and 16 px.
        {"a cubic's end turned back by a hair under a 6.9-px stroke (1007-846)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M7.613 6.042C12.598 11.649 15.546 19.039 15.546 18.939" stroke="currentColor" stroke-width="2.581"/></svg>)~",
         {16}, {64, 256}},
        // (At 16 px its one straight piece in librsvg, the whole curve, holds 75 % less
        // alpha: the web engine's there too, since the long pieces were measured.)
        {"a cubic's end turned square by a hair under a 10.7-px stroke (1027-1660)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M24 0C24 0 0 0.1 0 0" stroke="#7f7f7f" stroke-width="4"/></svg>)~",
         {}, {16, 64, 256}},
        {"a cubic's end turned 130° by a hair under a 13.4-px stroke (1031-209)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M8.925 19.371C14.729 7.703 8.876 12.747 8.876 12.647" fill="none" stroke="#333333" stroke-width="1.252"/></svg>)~",
         {16, 64}, {256, 1024}},
        // The wide band's edges over paint that hides them: where opaque paint lies under an
        // edge, the alpha the canvas takes from the edge's pixels is restored from below.
        {"a wide band clipped by its own outline over an opaque square",
         icon(R"~(<rect x="1" y="1" width="22" height="22" fill="#eee"/>)~" + selfClipped(archBand(4))), {64, 256, 1024},
         {16}},
        {"a wide band clipped by its own outline over an opaque gradient",
         icon(R"~(<linearGradient id="o"><stop offset="0" stop-color="#eee"/><stop offset="1" style="stop-color:#9ab;stop-opacity:1"/></linearGradient><path d="M1 1H23V23H1Z" fill="url(#o)"/>)~" +
              selfClipped(archBand(4))),
         {64, 256, 1024}, {16}},
        {"a wide band clipped by its own outline under an opaque square painted above",
         icon(selfClipped(archBand(4)) + R"~(<rect x="1" y="1" width="22" height="22" fill="#eee"/>)~"), {64, 256, 1024},
         {16}},
        // Under a frame holding the whole picture (as PDF imports clip a page): a frame that
        // leaves a corner only is a near miss.
        {"a wide band clipped by its own outline over an opaque square in a frame",
         icon(R"~(<clipPath id="f"><path d="M0 24H24V0H0Z"/></clipPath><g clip-path="url(#f)"><rect x="1" y="1" width="22" height="22" fill="#eee"/></g>)~" +
              selfClipped(archBand(4))),
         {64, 256, 1024}, {16}},
        {"a wide band clipped by its own outline over an opaque square framed to a corner",
         icon(R"~(<clipPath id="f"><path d="M0 2H2V0H0Z"/></clipPath><g clip-path="url(#f)"><rect x="1" y="1" width="22" height="22" fill="#eee"/></g>)~" +
              selfClipped(archBand(4))),
         {256, 1024}, {16, 64}},
        // Near misses: paint beside the edges, or over or under them but all but transparent.
        {"a wide band clipped by its own outline beside an opaque square",
         icon(R"~(<rect x="1" y="20" width="2" height="2" fill="#eee"/>)~" + selfClipped(archBand(4))), {256, 1024},
         {16, 64}},
        {"a wide band clipped by its own outline over a square at 1 % opacity",
         icon(R"~(<g opacity="0.01"><rect x="1" y="1" width="22" height="22" fill="#eee"/></g>)~" +
              selfClipped(archBand(4))),
         {256, 1024}, {16, 64}},
        {"a wide band clipped by its own outline over a gradient fading to 1 %",
         icon(R"~(<linearGradient id="o"><stop offset="0" stop-color="#eee" stop-opacity="0.01"/><stop offset="1" stop-color="#eee" stop-opacity="0.01"/></linearGradient><path d="M1 1H23V23H1Z" fill="url(#o)"/>)~" +
              selfClipped(archBand(4))),
         {256, 1024}, {16, 64}},
        {"a wide band clipped by its own outline under a square at 1 % fill opacity painted above",
         icon(selfClipped(archBand(4)) + R"~(<rect x="1" y="1" width="22" height="22" fill="#eee" fill-opacity="0.01"/>)~"),
         {256, 1024}, {16, 64}},
        // A filled sliver along an axis, under a pixel tall and 64 px long at 256 px: the page
        // samples a pixel's rows, librsvg takes the exact area (a horizontal one parts along
        // its length; 16 px long at 64 px is too short to see); an upright one is drawn alike.
        {"a horizontal sliver a twentieth of a pixel tall at 256 px",
         icon(R"~(<path d="M4 9.3844H10V9.3891H4Z"/>)~"), {64}, {256, 1024}},
        {"an upright sliver a twentieth of a pixel wide at 256 px",
         icon(R"~(<path d="M9.3844 4V10H9.3891V4Z"/>)~"), {64, 256, 1024}, {}},
        // Dashes on an ellipse whose tips turn with a radius of 0.14 of the stroke's width,
        // alike at 64 px (10.7 px of stroke), unlike at 256 px; at 0.39 alike at both.
        {"dashes on an ellipse turning at 0.14 of the stroke's width",
         icon(R"~(<ellipse cx="12" cy="12" rx="10.306" ry="2.4" stroke="#e0a030" stroke-width="4" stroke-dasharray="2 1"/>)~"),
         {64}, {256, 1024}},
        {"dashes on an ellipse turning at 0.39 of the stroke's width",
         icon(R"~(<ellipse cx="12" cy="12" rx="10.306" ry="4" stroke="#e0a030" stroke-width="4" stroke-dasharray="2 1"/>)~"),
         {64, 256}, {}},
        // A stroke under a pixel drawn twice the same way by one path: the page paints its line
        // twice as it does a fold, the outline covers it once (the hunt's 1149-358, along the
        // image's bottom edge, 0.82 px at 64 px). Near misses: two elements, a stroke over a
        // pixel wide, a short run.
        {"a thin line drawn twice the same way along the image's edge (1149-358)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M0,24L2.4e1,24M0 24L2.4e1,24" stroke="rgba(20,40,160,1)" stroke-width="0.549" transform="scale(.56)translate(-1.009)"/></svg>)~",
         {256, 1024}, {64}},
        {"a thin line drawn twice the same way by one path",
         icon(R"~(<path d="M2 12.3H22M2 12.3H22" fill="none" stroke="#36c" stroke-width="0.3"/>)~"), {256, 1024}, {64}},
        {"a thin line drawn twice the same way by two elements",
         icon(R"~(<path d="M2 12.3H22" fill="none" stroke="#36c" stroke-width="0.3"/><path d="M2 12.3H22" fill="none" stroke="#36c" stroke-width="0.3"/>)~"),
         {64, 256}, {}},
        {"a line drawn twice the same way wider than a pixel",
         icon(R"~(<path d="M2 12.3H22M2 12.3H22" fill="none" stroke="#36c" stroke-width="0.45"/>)~"), {64, 256}, {}},
        {"a short thin line drawn twice the same way",
         icon(R"~(<path d="M2 12.3H6M2 12.3H6" fill="none" stroke="#36c" stroke-width="0.3"/>)~"), {64, 256}, {}},
        // A closed subpath stroked under a pixel with square or round caps: the page moves its
        // closing side's line across it by about half a pixel (the hunt's 1046-648 and
        // 1029-1878, 0.3 unit at 64 px: 0.8 px). Near misses: the same closed by an explicit
        // return, butt caps, a closing side of 5 px, a rectangle with mitred joins, a stroke
        // of 0.1 unit.
        {"a thin rectangle outline with square caps and round joins (1046-648)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect width="19" height="14" fill="none" stroke="#36c8" stroke-width="0.30000000000000004" stroke-linecap="square" stroke-linejoin="round"/></svg>)~",
         {256, 1024}, {64}},
        {"a filled square under a thin stroke with round caps (1029-1878)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="m9.685,6.017h9.6v9.6h-9.6z" fill="rgba(20,40,160,1)" stroke="currentColor" stroke-width="0.30000000000000004" stroke-linecap="round"/></svg>)~",
         {256, 1024}, {64}},
        {"a thin closed path with square caps",
         icon(R"~(<path d="M2.1 16.1V2.1H21.1V16.1Z" fill="none" stroke="#36c" stroke-width="0.3" stroke-linecap="square"/>)~"),
         {256, 1024}, {64}},
        {"a thin path with square caps closed by an explicit return",
         icon(R"~(<path d="M2.1 2.1H21.1V16.1H2.1V2.1Z" fill="none" stroke="#36c" stroke-width="0.3" stroke-linecap="square"/>)~"),
         {64, 256}, {}},
        {"a thin closed path with butt caps",
         icon(R"~(<path d="M2.1 2.1H21.1V16.1H2.1Z" fill="none" stroke="#36c" stroke-width="0.3"/>)~"), {64, 256}, {}},
        {"a thin closed path with square caps and a short closing side",
         icon(R"~(<path d="M2.1 2.1H21.1V16.1H2.1V4.1Z" fill="none" stroke="#36c" stroke-width="0.3" stroke-linecap="square"/>)~"),
         {64, 256}, {}},
        {"a thin rectangle outline with square caps and mitred joins",
         icon(R"~(<rect x="2.1" y="2.1" width="19" height="14" fill="none" stroke="#36c8" stroke-width="0.3" stroke-linecap="square"/>)~"),
         {64, 256}, {}},
        {"a thin closed frame with round caps whose first curve leaves along its closing side",
         icon(R"~(<path d="m 3.75,5.75 c -0.831,0 -1.5,0.669 -1.5,1.5 v 16.5 h 19.5 v -16.5 c 0,-0.831 -0.669,-1.5 -1.5,-1.5 z" fill="none" stroke="#000" stroke-width="0.3" stroke-linecap="round"/>)~"),
         {64, 256}, {}},
        {"a closed path with square caps under a faint 0.1-unit stroke",
         icon(R"~(<path d="M2.1 2.1H21.1V16.1H2.1Z" fill="none" stroke="#36c" stroke-width="0.1" stroke-linecap="square"/>)~"),
         {64, 256}, {}},
        // Strokes under a pixel alone in the picture, parting in their alpha sum: the page's
        // line along a diagonal holds 29 % less than the outline (the hunt's 1015-1817, corner
        // to corner, 0.51 % of the picture at 64 px), under a skew a third less (1132-191), a
        // triangle's slanted side (1110-1887). Near misses: the diagonal across three quarters
        // of the picture (0.39 %) and at half opacity (0.26 %).
        {"a thin diagonal from corner to corner (1015-1817)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><line x1="24" y1="24" stroke="rgba(20,40,160,1)" stroke-width="0.30000000000000004"/></svg>)~",
         {256, 1024}, {64}},
        {"a thin line under a skew (1132-191)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><g transform="skewY(20)"><line x1="29" y1="-9" y2="28" stroke-width="0.30000000000000004" style="stroke:black;isolation:isolate"/></g></svg>)~",
         {256}, {64}},
        {"a thin triangle's outline with a slanted side (1110-1887)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0,2.4e1 24"><polygon points="24 0,0,0 24 24" fill="none" stroke="#333333" stroke-width="0.30000000000000004"/></svg>)~",
         {256, 1024}, {64}},
        {"two thin diagonals", icon(R"~(<line x1="24" y1="24" stroke="#36c" stroke-width="0.3"/><line x1="24" y2="24" stroke="#36c" stroke-width="0.3"/>)~"),
         {256, 1024}, {64}},
        {"a thin diagonal across three quarters of the picture",
         icon(R"~(<line x1="3" y1="3" x2="21" y2="21" stroke="#36c" stroke-width="0.3"/>)~"), {64, 256}, {}},
        {"a thin diagonal at half opacity",
         icon(R"~(<line x1="24" y1="24" stroke="#36c" stroke-width="0.3" stroke-opacity="0.5"/>)~"), {64, 256}, {}},
        // A butt-capped cubic's end that a control point a tenth of a unit away turns 90° to
        // 128°, under a stroke a tenth to a seventh of the curve's span (1066-662: an eighth,
        // 1023-1911 and 1017-914: 0.136 and 0.130, 1067-14: 0.098), drawn unlike at 256 px
        // (22 to 95 pixels) where the tier asked a seventh.
        {"a capped end turned square by a hair under a stroke an eighth of its curve (1066-662)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M-12,12 C-12 12,12 12.1 12,12" stroke="#e0a030" stroke-width="3"/></svg>)~",
         {16}, {64, 256}},
        {"a capped end turned 111° by a hair under a stroke 0.136 of its curve (1023-1911)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M-5.064 -5.534C-2.621 5.306 1.35 6.803 1.35 6.703" stroke="#36c8" stroke-width="1.882"/></svg>)~",
         {16}, {256}},
        {"a capped end turned 128° by a hair under a stroke 0.130 of its curve (1017-914)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M-0.628 -3.265C-6.079 -0.665 2.932 6.349 2.932 6.249" stroke="#3366cc" stroke-width="1.321"/></svg>)~",
         {16}, {256}},
        {"a capped end turned 99° by a hair under a stroke 0.098 of its curve (1067-14)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><path d="M14.673 16.051C19.342 8.622 35.573 11.251 35.573 11.151" stroke="#33aa55" stroke-width="2.111"/></svg>)~",
         {16}, {256}},
        // Near miss: 1023-1911's end under a round cap, drawn alike at 32 to 1,024 px.
        {"a round-capped end turned 111° by a hair under a stroke 0.136 of its curve",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M-5.064 -5.534C-2.621 5.306 1.35 6.803 1.35 6.703" stroke="#36c8" stroke-width="1.882" stroke-linecap="round"/></svg>)~",
         {64, 256, 1024}, {}},
        // The flag lb's outline, round-joined: an end turned 85° within a 250th of its curve
        // under a stroke 0.127 of it. The flag is drawn alike at 1,600 to 3,072 px (a 19-px
        // stroke; 12 pixels visibly) and unlike at 4,096 and 8,192 px (22 and 85), alike at
        // 4,096 px without this stroke.
        {"the flag lb's round-joined outline",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><g transform="translate(80)scale(.9375)"><path fill="#fff" fill-rule="evenodd" stroke="#000" stroke-linecap="round" stroke-linejoin="round" stroke-width="3.2" d="M224 303c1.9-6.1 4.4-11.6-7.2-16.9s5.8 21.1 7.2 17zm13.7-12.3c-2.3.3-3.6 8.8 1.1 11.2 5.2.8 1-11.1-1.1-11.2m13.5-1c-2.4.8-2.5 12.8 6 10.6 8.6-2.1 0-11.5-6-10.5zM267 259c1.8-3-.1-15-7.4-10s5 10.8 7.4 10m-16-10c2.3-.9 2.5-8.3-4-6.3-6.3 1.9 2.3 7.8 4 6.3m-14.4 2.9s-4.5-6.2-8-4.9c-4.3 4.2 8.3 5 8 4.9M187 271.7c1.9.2 16-2.3 20.9-7.8s-25.1 2.3-25.1 2.4 2.8 4.9 4.2 5.4m141.1-35c.7-1.3-7.5-7.1-12.4-4.8-1.3 4.3 12.4 5.7 12.4 4.8m-27.8-14c1.6-2.2-3.5-11.3-13.7-6.2-10.2 5 10.7 9.8 13.7 6.3zm-32.1-5.3s2.5-8.2 8.6-6.6c7 5.3-8.3 6.9-8.6 6.6m-6-6.2c-1-2.3-7.3-1-14.6 3.9-7.4 4.7 16.8 1.4 14.6-4zm18.7-22.1s6.5-3 8.5 0c2.7 4.3-8.6 0-8.5 0m-5.5-2.9c-1.3-2.6-8.5-2.9-8.3 1-1.2 3 9.4 2.4 8.3-1m-17.2 0c-.7-1.5-11 0-14 6.2 5 2.4 16.3-2.3 14-6.2m-22 6.3s-13.4 8.3-14.3 14.3c.4 5.2 16.8-9.4 16.8-9.4s1.4-5.8-2.4-4.9zm-14.9-7.5c.4-1.7 6.7-5.6 7.2-5.3.5 1.7-5.1 6.3-7.2 5.3m4.3 31.6c.3-2.5-16-2.3-9.9 5.2 5.2 6.3 11-4.1 9.9-5.2m-15 10.7c-.8-1.6-2-6-4.2-6.4-1.9 0-11.7 2-12.5 3.6-.4 1.3 4.1 9.4 5.6 9.6 1.8.7 10.9-6 11.2-6.8zm88.4 55.2c.5-1.8 17.3-7.5 23-2 6.8 9.3-23.4 5-23 2m46 10.9c3.7-6.2-11.3-13.6-17.6-6.5 2.2 8.5 14.6 11.6 17.6 6.5"/></g></svg>)~",
         {1024, 3072}, {4096, 8192}},
        // A closing hair's joins under opaque paint painted above them are not seen
        // (elementary's user-trash: its can's corner under the lid, drawn alike up to 8,192
        // px, and unlike from 4,096 px without the lid). The right angle closed by a hair the
        // page bevels (unlike from 256 px), under a square over its corner; near misses: the
        // square painted below, at half opacity, or reaching a third of a unit past the corner.
        {"a right angle closed by a hair under an opaque square painted above",
         icon(R"~(<path fill="none" stroke="#000" d="M12,12 L19,12 L11.999996527,5.000019696 L11.999996527,12.000019696 Z"/><rect x="10" y="10" width="4" height="4" fill="#9ab"/>)~"),
         {64, 256, 1024}, {}},
        {"a right angle closed by a hair over an opaque square painted below",
         icon(R"~(<rect x="10" y="10" width="4" height="4" fill="#9ab"/><path fill="none" stroke="#000" d="M12,12 L19,12 L11.999996527,5.000019696 L11.999996527,12.000019696 Z"/>)~"),
         {64}, {256, 1024}},
        {"a right angle closed by a hair under a square at half opacity painted above",
         icon(R"~(<path fill="none" stroke="#000" d="M12,12 L19,12 L11.999996527,5.000019696 L11.999996527,12.000019696 Z"/><rect x="10" y="10" width="4" height="4" fill="#9ab" opacity="0.5"/>)~"),
         {64}, {256, 1024}},
        {"a right angle closed by a hair under an opaque square reaching a third of a unit past it",
         icon(R"~(<path fill="none" stroke="#000" d="M12,12 L19,12 L11.999996527,5.000019696 L11.999996527,12.000019696 Z"/><rect x="11.67" y="11.67" width="0.66" height="0.66" fill="#9ab"/>)~"),
         {64}, {1024}},
        // The square's side running along the stroke's outer edge, as user-trash's lid does:
        // alike at 256, 1,000 and 1,030 px, unlike at 2,048 (41 pixels, the corner's height
        // along that side). The lid hides its corner only by its colours.
        {"a right angle closed by a hair under an opaque square whose side runs along the stroke's edge",
         icon(R"~(<path fill="none" stroke="#000" d="M12,12 L19,12 L11.999996527,5.000019696 L11.999996527,12.000019696 Z"/><rect x="11.5" y="10" width="3" height="3" fill="#9ab"/>)~"),
         {}, {2048}},
        // A nearly straight cubic whose end a hair of a tenth of a unit turns 135°: librsvg
        // strokes the last straight piece it cuts the curve into between the two directions,
        // its last sixth faint at 64 px (the hunt's 1204-2896 and 1218-537, a stroke of 2.7 px;
        // from 10.7 px the turn itself parts). Near misses drawn alike: the hair turned 30°,
        // a hair of 0.3 unit turned square (its last piece short), and a cubic that bends
        // before a hair turned 150° (its last piece short, the stroke 5.3 px at 256 px).
        {"a straight cubic's end turned back by a hair",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M-12 -12C-12 -12 12 12.1 12 12" stroke="#33aa55"/></svg>)~",
         {}, {64, 256}},
        {"a straight cubic's end turned back by a hair, from a corner",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M24 0C24 0 0 24.1 0 24" stroke="currentColor"/></svg>)~",
         {}, {64}},
        // The same along the top edge under a 3-unit stroke (the hunt's 1063-2504): at 64 px
        // the last piece is 12 px long under 8 px of stroke (22 pixels); from 128 px it is
        // short and alike (its end at the picture's corner, the turned face half outside), but
        // the turned-square tier of capped ends (a stroke from a tenth of the curve, from 6 px)
        // sends it away there too.
        {"a straight cubic's end turned square by a hair, its last piece under two widths",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M0,0C0 0 2.4E1.1 24 0" stroke="#e0a030" stroke-width="3"/></svg>)~",
         {}, {64, 128, 256}},
        {"a straight cubic's end turned 30° by a hair",
         icon(R"~(<path d="M2 2C2 2 21.974118 21.903407 22 22" fill="none" stroke="#000"/>)~"), {64, 256}, {}},
        {"a straight cubic's end turned square by a hair of 0.3 unit",
         icon(R"~(<path d="M2 2C2 2 22.212132 21.787868 22 22" fill="none" stroke="#000"/>)~"), {64}, {}},
        {"a bending cubic's end turned 150° by a hair",
         icon(R"~(<path d="M2 2C2 22 22.086603 21.95 22 22" fill="none" stroke="#000" stroke-width="0.5"/>)~"),
         {64, 256}, {}},
        // A hook (a unit-long curve under a 3-unit stroke) whose end a hair turns 30°: alike
        // (from 60° it parts from 8 px of stroke: the hunt's 1205-1750, 1134-972).
        // A bending cubic's end turned 120° by a hair under a stroke 7 % of its curve: alike
        // at 5.3 px of stroke, unlike from 10.7 px (74 pixels at 256 px).
        {"a bending cubic's end turned 120° by a hair under a stroke 7 % of it",
         icon(R"~(<path d="M2 2C2 22 22.015 21.974019 22 22" fill="none" stroke="#000" stroke-width="2"/>)~"),
         {64}, {256}},
        // A hook turned 48° by a hair of a hundredth of a unit under a stroke four times its
        // curve: alike at 21 px of stroke, unlike at 43 px (26 pixels at 256 px).
        {"a hook's end turned 48° by a hair under a wide stroke",
         icon(R"~(<path d="M11.5 12C12.5 10.267949 12.507431 11.993309 12.5 12" fill="none" stroke="#000" stroke-width="4"/>)~"),
         {64, 128}, {256}},
        {"a hook's end turned 30° by a hair under a wide stroke",
         icon(R"~(<path d="M11.5 12C12.5 10.267949 12.55 11.913397 12.5 12" fill="none" stroke="#000" stroke-width="3"/>)~"),
         {64, 256}, {}},
        // A gradient stepping from one colour to another at one offset, in a repeated tile whose
        // side is not a whole number of pixels (6.3 units: 16.9 and 67.5 px): the canvas
        // resamples the step. In a tile of whole pixels, a steep change that is not a step, or a
        // stop repeated in its colour, alike.
        {"1117-179",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><radialGradient id="g2"><stop offset="0.5" stop-color="#33aa55"/><stop/><stop offset="1" stop-opacity="0"/></radialGradient><pattern id="p1" width="0.333" height="0.333"><rect x="2" width="1" height="4" fill="#808080" stroke="url(#g2)"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~",
         {}, {64, 256}},
        {"a gradient's step in a tile 67.5 pixels wide",
         icon(R"~(<radialGradient id="g"><stop offset="0.5" stop-color="#33aa55"/><stop/><stop offset="1" stop-opacity="0"/></radialGradient><pattern id="p" width="0.333" height="0.333"><rect x="1.5" width="2" height="5" fill="url(#g)"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~"),
         {}, {64, 256}},
        {"a gradient's step through a template in a tile 67.5 pixels wide",
         icon(R"~(<radialGradient id="t"><stop offset="0.5" stop-color="#33aa55"/><stop/><stop offset="1" stop-opacity="0"/></radialGradient><radialGradient id="g" href="#t" r="0.6"/><pattern id="p" width="0.333" height="0.333"><rect x="1.5" width="2" height="5" fill="url(#g)"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~"),
         {}, {64, 256}},
        {"a gradient's step in a tile of whole pixels",
         icon(R"~(<radialGradient id="g"><stop offset="0.5" stop-color="#33aa55"/><stop/><stop offset="1" stop-opacity="0"/></radialGradient><pattern id="p" width="0.25" height="0.25"><rect x="1.5" width="2" height="5" fill="url(#g)"/></pattern><rect width="24" height="24" fill="url(#p)"/>)~"),
         {64, 256, 1024}, {}},
        {"a gradient's steep change in a tile 67.5 pixels wide",
         icon(R"~(<radialGradient id="g"><stop offset="0.5" stop-color="#33aa55"/><stop offset="0.52"/><stop offset="1" stop-opacity="0"/></radialGradient><pattern id="p" width="0.333" height="0.333"><rect x="1.5" width="2" height="5" fill="url(#g)"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~"),
         {64, 256, 1024}, {}},
        {"a gradient's stop repeated in its colour in a tile 67.5 pixels wide",
         icon(R"~(<radialGradient id="g"><stop offset="0.5" stop-color="#33aa55"/><stop offset="0.5" stop-color="#33aa55"/><stop offset="1" stop-opacity="0"/></radialGradient><pattern id="p" width="0.333" height="0.333"><rect x="1.5" width="2" height="5" fill="url(#g)"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~"),
         {64, 256, 1024}, {}},
        // A filled polyline's sliver in a tile: its fill closes it, so its mean width counts the
        // closing side (the hunt's 1002-2242 at 256 px, 2.7 px; 1058-2366 at 1,024 px, 2.1 px).
        // The same sliver at 1,024 px (10.9 px), and a wide open polyline, alike.
        {"1002-2242",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="6" height="6"><polyline points="4 5 3 3 3 1"/></pattern><rect width="19" height="19" transform="translate(12 12) scale(1.068 1.597) translate(-12 -12)" fill="url(#p1)"/></svg>)~",
         {1024}, {256}},
        {"1058-2366 at 1,024 px",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="4" height="4"><polyline points="3.771 3.727 -0.316 -0.703 -0.807 -1.072"/></pattern><rect width="19" height="19" fill="url(#p1)"/></svg>)~",
         {}, {1024}},
        {"a wide open polyline filled in a tile",
         icon(R"~(<pattern id="p" patternUnits="userSpaceOnUse" width="6.3" height="6.3"><polyline points="1 1 5 1 5 5"/></pattern><rect width="19" height="19" fill="url(#p)"/>)~"),
         {256, 1024}, {}},
        // Shapes of some pixels covering a share of tiles 10.7 and 12.7 px wide at 64 px: the
        // canvas resamples each tile to whole pixels, stretching what it covers by 2.6-3.1 %,
        // which parts the pictures' alpha by 0.5-0.9 % of the cell (the hunt's, by alpha alone).
        // At 256 px (42.7-50.7 px, under 1 %) alike.
        {"1020-509",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" width="0.25" height="0.25"><rect y="2" width="1e+05" height="2"/></pattern><rect width="19" height="19.2" fill="url(#p1)"/></svg>)~",
         {256}, {64}},
        {"1025-1120",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p3" patternUnits="userSpaceOnUse" width="4" height="4"><ellipse cx="3.155" rx="0.611" ry="1.884"/></pattern><path d="M24 0L0 0L24 24Z" stroke="#333333" stroke-width="1.101" stroke-linejoin="round" fill="url(#p3)"/></svg>)~",
         {256}, {64}},
        {"1035-128",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><pattern id="p1" width="0.25" height="0.25" patternContentUnits="objectBoundingBox"><circle cx="0.179" cy="0.087" r="0.071"/></pattern><rect x="-10" width="19" height="19" fill="url(#p1)"/></svg>)~",
         {256}, {64}},
        // A dome clipped by its own outline whose straight side lies a third of a pixel off the
        // grid at 64 and 128 px: the canvas drops that row (alpha +3.5 % at 64 px, 0.59 % of the
        // pixels off at 128 px); a sixth of a pixel per pixel of edge left it with librsvg.
        {"a dome clipped by its own outline, its straight side off the grid",
         icon(selfClipped("M3 16C3 6 21 6 21 16Z")), {256, 1024}, {64, 128}},
        // A stroke a pixel wide closed back along itself at a quarter of alpha (elementary's
        // event-new, a calendar's rule at 24 px): its doubled line is too faint to spread over
        // two rows, and one row of 13 px is too short to see, its gain in alpha 0.42 % of the
        // picture. Run 19 px it parts in alpha alone (0.6 %), run 23 px in a 48-px picture
        // visibly (22 pixels).
        {"a faint fold a pixel wide and 13 px long",
         icon(R"~(<path d="M18.5 16.5H5.5Z" fill="none" stroke="#5e553c" stroke-width="1" opacity="0.25"/>)~"), {23, 24}, {}},
        {"a faint fold a pixel wide and 19 px long", icon(R"~(<path d="M21.5 16.5H2.5Z" fill="none" stroke="#5e553c" stroke-width="1" opacity="0.25"/>)~"),
         {}, {22, 24}},
        {"a faint fold a pixel wide and 23 px long in a 48-px picture",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><path d="M25.5 16.5H2.5Z" fill="none" stroke="#5e553c" stroke-width="1" opacity="0.25"/></svg>)~",
         {}, {48}},
        // A closed subpath's closing side stroked a pixel wide with round caps at 0.35 of alpha
        // (elementary's drive-harddisk, its body's outline at 42-48 px): the page moves the
        // line about 0.37 px, 31 levels at most, 14 pixels visibly off at 48 px; at 0.38 of
        // alpha 42 pixels, as under square caps (half a pixel) from 0.3.
        {"a closing side a pixel wide with round caps at 0.35 of alpha",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><path d="M46.55 36.5 39.74 10.82C39.55 10.09 38.54 9.5 37.69 9.5H10.07C8.77 9.5 8.02 9.7 7.75 10.82L1.45 36.475Z" fill="none" stroke="#000" stroke-width="1" stroke-linecap="round" stroke-linejoin="round" opacity="0.35"/></svg>)~",
         {42, 45, 48}, {}},
        {"a closing side a pixel wide with round caps at 0.38 of alpha",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><path d="M46.55 36.5 39.74 10.82C39.55 10.09 38.54 9.5 37.69 9.5H10.07C8.77 9.5 8.02 9.7 7.75 10.82L1.45 36.475Z" fill="none" stroke="#000" stroke-width="1" stroke-linecap="round" stroke-linejoin="round" opacity="0.38"/></svg>)~",
         {}, {48}},
        {"a closing side a pixel wide with square caps at 0.3 of alpha",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><path d="M46.55 36.5 39.74 10.82C39.55 10.09 38.54 9.5 37.69 9.5H10.07C8.77 9.5 8.02 9.7 7.75 10.82L1.45 36.475Z" fill="none" stroke="#000" stroke-width="1" stroke-linecap="square" stroke-linejoin="round" opacity="0.3"/></svg>)~",
         {}, {48}},
        // Bars 0.4 unit wide under an even blur turned 22.5°: the page turns what it blurred
        // and resamples it, which parts while the bars span less than two pixels (1.07 px at
        // 64 px: 36 pixels visibly; 4.3 px at 256 px alike).
        {"thin bars blurred evenly under a turn of 22.5°",
         icon(R"~(<filter id="f" x="-1" y="-0.5" width="3" height="2"><feGaussianBlur stdDeviation="0.05"/></filter><g transform="rotate(22.5 12 12)"><rect x="6" y="4" width="0.4" height="14" fill="#123" filter="url(#f)"/><rect x="10" y="4" width="0.4" height="14" fill="#123" filter="url(#f)"/><rect x="14" y="4" width="0.4" height="14" fill="#c33" filter="url(#f)"/></g>)~"),
         {256, 1024}, {16, 64}},
        // Content a few pixels thin under a blur of 0.75 to 2 px, unturned: librsvg's small
        // kernels and the page's part (bars 0.2 unit wide blurred by 0.1: 1.07 px at 256 px,
        // 596 pixels visibly; 0.27 px at 64 px and 4.3 px at 1,024 px alike). Near misses:
        // bars 4.3 px wide, or a blur of 0.53 px, drawn alike.
        {"thin bars blurred by a pixel at 256 px",
         icon(R"~(<filter id="f" x="-0.5" y="-0.5" width="2" height="2"><feGaussianBlur stdDeviation="0.1"/></filter><g filter="url(#f)"><rect x="6" y="4" width="0.2" height="14" fill="#123"/><rect x="10" y="4" width="0.2" height="14" fill="#123"/><rect x="14" y="4" width="0.2" height="14" fill="#c33"/></g>)~"), {16, 64, 1024}, {256}},
        {"bars 0.4 unit wide blurred by 0.8 px at 64 px",
         icon(R"~(<filter id="f" x="-0.5" y="-0.5" width="2" height="2"><feGaussianBlur stdDeviation="0.3"/></filter><g filter="url(#f)"><rect x="6" y="4" width="0.4" height="14" fill="#123"/><rect x="10" y="4" width="0.4" height="14" fill="#123"/><rect x="14" y="4" width="0.4" height="14" fill="#c33"/></g>)~"), {256, 1024}, {64}},
        {"bars 4.3 px wide blurred by a pixel at 64 px",
         icon(R"~(<filter id="f" x="-0.5" y="-0.5" width="2" height="2"><feGaussianBlur stdDeviation="0.4"/></filter><g filter="url(#f)"><rect x="6" y="4" width="1.6" height="14" fill="#123"/><rect x="10" y="4" width="1.6" height="14" fill="#123"/><rect x="14" y="4" width="1.6" height="14" fill="#c33"/></g>)~"), {16, 64, 256, 1024}, {}},
        {"thin bars blurred by half a pixel at 256 px",
         icon(R"~(<filter id="f" x="-0.5" y="-0.5" width="2" height="2"><feGaussianBlur stdDeviation="0.05"/></filter><g filter="url(#f)"><rect x="6" y="4" width="0.2" height="14" fill="#123"/><rect x="10" y="4" width="0.2" height="14" fill="#123"/><rect x="14" y="4" width="0.2" height="14" fill="#c33"/></g>)~"), {16, 64, 256, 1024}, {}},
        // A ring stroked 1 unit (2.7 px at 64 px) blurred by 0.5 unit (1.33 px there).
        {"a ring stroked 2.7 px blurred by 1.3 px",
         icon(R"~(<filter id="f" x="-0.5" y="-0.5" width="2" height="2"><feGaussianBlur stdDeviation="0.5"/></filter><circle cx="12" cy="12" r="8" fill="none" stroke="#123" stroke-width="1" filter="url(#f)"/>)~"),
         {256, 1024}, {64}},
        // Shapes clipped by their own outline by an attribute, handed to librsvg as masks while
        // thin: the thin band (0.8 px at 64 px, clipped alone unlike there), on a group and on
        // the path itself, and a headband's shading from elementary's audio-headphones (the web
        // engine's at 16-94 px clipped).
        {"a thin band clipped by its own outline by an attribute", icon(maskedSelfClipped(archBand(0.3))),
         {16, 64, 256, 1024}, {}},
        {"a thin band clipped by its own outline by an attribute on the shape itself",
         icon(R"~(<clipPath id="c"><path d=")~" + archBand(0.3) + R"~("/></clipPath><path d=")~" + archBand(0.3) +
              R"~(" fill="#333" clip-path="url(#c)"/>)~"),
         {16, 64, 256, 1024}, {}},
        {"a headband's shading clipped by its own outline",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 60 60"><defs><clipPath clipPathUnits="userSpaceOnUse" id="clipPath112"><path d="M 6.835,33.292 C 6.724,33.063 6.872,32.779 7.098,32.779 l 0,0 0.526,0 c 0.513,0 0.998,0.283 1.294,0.768 l 0,0 c 3.347,5.457 8.853,8.65 15.082,8.65 l 0,0 c 6.229,0 11.734,-3.193 15.082,-8.65 l 0,0 c 0.297,-0.485 0.782,-0.768 1.295,-0.768 l 0,0 0.525,0 c 0.227,0 0.375,0.284 0.263,0.513 l 0,0 C 37.669,40.499 31.292,44.582 24,44.582 l 0,0 c -7.292,0 -13.669,-4.083 -17.165,-11.29" id="path114"/></clipPath><radialGradient fx="0" fy="0" cx="0" cy="0" r="1" gradientUnits="userSpaceOnUse" gradientTransform="matrix(18.285467,0.0131606,0.0129724,-18.023977,23.874329,26.788753)" spreadMethod="pad" id="radialGradient120"><stop style="stop-opacity:1;stop-color:#1f1d1d" offset="0"/><stop style="stop-opacity:1;stop-color:#1f1d1d" offset="0.927885"/><stop style="stop-opacity:1;stop-color:#343334" offset="1"/></radialGradient></defs><g transform="matrix(1.25,0,0,-1.25,0,60)"><g clip-path="url(#clipPath112)"><g><path d="M 6.835,33.292 C 6.724,33.063 6.872,32.779 7.098,32.779 l 0,0 0.526,0 c 0.513,0 0.998,0.283 1.294,0.768 l 0,0 c 3.347,5.457 8.853,8.65 15.082,8.65 l 0,0 c 6.229,0 11.734,-3.193 15.082,-8.65 l 0,0 c 0.297,-0.485 0.782,-0.768 1.295,-0.768 l 0,0 0.525,0 c 0.227,0 0.375,0.284 0.263,0.513 l 0,0 C 37.669,40.499 31.292,44.582 24,44.582 l 0,0 c -7.292,0 -13.669,-4.083 -17.165,-11.29" style="fill:url(#radialGradient120);stroke:none"/></g></g></g></svg>)~",
         {16, 64, 256, 1024}, {}},
        // Compact content blurred under a turn (bars three widths long, as the wait and progress
        // cursors' tiles of a ring are): alike however thin under a blur below 0.75 px (0.4 unit,
        // 1.07 px at 64 px, blurred by 0.27 px: 3 pixels visibly), unlike under one of 0.8 px
        // (0.8 unit, 2.1 px at 64 px: 40 pixels); long bars part as thin at any blur.
        {"compact bars a pixel wide blurred by a quarter of a pixel under 45°",
         icon(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="0.1"/></filter><g transform="rotate(45 12 12)"><rect x="6" y="11.4" width="0.4" height="1.2" fill="#123" filter="url(#f)"/><rect x="10" y="11.4" width="0.4" height="1.2" fill="#123" filter="url(#f)"/><rect x="14" y="11.4" width="0.4" height="1.2" fill="#c33" filter="url(#f)"/></g>)~"),
         {16, 64, 256, 1024}, {}},
        {"compact bars 2 px wide blurred by 0.8 px under 45°",
         icon(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="0.3"/></filter><g transform="rotate(45 12 12)"><rect x="6" y="10.8" width="0.8" height="2.4" fill="#123" filter="url(#f)"/><rect x="10" y="10.8" width="0.8" height="2.4" fill="#123" filter="url(#f)"/><rect x="14" y="10.8" width="0.8" height="2.4" fill="#c33" filter="url(#f)"/></g>)~"),
         {16}, {64}},
        // A quadratic turning right back (179°) within a fifth of its width of its start: capped
        // round, it parts only from 20 px of stroke (alike at 10.7 px, 256 px here); turned
        // 164° instead, it is drawn alike up to 1,024 px (42 px of stroke).
        {"a quadratic turned back by its control point behind its start, capped round",
         icon(R"~(<path d="M17 11Q18.3388 10.4039 8.8432 14.8036" fill="none" stroke="#000" stroke-width="1" stroke-linecap="round"/>)~"),
         {64, 256}, {1024}},
        {"a quadratic turned 164° by its control point behind its start",
         icon(R"~(<path d="M16 8Q17.5179 8.7078 10.0228 7.4771" fill="none" stroke="#000" stroke-width="2"/>)~"),
         {64, 256, 1024}, {}},
        // A filled sliver a hair thick between a straight line and a cubic whose last control
        // point a hair off its end sets it (0.044 unit at most: 0.12 px at 64 px), drawn again
        // by a use: its chords enclose nothing, the curve encloses the sliver. (Drawn alike at
        // 256 px but sent there with the bulges within 0.3 % of their chord, as the same curve
        // under a skew, the hunt's 1995-1595, parts at 256 px.)
        {"1424-1729",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M 24,24 C24,24,0 24.1,0 24" id="u1"/><use xlink:href="#u1" y="-2"/></svg>)~",
         {16}, {64, 256}},
        // Its near miss: the same curve bent by a control point a unit off its end, a sliver
        // 0.44 unit thick at most (1.2 px at 64 px), drawn alike.
        {"a filled sliver bent by a control point a unit off the curve's end",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M 24,24 C24,24,0 25,0 24" id="u1"/><use xlink:href="#u1" y="-2"/></svg>)~",
         {64, 256, 1024}, {}},
        // A smooth quadratic whose mirrored control point lies 0.3 unit past its start, where
        // a quadratic's hair turns it, turned 140° from the way it then goes: under a stroke of
        // 2 units (a quarter of its span), the band a written quadratic's end parts in; under
        // 1 unit, drawn alike.
        {"a smooth quadratic turned at its start by its mirrored control point",
         icon(R"~(<path d="M8.0000 15.9282Q11.7879 9.2121 12 9T11.3028 16.9696" fill="none" stroke="#000" stroke-width="2"/>)~"), {}, {1024}},
        {"a smooth quadratic turned at its start under a stroke thin for its curve",
         icon(R"~(<path d="M8.0000 15.9282Q11.7879 9.2121 12 9T11.3028 16.9696" fill="none" stroke="#000" stroke-width="1"/>)~"), {64, 256, 1024}, {}},
        // A hook: a curve of 2.3 units whose end a hair of 0.1 unit turns 42° under a 3-unit
        // stroke (as the hunt's 1063-142), parting from 32 px of stroke (256 px here); turned
        // 20°, drawn alike up to 1,024 px.
        {"a hook turned 42° under a stroke 1.3 times its curve",
         icon(R"~(<path d="M9.196 7.052C11.4143 9.3615 10.8790 8.7670 10.879 8.667" stroke="#33aa55" stroke-width="3"/>)~"), {64}, {256, 1024}},
        {"a hook turned 20° under a stroke 1.3 times its curve",
         icon(R"~(<path d="M9.196 7.052C11.1526 9.5188 10.8790 8.7670 10.879 8.667" stroke="#33aa55" stroke-width="3"/>)~"), {64, 256, 1024}, {}},
        // A line of no length with square caps: the page draws its cap's square at every
        // scale, librsvg nothing below 2 px a unit (the hunt's 1553-1743, a cap 30 units wide
        // at the corner of a 48-unit view box in a 24-px root: 720 pixels at 64 px, 1.33 px a
        // unit; alike from 96 px). The same cap 4 units wide in a 24-unit icon: unlike at 24
        // to 40 px, alike from 48 px (2 px a unit), wherever it stands.
        {"a square cap of a line of no length below 2 px a unit (1553-1743)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24"><line x1="48" y1="24" x2="48" y2="24" stroke="#bbbbbb" stroke-width="30" stroke-linecap="square"/></svg>)~",
         {256, 1024}, {16, 64}},
        {"a square cap of a line of no length in a 24-unit icon",
         icon(R"~(<line x1="12" y1="12" x2="12" y2="12" stroke="#bbbbbb" stroke-width="4" stroke-linecap="square"/>)~"),
         {64, 256, 1024}, {16, 32}},
        // A stroke mitred under a limit of 100,000: librsvg sizes its drawing by the limit times
        // half the width and draws nothing once that passes some million pixels (1444-2797, a
        // line 8 units wide in a tile: 8,133 pixels at 256 px, alike at 64 px); bevelled, alike.
        {"a line in a tile mitred under a limit of 100,000 (1444-2797)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><pattern id="p1" patternUnits="userSpaceOnUse" width="6" height="6" viewBox="0
	0 3
	3"><line y1="4" x2="-0.494" stroke="gray" stroke-width="4" stroke-miterlimit="1e+05"/></pattern><rect width="16" height="7" fill="url(#p1)"/></svg>)~",
         {64}, {256}},
        {"a line bevelled under a limit of 100,000",
         icon(R"~(<g transform="scale(2)"><line y1="4" x2="-0.494" stroke="gray" stroke-width="4" stroke-linejoin="bevel" stroke-miterlimit="1e5"/></g>)~"),
         {64, 256, 1024}, {}},
        // A gradient repeated with a step every 4.8 units, turned 30°: its steps part at 1,024 px
        // (926 pixels visibly; alike at 256 px, and reflected alike).
        {"a gradient repeated with a step every 4.8 units, turned",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><linearGradient id="g1" x2="0.25" gradientTransform="rotate(30)" spreadMethod="repeat"><stop/><stop offset="1" stop-color="#3366cc"/></linearGradient><rect width="19.2" height="19" fill="url(#g1)"/></svg>)~",
         {}, {1024}},
        // Dashes along a wave of quadratics turning with a radius of 0.35 of the stroke's width
        // (its inner side folds within the dashes): alike under 10 px of stroke (64 px here),
        // unlike from about 16 px (37 pixels visibly at 256 px). Turning at 0.6 of the width
        // (the inner side never folds), alike at 64 and 256 px.
        {"dashes along a wave folding the stroke's inner side",
         icon(R"~(<path d="M2 12q2-3 4,0t4,0 4,0 4,0 4,0" fill="none" stroke="#000" stroke-width="3.8095" stroke-dasharray="0.9524 2.8571" stroke-dashoffset="1.9048"/>)~"),
         {16, 64}, {256}},
        {"dashes along a wave turning wider than half the stroke",
         icon(R"~(<path d="M2 12q2-3 4,0t4,0 4,0 4,0 4,0" fill="none" stroke="#000" stroke-width="2.2222" stroke-dasharray="0.5556 1.6667" stroke-dashoffset="1.1111"/>)~"),
         {16, 64, 256}, {}},
        // Bands a nested viewport's edge leaves of what crosses it or runs along it, under a
        // pixel and a tenth thick: the canvas multiplies the edge's coverage by the band's in
        // the pixels both cut, librsvg takes the area left (a rectangle 0.3 unit tall along the
        // top edge: 0.8 px at 64 px, 29 pixels visibly; 3.2 px at 256 px alike). The hunt's:
        // a line's half (0.7 px at 64 px), and a line turned a hair off the edge it crosses
        // (0.3 px at 64 px, 0.9 px at 256 px). A rectangle a tenth of a unit inside the edge,
        // and one along it 1.3 px tall at 64 px, alike.
        {"1365-762",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg y="2" width="17" height="17"><rect width="11" height="0.30000000000000004"/></svg></svg>)~",
         {256}, {64}},
        {"1043-95",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24"><svg y="2" width="34" height="16.8" viewBox="0 0 16 16"><line x2="16" stroke="currentColor"/></svg></svg>)~",
         {256}, {64}},
        {"1410-85",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg x="2" width="17" height="17"><line x1="-4.143" x2="-4" y2="19" stroke="#e0a030" transform="translate(8 8) scale(0.688) translate(-8 -8)"/></svg></svg>)~",
         {}, {64, 256}},
        {"a thin band a tenth of a unit inside a nested viewport's edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><svg y="2" width="17" height="17"><rect x="1" y="0.1" width="11" height="0.3"/></svg></svg>)~",
         {64, 256}, {}},
        {"a band 1.3 px thick along a nested viewport's edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><svg y="2" width="17" height="17"><rect x="1" width="11" height="0.5"/></svg></svg>)~",
         {64, 256}, {}},
        // A fill with a side along a nested viewport's edge, 42.7 px down at 256 px, painted
        // over along 4 units of that edge by another shape's stroke or fill: librsvg shows the
        // fill below through the edge's pixels (41 and 42 pixels visibly at 256 px; 10 px of
        // edge at 64 px, 9 and 10). A line across the edge over a unit of it, or paint over a
        // fill that crosses the edge, alike.
        {"a rectangle stroked over a fill along a nested viewport's edge",
         icon(R"~(<svg x="4" y="4" width="8" height="8"><rect x="2" width="4" height="4"/><rect x="2" width="4" height="4" fill="none" stroke="#e0a030"/></svg>)~"),
         {16, 64}, {256}},
        {"a rectangle filled over a fill along a nested viewport's edge",
         icon(R"~(<svg x="4" y="4" width="8" height="8"><rect x="2" width="4" height="4"/><rect x="2" y="-1" width="4" height="3" fill="#e0a030"/></svg>)~"),
         {16, 64}, {256}},
        {"a line across a nested viewport's edge over a fill along it",
         icon(R"~(<svg x="4" y="4" width="8" height="8"><rect x="2" width="4" height="4"/><line x1="4" y1="-1" x2="4" y2="3" stroke="#e0a030"/></svg>)~"),
         {64, 256}, {}},
        {"a rectangle stroked over a fill across a nested viewport's edge",
         icon(R"~(<svg x="4" y="4" width="8" height="8"><rect x="2" y="-1" width="4" height="5"/><rect x="2" width="4" height="4" fill="none" stroke="#e0a030"/></svg>)~"),
         {64, 256}, {}},
        // Strokes the page draws as hairlines (a one-pixel box at the width's alpha), librsvg as
        // bands: four lines 1.2 units wide in a 640-unit flag, 0.48 px at 256 px, one of them
        // with an edge on a pixel's (160 pixels visibly off; upright, 120); at 200 and 300 px
        // none lies so (alike). Near miss: a grey frame (#adb5bd) as wide on white, at 276 px
        // (alike: the grey moves a channel by a third as much as black).
        {"horizontal hairlines half a pixel wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path d="M100 100h400M100 140.3h400M100 180.6h400M100 220.9h400" fill="none" stroke="#000" stroke-width="1.2"/></svg>)",
         {200, 300}, {256}},
        {"upright hairlines half a pixel wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path d="M100 100v300M140.3 100v300M180.6 100v300M220.9 100v300" fill="none" stroke="#000" stroke-width="1.2"/></svg>)",
         {200, 300}, {256}},
        {"a grey frame half a pixel wide on white",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#fff" fill-rule="evenodd" stroke="#adb5bd" stroke-width="1.1" d="M.5.5h638.9v478.9H.5z"/></svg>)",
         {256, 276}, {}},
        // Hairlines along a diagonal: each row meets the line at the same offset, so a line between
        // two pixels' centres parts along its whole run (0.3 unit black, 0.8 px at 64 px, its
        // offset 0.5 px: 94 pixels visibly off; 3.2 px at 256 px alike). The hunt's: a grey line
        // under skewY(26), 45° once skewed (28 pixels at 64 px). Near misses, alike: the line
        // through pixels' corners, 0.1 unit wide, at half opacity, or turned 42°.
        {"a hairline along a diagonal between pixels' centres",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><line x1="3.1875" y1="3" x2="21.1875" y2="21" stroke="#000" stroke-width="0.3"/></svg>)",
         {256}, {64}},
        // Thinner, librsvg covers the pixels a little more than the band's area: 0.13 unit
        // (0.35 px), 0.3 px across from pixels' centres, 46 pixels visibly off at 64 px.
        {"a diagonal hairline a third of a pixel wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><line x1="3.2625" y1="3" x2="21.2625" y2="21" stroke="#000" stroke-width="0.13"/></svg>)",
         {256}, {64}},
        {"2606-1515",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><line x1="14.52" y1="4" x2="5.496" y2="17.606" stroke="#333333" stroke-width="0.30000000000000004" transform="skewY(26)"/></svg>)~",
         {256}, {64}},
        {"a diagonal hairline through pixels' corners",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><line x1="3.375" y1="3" x2="21.375" y2="21" stroke="#000" stroke-width="0.3"/></svg>)",
         {64, 256}, {}},
        {"a diagonal hairline a quarter of a pixel wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><line x1="3.1875" y1="3" x2="21.1875" y2="21" stroke="#000" stroke-width="0.1"/></svg>)",
         {64, 256}, {}},
        {"a diagonal hairline at half opacity",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><line x1="3.1875" y1="3" x2="21.1875" y2="21" stroke="#000" stroke-width="0.3" stroke-opacity="0.5"/></svg>)",
         {64, 256}, {}},
        {"a hairline turned 42°",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><line x1="3.1875" y1="3" x2="18.0504" y2="16.3826" stroke="#000" stroke-width="0.3"/></svg>)",
         {64, 256}, {}},
        // A stroke's width declared by a style rule or a style attribute over a presentation
        // attribute's: the declaration's is the stroke's. The hunt's: a line run back along
        // itself 0.549 wide by an id's rule, 4 by its attribute (0.73 px at 64 px: 128 pixels
        // visibly off), and the same in a style attribute. Near misses, alike: the rule's width
        // the wider, and a rule whose selector does not reach the line (its attribute's 4 units).
        {"2705-1280",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0,0,4.8e1 2.4e1" width="24" height="24"><style>g .a1{fill:#36c8}.a1.b2{fill:#e0a030;stroke:rgba(20,40,160,0.6)}#i3{stroke-width:0.549}rect{fill-opacity:0.663}.b2{fill:#33aa55 !important}</style><path d="M48,0H0V0H0Z" stroke-width="4" class="a1 b2" id="i3"/></svg>)~",
         {256}, {64}},
        {"a thin stroke width in a style attribute over a wide one",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><path d="M48 0H0Z" stroke-width="4" style="stroke-width:0.549" stroke="#000"/></svg>)",
         {256}, {64}},
        {"a wide stroke width in a style rule over a thin one",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><style>#i3{stroke-width:4}</style><path d="M48 0H0Z" stroke-width="0.549" id="i3" stroke="#000"/></svg>)",
         {64, 256}, {}},
        {"a thin stroke width in a style rule that does not reach the line",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 24" width="24" height="24"><style>g #i3{stroke-width:0.549}</style><path d="M48 0H0Z" stroke-width="4" id="i3" stroke="#000"/></svg>)",
         {64, 256}, {}},
        // A stroke wholly outside a nested viewport (view box at half scale) whose side runs
        // along the viewport's edge, a third of a pixel off the grid: the canvas leaves a sliver
        // in the pixels the edge cuts (a line's side and a rectangle's, 3 units long: 64 pixels
        // visibly at 256 px, 16 at 64 px).
        {"a line outside a nested viewport its side along the edge",
         icon(R"~(<svg x="2" y="2" width="8" height="8" viewBox="0 0 4 4"><line x1="4.5" y1="0.5" x2="4.5" y2="3.5" stroke="#36c"/></svg>)~"),
         {64}, {256}},
        {"a rectangle stroked outside a nested viewport its side along the edge",
         icon(R"~(<svg x="2" y="2" width="8" height="8" viewBox="0 0 4 4"><rect x="4.5" y="1" width="2" height="2" fill="none" stroke="#36c"/></svg>)~"),
         {64}, {256}},
        // Curved outlines the page draws as hairlines: a share of their pixels lands more than the
        // judge's channel apart. A yellow disc outlined in black 1.6 units wide in a 640-unit
        // flag, 0.64 px at 256 px (36 pixels visibly off), and a wing of the Virgin Islands'
        // eagle as the flag writes it, 0.6 px (34); at 64 px too thin to part, at 1,024 px
        // wider than a pixel (alike). Near misses, alike: the disc and the wing outlined in
        // grey (#4b4b4b: 7 pixels; #555: 5), and the disc outlined 3 units wide (1.2 px: 0).
        {"a disc outlined in black half a pixel wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><circle cx="320.7" cy="240.5" r="150" fill="#f4c53d" stroke="#010002" stroke-width="1.6"/></svg>)",
         {64, 1024}, {256}},
        {"an eagle's wing outlined in black half a pixel wide",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><g fill="#f4c53d" stroke="#010002" stroke-width="10" transform="translate(3.6 26.2)scale(.15055)"><path d="M1689.9 923.9s-38.9-29.2-108.2 5.1c0 0-23.3 16.1-41.7-1.5a37.3 37.3 0 0 1 4.3-57.5c51.7-38.3 70.8-153.2-7.8-200.9 0 0-114-67.6-532.3-174 0 0-35-9.8-53.8-5.1a52 52 0 0 0-37.6 37.8S894 581.1 957 611.6c0 0 28.4 13 57.7 21.4 0 0-32.2-7-46 24.8-13 30.4 6 61.5 65 81.5 0 0 16 6.2 38.7 11.7 0 0-50.5 14.5-26.2 55.3 0 0 21.6 42.8 98 50.4 0 0-57 6.2-16.8 60.4 0 0 17.7 29.7 73.4 40.7 0 0-42.2 1.4-21 39.3 21.4 38 71.5 59.4 120.9 62.9 0 0 26.7 1.4 45.4-2.8 0 0-47 23.5-19.4 62.8 0 0 20.3 28 71.1 26.6 0 0-13.1 44 24.1 60.6 29 13 53.1-7.8 53.1-7.8s-9.8 47.1 32.5 63.7c0 0 21.1 10.9 52.6 0 0 0 24 53.9 109.6 16 85.6-37.7 20.2-355.1 20.2-355.1zm5 489.4s-12.5 67.4-112 152.2c0 0-76.8 67.7-74.9 145.7 2 79.5-13.7 88.4-43.9 115.3 0 0 62.3 4.9 92.4-36.6 0 0-1.3 69-10.5 75.3 0 0 19.6 1.2 47.9-29.7 0 0 17-18 32.8-24.9 0 0-18.4 47.7-4 91.9 0 0 4.6-17.3 28.9-24.9 0 0 44-9 61-72.5 0 0 11.1-42 80-79.4 0 0 78-29.4 76-67.8-2-38.5-173.6-244.6-173.6-244.6z"/></g></svg>)~",
         {64, 1024}, {256}},
        {"a disc outlined in grey half a pixel wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><circle cx="320.7" cy="240.5" r="150" fill="#f4c53d" stroke="#4b4b4b" stroke-width="1.6"/></svg>)",
         {64, 256, 1024}, {}},
        {"an eagle's wing outlined in grey half a pixel wide",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><g fill="#f4c53d" stroke="#555" stroke-width="10" transform="translate(3.6 26.2)scale(.15055)"><path d="M1689.9 923.9s-38.9-29.2-108.2 5.1c0 0-23.3 16.1-41.7-1.5a37.3 37.3 0 0 1 4.3-57.5c51.7-38.3 70.8-153.2-7.8-200.9 0 0-114-67.6-532.3-174 0 0-35-9.8-53.8-5.1a52 52 0 0 0-37.6 37.8S894 581.1 957 611.6c0 0 28.4 13 57.7 21.4 0 0-32.2-7-46 24.8-13 30.4 6 61.5 65 81.5 0 0 16 6.2 38.7 11.7 0 0-50.5 14.5-26.2 55.3 0 0 21.6 42.8 98 50.4 0 0-57 6.2-16.8 60.4 0 0 17.7 29.7 73.4 40.7 0 0-42.2 1.4-21 39.3 21.4 38 71.5 59.4 120.9 62.9 0 0 26.7 1.4 45.4-2.8 0 0-47 23.5-19.4 62.8 0 0 20.3 28 71.1 26.6 0 0-13.1 44 24.1 60.6 29 13 53.1-7.8 53.1-7.8s-9.8 47.1 32.5 63.7c0 0 21.1 10.9 52.6 0 0 0 24 53.9 109.6 16 85.6-37.7 20.2-355.1 20.2-355.1zm5 489.4s-12.5 67.4-112 152.2c0 0-76.8 67.7-74.9 145.7 2 79.5-13.7 88.4-43.9 115.3 0 0 62.3 4.9 92.4-36.6 0 0-1.3 69-10.5 75.3 0 0 19.6 1.2 47.9-29.7 0 0 17-18 32.8-24.9 0 0-18.4 47.7-4 91.9 0 0 4.6-17.3 28.9-24.9 0 0 44-9 61-72.5 0 0 11.1-42 80-79.4 0 0 78-29.4 76-67.8-2-38.5-173.6-244.6-173.6-244.6z"/></g></svg>)~",
         {64, 256, 1024}, {}},
        {"a disc outlined in black a pixel and a fifth wide",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><circle cx="320.7" cy="240.5" r="150" fill="#f4c53d" stroke="#010002" stroke-width="3"/></svg>)",
         {64, 256, 1024}, {}},
        // Curved outlines of fills a shade darker than the fill (green on green, 55 levels apart)
        // under half a pixel: the pixels that part lie on the fill's side, so they are drawn
        // alike (circles and a wave 0.44 px wide at 256 px: 0 pixels off; 0.30 to 0.44 px, 0 to
        // 1), as is San Marino's flag cut down to what still sent it away at 96 and 121 px, such
        // outlines among black ones on white (0 and 12 pixels; the second sent at 128 to 266 px,
        // unlike at 200 and 256).
        {"outlines of fills a shade darker, under half a pixel",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect width="100" height="100" fill="#fff"/><circle cx="25" cy="25" r="20" fill="#4fd46b" stroke="#3a9d4f" stroke-width="0.1719"/><circle cx="75" cy="25" r="14" fill="#4fd46b" stroke="#3a9d4f" stroke-width="0.1719"/><circle cx="25" cy="75" r="9" fill="#4fd46b" stroke="#3a9d4f" stroke-width="0.1719"/><circle cx="75" cy="75" r="21" fill="#4fd46b" stroke="#3a9d4f" stroke-width="0.1719"/><circle cx="50" cy="50" r="5" fill="#4fd46b" stroke="#3a9d4f" stroke-width="0.1719"/><path fill="#4fd46b" stroke="#3a9d4f" stroke-width="0.1719" d="M10 48c8-6 14 6 22 0s14 6 22 0 14 6 22 0 10 4 14 2v6c-6 2-10-4-14-2s-14-6-22 0-14-6-22 0-14 6-22 0z"/></svg>)~",
         {64, 256}, {}},
        {"a flag's outlines of fills a shade darker at 96 px",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#fd0" fill-rule="evenodd" stroke="#7d6c00" stroke-width="2.4" d="M317 339.2C369.6 300 426 220 359.9 177.8c-12.3-2.4-26-1.7-32.7 3.6-3.5-2-6.3-1.8-9.8 1.9-2.5-3-5-4.4-10-2.9a41 41 0 0 0-31.5-3C218 211.8 253.4 294 317 339.1z"/><g stroke="#3a9d4f"><path fill="#4fd46b" fill-rule="evenodd" stroke-linejoin="round" stroke-width="2.4" d="M414 250.1s6-8 6.2-8c5.9-3.4 6.5-7.9 6.5-7.9 5.9-1.8 4-6.7 4.5-7.3a6 6 0 0 0 1.4-7.1c0-.8 2-8.4-.8-9.4.1-8-4.8-7.3-8.8-2-4.2 1.2-5.1 4.7-3.6 8.5-5.5 0-5.7 8-4.1 12.4-7.3-.2-3.3 8-3.5 8.4-2.4 1.2 1.9 12.8 2.3 12.4zm-46 68.2 3.6 2.2c.8 2.8 3.4 4.6 5.3 4.1 1 4.3 5.6 3.7 9 1.2 2.7 4 6 4 10.6 2.7 4 3 9.3 1.7 12.8-1.4 3.7 3 6.2.8 8.1-2.5 3 .8 5.2.3 6.3-2.6 5.7-.5 2.9-5.9-1.8-8.2 3.7-3.2 7.9-10 2-11-1.8-1.3-5.3-1-7.9.2-.7-3-4.8-3.7-9.4-.4-1.5-3.3-7-1.7-9.5.6-3.3-2.8-7.2-2.8-12.9.4zm0-8.7c.6-3.8-2-10.6 2-11.2-.7-6.3.3-13.3 7.5-12.7 1.2-5.9 1-11.4 7.8-12.2 0 0 5.5-19.1 11.2-5.9 2.2 3.9 1.8 10.2-2.7 9 .9 4.7-.7 8.9-5.9 8.7 2.3 3.4 1.6 7.9-1 10zm33.1-23.9 6-1.2c6-4 8.5-5.7 11.5-1.2 5.1-1 10-.6 9.8 3.4 6 .5 6 4.3 5.3 7.4 1 5.3-1.4 12.3-5 3.8-11.9-7.2-18.6-6.2-37.3-2zm3.1-5.9c.2-.2 17.5-4.7 15.7-10 4.9-.8 5.9-5.7 6-5.7 10.3-3.2 9.7-9.1 9.7-9.1 2.9-3.1 8-6.3 6.9-11.8.3-6.3.9-10.2-7.6-6.1-6.3-.6-8.5 3-10.3 8.5-3-3.5-7.8 2.1-8.4 7.1 0 0-7.7 7.6-7.7 7.8l-6.5 12z"/><path fill="#4fd46b" fill-rule="evenodd" stroke-linejoin="round" stroke-width="2.4" d="M404.5 266.4c-4.1-3.1-6.4-6.9-5.7-10.6-2.7-3.7-4.6-5.9-2-9.2l-2-7.5c-5.4-2-3.1-6.5-1.7-8.1q-3.8-5.4-.2-10.4c0-6.5 4.6-4 8.3 0 0 0 6.4 4.5 1.7 8.5 4.7 1.7 6 5.7 3.4 7.4 4.1 1.8 4.7 5.5 2.5 8 4.1 3.2 2.6 7.4 3.8 11.1z"/><path fill="#4fd46b" fill-rule="evenodd" stroke-linejoin="round" stroke-width="2.4" d="M411.8 236c-.2-.1-6.9-8.7-5-9.3-.5-2.6-2.5-5.5-1.3-8.1-3.3-3.4-3.4-7.3-.8-10.4-2.2-3-1.2-7.1 1.8-9.8-1-5 2.6-6.2 5.7-7.1 2.3-8 6-6 8.2.2 3.2 2.8 2.7 7 1.6 10.2 3.8 2.5 1.5 5.7-.2 7z"/><path fill="#4fd46b" fill-rule="evenodd" stroke-linejoin="round" stroke-width="2.4" d="m410.8 193.1-5.7-5.7c1.5-3 2.7-8.3-1.6-10.8-2.4-5.7-14.2-12.9-16.1.8-1.8-4.1-5.6-8.2-8.3-3.4-6.2-5.3-9.5-3.7-6.3 3 0 0-2.9 4.5 4.6 8 .6.6-2.4 8.1 6.6 8.3-1.7 2.6 1 6.2 4.6 6-2.5 3.1 1.8 6.5 4.5 5.2-1.1 3.5-1 5.2 3.9 5.7l5.5 6.3 4.5 6.1z"/><path fill="none" stroke-linecap="round" stroke-width="2.2" d="M414.3 246.5c.3-.3 11-24.8 12.4-32.2M415.4 203s1.8 20-3.1 34.6m-29.7-54.7s21.9 21 24 29.7m-8.7-32s1.4 17.3 7.5 34.3m31 28.4S414.6 261.8 404 278m11.8 30s-28.8 4-41.4 4.3m32 8s-35.8-.8-38.4-3.4m20.5-43c0 .4-18.2 30.3-18.8 40"/></g><path fill="#65c7ff" fill-rule="evenodd" stroke="#7d6c00" stroke-width="2.4" d="M316.9 333.4c-37.8-35.6-76.5-102.4-38-136.2 6.8 3.8 14.9.4 26-4 3.4 3.7 7.7 4.6 12 1.8a9 9 0 0 0 10.7-2.1c11 6.3 24.9 9.6 28.2 3.3 37.8 36-.6 103.2-39 137.3z"/><path fill="#e40000" fill-rule="evenodd" stroke="#ac0000" stroke-width="2.4" d="m269.4 151.7 8.6 16.5h79.2l9.2-15.9c-5.4-3.7-9-6.5-16.7-4.8-4.3-6.2-9-7.3-16-6.7-2.1-2.1-4-3.4-7.6-4l-16.6.5c-4.4.4-7.8 3.8-8 3.8-7-.9-13.5-.7-15.2 6.2-6.5-1.6-11 .2-16.9 4.4z"/><path fill="none" stroke="#fd0" stroke-width="3.3" d="M277.6 168.2c-7.1-12-17.6-28.4-11-35.5 8.9-10.1 29.9-1 43.3-6.8 1 11.4-2.2 30.4 2.9 34.3l-4.8 4.2c-3-3.7-8.4-8.8-15.2.2-4-3.4-8.3-2.8-10.4 1.7-2 .3-1.9 1.1-4.8 1.9zm80-.5c7.2-12 17.6-28.3 11.1-35.4-9-10.1-30-1-43.3-6.9-1 11.5 2.2 30.5-3 34.4l4.8 4.2c4.7-6.5 10.4-6.7 15.3.2 3.9-3.4 7.9-3 10.4 1.7 2 .3 1.8 1 4.8 1.8z"/><path fill="#fd0" fill-rule="evenodd" stroke="#7d6c00" stroke-width="2.4" d="M277.3 177.1a437 437 0 0 1 79.3 0l3.1-9c-27.7-5-46.8-5.6-83-.6z"/><path fill="#ffe100" fill-rule="evenodd" stroke="#e9bf00" stroke-width="2.4" d="M300.8 366c7-11.4 56.2-34.4 102.4-84.2-47 45.3-76.4 56.4-114.8 84l12.4.3z"/><path fill="none" stroke="#7d6c00" stroke-width="2.4" d="M285.6 177s9.7 2.7 9.7 6.8m0-7.5s6.8 3 8.3 5.6m45.1-4.5s-8.6 1.2-10.5 3.8m-2.6-3s-5 4.1-4.5 5.3m3.4 12.7c-.8-.3-4.2-4.9-3.4-10.5m-29.8 7.5s2.3-2.6 2.3-7.5m13.5-1.9.4 11m9.4-1.6c0-.7 3-7.9-.4-11.3m-20.3-1.5s-2.6 7.2-.7 13.2m20-6.8s-4.2 1.2-6 3m-11.8-1.9c0-.3 4.6-1 6 1.6"/><path fill="#006800" fill-rule="evenodd" stroke="#004100" stroke-linejoin="round" stroke-width="2.4" d="M245.4 296s-11 1.6-15.9 1.9c-4.8-.3-12-4.8-19.8-13-4-4.6-13.4-4-13.4-4 20.6-4.4 36.7-.2 49 15.2zm-15-21.2c-14.9-1-33.5-14.3-37.7-30.2 0 .2 5.5 3.5 4.6 4.3 24.4 6.2 26 11.2 33.1 25.9zm25 25.5c2.1-13.5 2.7-22.4-3.6-30.4-5.3-6-6.6-9.7-10.4-18.3-1.1 17.8-5 32.5 14 48.7zM232 263c11-16.1 13-28.3 11.2-47.5-.3 1.5-4 11-4.2 11-16.5 10.3-9.2 26.5-7 36.5z"/></svg>)~",
         {64, 96, 256}, {}},
        {"a flag's outlines of fills a shade darker at 121 px",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><g stroke="#3a9d4f"><path fill="none" stroke-linecap="round" stroke-width="2.2" d="M414.3 246.5c.3-.3 11-24.8 12.4-32.2M415.4 203s1.8 20-3.1 34.6m-29.7-54.7s21.9 21 24 29.7m-8.7-32s1.4 17.3 7.5 34.3m31 28.4S414.6 261.8 404 278m11.8 30s-28.8 4-41.4 4.3m32 8s-35.8-.8-38.4-3.4m20.5-43c0 .4-18.2 30.3-18.8 40"/></g><path fill="#65c7ff" fill-rule="evenodd" stroke="#7d6c00" stroke-width="2.4" d="M316.9 333.4c-37.8-35.6-76.5-102.4-38-136.2 6.8 3.8 14.9.4 26-4 3.4 3.7 7.7 4.6 12 1.8a9 9 0 0 0 10.7-2.1c11 6.3 24.9 9.6 28.2 3.3 37.8 36-.6 103.2-39 137.3z"/><path fill="#fff" fill-rule="evenodd" stroke="#000" stroke-width="1.1" d="M272.6 164.3a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.8 0zm-3.5-7.7a3.4 3.4 0 1 1-6.6 0 3.4 3.4 0 0 1 6.7 0zm-4-7.1a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm-2.8-7a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm.5-7.6a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm17.6-12.5a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0z"/><path fill="#fff" fill-rule="evenodd" stroke="#000" stroke-width="1.1" d="M273.8 123.6a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm-7.3 4.3a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm22.4-5.4a3.4 3.4 0 1 1-6.6 0 3.4 3.4 0 0 1 6.6 0zm9.4.8a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm8.2-.5a3.4 3.4 0 1 1-6.6 0 3.4 3.4 0 0 1 6.7 0z"/><path fill="#fff" fill-rule="evenodd" stroke="#000" stroke-width="1.1" d="M335 122.7a3.4 3.4 0 1 1-6.8 0 3.4 3.4 0 0 1 6.7 0zm8.6.7a3.4 3.4 0 1 1-6.6 0 3.4 3.4 0 0 1 6.7 0zm8.5-.4a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm7.1-.3a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm8.9 1a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm7 4.4a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0z"/><path fill="#fff" fill-rule="evenodd" stroke="#000" stroke-width="1.1" d="M378 135.3a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm.6 8a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm-2.5 7.2a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm-3 6a3.4 3.4 0 1 1-6.8 0 3.4 3.4 0 0 1 6.7 0zm-3.7 7.5a3.4 3.4 0 1 1-6.7 0 3.4 3.4 0 0 1 6.7 0zm-46.8-9.6a5 5 0 1 1-10 0 5 5 0 0 1 10 0z"/><path fill="none" stroke="#fd0" stroke-width="3.3" d="M277.6 168.2c-7.1-12-17.6-28.4-11-35.5 8.9-10.1 29.9-1 43.3-6.8 1 11.4-2.2 30.4 2.9 34.3l-4.8 4.2c-3-3.7-8.4-8.8-15.2.2-4-3.4-8.3-2.8-10.4 1.7-2 .3-1.9 1.1-4.8 1.9zm80-.5c7.2-12 17.6-28.3 11.1-35.4-9-10.1-30-1-43.3-6.9-1 11.5 2.2 30.5-3 34.4l4.8 4.2c4.7-6.5 10.4-6.7 15.3.2 3.9-3.4 7.9-3 10.4 1.7 2 .3 1.8 1 4.8 1.8z"/><path fill="none" stroke="#7d6c00" stroke-width="2.4" d="M285.6 177s9.7 2.7 9.7 6.8m0-7.5s6.8 3 8.3 5.6m45.1-4.5s-8.6 1.2-10.5 3.8m-2.6-3s-5 4.1-4.5 5.3m3.4 12.7c-.8-.3-4.2-4.9-3.4-10.5m-29.8 7.5s2.3-2.6 2.3-7.5m13.5-1.9.4 11m9.4-1.6c0-.7 3-7.9-.4-11.3m-20.3-1.5s-2.6 7.2-.7 13.2m20-6.8s-4.2 1.2-6 3m-11.8-1.9c0-.3 4.6-1 6 1.6"/><path fill="#006800" fill-rule="evenodd" stroke="#004100" stroke-linejoin="round" stroke-width="2.2" d="M267 319c-8.8 1.6-20.8 10-24.4 9.7-9.5-1.1-18.5-5-27.7-8-3.8-1.2-7.7 0-11.6 0 32.8-15.5 44-13.4 63.7-1.8z"/><path fill="none" stroke="#00a400" stroke-linecap="round" stroke-width="2.2" d="M235 206.6c3.4-9.5 10-25.6 10.7-25.6M227 226.4c-.6-6.7-4-24.7-4.3-26.5"/><path fill="none" stroke="#00a400" stroke-linecap="round" stroke-width="2.2" d="M231.3 318.6c10.1 1.2 24.1.3 30.2 0M216 284.2c8.6 6.7 27.1 10.7 26.8 10.7m10.7 1.8c-2.8-14-5.8-17.4-8.3-26.2m-43.5-15.8c14.3 6.4 16.5 10.6 25.6 17m5.2-14c1.2-17.3 3.6-21.9 7.9-25.9m-38.7-2c5.2 5.7 22.2 23.7 22.2 23.7m-7-39.6c6.4 4.5 6.4 21 6.4 21"/></svg>)~",
         {64, 121}, {256}},
        // A closed outline whose first dash began a hair before its start, or ends a hair after
        // it, from 9 px of stroke (the hunt's 1726-2761: 1e-5 to 0.25 unit into a 2-unit dash
        // parts, and 0.05 to 0.25 unit before its end). Near misses, alike: 0.3 unit into it,
        // and a unit into a 2 mm dash (above).
        {"a rectangle's first dash begun a tenth of a unit before its closing corner",
         icon(R"~(<rect x="2" y="3" width="12.366" height="10" fill="none" stroke="#808080" stroke-dasharray="2 1" stroke-dashoffset="0.1"/>)~"),
         {64}, {256, 1024}},
        {"a rectangle's first dash ending 0.05 unit after its closing corner",
         icon(R"~(<rect x="2" y="3" width="12.366" height="10" fill="none" stroke="#808080" stroke-dasharray="2 1" stroke-dashoffset="1.95"/>)~"),
         {64}, {256, 1024}},
        {"a rectangle's first dash begun 0.3 unit before its closing corner",
         icon(R"~(<rect x="2" y="3" width="12.366" height="10" fill="none" stroke="#808080" stroke-dasharray="2 1" stroke-dashoffset="0.3"/>)~"),
         {64, 256, 1024}, {}},
        // Dashes on an ellipse turning at 0.15 of the stroke's width, a dash ending 0.16 of the
        // width past a tip (35 pixels visibly at 256 px, 17 px of stroke); its boundaries half
        // the width and more from the tips, alike there (and at 1,024 px).
        {"dashes on a tight ellipse ending just past its tip",
         icon(R"~(<ellipse cx="4" cy="4" rx="2.862" ry="0.83" fill="none" stroke="#1428a0" stroke-width="1.588" stroke-dasharray="4 2" stroke-dashoffset="3.5"/>)~"),
         {64}, {256, 1024}},
        {"dashes on a tight ellipse ending away from its tips",
         icon(R"~(<ellipse cx="4" cy="4" rx="2.862" ry="0.83" fill="none" stroke="#1428a0" stroke-width="1.588" stroke-dasharray="4 2" stroke-dashoffset="1"/>)~"),
         {64, 256}, {}},
        // A polygon of no area along the picture's bottom edge stroked 0.3 unit with a gradient
        // of one stop (the hunt's 1722-1543: 64 pixels visibly at 64 px) parts as a plain
        // colour's fold does; one fading to nothing is drawn alike.
        {"a fold under a pixel stroked with a gradient of one colour",
         icon(R"~(<radialGradient id="g1" gradientUnits="userSpaceOnUse"><stop/></radialGradient><polygon points="24 24 0 24 0 24" stroke-width="0.3" stroke="url(#g1)"/>)~"),
         {256}, {64}},
        {"a fold under a pixel stroked with a fading gradient",
         icon(R"~(<linearGradient id="g1"><stop stop-color="#000"/><stop offset="1" stop-color="#000" stop-opacity="0"/></linearGradient><polygon points="24 24 0 24 0 24" stroke-width="0.3" stroke="url(#g1)"/>)~"),
         {64, 256}, {}},
        // A cubic's end turned by a hair of a tenth of a unit under a stroke of 0.562, under 4 %
        // of its curve: turned 149.9° it parts from 6 px (the hunt's 1743-415 at 256 px, 23
        // pixels), turned 135° from 8 px (384 px here: 23; alike at 7 px, 299 px) and not at 5 px
        // (213 px) either way.
        {"a curve's end turned 149.9° under a stroke 4 % of it (1743-415)",
         icon(R"~(<path d="M3.959 3.908C13.188 4.152 4.28 19.533 4.28 19.433" fill="none" stroke="#000" stroke-width="0.562"/>)~"),
         {64, 213}, {256, 1024}},
        {"a curve's end turned 135° under a stroke 3 % of it",
         icon(R"~(<path d="M4 4C20 6 18.0604 20.0797 18 20" fill="none" stroke="#000" stroke-width="0.562"/>)~"),
         {64, 256, 299}, {384}},
        // A filled curve whose control points lie within a hair of its chord on either side of
        // it (the hunt's 1617-972, its alpha doubled by a merge: 29 to 195 pixels at 64 to
        // 1,024 px; alike at 32 px); near misses drawn alike: a bulge 1.25 % of the chord to
        // one side, and an S 1 % of it off.
        {"a filled S along its chord (1617-972)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><filter id="f1"><feMerge><feMergeNode/><feMergeNode/></feMerge></filter><path d="M8.313 18.378C16.842 8.239 18.798 6.144 18.798 6.044" filter="url(#f1)"/></svg>)~",
         {16, 32}, {64, 256, 1024}},
        {"a filled curve bulging to one side of its chord", icon(R"~(<path d="M4 20C9.4 14.2 14.2 9.4 20 4" fill="#000"/>)~"), {64, 256, 1024}, {}},
        {"a filled S 1 % of its chord off it", icon(R"~(<path d="M4 20C9.440 14.880 14.560 9.120 20 4" fill="#000"/>)~"), {64, 256, 1024}, {}},
        // A square cut in two by a slanted side, the halves one path's subpaths whose sides along
        // the cut lie 0.004 unit apart: the page draws the gap as a seam where its rows of
        // samples fall in it (38, 40 and 123 pixels at 256, 512 and 1,024 px: 0.043 to 0.17 px),
        // librsvg hardly. Near misses drawn alike at 256 to 2,048 px: the halves overlapping by
        // as much, and meeting exactly.
        {"a fill's two subpaths meeting 0.004 unit apart", icon(R"~(<path d="M4 4H20V11L4 10ZM4 10.004L20 11.004V20H4Z"/>)~"), {64}, {256, 1024}},
        {"a fill's two subpaths overlapping by 0.004 unit", icon(R"~(<path d="M4 4H20V11L4 10ZM4 9.996L20 10.996V20H4Z"/>)~"), {64, 256, 1024}, {}},
        {"a fill's two subpaths meeting exactly", icon(R"~(<path d="M4 4H20V11L4 10ZM4 10L20 11V20H4Z"/>)~"), {64, 256, 1024}, {}},
        // A 4:3 flag's field, its canton and a white cross along its top edge (vg's, cut down),
        // in a square picture: at sizes leaving the edge an eighth of a row (255, 1,199 px) the
        // page leaves that row clear and librsvg covers it by an eighth with each layer, 52
        // levels darker than the white below (29 and 147 pixels); at 1,192 px the edge falls
        // between rows (alike). Near misses drawn alike at those sizes: the canton and the cross
        // alone (27 levels), and the same three layers leaving 0.14 of a row at 1,024 px.
        {"a field, a canton and a white cross along a letterboxed edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#006" d="M0 0h640v480H0Z"/><path fill="#012169" d="M0 0h320v240H0Z"/><path fill="#fff" d="M120.5 0v240h80V0ZM0 80v80h320V80Z"/></svg>)~",
         {64, 256, 1024, 1192}, {255, 1199}},
        {"a canton and a white cross along a letterboxed edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#012169" d="M0 0h320v240H0Z"/><path fill="#fff" d="M120.5 0v240h80V0ZM0 80v80h320V80Z"/></svg>)~",
         {64, 255, 256, 1024, 1199}, {}},
        {"three layers along an edge leaving 0.14 of a row",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480.175"><path fill="#006" d="M0 0h640v480.175H0Z"/><path fill="#012169" d="M0 0h320v240.087H0Z"/><path fill="#fff" d="M120 0h80v240.087h-80Z"/></svg>)~",
         {64, 256, 1024}, {}},
        // A green shield outlined 1.9 units in black (0.2 to 0.43 px) on a white shape about 6
        // units wider each way, over a dark blue field (flag-icons' vg, cut down): the white rim
        // between the outline and the field, 0.5 to 1.3 px, is the only light pixel across each
        // side, and where its edges fall in their pixels the engines part (23, 26, 21 and 35
        // pixels at 86, 114, 162 and 177 px; the outline under a fifth of a pixel at 64 px,
        // alike). Near misses drawn alike at those sizes: the rim grey (#999), the field light
        // (#ccc), or no field.
        {"a hairline outline on a white rim over a dark field",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#006" d="M0 0h640v480H0Z"/><g transform="translate(-217.5 -9.4)scale(.77497)"><path fill="#fff" d="m776.3 144 250.4-.9-.5 223s8.8 34-105 85.5c40.9-4.2 85.5-47.8 85.5-47.8s18.1-23.3 27-10.3 17.1 19.6 23.6 24.7 11.6 19 1.9 29.2c-9.8 10.3-25.1 11.6-29.3-.9-6.5 3.3-46.4 51.6-128.2 53.9C818.5 499 773 446 773 446s-11.1 17.7-27 3.8c-15.3-18.2-3.7-29.8-3.7-29.8s13-7.4 16.8-12.5c6-7 7.9-16.3 18-16.3 12.2 1 16.8 10.7 16.8 10.7s41.8 44.1 86.9 49.7c-101.7-48.8-105.5-79-105-86.4z"/><path fill="#006129" stroke="#000" stroke-width="1.9" d="m782.3 150.1 238.8-1.4v214.6c.5 28-46.5 56.3-119.9 92.5-75.7-39-119.4-62.7-119.8-93z"/></g></svg>)~",
         {64, 1024}, {86, 114, 162, 177}},
        {"a hairline outline on a grey rim over a dark field",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#006" d="M0 0h640v480H0Z"/><g transform="translate(-217.5 -9.4)scale(.77497)"><path fill="#999" d="m776.3 144 250.4-.9-.5 223s8.8 34-105 85.5c40.9-4.2 85.5-47.8 85.5-47.8s18.1-23.3 27-10.3 17.1 19.6 23.6 24.7 11.6 19 1.9 29.2c-9.8 10.3-25.1 11.6-29.3-.9-6.5 3.3-46.4 51.6-128.2 53.9C818.5 499 773 446 773 446s-11.1 17.7-27 3.8c-15.3-18.2-3.7-29.8-3.7-29.8s13-7.4 16.8-12.5c6-7 7.9-16.3 18-16.3 12.2 1 16.8 10.7 16.8 10.7s41.8 44.1 86.9 49.7c-101.7-48.8-105.5-79-105-86.4z"/><path fill="#006129" stroke="#000" stroke-width="1.9" d="m782.3 150.1 238.8-1.4v214.6c.5 28-46.5 56.3-119.9 92.5-75.7-39-119.4-62.7-119.8-93z"/></g></svg>)~",
         {64, 86, 114, 162, 177, 256, 1024}, {}},
        {"a hairline outline on a white rim over a light field",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#ccc" d="M0 0h640v480H0Z"/><g transform="translate(-217.5 -9.4)scale(.77497)"><path fill="#fff" d="m776.3 144 250.4-.9-.5 223s8.8 34-105 85.5c40.9-4.2 85.5-47.8 85.5-47.8s18.1-23.3 27-10.3 17.1 19.6 23.6 24.7 11.6 19 1.9 29.2c-9.8 10.3-25.1 11.6-29.3-.9-6.5 3.3-46.4 51.6-128.2 53.9C818.5 499 773 446 773 446s-11.1 17.7-27 3.8c-15.3-18.2-3.7-29.8-3.7-29.8s13-7.4 16.8-12.5c6-7 7.9-16.3 18-16.3 12.2 1 16.8 10.7 16.8 10.7s41.8 44.1 86.9 49.7c-101.7-48.8-105.5-79-105-86.4z"/><path fill="#006129" stroke="#000" stroke-width="1.9" d="m782.3 150.1 238.8-1.4v214.6c.5 28-46.5 56.3-119.9 92.5-75.7-39-119.4-62.7-119.8-93z"/></g></svg>)~",
         {64, 86, 114, 162, 177, 256, 1024}, {}},
        {"a hairline outline on a white rim over the paper",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><g transform="translate(-217.5 -9.4)scale(.77497)"><path fill="#fff" d="m776.3 144 250.4-.9-.5 223s8.8 34-105 85.5c40.9-4.2 85.5-47.8 85.5-47.8s18.1-23.3 27-10.3 17.1 19.6 23.6 24.7 11.6 19 1.9 29.2c-9.8 10.3-25.1 11.6-29.3-.9-6.5 3.3-46.4 51.6-128.2 53.9C818.5 499 773 446 773 446s-11.1 17.7-27 3.8c-15.3-18.2-3.7-29.8-3.7-29.8s13-7.4 16.8-12.5c6-7 7.9-16.3 18-16.3 12.2 1 16.8 10.7 16.8 10.7s41.8 44.1 86.9 49.7c-101.7-48.8-105.5-79-105-86.4z"/><path fill="#006129" stroke="#000" stroke-width="1.9" d="m782.3 150.1 238.8-1.4v214.6c.5 28-46.5 56.3-119.9 92.5-75.7-39-119.4-62.7-119.8-93z"/></g></svg>)~",
         {64, 86, 114, 162, 177, 256, 1024}, {}},
        // The same as boxes: a green box outlined 1.9 units on a white box 3 units wider each way
        // (unlike at 132 and 270 px: 36 and 76 pixels, along the rows of its top and bottom);
        // 14 units wider the rim spans 1.3 px once the outline reaches a fifth of a pixel, alike
        // at every size measured (48 to 420 px).
        {"a hairline outline on a white box 3 units wider over a dark field",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#006" d="M0 0h640v480H0Z"/><g transform="translate(-217.5 -9.4)scale(.77497)"><path fill="#fff" d="M779.3 147.1H1024.1V443H779.3Z"/><path fill="#006129" stroke="#000" stroke-width="1.9" d="M782.3 150.1H1021.1V440H782.3Z"/></g></svg>)~",
         {64}, {132, 270}},
        {"a hairline outline on a white box 14 units wider over a dark field",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#006" d="M0 0h640v480H0Z"/><g transform="translate(-217.5 -9.4)scale(.77497)"><path fill="#fff" d="M768.3 136.1H1035.1V454H768.3Z"/><path fill="#006129" stroke="#000" stroke-width="1.9" d="M782.3 150.1H1021.1V440H782.3Z"/></g></svg>)~",
         {64, 128, 256, 1024}, {}},
        // Tanzania's flag unclipped and placed in the root: a field, a green triangle, a black
        // band and yellow bands in a group clipped to the 4:3 view box, reaching its top and
        // bottom edges. At sizes leaving the edges an eighth of a row librsvg covers both edge
        // rows by an eighth with each layer, the page neither under the clip: 21, 24 and 32
        // pixels off along the two together at 183, 199 and 255 px; 20 at 175 px, the yellow
        // bands' slanted sides drawing in a pixel and a half over the next row (alike); at
        // 256 px the edges fall between rows. The same layers unclipped are alike (18 pixels
        // at 255 px): the page covers the bottom row by a quarter with each.
        {"a clipped field, triangle and bands along a letterboxed top and bottom",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><clipPath id="a"><path d="M0 0h640v480H0z"/></clipPath><g clip-path="url(#a)"><path fill="#09f" d="M-40 0h720v480H-40z"/><path fill="#090" d="M-40 0h720L-40 480z"/><path fill="#000001" d="M-40 480h160l560-380V0h-160L-40 380z"/><path fill="#ff0" d="M-40 366 508.8 0h54L-40 402zM77.2 480 680 78v36L131.2 480z"/></g></svg>)~",
         {64, 175, 256, 1024}, {183, 199, 255}},
        {"a field, triangle and bands along a letterboxed top and bottom, unclipped",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#09f" d="M-40 0h720v480H-40z"/><path fill="#090" d="M-40 0h720L-40 480z"/><path fill="#000001" d="M-40 480h160l560-380V0h-160L-40 380z"/><path fill="#ff0" d="M-40 366 508.8 0h54L-40 402zM77.2 480 680 78v36L131.2 480z"/></svg>)~",
         {64, 255, 256, 1024}, {}},
        // flag-icons' ax: its field and cross in a group whose clip, like the field, reaches 0.1
        // unit past the top of the 4:3 view box. At sizes leaving the edge an eighth of a row
        // librsvg covers that row, clip and all, to a 15th of it (2/15 at 255 px, 3/15 at 263
        // and 1,023 px), the page hardly: 29 and 130 pixels off at 263 and 1,023 px, none at
        // 255 px. The same boxes unclipped are alike (the page covers the row by a quarter).
        // Its field and clip end together 0.003 unit above the bottom edge, where the page
        // covers the row by the cube of its samples' share under the clip: 68 and 308 pixels
        // off at 292 and 1,197 px.
        {"flag-icons' ax, its clip and field a hair past the letterboxed top",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><defs><clipPath id="ax-a"><path fill-opacity=".7" d="M106.3 0h1133.3v850H106.3z"/></clipPath></defs><g clip-path="url(#ax-a)" transform="matrix(.56472 0 0 .56482 -60 -.1)"><path fill="#0053a5" d="M0 0h1300v850H0z"/><g fill="#ffce00"><path d="M400 0h250v850H400z"/><path d="M0 300h1300v250H0z"/></g><g fill="#d21034"><path d="M475 0h100v850H475z"/><path d="M0 375h1300v100H0z"/></g></g></svg>)~",
         {64, 255, 256, 1024}, {263, 292, 1023, 1197}},
        {"a field and a stripe a hair past the letterboxed top, unclipped",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><path fill="#0053a5" d="M0-.1h640v480.1H0z"/><path fill="#ffce00" d="M166-.1h141v480.1H166z"/></svg>)~",
         {64, 255, 256, 263, 1023, 1024}, {}},
        // flag-icons' is: its field and cross in a group clipped to the 4:3 view box. Where the
        // clip's side and the paint's edge fall inside a row, the page covers that row under the
        // clip by the cube of the share of its four rows of samples the paint holds (0.42 with
        // three of them, 0.125 with two), librsvg by the share to a 15th: the white cross over
        // the blue field comes out 33 levels apart along the top at 321 and 1,201 px (22 and 94
        // pixels), along both edges at 1,196 and 1,198 px (192 and 190); at 1,194 and 1,199 px
        // alike, and at 1,200 px the edges fall between rows. Near misses drawn alike at those
        // sizes: the same clipped 20 units past the edge, and unclipped.
        {"flag-icons' is, clipped to its letterboxed view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><defs><clipPath id="is-a"><path fill-opacity=".7" d="M0 0h640v480H0z"/></clipPath></defs><g fill-rule="evenodd" stroke-width="0" clip-path="url(#is-a)"><path fill="#003897" d="M0 0h666.7v480H0z"/><path fill="#fff" d="M0 186.7h186.7V0h106.6v186.7h373.4v106.6H293.3V480H186.7V293.3H0z"/><path fill="#d72828" d="M0 213.3h213.3V0h53.4v213.3h400v53.4h-400V480h-53.4V266.7H0z"/></g></svg>)~",
         {64, 193, 256, 1194, 1199, 1200}, {321, 1196, 1198, 1201}},
        // flag-icons' dj: its blue half over the green field along the top, in a group clipped
        // on the top edge (and 1.2 units past the bottom): the page's row under the clip comes out
        // 33 levels lighter in blue than librsvg's and than the blue below it (24, 160 and 1,192
        // pixels at 25, 161 and 1,193 px); at 26, 32 and 1,194 px alike.
        {"flag-icons' dj, clipped on its letterboxed top",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><defs><clipPath id="dj-a"><path fill-opacity=".7" d="M-40 0h682.7v512H-40z"/></clipPath></defs><g fill-rule="evenodd" clip-path="url(#dj-a)" transform="translate(37.5)scale(.94)"><path fill="#0c0" d="M-40 0h768v512H-40z"/><path fill="#69f" d="M-40 0h768v256H-40z"/><path fill="#fffefe" d="m-40 0 382.7 255.7L-40 511z"/><path fill="red" d="M119.8 292 89 270l-30.7 22.4L69.7 256l-30.6-22.5 37.9-.3 11.7-36.3 12 36.2h37.9l-30.5 22.7 11.7 36.4z"/></g></svg>)~",
         {26, 32, 1194}, {25, 161, 1193}},
        {"flag-icons' is, clipped 20 units past its letterboxed view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><defs><clipPath id="is-a"><path d="M0-20h640v520H0z"/></clipPath></defs><g fill-rule="evenodd" clip-path="url(#is-a)"><path fill="#003897" d="M0 0h666.7v480H0z"/><path fill="#fff" d="M0 186.7h186.7V0h106.6v186.7h373.4v106.6H293.3V480H186.7V293.3H0z"/><path fill="#d72828" d="M0 213.3h213.3V0h53.4v213.3h400v53.4h-400V480h-53.4V266.7H0z"/></g></svg>)~",
         {321, 1196, 1198, 1201}, {}},
        {"flag-icons' is unclipped",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><g fill-rule="evenodd"><path fill="#003897" d="M0 0h666.7v480H0z"/><path fill="#fff" d="M0 186.7h186.7V0h106.6v186.7h373.4v106.6H293.3V480H186.7V293.3H0z"/><path fill="#d72828" d="M0 213.3h213.3V0h53.4v213.3h400v53.4h-400V480h-53.4V266.7H0z"/></g></svg>)~",
         {321, 1196, 1198, 1201}, {}},
        // twemoji's 1f1f8-1f1ff cut down: its red band, the white shield, and a black half shield
        // bounded by the black path's own curves (0.002 unit inside the white's) with a notch cut
        // in its straight side, so that it is concave: the white fringe along the shared curves
        // parts at 1,228, 1,356 and 2,180 px (46, 77 and 213 pixels); alike at 768 and 1,024 px
        // (0 and 20). Near misses drawn alike at those sizes: the half convex, on the white's
        // curves exactly; a notched black box on a white box's straight side.
        {"a notched black half shield on a white shield's curves",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><path fill="#B10D0D" d="M0 11h36v14H0z"/><path fill="#FFF" d="M27.229 18.031s-4.058 5.49-9.062 5.49-9.063-5.49-9.063-5.49 4.058-5.49 9.063-5.49 9.062 5.49 9.062 5.49z"/><path d="M18.142 12.543C13.149 12.562 9.106 18.031 9.106 18.031C9.106 18.031 13.164 23.521 18.169 23.521L18.169 18.5 16 18 18.169 17.5Z"/></svg>)~",
         {256, 768, 1024}, {1228, 1356, 2180}},
        {"a convex black half shield on a white shield's curves",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><path fill="#B10D0D" d="M0 11h36v14H0z"/><path fill="#FFF" d="M27.229 18.031s-4.058 5.49-9.062 5.49-9.063-5.49-9.063-5.49 4.058-5.49 9.063-5.49 9.062 5.49 9.062 5.49z"/><path d="M18.167 12.541C13.162 12.541 9.104 18.031 9.104 18.031C9.104 18.031 13.163 23.521 18.167 23.521Z"/></svg>)~",
         {1228, 1356, 2180}, {}},
        {"a notched black box on a white box's straight side",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><path fill="#B10D0D" d="M0 11h36v14H0z"/><path fill="#FFF" d="M9.1 12.5H27V23.5H9.1Z"/><path d="M9.1 12.5H18V17.5L16 18 18 18.5V23.5H9.1Z"/></svg>)~",
         {1228, 1356, 2180}, {}},
        // simple-icons' junit5: its ring two subpaths meeting along four sides and curves 0.001
        // unit apart (37 pixels at 1,024 px; the two pieces alone 21, 42 and 46 at 768, 1,536 and
        // 2,048 px).
        {"simple-icons' junit5",
         R"~(<svg role="img" viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg"><path d="M11.886 9.769c1.647 0 2.95.436 3.912 1.307.961.872 1.442 2.06 1.442 3.566 0 1.744-.548 3.107-1.643 4.09-1.088.977-2.638 1.465-4.65 1.465-1.826 0-3.26-.294-4.303-.883v-2.38a7.89 7.89 0 002.079.793c.782.186 1.509.28 2.18.28 1.184 0 2.086-.265 2.704-.794.619-.53.928-1.304.928-2.325 0-1.952-1.245-2.929-3.733-2.929-.35 0-.783.038-1.297.112-.514.067-.965.145-1.352.235l-1.174-.693.626-7.98H16.1v2.335H9.919l-.37 4.046c.262-.044.578-.096.95-.156.38-.06.843-.09 1.387-.09zM12 0C5.373 0 0 5.373 0 12a11.998 11.998 0 006.65 10.738v-3.675h.138c.01.004 4.86 2.466 8.021 0 3.163-2.468 1.62-5.785 1.08-6.557-.54-.771-3.317-2.083-5.708-1.851-2.391.231-2.391.308-2.391.308l.617-7.096 7.687-.074V.744A12 12 0 0011.999 0zm4.095.744V3.793l-7.688.074-.617 7.096s0-.077 2.391-.308c2.392-.232 5.169 1.08 5.708 1.851.54.772 2.083 4.089-1.08 6.557-3.16 2.467-8.013.004-8.02 0h-.14v3.675A12 12 0 0012 24c6.628 0 12-5.373 12-12A12.007 12.007 0 0016.35.83c-.085-.03-.17-.059-.255-.086zM6.299 22.556z"/></svg>)~",
         {64, 256}, {1024}},
        // Near misses of the filled folds under a pixel wide (the hunt's 2903-1005, 1618-1995) and
        // of a one-sided bulge within 0.3 % of its chord (1995-1595), drawn alike at 64 to
        // 1,024 px: a quadratic out 8 units and back, its sides 0.1 unit apart (0.71 px at
        // 256 px); one of no width along a row, which both engines fill with nothing; and a
        // cubic bulging 0.6 % of its chord.
        // A circle far smaller than its stroke is wide (a radius under a 45th of the width):
        // the engines draw the dot otherwise from a stroke of some ten pixels (the hunt's
        // 1977-1574, radius 0.05 under 4 units on the root's left edge: 21 pixels at 64 px,
        // 134 at 1,024 px; radius 0.02 under 1 unit: 34 at 256 px, alike at 128 px); a radius
        // of a 40th of the width is drawn alike at 64 to 1,024 px.
        // A rectangle stroked wholly above a nested viewport, its side 0.053 unit off the
        // viewport's top edge (the hunt's 1980-1324): where the gap spans under a quarter of a
        // pixel the edge and the side cut one row, which the canvas leaves and librsvg not (32
        // pixels at 64 px, alike at 256 px); 0.2 unit off, alike.
        {"a stroke's side a hair beyond a viewport's edge (1980-1324)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><svg y="-10" width="17" height="17"><path d="M-1.103 -1.553H21.982V-2.738H-2.873Z" stroke="currentColor" stroke-width="3"/></svg></svg>)~",
         {16, 256, 1024}, {64}},
        {"a stroke's side a fifth of a unit beyond a viewport's edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-12 -12 24 24" width="24" height="24"><svg y="-10" width="17" height="17"><path d="M-1.103 -1.553H21.982V-2.738H-2.873Z" stroke="currentColor" stroke-width="2.7"/></svg></svg>)~",
         {64, 256}, {}},
        // Dark outlines a little over a pixel wide that the page fills as a path (round joins or
        // caps), along an axis: where a side's band holds a row's four samples from an eighth past
        // its edge, the page covers the row wholly and librsvg by 13 of 15 (the hunt's 3010-2605:
        // sides 1.13 px wide at 64 px, 72 pixels; a line capped round 1.13 px wide, 40 pixels at
        // 64 px once its edge falls there; bevelled joins as round). Mitred, grey (#333), or 2.2 px
        // wide, alike at every place measured.
        {"3010-2605",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24"><rect y="2" width="29" height="12" fill="none" stroke="currentColor" stroke-width="0.845" stroke-linejoin="round"/></svg>)~",
         {16, 256}, {64}},
        // ...and as generated, its corners rounded (its straight sides 29.5 px long: 56 pixels).
        {"3010-2605 (whole)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 48 24" width="24" height="24" preserveAspectRatio="xMaxYMax meet"><rect x="2" y="2" width="28.8" height="12" ry="4.173" rx="3.326" fill="none" stroke="currentColor" stroke-width="0.845" stroke-linecap="square" stroke-linejoin="round"/></svg>)~",
         {16, 256}, {64}},
        {"a rectangle outlined with bevelled joins, 1.13 units wide in a 64-unit view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect x="8" y="8.674" width="40" height="20" fill="none" stroke="#000" stroke-width="1.13" stroke-linejoin="bevel"/></svg>)~",
         {16, 256}, {64}},
        {"a line capped round, 1.13 units wide in a 64-unit view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><line x1="8" y1="8.674" x2="48" y2="8.674" stroke="#000" stroke-width="1.13" stroke-linecap="round"/></svg>)~",
         {16, 256}, {64}},
        {"a rectangle mitred, 1.13 units wide in a 64-unit view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect x="8" y="8.674" width="40" height="20" fill="none" stroke="#000" stroke-width="1.13"/></svg>)~",
         {16, 64, 256}, {}},
        {"a rectangle outlined in grey with round joins, 1.13 units wide in a 64-unit view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect x="8" y="8.674" width="40" height="20" fill="none" stroke="#333" stroke-width="1.13" stroke-linejoin="round"/></svg>)~",
         {16, 64, 256}, {}},
        {"a rectangle outlined with round joins, 2.2 units wide in a 64-unit view box",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect x="8" y="9.209" width="40" height="20" fill="none" stroke="#000" stroke-width="2.2" stroke-linejoin="round"/></svg>)~",
         {16, 64, 256}, {}},
        // So is a side running along the edge beyond it while the rest of the stroke reaches
        // inside: a triangle's closing side under the bottom edge, its stroke 2 units wide (39 and
        // 167 pixels at 64 and 256 px), and the hunt's, turned 0.13° so that it runs from 0.03 unit
        // beyond the edge to a hair inside (21 and 27). A fifth of a unit beyond, or turned 2.9°
        // across the edge, alike.
        {"3206-490",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><svg width="17" height="17" viewBox="0,0 16,16"><path d="M 22.111 17.02 L2.0833e1,-2.464 L-1.83,1.7073e1 ZM 22.111,17.02 L 18.098,-4.747" fill="none" stroke="#cc3333" stroke-width="2.079"/></svg></svg>)~",
         {16}, {64, 256}},
        {"a triangle's side stroked along a nested viewport's edge beyond it",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><svg width="17" height="17" viewBox="0 0 16 16"><path d="M22.111 17.04L20.833 -2.464L-1.83 17.04Z" fill="none" stroke="#c33" stroke-width="2.079"/></svg></svg>)~",
         {16}, {64, 256}},
        {"a triangle's side stroked a fifth of a unit beyond a nested viewport's edge",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><svg width="17" height="17" viewBox="0 0 16 16"><path d="M22.111 17.24L20.833 -2.464L-1.83 17.24Z" fill="none" stroke="#c33" stroke-width="2.079"/></svg></svg>)~",
         {16, 64, 256}, {}},
        {"a triangle's side stroked across a nested viewport's edge turned 2.9°",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><svg width="17" height="17" viewBox="0 0 16 16"><path d="M22.111 16.34L20.833 -2.464L-1.83 17.53Z" fill="none" stroke="#c33" stroke-width="2.079"/></svg></svg>)~",
         {16, 64, 256}, {}},
        {"a circle a speck under its stroke (1977-1574)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><circle cy="10" r="0.05" stroke="#333333" stroke-width="4"/></svg>)~",
         {16}, {64, 256, 1024}},
        {"a circle a speck under a stroke of a unit", icon(R"~(<circle cx="5" cy="10" r="0.02" stroke="#333" stroke-width="1"/>)~"),
         {16, 128}, {256, 1024}},
        {"a circle a 40th of its stroke's width", icon(R"~(<circle cx="5" cy="10" r="0.1" stroke="#333" stroke-width="4"/>)~"),
         {64, 256, 1024}, {}},
        {"a filled quadratic folding back, its sides a tenth of a unit apart",
         icon(R"~(<path d="M3 12L4 10Q17.8564 18 3.95 10.0866Z"/>)~"), {64, 256, 1024}, {}},
        {"a filled quadratic folding back along a row", icon(R"~(<path d="M3 14L4 12Q20 12 3.4 12Z"/>)~"), {64, 256, 1024}, {}},
        {"a filled cubic bulging 0.6 % of its chord to one side", icon(R"~(<path d="M0 12C8 12.2 16 12.2 24 12"/>)~"), {64, 256, 1024}, {}},
        // A bowtie within a pixel row (the hunt's 1597-1622: 0.089 unit tall, 11 wide; 27 and
        // 54 pixels at 128 and 256 px, 0.47 and 0.95 px tall); the same sliver uncrossed is
        // drawn alike there (and at 64 px, where both go by the uncrossed slivers' band).
        {"a bowtie within a pixel row (1597-1622)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><path d="M16.514,7.601H1.1429e1V7.69H5.532Z"/></svg>)~",
         {16, 512}, {128, 256}},
        // (Crossed symmetrically, its lobes' areas cancel: 0.18 unit tall, 24 pixels at 64 px.)
        {"a symmetric bowtie within a pixel row", icon(R"~(<path d="M4 10L20 10.18L20 10L4 10.18Z"/>)~"), {16, 128}, {64}},
        {"a sliver within a pixel row, uncrossed", icon(R"~(<path d="M16.514,7.601H5.532V7.69H16.514Z"/>)~"), {16, 128, 256, 512}, {}},
        // A hairpin: a quadratic out and back along itself, its ends within a third of its
        // stroke's width (the hunt's 1714-892: ends 0.64 unit apart under 3 units, unlike from
        // 16 px by its alpha, 26 pixels at 64 px); its ends a width and a half apart, alike up
        // to 256 px.
        {"a hairpin whose ends lie within its stroke (1714-892)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g1"><stop/></linearGradient><path d="M-8.515 31.774Q30.581 -3.243 -9.151 31.733T-6.591 -7.307" stroke-width="3" stroke="url(#g1)"/></svg>)~",
         {8}, {16, 64}},
        {"a hairpin whose ends lie a width and a half apart",
         icon(R"~(<path d="M3.4697 19.4697Q24 0 4.5303 20.5303" fill="none" stroke="#000" stroke-width="1"/>)~"), {32, 64, 128}, {}},
        // The pixels such an outline puts apart lie on its own fill's side: over a fill near its
        // colour it parts no more than a grey stroke does, whatever lies outside (olive on
        // yellow, on white or on blue, black on mid-grey: 0 to 4 pixels from 192 to 384 px;
        // the olive outline without its fill, 48 at 256 px).
        {"a disc outlined in olive over its own yellow fill",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><circle cx="320.7" cy="240.5" r="150" fill="#fd0" stroke="#7d6c00" stroke-width="1.6"/></svg>)",
         {64, 256, 1024}, {}},
        {"a disc outlined in black over its own mid-grey fill",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><circle cx="320.7" cy="240.5" r="150" fill="#808080" stroke="#000" stroke-width="1.6"/></svg>)",
         {64, 256, 1024}, {}},
        {"an olive circle outlined without a fill",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><circle cx="320.7" cy="240.5" r="150" fill="none" stroke="#7d6c00" stroke-width="1.6"/></svg>)",
         {64, 1024}, {256}},
        // A pixel parts where one engine's line stands apart from the paint on both its sides:
        // a white disc outlined in black 1.2 units wide (0.48 px at 256 px) over a black field
        // is an edge between black and white, alike (0 pixels from 192 to 266 px); over white,
        // 21 to 39 pixels from 224 px.
        {"a white disc outlined in black over a black field",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><rect width="640" height="480"/><circle cx="320.7" cy="240.5" r="150" fill="#fff" stroke="#000" stroke-width="1.2"/></svg>)",
         {192, 224, 256, 266}, {}},
        {"a white disc outlined in black over white",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><circle cx="320.7" cy="240.5" r="150" fill="#fff" stroke="#000" stroke-width="1.2"/></svg>)",
         {192}, {224, 256, 266}},
        // Dense dashes round a curve, fanning across a stroke several pixels wide: finer than a
        // pixel toward its inner side, covered more by librsvg (the hunt's 1972-1612: dashes of
        // 0.3 unit on a circle of radius 4.8 under a 3.34-unit stroke, 25 pixels visibly at
        // 64 px; 0.4 unit under a 2-unit stroke on a radius of 8, 27 pixels at 64 px; 0.2 unit
        // along an arch under 4.5 units, 40 pixels at 64 px). Along a straight line, or a dash
        // of 0.3 with gaps of 2 round the circle, alike.
        {"dense dashes round a circle drawn as an ellipse (1972-1612)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 24 24"><ellipse cy="14" rx="4.8" stroke="currentColor" stroke-width="3.342" stroke-dasharray="0.30000000000000004" fill="url(#p1)"/></svg>)~",
         {16, 32}, {64, 256}},
        {"dense dashes round a circle under a 2-unit stroke",
         icon(R"~(<circle cx="12" cy="12" r="8" fill="none" stroke="#000" stroke-width="2" stroke-dasharray="0.4"/>)~"), {32}, {64}},
        {"dense dashes along an arch",
         icon(R"~(<path d="M3 16Q12 -8 21 16" fill="none" stroke="#000" stroke-width="4.5" stroke-dasharray="0.2"/>)~"), {}, {64, 256}},
        {"dense dashes along a straight line",
         icon(R"~(<path d="M4 5L20 19" fill="none" stroke="#000" stroke-width="4.5" stroke-dasharray="0.2"/>)~"), {64, 256, 1024}, {}},
        {"short dashes spaced round a circle",
         icon(R"~(<circle cx="12" cy="12" r="4.8" fill="none" stroke="#000" stroke-width="3.342" stroke-dasharray="0.3 2"/>)~"), {64, 256}, {}},
        // A closed subpath spanning next to nothing (the hunt's 1905-2352): cairo, rounding its
        // points to 1/256 of a pixel, draws it as one of no length (round or square caps, no
        // join), the page as a closed one (a round join, no cap) until it spans about 6e-5 px.
        // A ten-thousandth of a unit: unlike from 16 to 384 px, alike from 512; a hundred-
        // thousandth: alike from 64 to 128 px, unlike from 192 (at 16 px its square cap is the
        // family of a line of no length). Drawn alike: butt caps with mitred or bevelled joins,
        // an open polyline, a closed one of no length, a hundredth of a unit.
        // A round-capped dash starting a little before a curved path's open end (the hunt's
        // 1872-1290, drawn through a use: 0.038 unit, 21 pixels visibly at 64 px): the engines
        // measure the curve apart by up to about a sixth of a pixel, so it parts while the gap
        // spans some hundredths to a sixth of a pixel, and its dot some pixels. 0.038 unit:
        // unlike at 64 px, alike from 96; 0.02: unlike at 64 to 128, alike from 192; 0.1 and
        // more: alike at 32 px and up.
        {"a round dash starting 0.038 unit before a curve's end (1872-1290)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0
	2.4e1 24"><defs><path d="M 0,0 C 0,2.4e1 24 .1 24
	0" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-dasharray="0.5,3" id="u1"/></defs><use href="#u1" x="-4" y="2.682"/></svg>)~",
         {256}, {64}},
        {"a round dash starting 0.02 unit before a curve's end",
         icon(R"~(<path d="M 0,0 C 0,24 24 .1 24 0" stroke="#000" stroke-width="2" stroke-linecap="round" stroke-dasharray="0.5,3.001805" transform="translate(-4 2.682)"/>)~"), {256}, {64}},
        {"a round dash starting a tenth of a unit before a curve's end",
         icon(R"~(<path d="M 0,0 C 0,24 24 .1 24 0" stroke="#000" stroke-width="2" stroke-linecap="round" stroke-dasharray="0.5,2.993805" transform="translate(-4 2.682)"/>)~"), {64, 256}, {}},
        {"a closed polygon a ten-thousandth long, joined round",
         icon(R"~(<polygon points="12 12 12 12.0001" stroke="#36c" stroke-width="2" stroke-linejoin="round"/>)~"), {1024}, {64, 256}},
        {"a closed path a hundred-thousandth long, capped square",
         icon(R"~(<path d="M12 12h1e-5z" stroke="#36c" stroke-width="2" stroke-linecap="square"/>)~"), {64}, {256}},
        // The same drawn by a use: a symbol's speck a quarter as long, the use scaling it 4 times.
        {"a closed speck a use scales to a ten-thousandth of a unit",
         icon(R"~(<symbol id="s"><polygon points="12 12 12 12.000025" stroke="#36c" stroke-width="0.5" stroke-linecap="round"/></symbol><use href="#s" transform="translate(-36 -36) scale(4)"/>)~"), {1024}, {64, 256}},
        {"a closed polygon a ten-thousandth long, capped butt and mitred",
         icon(R"~(<polygon points="12 12 12 12.0001" stroke="#36c" stroke-width="2"/>)~"), {64, 256, 1024}, {}},
        {"a closed polygon a ten-thousandth long, bevelled",
         icon(R"~(<polygon points="12 12 12 12.0001" stroke="#36c" stroke-width="2" stroke-linejoin="bevel"/>)~"), {64, 256, 1024}, {}},
        {"an open polyline a ten-thousandth long, capped round",
         icon(R"~(<polyline points="12 12 12 12.0001" stroke="#36c" stroke-width="2" stroke-linecap="round"/>)~"), {64, 256, 1024}, {}},
        {"a closed polygon of no length, capped round",
         icon(R"~(<polygon points="12 12 12 12" stroke="#36c" stroke-width="2" stroke-linecap="round"/>)~"), {64, 256, 1024}, {}},
        {"a closed polygon a hundredth long, capped round",
         icon(R"~(<polygon points="12 12 12 12.01" stroke="#36c" stroke-width="2" stroke-linecap="round"/>)~"), {64, 256, 1024}, {}},
        // A round-capped cubic whose end a control point a seventieth of its span away turns
        // 143° under a stroke 0.43 of its span (the hunt's 1903-1994: 39 pixels at 64 px, an
        // 8-px stroke); a round cap hides such a turn only under a thinner stroke.
        {"a round-capped end turned 143° within a seventieth of its curve (1903-1994)",
         icon(R"~(<path d="M8.586,14.758C16.729,3.606,4.143,20.136 4.143,20.036" fill="none" stroke="#333" stroke-width="3" stroke-linecap="round"/>)~"),
         {16}, {64, 256}},
        // A dashed cubic whose end a control point a hundred-and-fiftieth of its span away
        // turns 33° (the hunt's 1901-34: 52 pixels at 256 px, a 32-px stroke; 12 at 128 px);
        // the same undashed, or its dashes capped round, is drawn alike.
        {"a dashed curve's end turned 33° within a hair (1901-34)",
         icon(R"~(<path d="M18.604,20.25C7.336,17.207,14.837,5.834,14.837,5.734" fill="none" stroke="#808080" stroke-width="3" stroke-dasharray="4"/>)~"),
         {64, 128}, {256}},
        {"a curve's end turned 33° within a hair, undashed",
         icon(R"~(<path d="M18.604,20.25C7.336,17.207,14.837,5.834,14.837,5.734" fill="none" stroke="#808080" stroke-width="3"/>)~"),
         {64, 256}, {}},
        {"a curve's end turned 33° within a hair, dashed and capped round",
         icon(R"~(<path d="M18.604,20.25C7.336,17.207,14.837,5.834,14.837,5.734" fill="none" stroke="#808080" stroke-width="3" stroke-dasharray="4" stroke-linecap="round"/>)~"),
         {64, 256}, {}},
        // A cubic folding back on itself a quarter of its width from its end, all but a cusp
        // (turned 163° over a width), its width given in a style (the hunt's 1926-526: 34
        // pixels at 256 px, 26 at 128 px, alike at 64 px).
        {"a curve folded all but to a cusp near its end (1926-526)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-12 -12 24 24" width="24" height="24"><path d="M-2.361 -3.931C0.263 5.467 -0.396 2.421 -0.396 2.321" style="fill:#7f7f7f;stroke:#333333;stroke-width:2.271;stroke-linecap:butt;stroke-linejoin:miter"/></svg>)~",
         {64}, {128, 256}},
        // A smooth quadratic folding back within its own stroke, the curve shorter than twice
        // the width (the hunt's 1878-1638: 24 and 73 pixels at 128 and 256 px, a 21-px and
        // 43-px stroke; alike at 32 and 64 px).
        {"a smooth quadratic folding back under a stroke twice its length (1878-1638)",
         icon(R"~(<path d="M0.898,1.976Q1.519 3.192 2.59,2.895T1.309,3.193" fill="none" stroke="#808080" stroke-width="4"/>)~"),
         {32}, {128, 256}},
        // A corner turning 4.3° closed by a hair turned back along its side, so that the page
        // bevels both joins around it and librsvg mitres the corner: only that thin mitre
        // differs, alike at 4,096 px (12 pixels) and unlike at 8,192 (49), as elementary's
        // dialog-warning.
        {"a shallow corner closed by a hair turned back along its side",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-32 -32 64 64"><path d="M0.250000000,0.250000000 L-2.729592,-29.601667 L-22.729592,0.096283 L5.459445,29.794233 L0.249997763,0.249996684 Z" fill="none" stroke="#000"/></svg>)~",
         {1024, 2560}, {8192}},
        // A polyline through a repeated point turned back 0.66° from opposite under a limit of
        // 700 (the hunt's 2406-2383: 41 and 584 pixels visibly at 64 and 256 px): librsvg mitres
        // it into a spike 87 units long, the page bevels it. Stroked a tenth as wide, the spike
        // parts from half a pixel of stroke (13 pixels at 64 px, 58 at 128).
        {"a polyline turned back within its vast miter limit (2406-2383)",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><linearGradient id="g1"><stop/></linearGradient><path d="M5.91 18.591L19.003 19.904L19.003 19.904L4.185 18.59" stroke-miterlimit="700" stroke="url(#g1)"/></svg>)~",
         {}, {64, 256, 1024}},
        // The stroke of 3109-436 handed down to what a use draws, however the use is given it
        // and whatever it draws (120 pixels visibly at 256 px, 24 for the half-unit stroke;
        // 4 and none at 64 px): seen as when the path is stroked itself.
        {"a stroke given by a use's attribute", hairClosedTriangle("", R"~(<use xlink:href="#p" stroke="#555761"/>)~"), {64}, {256}},
        {"a stroke given by a use's class",
         hairClosedTriangle(R"~(<style>.s{stroke:#555761}</style><g id="q">%</g>)~", R"~(<use xlink:href="#q" class="s"/>)~"),
         {64}, {256}},
        {"a stroke given to a use of a symbol",
         hairClosedTriangle(R"~(<symbol id="y">%</symbol>)~", R"~(<use xlink:href="#y" style="stroke:#555761"/>)~"), {64}, {256}},
        {"a stroke given to a group around a use",
         hairClosedTriangle("", R"~(<g stroke="#555761"><use xlink:href="#p"/></g>)~"), {64}, {256}},
        {"a half-unit stroke given by a use",
         hairClosedTriangle("", R"~(<use xlink:href="#p" stroke="#555761" stroke-width="0.5"/>)~"), {64}, {256}},
        // Near misses drawn alike: a use joining it round (none visibly at 64 to 1,024 px), or
        // filling it without a stroke.
        {"round joins given by a use",
         hairClosedTriangle("", R"~(<use xlink:href="#p" stroke="#555761" stroke-linejoin="round"/>)~"), {64, 256, 1024}, {}},
        {"a fill given by a use", hairClosedTriangle("", R"~(<use xlink:href="#p" fill="#555761"/>)~"), {64, 256, 1024}, {}},
        // A curve's end turned 90° by a hair of 3 % of the curve under a stroke 1.5 times the
        // curve, its neighbour leaving along the way the curve arrives: alike up to a 36-px
        // stroke (the flag lk's emblem), with the web engine from 16 px.
        {"a joined end turned by a hair whose neighbour follows the curve",
         icon(R"~(<path d="M11.8 12.16l0.2 -0.16c0.06 -0.07 0.2027 -0.005367 0.2 0l0.268 0.134" fill="none" stroke="#000" stroke-width="0.3"/>)~"),
         {64, 256, 1024}, {2048}},
        // The same end turned 120° with its neighbour at a corner, 64 times: 64 pixels visibly
        // at 64 px (a 1.3-px stroke), 320 at 256 px.
        {"joined ends turned by a hair at corners", icon(hairTurnedCorners()), {}, {64, 256, 1024}},
        {"a thin line turned back within its vast miter limit",
         icon(R"~(<path d="M4 12L14 12L4.00066 11.88481" stroke-miterlimit="700" stroke="#000" stroke-width="0.1" fill="none"/>)~"),
         {16, 64}, {256, 1024}},
    };
}

} // namespace norv::test
