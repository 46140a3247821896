/*
 * Holds the drawings and job lists that the native render tests run through code generation. The
 * SVG texts live in constant tables, one built partly by helpers that generate a very long path
 * and very long names; the tables are filled when the program starts. The first request for the
 * fixtures parses every text into a document, pairs it with a base name and keeps the list for the
 * rest of the run. The full render list is put together afresh on each call, shared icons first
 * and these fixtures last.
 */
#include "native_fixtures.h"

#include "web_toolchain_support.h"

#include "codegen/codegen_format.h"
#include "document/svg_parser.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

namespace norv::test {

namespace {

// A closed wavy ring of `curves` cubic curves, every coordinate a number of its own (as in
// a traced drawing), so the code that builds it is as large as such a path's.
std::string ring(int curves)
{
    // Point i of `curves` evenly spaced steps round the ring, so `curves` must be above zero, as
    // it is the divisor. The radius swings between 6 and 10 in nine waves about the centre (12,
    // 12), which keeps every point within 2 to 22 of a 24 unit view box. Point 0 is (20, 12); a
    // quarter turn on, sin(9a) is 1, the radius is 10 and the point is (12, 22).
    const auto point = [&](int i) {
        // The product starts with a double, so i / curves is never an integer division, which
        // would give 0 for every step before the last.
        const double a = 2 * std::numbers::pi * i / curves, r = 8 + 2 * std::sin(9 * a);
        return std::pair{12 + r * std::cos(a), 12 + r * std::sin(a)};
    };
    const auto text = [](double x, double y) { return formatFixed(x, 4) + " " + formatFixed(y, 4); };
    auto [x0, y0] = point(0);
    std::string d = "M" + text(x0, y0);
    // The last step reaches point(curves), a full turn from point(0), so the curves themselves
    // come back to the start and the closing Z has next to nothing left to draw.
    for (int i = 0; i < curves; ++i) {
        const auto [x1, y1] = point(i + 1);
        // The control points sit a third and two thirds along the chord, each pushed 0.01 off in
        // opposite directions. A chord from (0, 0) to (3, 0) gets controls (0.99, 0.01) and (2.01,
        // -0.01). Without the push both would lie on the chord and the curve would be a plain
        // straight segment.
        d += " C" + text(x0 + (x1 - x0) / 3 - 0.01, y0 + (y1 - y0) / 3 + 0.01) + " " +
             text(x0 + 2 * (x1 - x0) / 3 + 0.01, y0 + 2 * (y1 - y0) / 3 - 0.01) + " " + text(x1, y1);
        // The end of this curve is the start of the next, so the outline has no gaps.
        x0 = x1, y0 = y1;
    }
    return d + " Z";
}

// `times` counts pieces, not characters or bytes: "Icon" 50 times is 200 bytes, while the CJK
// piece is two characters in six UTF-8 bytes, so 30 of them make 60 characters and 180 bytes. Zero
// or fewer gives an empty name.
std::string longName(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Must stay above the table that copies it: globals of one source file are initialised in the
// order they are written.
const std::string kSquare = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect x='4' y='4' "
                            "width='16' height='16' rx='3' fill='#1e88e5'/><circle cx='12' cy='12' r='4'/></svg>";

// Base name, then SVG text. The render tests look fixtures up by these names, so a rename has to
// be made there too. The numbers are chosen to land on awkward spots: in "dash-offsets", offset
// 11.5 over a pattern of 1.5 + 1 = 2.5 leaves 1.5 after four repeats, so the line begins with a
// gap, and -3 over 4 + 3 = 7 equals 4, again the start of a gap. In "uneven-stroke", scale(4 1)
// makes a 1.5 wide stroke 6 wide at the circle's sides but 1.5 at its top and bottom.
const std::pair<std::string, std::string> kFaultIcons[] = {
    {"skewed-gradient",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
     "<linearGradient id='k' gradientUnits='userSpaceOnUse' x1='3' y1='0' x2='9' y2='0' gradientTransform='skewX(40)'>"
     "<stop offset='0' stop-color='#e53935'/><stop offset='1' stop-color='#1e88e5'/></linearGradient>"
     "<rect x='2' y='2' width='20' height='9' fill='url(#k)'/>"
     "<path d='M3 15h18v5H3z' fill='none' stroke='url(#k)' stroke-width='2.5'/></svg>"},
    {"elliptical-gradient",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
     "<radialGradient id='e' cx='0' cy='0' r='1' gradientUnits='userSpaceOnUse' "
     "gradientTransform='translate(12 7) rotate(30) scale(9 3)'>"
     "<stop offset='0' stop-color='#fdd835'/><stop offset='1' stop-color='#43a047'/></radialGradient>"
     "<radialGradient id='b'><stop offset='.2' stop-color='#fff'/><stop offset='1' stop-color='#5e35b1'/>"
     "</radialGradient><rect x='2' y='2' width='20' height='10' fill='url(#e)'/>"
     "<ellipse cx='12' cy='18' rx='10' ry='3.5' fill='url(#b)'/></svg>"},
    {"dashes",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none'>"
     "<path d='M3 4h18' stroke='#1e88e5' stroke-width='2' stroke-dasharray='4 2'/>"
     "<circle cx='8' cy='14' r='5' fill='#fdd835' stroke='#e53935' stroke-width='2' stroke-dasharray='3 1.5' "
     "stroke-linecap='round'/>"
     "<path d='M15 9q6 0 6 6t-6 6' stroke='#43a047' stroke-width='1.5' stroke-dasharray='2' "
     "stroke-linecap='square'/></svg>"},
    // Dashed rings and a dashed curve whose parameter runs unevenly along it.
    {"dashed-rings",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='#3949ab'>"
     "<circle cx='12' cy='12' r='10' stroke-width='1.5' stroke-dasharray='2 2'/>"
     "<ellipse cx='12' cy='12' rx='6' ry='4' stroke-width='1.2' stroke-dasharray='1.5 1'/>"
     "<path d='M7 15C9 9 9 9 17 11' stroke='#e53935' stroke-dasharray='1.1 .7'/></svg>"},
    // Gradients under turned and stretched matrices, as colour icon sets draw them: a radial
    // fill and a linear stroke whose matrix is all but a quarter turn.
    {"turned-gradients",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><radialGradient id='t' cx='0' cy='0' r='1' "
     "gradientUnits='userSpaceOnUse' gradientTransform='translate(15.93 6.64) rotate(131.5) scale(16.79 14.56)'>"
     "<stop stop-color='#ffcd0f'/><stop offset='.5' stop-color='#fe8401'/><stop offset='1' stop-color='#e8590c'/>"
     "</radialGradient><linearGradient id='u' x1='0' y1='0' x2='1' y2='0' gradientUnits='userSpaceOnUse' "
     "gradientTransform='matrix(.0007 13.2 -14.9 .0011 12 5)'><stop stop-color='#0078d4'/>"
     "<stop offset='1' stop-color='#50e6ff'/></linearGradient><circle cx='12' cy='12' r='10' fill='url(#t)'/>"
     "<path d='M5 6.5A1.5 1.5 0 0 1 6.5 5h11A1.5 1.5 0 0 1 19 6.5v11a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 5 17.5z' "
     "fill='none' stroke='url(#u)' stroke-width='1.5'/></svg>"},
    // An elliptical gradient whose own coordinates lie far off, brought back by its matrix,
    // as editors write a gradient copied from another drawing.
    {"far-gradient",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><radialGradient id='f' cx='955' cy='622' r='3' "
     "gradientUnits='userSpaceOnUse' "
     "gradientTransform='translate(12 12) rotate(30) scale(3 1.5) translate(-955 -622)'>"
     "<stop offset='0' stop-color='#fdd835'/><stop offset='.5' stop-color='#e53935'/>"
     "<stop offset='1' stop-color='#1e88e5'/></radialGradient>"
     "<rect x='2' y='2' width='20' height='20' fill='url(#f)'/></svg>"},
    // Dash offsets forward, back, past the pattern's length, under a scale and round a
    // closed outline, whose pattern starts again at its own start.
    {"dash-offsets",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke-width='2'>"
     "<path d='M2 3h20' stroke='#1e88e5' stroke-dasharray='4 3' stroke-dashoffset='2'/>"
     "<path d='M2 7h20' stroke='#e53935' stroke-dasharray='4 3' stroke-dashoffset='-3'/>"
     "<g transform='scale(2)'><path d='M1 5.5h10' stroke='#43a047' stroke-width='1' stroke-dasharray='1.5 1' "
     "stroke-dashoffset='11.5'/></g>"
     "<path d='M3 15h7v6H3z M14 15h7v6h-7z' stroke='#fb8c00' stroke-width='1.5' stroke-dasharray='5 2' "
     "stroke-dashoffset='4' stroke-linecap='round' stroke-linejoin='round'/></svg>"},
    {"uneven-stroke",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none'>"
     "<g transform='scale(4 1)'><circle cx='3' cy='7' r='2' stroke='#e53935' stroke-width='1.5'/></g>"
     "<g transform='skewX(40)'><path d='M-2 13h6v8' stroke='#43a047' stroke-width='2'/></g></svg>"},
    {"translucent-layer",
     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect x='2' y='2' width='20' height='20' "
     "fill='#3949ab' fill-opacity='.35'/><circle cx='12' cy='12' r='5' fill='#3949ab'/></svg>"},
    {"long-path", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='" + ring(3200) +
                      "' fill='#00897b' fill-rule='evenodd'/></svg>"},
    {longName("\xE6\xBC\xA2\xE5\xAD\x97", 30), kSquare}, // 漢字 × 30: 60 CJK characters
    {longName("Icon", 50), kSquare},
};

// Small icons with what the shared icons lack: translucent gradient stops under fill,
// stroke and group opacities, gradient strokes, stroked outlines in the current colour
// around an invisible bounding square, an offset view box.
const char* const kPaintIcons[] = {
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><linearGradient id='a' x2='1'>"
    "<stop offset='0' stop-color='#e53935'/><stop offset='1' stop-color='#1e88e5' stop-opacity='.3'/>"
    "</linearGradient><rect x='2' y='2' width='20' height='20' rx='3' fill='url(#a)'/></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><radialGradient id='r' cx='12' cy='12' r='10' "
    "gradientUnits='userSpaceOnUse'><stop offset='.2' stop-color='#ffeb3b' stop-opacity='.9'/>"
    "<stop offset='1' stop-color='#ff00ff' stop-opacity='0'/></radialGradient>"
    "<circle cx='12' cy='12' r='11' fill='url(#r)' fill-opacity='.7'/></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><linearGradient id='s' y2='1'>"
    "<stop offset='0' stop-color='#00897b'/><stop offset='1' stop-color='#3949ab' stop-opacity='.5'/>"
    "</linearGradient><path d='M4 20L12 4L20 20' fill='none' stroke='url(#s)' stroke-width='3' "
    "stroke-opacity='.6' stroke-linecap='round' stroke-linejoin='round'/></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><linearGradient id='b'>"
    "<stop offset='0' stop-color='#6d4c41' stop-opacity='.8'/><stop offset='1' stop-color='#fdd835'/>"
    "</linearGradient><g opacity='.5'><rect x='1' y='6' width='22' height='12' fill='url(#b)'/></g>"
    "<circle cx='12' cy='12' r='3' fill='#43a047'/></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='currentColor' "
    "stroke-width='2' stroke-linecap='round' stroke-linejoin='round'><path stroke='none' d='M0 0h24v24H0z' "
    "fill='none'/><path d='M5 12h14M12 5l7 7-7 7'/><circle cx='12' cy='12' r='10' stroke-opacity='.4'/></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='-4 -4 32 32'><linearGradient id='o' x1='0' y1='0' x2='0' "
    "y2='1'><stop offset='0' stop-color='#000' stop-opacity='.1'/><stop offset='.5' stop-color='#f4511e'/>"
    "<stop offset='1' stop-color='#000' stop-opacity='.6'/></linearGradient>"
    "<path d='M-2 -2H26V26H-2z' fill='url(#o)' fill-rule='evenodd'/></svg>",
};

} // namespace

// Every call returns the same vector, so references and iterators into it stay valid between
// calls.
const std::vector<CodegenJob>& nativeFixtureJobs()
{
    // A local static is initialised once even when several threads arrive together, and only at
    // the first call, after this file's tables are filled if that call comes from a running test.
    static const std::vector<CodegenJob> jobs = [] {
        std::vector<CodegenJob> out;
        const auto parse = [](const std::string& svg) { return std::make_shared<SVGDocument>(SVGParser().parse(svg)); };
        for (const auto& [name, svg] : kFaultIcons)
            out.push_back({name, parse(svg)});
        // These names come from the position in the table, "paint-0" onwards, so an icon put in
        // the middle renames those after it; add new ones at the end.
        for (std::size_t i = 0; i < std::size(kPaintIcons); ++i)
            out.push_back({"paint-" + std::to_string(i), parse(kPaintIcons[i])});
        return out;
    }();
    return jobs;
}

// The fixtures must stay the tail of this list: the render table test finds the first of them by
// subtracting their count from the total, and takes a list no longer than the fixtures to mean
// that there are no shared icons.
std::vector<CodegenJob> nativeRenderJobs()
{
    std::vector<CodegenJob> jobs = sharedIconJobs();
    // The two calls give a matching begin and end only because the function returns a reference to
    // one vector; returned by value, they would belong to different vectors.
    jobs.insert(jobs.end(), nativeFixtureJobs().begin(), nativeFixtureJobs().end());
    return jobs;
}

} // namespace norv::test
