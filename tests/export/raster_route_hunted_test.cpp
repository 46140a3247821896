// Each find of the differential hunt goes to the web engine, for its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "export/route/raster_route.h"
#include "raster_route_hunted_cases.h"
#include "raster_route_structure_cases.h"

namespace norv {
namespace {

// A document librsvg keeps up to a size and the web engine takes from another.
struct SizeBound {
    const char* name;
    std::string svg;
    int nativeUpTo, webFrom; // webFrom 0: librsvg's at every size tried
};

template <std::size_t N>
void expectBounds(const SizeBound (&cases)[N])
{
    for (const SizeBound& c : cases) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_TRUE(route.nativeAt(c.nativeUpTo, c.nativeUpTo)) << c.name << ": " << route.reason;
        if (c.webFrom)
            EXPECT_FALSE(route.nativeAt(c.webFrom, c.webFrom)) << c.name;
    }
}

TEST(RasterRoute, EachFindOfTheHuntGoesToTheWebEngine)
{
    for (const test::HuntedCase& c : test::huntedCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_EQ(route.engine, RasterEngine::webEngine) << c.found << "\n" << c.svg;
        EXPECT_NE(route.reason.find(c.reason), std::string::npos) << c.found << ": " << route.reason;
    }
}

// The finds that part once the stroke spans some pixels stay with librsvg at 16 px and go
// to the web engine at 256 px; a curve that merely bends tightly inside, or whose cusp a thin
// stroke draws, stays with librsvg.
TEST(RasterRoute, EachFindOfTheHuntThatPartsBySizeGoesToTheWebEngineFromThatSize)
{
    for (const test::HuntedSizeCase& c : test::huntedSizeCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_TRUE(route.nativeAt(16, 16)) << c.found << ": " << route.reason;
        EXPECT_FALSE(route.nativeAt(256, 256)) << c.found;
    }
    const auto doc = [](const std::string& body) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)" + body + "</svg>";
    };
    for (const std::string& kept : {
             // A U-turn of a radius near the stroke's width.
             doc(R"(<path d="M4 4C20 4 20 12 4 12" fill="none" stroke="#555" stroke-width="3"/>)"),
             // The bend of 2803-392 under a stroke 80 times its radius, not the 151 times that
             // part (drawn alike up to 1,024 px at 1.8 times this scale).
             doc(R"(<path d="M3.058 3.344C4.417 1.967 1.951 1.816 4.618 2.149" fill="none" stroke="#36c" stroke-width="1.5"/>)"),
             // A cusp under a stroke thin for its curve, at 1,024 px (0.2 unit: 8.5 px).
             doc(R"(<path d="M16 11C15 16 18 4 20 20" fill="none" stroke="#555" stroke-width="0.2"/>)"),
             // The same cusp, filled and dashed nowhere: only its stroke parts.
             doc(R"(<path d="M16 11C15 16 18 4 20 20" fill="#555"/>)"),
             // A filled curve whose end a hair turns 127°, as emoji and flags write them
             // (the spike the engines flatten otherwise is turned all the way back).
             doc(R"(<path d="M2 20C8 4 22.05 2.05 22 2" fill="#555"/>)"),
         }) {
        const RasterRoute route = chooseRasterEngine(kept);
        EXPECT_TRUE(route.nativeAt(64, 64) && route.nativeAt(256, 256) && route.nativeAt(1024, 1024))
            << kept << ": " << route.reason;
    }
}

// Each structure librsvg draws unlike the canvas goes to the web engine for its reason; each
// near miss beside it stays with librsvg at 64 and 256 px.
TEST(RasterRoute, EachStructureLibrsvgDrawsOtherwiseGoesToTheWebEngine)
{
    for (const test::StructureCase& c : test::structureCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        if (!c.reason) {
            EXPECT_TRUE(route.nativeAt(64, 64) && route.nativeAt(256, 256)) << c.name << ": " << route.reason;
            continue;
        }
        EXPECT_EQ(route.engine, RasterEngine::webEngine) << c.name << "\n" << c.svg;
        EXPECT_NE(route.reason.find(c.reason), std::string::npos) << c.name << ": " << route.reason;
    }
}

// A structure decided per image goes to the web engine at the sizes where it parts and
// stays with librsvg at the others.
TEST(RasterRoute, EachStructureDecidedPerImageGoesToTheWebEngineWhereItParts)
{
    for (const test::SizedStructureCase& c : test::sizedStructureCases()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        for (const int side : c.nativeSizes)
            EXPECT_TRUE(route.nativeAt(side, side)) << c.name << " at " << side << " px: " << route.reason;
        for (const int side : c.webSizes)
            EXPECT_FALSE(route.nativeAt(side, side)) << c.name << " at " << side << " px";
    }
}

// A closing hair between mitred curves (elementary's edit-clear: the handle's highlight, its
// last point 5.4 millionths of a unit from its start) is the web engine's from the size at
// which the page's spike shows, the hair as the page reads it (in single precision); one with
// blunt joins, round joins or none stays with librsvg.
TEST(RasterRoute, AClosingHairIsTheWebEnginesFromTheSizeItsSpikeShows)
{
    const SizeBound cases[] = {
        {"edit-clear's handle", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="none" stroke="#000" d="M17.578054 1.5621796C16.841163 1.5717196 16.31404 1.8914975 15.756983 2.5680999C15.199926 3.2447023 14.701106 4.2798492 14.296845 5.3879748C13.892584 6.4961003 13.568159 7.6699161 13.263264 8.7025647C13.117805 9.1952221 12.999711 9.6449362 12.853113 10.054785L13.099204 10.153725C14.046866 8.7468718 15.587219 6.8343029 16.790564 4.8767664C17.471621 3.7688593 17.962397 2.7110884 18.053829 2.1228535C18.099549 1.828736 18.048429 1.696835 18.037419 1.67761C18.027719 1.660717 17.978019 1.630319 17.791329 1.578667C17.725529 1.574517 17.665004 1.561051 17.57805 1.562176Z"/></svg>)", 256, 512},
        {"a loop closed by a hair, stroked 4 units wide", test::closingHair("2e-05", ""), 64, 256},
        // The brush's highlight of elementary's edit-clear of 32 px: a hair of 8.5e-5 unit, its
        // join with the first curve spiking (79°), the other too sharp for the limit, where
        // librsvg joins the curves at a right angle; alone, drawn unlike from 288 px, the file
        // from 416 px (and at 512, 1,536 and 2,048 px).
        {"edit-clear (32)'s highlight",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><path fill="none" stroke="#000" opacity="0.47843137" d="m 14.744141,12.064453 c -0.07368,1.221756 -0.658472,2.229434 -0.800782,2.621094 a 0.36070911,0.36070911 0 0 1 -0.002,0 c -0.107665,0.294459 -0.346981,0.524175 -0.648437,0.617187 l 0.03125,-0.0098 c -1.722697,0.705911 -2.951377,2.07257 -4.2070315,3.679687 -0.9193597,1.176692 -1.8528138,2.474667 -3.0039063,3.691406 l 4.6542968,-3.939453 a 0.36070911,0.36070911 0 0 1 0.53125,0.476563 l -4.1874999,6.246094 c 0.682761,0.517878 1.4324839,0.958901 2.2128907,1.296875 l 4.4824222,-5.960938 a 0.36070911,0.36070911 0 0 1 0.623047,0.353516 l -2.6875,6.546875 c 0.834376,0.250913 1.661267,0.433071 2.625,0.576172 l 2.947265,-4.904297 a 0.36070911,0.36070911 0 0 1 0.664063,0.248047 L 17.128906,28.5 l 0.615235,0.07422 c 0.844784,-1.589356 1.292647,-3.540698 1.544921,-5.515625 0.27504,-2.153139 -0.02875,-4.274308 -0.527343,-5.271485 a 0.36070911,0.36070911 0 0 1 -0.0059,-0.01367 c -0.02502,-0.05545 -0.04803,-0.119652 -0.06445,-0.191407 -3.52e-4,-0.0015 -0.0016,-0.0024 -0.002,-0.0039 -0.260157,-1.056848 0.13292,-2.059938 0.628906,-2.853516 0.214569,-0.343309 0.478554,-0.620447 0.736329,-0.904297 -0.687301,-0.41814 -1.479837,-0.803102 -2.490235,-1.167968 -1.011619,-0.365307 -1.986291,-0.53937 -2.820312,-0.587891 z"/></svg>)",
         192, 288},
        // The same painted opaque: its join with the last curve too sharp for the limit, the
        // page's joins on the other side of the stroke from librsvg's right angle; drawn unlike
        // from 224 px, a 7-px stroke.
        {"edit-clear (32)'s highlight painted opaque",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><path fill="none" stroke="#000" d="m 14.744141,12.064453 c -0.07368,1.221756 -0.658472,2.229434 -0.800782,2.621094 a 0.36070911,0.36070911 0 0 1 -0.002,0 c -0.107665,0.294459 -0.346981,0.524175 -0.648437,0.617187 l 0.03125,-0.0098 c -1.722697,0.705911 -2.951377,2.07257 -4.2070315,3.679687 -0.9193597,1.176692 -1.8528138,2.474667 -3.0039063,3.691406 l 4.6542968,-3.939453 a 0.36070911,0.36070911 0 0 1 0.53125,0.476563 l -4.1874999,6.246094 c 0.682761,0.517878 1.4324839,0.958901 2.2128907,1.296875 l 4.4824222,-5.960938 a 0.36070911,0.36070911 0 0 1 0.623047,0.353516 l -2.6875,6.546875 c 0.834376,0.250913 1.661267,0.433071 2.625,0.576172 l 2.947265,-4.904297 a 0.36070911,0.36070911 0 0 1 0.664063,0.248047 L 17.128906,28.5 l 0.615235,0.07422 c 0.844784,-1.589356 1.292647,-3.540698 1.544921,-5.515625 0.27504,-2.153139 -0.02875,-4.274308 -0.527343,-5.271485 a 0.36070911,0.36070911 0 0 1 -0.0059,-0.01367 c -0.02502,-0.05545 -0.04803,-0.119652 -0.06445,-0.191407 -3.52e-4,-0.0015 -0.0016,-0.0024 -0.002,-0.0039 -0.260157,-1.056848 0.13292,-2.059938 0.628906,-2.853516 0.214569,-0.343309 0.478554,-0.620447 0.736329,-0.904297 -0.687301,-0.41814 -1.479837,-0.803102 -2.490235,-1.167968 -1.011619,-0.365307 -1.986291,-0.53937 -2.820312,-0.587891 z"/></svg>)",
         192, 224},
        // The handle's highlight of elementary's edit-clear of 24 px as the file writes it
        // (relative numbers, a hair of 6.9e-6 unit in single precision, both joins 34°): the
        // file is drawn unlike from 288 px, a 12-px stroke (the same highlight in absolute
        // numbers, joins of 44°, from 512 px).
        {"edit-clear (24)'s handle as written", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="none" stroke="#000" d="m 17.578054,1.5621796 c -0.736891,0.00954 -1.264014,0.3293179 -1.821071,1.0059203 -0.557057,0.6766024 -1.055877,1.7117493 -1.460138,2.8198749 -0.404261,1.1081255 -0.728686,2.2819413 -1.033581,3.3145899 -0.145459,0.4926574 -0.263553,0.9423715 -0.410151,1.3522203 l 0.246091,0.09894 c 0.947662,-1.4068532 2.488015,-3.3194221 3.69136,-5.2769586 0.681057,-1.1079071 1.171833,-2.165678 1.263265,-2.7539129 0.04572,-0.2941175 -0.0054,-0.4260185 -0.01641,-0.4452435 -0.0097,-0.016893 -0.0594,-0.047291 -0.24609,-0.098943 -0.0658,-0.00415 -0.126325,-0.017616 -0.213279,-0.016491 z"/></svg>)", 256, 288},
        // Where the curves either side meet at a corner, the page's two joins around the hair
        // are not librsvg's one: a triangle whose 30° corner librsvg mitres and the page
        // bevels (the hair turns back 169° from the side before it), drawn unlike from 128 px,
        // a 5.3-px stroke; a right angle beside a hair turned back 169° likewise from 256 px.
        {"a corner of 30° closed by a hair the page bevels",
         test::structureIcon(R"(<path fill="none" stroke="#000" d="M12,12 L19,12 L18.062159033,8.500006840 L11.999981206,12.000006840 Z"/>)"),
         64, 128},
        {"a right angle closed by a hair the page bevels",
         test::structureIcon(R"(<path fill="none" stroke="#000" d="M12,12 L19,12 L11.999996527,5.000019696 L11.999996527,12.000019696 Z"/>)"),
         96, 256},
        // Near misses: a hair along the side it ends (the page's join is librsvg's), drawn
        // alike up to 768 px; the triangle closed exactly.
        {"a corner of 60° whose hair runs along its last side",
         test::structureIcon(R"(<path fill="none" stroke="#000" d="M12,12 L19,12 L15.49998,5.937822174 L11.99998,12 Z"/>)"),
         768, 0},
        {"the triangle of 30° closed exactly",
         test::structureIcon(R"(<path fill="none" stroke="#000" d="M12,12 L19,12 L18.062159033,8.500006840 L12,12 Z"/>)"),
         16384, 0},
        // (Drawn unlike from 128 px: one sharp join spikes; it was taken for a near miss.)
        {"the same loop leaving its start downwards (one join sharp)", test::oneJoinSpiking(), 64, 128},
        {"the same loop painted at 5 % opacity", test::oneJoinSpiking(R"( opacity="0.05")"), 16384, 0},
        {"the same loop under round joins", test::closingHair("2e-05", R"( stroke-linejoin="round")"), 16384, 0},
        {"the same loop under a miter limit below its spike's", test::closingHair("2e-05", R"( stroke-miterlimit="2.5")"), 16384, 0},
    };
    expectBounds(cases);
}

// A round join where a closed subpath meets its start: librsvg mitres it while it turns less
// than its tolerance allows beside half the width in user units, and the page rounds it. The
// document is the web engine's from the size at which the wedge between them shows; a join
// librsvg rounds too, a mitred one, one that closes no subpath or one under opaque paint
// stays with librsvg.
TEST(RasterRoute, ARoundJoinClosingASubpathIsTheWebEnginesWhereLibrsvgMitresIt)
{
    const auto square = [](const char* width, const char* join, const char* above = "") {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><rect x="3" y="3" width="6" height="6" fill="none" stroke="#600" stroke-width=")") +
               width + R"(" stroke-linejoin=")" + join + R"("/>)" + above + "</svg>";
    };
    const SizeBound cases[] = {
        // A scissor's ring in elementary's accessories-screenshot-tool (128): its subpath
        // closes turned 95° under a 0.51-unit stroke at 0.6 opacity, scaled 1.97 times; with
        // its twin the file is drawn unlike from about 3,000 px (80 pixels at 4,096 px).
        {"accessories-screenshot-tool's scissor ring",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128"><g transform="translate(4,4.872e-4)"><g transform="matrix(1.9733255,0,0,1.9659725,0.38800841,0.95784844)"><path d="m 48.238901,49.59336 c -0.101183,0.0013 -0.220547,0.0069 -0.352356,0.01391 -1.845322,0.09848 -6.781858,1.226212 -6.781857,4.688162 0,3.956383 2.932907,5.343849 4.687518,5.343849 1.754612,0 4.619447,-1.332501 4.68752,-5.343849 0.05426,-3.197735 -1.083968,-4.491313 -1.999323,-4.688162 -0.05721,-0.0123 -0.140319,-0.01522 -0.241502,-0.01391 z m -0.352356,2.545259 c 0,0 0.593767,6.842878 -2.999972,4.156655 -3.99622,-2.986974 2.999972,-4.156655 2.999972,-4.156655 z" opacity="0.6" fill="none" stroke="#640000" stroke-width="0.507709" stroke-linejoin="round"/></g></g></svg>)~",
         2048, 3072},
        // A square's closing corner under a 0.5-unit stroke: 89 pixels at 1,024 px, 15 at 512.
        {"a square stroked 0.5 unit wide", square("0.5", "round"), 512, 1024},
        // Near misses: the square under a 0.75-unit stroke (librsvg rounds 90° from 0.68),
        // mitred, left open, or under an opaque square painted above its corner; a triangle's
        // closing turned 74° under a 1-unit stroke (librsvg rounds it from 73.7°).
        {"the square stroked 0.75 unit wide", square("0.75", "round"), 8192, 0},
        {"the square mitred", square("0.5", "miter"), 8192, 0},
        {"the square's corner left open",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><path d="M 3,3 H 9 V 9 H 3 V 3" fill="none" stroke="#600" stroke-width="0.5" stroke-linejoin="round"/></svg>)",
         8192, 0},
        {"the square's corner under an opaque square",
         square("0.5", "round", R"(<rect x="2" y="2" width="2" height="2" fill="#600"/>)"), 8192, 0},
        {"a triangle's closing turned 74° under a 1-unit stroke",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><path d="M 7,3 L 8.10255,6.84504 L 3,3 Z" fill="none" stroke="#600" stroke-width="1" stroke-linejoin="round"/></svg>)",
         8192, 0},
    };
    expectBounds(cases);
}

// A 16-unit icon holding a triangle stroked 1 unit wide from (6,8), whose first side runs
// right and whose last side arrives at its start turned `turn`° from the first, its last
// point `last` ("x,y"), under `join` joins.
std::string closedTriangle(int turn, const char* last, const char* join)
{
    const double a = turn * 3.14159265358979323846 / 180;
    char corner[64];
    std::snprintf(corner, sizeof corner, "%.9f,%.9f", 6 - 4 * std::cos(a), 8 - 4 * std::sin(a));
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M 6,8 10,8 )") + corner +
           " " + last + R"( Z" fill="none" stroke="#000" stroke-width="1" stroke-linejoin=")" + join + R"("/></svg>)";
}

// A closed subpath whose last side runs a hair past its start (or stops a hair past it on the
// first side's line), so that `Z` folds back at a corner: the page leaves a notch the size of
// the corner's join where it closes under mitred or bevelled joins, librsvg draws the join.
// Such a document is the web engine's from the size at which the notch shows, and once the
// page keeps the hair (it drops one under a 16,384th of a pixel); a hair that runs on along
// the side, one under round joins, one on a side that runs on straight, an exact close or an
// open path stays with librsvg.
TEST(RasterRoute, AClosingHairFoldedBackAtACornerIsTheWebEnginesFromTheSizeItsNotchShows)
{
    const SizeBound cases[] = {
        // The white square of elementary's node-align-horizontal, its relative data 4.8e-7 unit
        // past its start in single precision: alike at 1,536 px, 9,215 pixels off at 3,072.
        {"node-align-horizontal's square",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="m 2.5064069,5.4990098 1.9935926,0 0,2.0009896 -1.9935926,0 0,-2.0009896 z" fill="none" stroke="#000" stroke-width="1.00000036" stroke-linecap="round" stroke-linejoin="miter"/></svg>)",
         1536, 3072},
        // Right angles 1e-5 past the start: 49 pixels at 256 px, 1 at 64 (mitred, the notch
        // 2 px square), 21 at 256 px bevelled.
        {"a square mitred, its last side 1e-5 past its start",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M 2.5,5.5 4.5,5.5 4.5,7.5 2.5,7.5 2.5,5.49999 Z" fill="none" stroke="#000" stroke-width="1" stroke-linejoin="miter"/></svg>)",
         64, 256},
        {"a right angle bevelled, 1e-5 past the start", closedTriangle(90, "6,8.00001", "bevel"), 128, 256},
        // A corner turned 135° whose last side stops 1e-5 past the start on the first side's
        // line: 141 pixels at 256 px; a 30° one past the start, 14 at 256 px, 144 at 768.
        {"a corner of 135° stopped on the first side's line", closedTriangle(135, "6.00001,8", "miter"), 64, 256},
        {"a corner of 30° mitred, 1e-5 past the start", closedTriangle(30, "6.000008660,8.000005", "miter"), 256, 768},
        // Near misses, alike up to 1,536 px and more: the same corners under round joins, the
        // last side stopping short of its start, closed exactly, or left open.
        {"the right angle under round joins", closedTriangle(90, "6,8.00001", "round"), 8192, 0},
        {"the right angle stopping 1e-5 short of its start", closedTriangle(90, "6,7.99999", "miter"), 8192, 0},
        {"the right angle closed exactly", closedTriangle(90, "6,8", "miter"), 8192, 0},
        {"the square left open",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M 2.5,5.5 4.5,5.5 4.5,7.5 2.5,7.5 2.5,5.49999" fill="none" stroke="#000" stroke-width="1" stroke-linejoin="miter"/></svg>)",
         8192, 0},
    };
    expectBounds(cases);
}

// A closed subpath whose last point lies a hair from its start at a corner, under round
// joins: cairo turns the hair to its grid, and where librsvg's closing join from that
// direction into the first side turns less than its tolerance lets it round beside half the
// width in user units, it mitres that join out of the round corner the page draws, at sizes
// that go with where the hair falls on the grid. Such a document is the web engine's while
// the hair spans from a few ten-thousandths to a few hundredths of a pixel, once the mitre
// shows; one whose joins librsvg rounds whichever way the grid turns the hair, or an open
// path, stays with librsvg.
TEST(RasterRoute, AClosingHairAtACornerUnderRoundJoinsIsTheWebEnginesWhileItSpansAShareOfAPixel)
{
    // color-picker's band cut down to four points, stroked 0.26 unit wide, its last point 5e-6
    // unit from its start in a corner turned 84°: alike at 768 px, unlike at 1,536, 3,072 and
    // 6,144 px (957, 757 and 15,690 pixels).
    const auto picker = [](const char* width, const char* end) {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 6.3499999 6.3500002"><path d="M 3.4160156,1.1992188 3.1640625,1.4511719 4.3535156,1.9667969 3.4199218,1.201172 3.4160118,1.199222)") +
               end + R"(" fill="none" stroke="#000" stroke-width=")" + width + R"(" stroke-linejoin="round"/></svg>)";
    };
    const SizeBound cases[] = {
        {"color-picker's band cut down", picker("0.264582", " z"), 512, 1536},
        // Near misses: the band left open (alike from 768 to 6,144 px), or stroked 2 units wide
        // (librsvg rounds its closing join from 37° on: alike at 768 to 3,072 px); right angles stroked 1 unit wide
        // closed by hairs of 5e-6 unit in twelve directions, each alike at 1,536 to 4,096 px.
        {"color-picker's band cut down, left open", picker("0.264582", ""), 8192, 0},
        {"color-picker's band cut down, stroked 2 units wide", picker("2", " z"), 8192, 0},
        {"a right angle closed by a hair 20° off its first side", closedTriangle(90, "5.999995302,7.999998290", "round"), 8192, 0},
        {"a right angle closed by a hair folding 4° off its first side", closedTriangle(90, "6.000004988,7.999999651", "round"), 8192, 0},
    };
    expectBounds(cases);
}

TEST(RasterRoute, OpaqueStripesAHairApartAreTheWebEnginesWhileTheGapIsATenthOfAPixel)
{
    const auto stripes = [](const char* lowerTop, const char* place, const char* lowerFill = "#ffe700") {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480"><g transform=")") + place +
               R"("><path fill=")" + lowerFill + R"(" d="M-128 )" + lowerTop +
               R"(h768v85.3h-768z"/><path fill="#000001" d="M-128 0h768v85.3h-768z"/></g></svg>)";
    };
    const char* const flag = "translate(80)scale(.9375)";
    const struct {
        const char* name;
        std::string svg;
        std::vector<int> native, web;
    } cases[] = {
        // ug's stripes 0.1 unit apart (0.094 in the root): unlike at 1,280 px (1,278 pixels), the
        // whole flag at 1,024 to 1,152 px (2,044 to 2,296); 0.2 apart: at 512 px (510).
        {"stripes 0.1 unit apart", stripes("85.4", flag), {768, 1536}, {1024, 1280}},
        {"stripes 0.2 unit apart", stripes("85.5", flag), {384, 1024}, {512}},
        // Near misses, alike at 256 to 2,048 px.
        {"stripes that touch", stripes("85.3", flag), {512, 1024, 1280, 2048}, {}},
        {"a translucent stripe 0.1 unit apart", stripes("85.4", flag, "rgba(255,231,0,0.5)"), {1024, 1280}, {}},
        {"stripes 0.1 unit apart turned", stripes("85.4", "rotate(10 320 240)"), {1024, 1280}, {}},
    };
    for (const auto& c : cases) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        for (const int side : c.native)
            EXPECT_TRUE(route.nativeAt(side, side)) << c.name << " at " << side << " px: " << route.reason;
        for (const int side : c.web)
            EXPECT_FALSE(route.nativeAt(side, side)) << c.name << " at " << side << " px";
    }
}

// A round join closing a subpath turned under 85°, which librsvg mitres: its wedge is shallow,
// and shows only where the stroke stands apart from what lies beneath it (elementary's
// highlights, white over near-white fills, are drawn alike at every size). The document is
// the web engine's from the size its wedges show where the stroke's colour and the paint
// beneath are told (one colour, or a linear gradient in user space) and differ by more than
// the judge's 32 levels; otherwise it stays with librsvg.
TEST(RasterRoute, ANarrowRoundJoinClosingASubpathIsTheWebEnginesWhereItsWedgeShowsOnWhatLiesBeneath)
{
    const struct {
        const char* name;
        std::string svg;
        int nativeUpTo, webFrom; // webFrom 0: librsvg's at every size tried
    } cases[] = {
        // elementary's security-high (48): the shield's outline at half opacity closes turned
        // 71° on nothing; 1 pixel off at 1,024 px, 23 at 2,048 (the file: 16 at 1,536, 36 at 2,048).
        {"security-high's shield", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><path d="m 6.5,9.5 17.5,-6 17.5,6 C 41.5,32 42,34.107702 24,44.500008 5.8134521,34 6.5,32 6.5,9.5 Z" opacity="0.5" fill="none" stroke="#555761" stroke-linecap="round" stroke-linejoin="round"/></svg>)~", 1024, 2048},
        // elementary's preferences-desktop-font (32): a letter outlined black at 0.61 closes
        // turned 71°; 12 pixels off at 1,024 px, 67 at 2,048.
        {"preferences-desktop-font's letter", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><path d="M 8.5343285,6.50135 0.50132951,29.49865 H 5.7004274 l 1.6513009,-5.256045 h 8.2965447 l 1.651295,5.256045 H 22.49867 L 14.433979,6.50135 Z m 2.9740075,3.555089 2.989026,10.243467 H 8.5660213 Z" fill="#ccc" stroke="#000" stroke-opacity="0.61" stroke-width="1.0027" stroke-linejoin="round" stroke-miterlimit="3"/></svg>)~", 1024, 2048},
        // As elementary's document-properties (24) does: a white gradient's stroke on a grey
        // fill (43 levels apart), turned 50°; 11 pixels off at 2,048 px, 128 at 4,096.
        {"a white gradient's outline on grey", R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="24" height="24"><defs><linearGradient id="w"><stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#fff"/></linearGradient><linearGradient id="s" xlink:href="#w" gradientUnits="userSpaceOnUse" x1="18" y1="15" x2="24" y2="21"/></defs><rect x="2" y="6" width="20" height="16" fill="#d4d4d4"/><path d="M 12,12 L 15.857,16.596 L 6,18 L 6,12 Z" fill="none" stroke="url(#s)" stroke-linejoin="round"/></svg>)~", 1024, 4096},
        // elementary's dialog-objects highlight on a dark fill: 22 pixels off at 2,048 px.
        {"a highlight on a dark fill", R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" height="16"><defs><linearGradient id="h"><stop offset="0" style="stop-color:#ffffff;stop-opacity:1"/><stop offset="0.33465609" style="stop-color:#ffffff;stop-opacity:0.23529412"/><stop offset="0.75" style="stop-color:#ffffff;stop-opacity:0.15686275"/><stop offset="1" style="stop-color:#ffffff;stop-opacity:0.39215687"/></linearGradient><linearGradient id="f"><stop offset="0" stop-color="#3a3a3a"/><stop offset="1" stop-color="#d4d4d4"/></linearGradient><linearGradient id="hs" xlink:href="#h" x1="8" y1="1" x2="8" y2="7" gradientUnits="userSpaceOnUse" gradientTransform="matrix(0.86667492,0,0,1,1.0665984,8.0000052)"/><linearGradient id="fs" xlink:href="#f" gradientUnits="userSpaceOnUse" x1="8" y1="1" x2="8" y2="7" gradientTransform="matrix(0.86667492,0,0,1,1.0665984,8.0000052)"/></defs><path d="m 1.5,12 6.5,-3.5 6.5,3.5 -6.5,3.5 z" fill="url(#fs)" stroke="#555761" stroke-opacity="0.5" stroke-linejoin="round"/><path d="M 8,9.6367188 3.6113281,12 8,14.363281 12.388672,12 Z" fill="none" stroke="url(#hs)" stroke-linejoin="round"/></svg>)~", 512, 2048},
        // elementary's font_collections (16): the letter's closing join lies on a rounded rect's
        // straight part (read less its corners); 11 pixels off at 512 px, 62 at 1,024, as the file.
        {"a letter on a rounded rect", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect x="0.5" y="3.5" width="11" height="7" rx="1" fill="#ecd6b1"/><path d="m 5.8680015,6.50135 -3.3666723,8.991063 h 2.1789693 l 0.692069,-2.054911 h 3.4771252 l 0.6920668,2.054911 H 11.72053 L 8.3405758,6.50135 Z M 7.1144236,7.8912536 8.3671404,11.896057 H 5.8812841 Z" fill="#5d5d5d" stroke="#000" stroke-opacity="0.61" stroke-width="1.0027" stroke-linejoin="round" stroke-miterlimit="3"/></svg>)~", 512, 1024},
        // elementary's document-revert-rtl (24): the arrow's outline closes turned 34° on a shadow,
        // a radial gradient at 0.14 opacity; 3 pixels off at 2,048 px, 36 at 4,096 (unlike).
        {"an arrow on a radial shadow", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><defs><radialGradient id="r" gradientUnits="userSpaceOnUse" gradientTransform="matrix(-0.38351555,0,0,-0.25567694,23.543495,24.312047)" cx="24.837126" cy="36.421127" r="15.644737"><stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#000" stop-opacity="0"/></radialGradient><linearGradient id="s" gradientUnits="userSpaceOnUse" gradientTransform="matrix(0.39222363,0,0,0.36562471,6.013643,2.8539844)" x1="35.998066" y1="37.038586" x2="35.998066" y2="4.0044417"><stop offset="0" stop-color="#b67926"/><stop offset="1" stop-color="#eab41a"/></linearGradient></defs><path d="m 8.018071,15 a 6,4 0 1 1 12,0 6,4 0 0 1 -12,0 z" opacity="0.14117647" fill="url(#r)"/><path d="m 12.018072,17 c -4.980222,-3.367056 -2.051119,-9.5507276 3.5,-9.4999996 v -3.000485 l 7,5 -7,4.9999996 v -2.976351 c -3.580248,-0.139062 -5.559516,3.12742 -3,5.476836 z" fill="#f9c440" stroke="url(#s)" stroke-width="0.96392483" stroke-linejoin="round" stroke-miterlimit="7"/></svg>)~", 2048, 4096},
        // computer-laptop's base outline closing on the screen's outline 0.25 unit wide, whose band
        // its wedge overhangs: alike at 2,048 px, 35 pixels off at 4,096, 96 at 6,144.
        {"a join overhanging a thin outline beneath", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><path d="m 7.5,11.5 c -1.662,0 -3,1.338 -3,3 v 33 h 55 v -33 c 0,-1.662 -1.338,-3 -3,-3 z" fill="#ddd"/><path d="m 7.5,11.5 c -1.662,0 -3,1.338 -3,3 v 33 h 55 v -33 c 0,-1.662 -1.338,-3 -3,-3 z" fill="none" stroke="#000" stroke-width="0.25" opacity="0.7" stroke-linecap="round" stroke-linejoin="round"/><path d="m 4.5,47.500136 h 55 c 0.756867,1.620477 2.667909,5.711196 4,7.999864 0,0.333333 0,0.666667 0,1 0,1.108 -5,2 -10.5,2 H 10.969735 C 5.5,58.5 0.50021363,57.608 0.50021363,56.5 c 0,-0.33521 0,-0.66479 0,-1 C 1.8005718,53.150065 3.2766794,49.889833 4.5,47.500136 Z" fill="none" stroke="#000" opacity="0.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)~", 2048, 4096},
        // Near misses drawn alike at 1,024 to 4,096 px: the highlight on its own light fill
        // (5 levels apart, as the file), the shield on a fill of its colour, a white outline
        // on a fill 15 levels darker.
        {"dialog-objects' highlight", R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" height="16"><defs><linearGradient id="h"><stop offset="0" style="stop-color:#ffffff;stop-opacity:1"/><stop offset="0.33465609" style="stop-color:#ffffff;stop-opacity:0.23529412"/><stop offset="0.75" style="stop-color:#ffffff;stop-opacity:0.15686275"/><stop offset="1" style="stop-color:#ffffff;stop-opacity:0.39215687"/></linearGradient><linearGradient id="f"><stop offset="0" stop-color="#fafafa"/><stop offset="1" stop-color="#d4d4d4"/></linearGradient><linearGradient id="hs" xlink:href="#h" x1="8" y1="1" x2="8" y2="7" gradientUnits="userSpaceOnUse" gradientTransform="matrix(0.86667492,0,0,1,1.0665984,8.0000052)"/><linearGradient id="fs" xlink:href="#f" gradientUnits="userSpaceOnUse" x1="8" y1="1" x2="8" y2="7" gradientTransform="matrix(0.86667492,0,0,1,1.0665984,8.0000052)"/></defs><path d="m 1.5,12 6.5,-3.5 6.5,3.5 -6.5,3.5 z" fill="url(#fs)" stroke="#555761" stroke-opacity="0.5" stroke-linejoin="round"/><path d="M 8,9.6367188 3.6113281,12 8,14.363281 12.388672,12 Z" fill="none" stroke="url(#hs)" stroke-linejoin="round"/></svg>)~", 8192, 0},
        {"the shield on its own colour", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><rect x="2" y="2" width="44" height="44" fill="#555761"/><path d="m 6.5,9.5 17.5,-6 17.5,6 C 41.5,32 42,34.107702 24,44.500008 5.8134521,34 6.5,32 6.5,9.5 Z" opacity="0.5" fill="none" stroke="#555761" stroke-linecap="round" stroke-linejoin="round"/></svg>)~", 8192, 0},
        // elementary's video-display: two subpaths 0.1 unit long close under its stand's 1-unit
        // highlight, dots inside their own stroke; alike at 2,048 and 4,096 px.
        {"dots closing inside a highlight", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect x="16" y="48" width="32" height="12" fill="#a4a4a4"/><path d="m 24.90625,49.5 c 0.01129,0.552305 0.04325,0.949789 0,2.03125 C 24.873643,52.346505 24.8079,53.220881 24.6875,54 24.5671,54.779119 24.435885,55.442547 24,56.0625 c -1.193603,1.697645 -3.115921,1.748832 -3.40625,1.75 -0.03548,0.06074 -0.09343,0.236278 -0.09375,0.40625 -2.61e-4,0.137285 0.04053,0.22439 0.0625,0.28125 l 22.875,0 c 0.02204,-0.05704 0.06275,-0.143846 0.0625,-0.28125 -3.15e-4,-0.170119 -0.05842,-0.345791 -0.09375,-0.40625 C 43.11592,57.811332 41.193593,57.760151 40,56.0625 39.564121,55.442548 39.432899,54.779118 39.3125,54 c -0.120399,-0.779118 -0.186142,-1.653495 -0.21875,-2.46875 -0.04326,-1.081461 -0.01129,-1.478945 0,-2.03125 l -14.1875,0 z m 18.5,8.3125 c -0.03533,-0.06046 0.01418,0.02567 0.0625,0.03125 l 0,-0.03125 c -0.005,3.2e-5 -0.0552,2.9e-5 -0.0625,0 z m -22.8125,0 c -0.0073,2.9e-5 -0.05749,3.2e-5 -0.0625,0 -3.58e-4,-2e-6 3.46e-4,0.03125 0,0.03125 0.04802,-0.0056 0.09798,-0.09199 0.0625,-0.03125 z" fill="none" stroke="#fff" stroke-opacity="0.6" stroke-linejoin="round" stroke-linecap="round"/></svg>)~", 4096, 0},
        // elementary's video-display-tv: its legs' joins on the paper lie under the next leg's
        // fill and the screen, a rounded rect whose edge runs through two joins' points; alike
        // at 2,048 and 4,096 px.
        {"legs closing under the screen", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><g transform="matrix(-1,0,0,1,65.99,2)"><path d="m 12.5,52.5 5,2 h 2 l -3,-3 h -4 z" fill="#888" stroke="#555761" stroke-opacity="0.5" stroke-linejoin="round"/><path transform="translate(0,3)" d="m 9.5,48.5 -5,6 h 2 l 9,-6 z" fill="#888" stroke="#555761" stroke-opacity="0.5" stroke-linejoin="round"/></g><g transform="translate(-2,2)"><path d="m 12.5,52.5 5,2 h 2 l -3,-3 h -4 z" fill="#888" stroke="#555761" stroke-opacity="0.5" stroke-linejoin="round"/><path transform="translate(0,3)" d="m 9.5,48.5 -5,6 h 2 l 9,-6 z" fill="#888" stroke="#555761" stroke-opacity="0.5" stroke-linejoin="round"/></g><rect x="0.5" y="9.5" width="63" height="44" rx="1.4" ry="1.33" fill="#1a1a1a" stroke="#000"/></svg>)~", 4096, 0},
        // The arrow on a radial gradient of its outline's colour: alike at 4,096 px.
        {"an arrow on a radial gradient of its colour", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><defs><radialGradient id="r" gradientUnits="userSpaceOnUse" gradientTransform="matrix(-0.38351555,0,0,-0.25567694,23.543495,24.312047)" cx="24.837126" cy="36.421127" r="15.644737"><stop offset="0" stop-color="#b67926"/><stop offset="1" stop-color="#b67926"/></radialGradient><linearGradient id="s" gradientUnits="userSpaceOnUse" gradientTransform="matrix(0.39222363,0,0,0.36562471,6.013643,2.8539844)" x1="35.998066" y1="37.038586" x2="35.998066" y2="4.0044417"><stop offset="0" stop-color="#b67926"/><stop offset="1" stop-color="#eab41a"/></linearGradient></defs><path d="m 8.018071,15 a 6,4 0 1 1 12,0 6,4 0 0 1 -12,0 z" fill="url(#r)"/><path d="m 12.018072,17 c -4.980222,-3.367056 -2.051119,-9.5507276 3.5,-9.4999996 v -3.000485 l 7,5 -7,4.9999996 v -2.976351 c -3.580248,-0.139062 -5.559516,3.12742 -3,5.476836 z" fill="#f9c440" stroke="url(#s)" stroke-width="0.96392483" stroke-linejoin="round" stroke-miterlimit="7"/></svg>)~", 4096, 0},
        // elementary's computer-laptop (64): its base's outline, black at 0.3, closes turned 62° on
        // the screen's black outline at 0.7, whose 1-unit band holds the wedge; alike at 4,096
        // and 6,144 px.
        {"a join on a dark outline beneath", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><path d="m 7.5,11.5 c -1.662,0 -3,1.338 -3,3 v 33 h 55 v -33 c 0,-1.662 -1.338,-3 -3,-3 z" fill="#ddd"/><path d="m 7.5,11.5 c -1.662,0 -3,1.338 -3,3 v 33 h 55 v -33 c 0,-1.662 -1.338,-3 -3,-3 z" fill="none" stroke="#000" stroke-width="1" opacity="0.7" stroke-linecap="round" stroke-linejoin="round"/><path d="m 4.5,47.500136 h 55 c 0.756867,1.620477 2.667909,5.711196 4,7.999864 0,0.333333 0,0.666667 0,1 0,1.108 -5,2 -10.5,2 H 10.969735 C 5.5,58.5 0.50021363,57.608 0.50021363,56.5 c 0,-0.33521 0,-0.66479 0,-1 C 1.8005718,53.150065 3.2766794,49.889833 4.5,47.500136 Z" fill="none" stroke="#000" opacity="0.3" stroke-linecap="round" stroke-linejoin="round"/></svg>)~", 6144, 0},
        {"a white outline on a near-white fill", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect x="2" y="6" width="20" height="16" fill="#f0f0f0"/><path d="M 12,12 L 15.857,16.596 L 6,18 L 6,12 Z" fill="none" stroke="#fff" stroke-linejoin="round"/></svg>)~", 8192, 0},
    };
    for (const auto& c : cases) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_TRUE(route.nativeAt(c.nativeUpTo, c.nativeUpTo)) << c.name << ": " << route.reason;
        if (c.webFrom)
            EXPECT_FALSE(route.nativeAt(c.webFrom, c.webFrom)) << c.name;
    }
}

} // namespace
} // namespace norv
