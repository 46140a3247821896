// The raster router: each entry of its table sends its document to the web engine with
// its reason, each feature both engines draw alike stays with librsvg, and the shared
// icons all stay with librsvg.
#include "export/route/raster_route.h"

#include <initializer_list>
#include <map>
#include <string>

#include "export/route/raster_allow_list.h"
#include "export/route/raster_data_image.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "raster_probes.h"
#include "raster_route_design_tools.h"
#include "raster_route_cases.h"
#include "raster_route_leftovers.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace norv;
using namespace norv::test;
namespace fs = std::filesystem;

TEST(RasterRoute, EachTableEntryGoesToItsEngine)
{
    std::vector<RouteCase> cases = routeCases();
    for (RouteCase& c : probedRouteCases())
        cases.push_back(std::move(c));
    for (const RouteCase& c : cases) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_EQ(route.engine, c.engine) << c.name << ": " << route.reason;
        if (c.engine == RasterEngine::webEngine)
            EXPECT_NE(route.reason.find(c.reason), std::string::npos) << c.name << ": " << route.reason;
        else
            EXPECT_TRUE(route.reason.empty()) << c.name;
    }
}

// Each entry of the allow-list is proven by a probe that the router admits and that uses
// it (the probes are drawn by both engines in RasterProbes.*), and no admission rests on
// an entry the list does not name.
TEST(RasterRoute, EachAllowListEntryHasAProbeThatUsesIt)
{
    const std::vector<std::string> listed = allowListEntries();
    const std::set<std::string> entries(listed.begin(), listed.end());
    EXPECT_EQ(entries.size(), listed.size()) << "an entry is listed twice";
    std::set<std::string> proven;
    for (const RasterProbe& probe : rasterProbes()) {
        const RasterRoute route = chooseRasterEngine(probe.svg);
        ASSERT_EQ(route.engine, RasterEngine::native) << route.reason << "\n" << probe.svg;
        // Drawn by both engines at these sizes, each of which librsvg must be given.
        for (const int side : {64, 256, 1024})
            EXPECT_TRUE(route.nativeAt(side, side)) << side << " px:\n" << probe.svg;
        const std::set<std::string> used = rasterRouteEntries(probe.svg);
        for (const std::string& entry : used)
            EXPECT_TRUE(entries.count(entry)) << "\"" << entry << "\" is not on the list";
        for (const std::string& entry : probe.admits) {
            EXPECT_TRUE(used.count(entry)) << "the probe for \"" << entry << "\" does not use it:\n" << probe.svg;
            proven.insert(entry);
        }
    }
    for (const std::string& entry : listed)
        EXPECT_TRUE(proven.count(entry)) << "no probe proves \"" << entry << "\"";
}

// The least square size from 16 px to `largest` at which the route draws with the web engine
// (0: none).
static int firstWebSize(const RasterRoute& route, int largest)
{
    for (int side = 16; side <= largest; ++side)
        if (!route.nativeAt(side, side))
            return side;
    return 0;
}

// The real icon libraries stay on librsvg: at least 99.4 % of the shared icons at every
// size up to 1,024 px (vi's closing hair, a spike of 13° beside a corner, is the web
// engine's from 961 px; es's thin strokes drawn twice over themselves from 286 px, drawn
// visibly unlike from 384 px; mp's thin closing side at 314-323 px, unlike at 323), and
// 97.5 % at every size up to 8,192 px (the largest square export), where strokes of flags
// whose curve ends a hair sets grow wide enough that the engines part, and closing hairs
// that the page's single precision leaves span more than it drops (bo, es-ga, ky, lb, lk, mp,
// sm, ug, vi, vu among them: 566 of 580); the failure names each sent away.
TEST(RasterRoute, TheSharedIconsAreDrawnByLibrsvg)
{
    const auto& texts = sharedIconTexts();
    if (texts.empty())
        GTEST_SKIP() << "no shared icons";
    const auto paths = sharedIcons();
    std::size_t native = 0, nativeToLargest = 0;
    std::string routed;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const RasterRoute route = chooseRasterEngine(texts[i]);
        std::string why = route.reason;
        bool large = false;
        // Every whole size: a rule may send a file away in a band between round sizes.
        if (const int side = firstWebSize(route, 8192); why.empty() && side > 0) {
            why = "the web engine's at " + std::to_string(side) + " px";
            large = side > 1024;
        }
        native += why.empty() || large;
        nativeToLargest += why.empty();
        if (!why.empty())
            routed += "\n  " + paths[i].string() + ": " + why;
    }
    // (Lowered for flags measured visibly unlike where their hairlines send them away: li,
    // gq, ky, vg and es-ga below 1,024 px, li and gq at no other size before; and where their
    // thin curved outlines do: mp, sm, fj, ug and bt, with bo from 961 px; junit5 from 721 px,
    // its ring's two pieces meeting 0.001 unit apart, unlike at 780 to 4,096 px; sh-ac and tz
    // from 215 and 263 px at every eighth size, where layers along their top edge part; ax
    // from 263 px at every eighth size, its clipped field a hair past the top; dj and is from
    // 25 and 172 px at up to five sizes in eight, their layers clipped on the letterboxed top;
    // twemoji's 1f1f8-1f1ff from 1,123 px, a concave fill on a white fill's curved edge. And lk,
    // drawn alike, since the stroke its emblem is given by a use is read: the emblem's short
    // curves, their joined ends turned by a hair under a stroke wider than they are, are sent
    // away by the curve-end rules at every size, its cusps from 108 px.)
    EXPECT_GE(native * 1000, texts.size() * 965) << native << " of " << texts.size() << " on librsvg to 1,024 px;" << routed;
    EXPECT_GE(nativeToLargest * 1000, texts.size() * 960)
        << nativeToLargest << " of " << texts.size() << " on librsvg to 8,192 px;" << routed;
    if (!routed.empty())
        std::cout << native << " of " << texts.size() << " shared icons on librsvg to 1,024 px, " << nativeToLargest
                  << " at every size; the web engine's:" << routed << "\n";
}

namespace {

// A flag of the shared set exported at side × side px, and whether librsvg draws it there.
struct FlagAtSize {
    const char* file;
    int side;
    bool native;
};

// Checks each flag's route at its size (skipped without the shared flags).
void expectFlagRoutes(std::initializer_list<FlagAtSize> cases)
{
    const fs::path folder = sharedDir() / "data" / "icons" / "flag-icons";
    std::map<std::string, RasterRoute> routes; // (each flag read and routed once)
    for (const FlagAtSize& c : cases) {
        if (!fs::is_regular_file(folder / c.file))
            GTEST_SKIP() << "no flags";
        auto route = routes.find(c.file);
        if (route == routes.end())
            route = routes.emplace(c.file, chooseRasterEngine(readFile(folder / c.file))).first;
        EXPECT_EQ(route->second.nativeAt(c.side, c.side), c.native) << c.file << " at " << c.side << " px";
    }
}

} // namespace

// Flags whose thin strokes lie a pixel or two apart (the page tints the pixels between its
// hairlines, librsvg leaves them clear) leave librsvg at the sizes measured visibly unlike
// there and stay at those measured alike (norv_route_hunt --files, pixels visibly off).
TEST(RasterRoute, FlagsWithHairlinesCloseTogetherLeaveLibrsvgWhereTheyAreDrawnUnlike)
{
    expectFlagRoutes({
        {"li.svg", 128, true},  // 7 pixels
        {"li.svg", 200, false}, // 48
        {"li.svg", 256, false}, // 58
        {"li.svg", 512, true},  // 0
        {"ky.svg", 250, false}, // 47
        {"vg.svg", 220, false}, // 23
        {"gq.svg", 331, false}, // 68
        {"gq.svg", 256, true},  // 6
        {"xx.svg", 276, true},  // 0: a grey frame
    });
}

// Flags whose emblems are outlined along curves by strokes the page draws as hairlines leave
// librsvg at sizes measured visibly unlike and stay at sizes measured alike (norv_route_hunt
// --files, pixels visibly off).
TEST(RasterRoute, FlagsOutlinedThinAlongCurvesLeaveLibrsvgWhereTheyAreDrawnUnlike)
{
    expectFlagRoutes({
        {"vi.svg", 96, true},   // 8 pixels
        {"vi.svg", 128, false}, // 25
        {"vi.svg", 256, false}, // 235
        {"vi.svg", 512, true},  // 2
        {"mp.svg", 128, false}, // 21
        {"mp.svg", 768, true},  // 1
        {"ky.svg", 64, true},   // 1
        {"ky.svg", 192, false}, // 22
        // (Drawn alike at 160 px, but sent since by its shield's white rim: the rim's band,
        // 83 to 258 px, holds sizes drawn alike between those it parts at.)
        {"vg.svg", 160, false}, // 2
        {"vg.svg", 64, true},   // 1
        {"vg.svg", 256, false}, // 59
        {"bt.svg", 192, true},  // 0
        {"bt.svg", 512, false}, // 196
        {"ug.svg", 192, true},  // 4
        {"ug.svg", 512, false}, // 57
        {"li.svg", 448, true},  // 0: its crown's outlines lie on fills near their colour
        // gq's emblem outlined over fills near its colour; at 1,001 px its shield's top edge, a
        // stroke 1.5 px wide, parts by a row.
        {"gq.svg", 1001, false}, // 124
        {"gq.svg", 1500, true},  // 9
        {"gq.svg", 2000, false}, // 21
    });
}

// Files as a vector editor saves them (leftover text properties, editors' own properties,
// references to what the file no longer holds) stay on librsvg at every export size but for
// the few whose structures librsvg draws otherwise; the failure names each sent away.
TEST(RasterRoute, TheEditorMadeThemeIsDrawnByLibrsvg)
{
    const fs::path folder = sharedDir() / "data" / "editor-icons" / "elementary";
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".svg")
                files.push_back(entry.path());
    if (files.empty())
        GTEST_SKIP() << "no editor-made icons";
    std::size_t native = 0, nativeAt256 = 0;
    std::string routed;
    for (const fs::path& file : files) {
        const RasterRoute route = chooseRasterEngine(readFile(file));
        const bool everywhere = route.engine == RasterEngine::native && firstWebSize(route, 4096) == 0;
        if (everywhere)
            ++native;
        else
            routed += "\n  " + file.filename().string() + ": " + (route.reason.empty() ? "a size limit" : route.reason);
        nativeAt256 += route.nativeAt(256, 256) ? 1 : 0;
    }
    // At 256 px, where designers' themes are counted: 398 of 400 (align-horizontal-baseline's
    // text and edit-clear of 32 px's closing hair, from 209 px, go).
    EXPECT_GE(nativeAt256 * 1000, files.size() * 995) << nativeAt256 << " of " << files.size() << " on librsvg at 256 px";
    // 389 of 400 measured at every size from 16 to 4,096 px (a text, text-x-bibtex's thin
    // strokes at 16-19 px, shapes clipped by their own outline unlike by alpha up to 22 and
    // 25 px, and closing hairs that part from 209 to 4,096 px: both edit-clear,
    // document-revert, document-page-setup, each drawn unlike; user-trash from 1,366 px and
    // dialog-warning from 2,149 px, at corners, drawn alike up to 5,120 px; and
    // accessories-screenshot-tool's round joins closing its scissor's rings, which librsvg
    // mitres, from 2,066 px: drawn unlike from 2,432 px). Closing hairs at corners take three
    // more: folded back along a side, node-align-horizontal and object-to-path from 2,049 px
    // (unlike at 3,072 and 2,304 px); under round joins, color-picker from 640 px (unlike at
    // 640 and from 1,280): 386. Narrower round closing joins, counted where they show on the
    // paint beneath, take four: document-properties, preferences-desktop-font and
    // security-high, drawn unlike from 3,072, 1,536 and 2,048 px, and computer-laptop from
    // 2,954 px, alike to 6,144, its join on another outline (color-picker leaves from 507 px).
    // Rounded rects and radial gradients read as paint beneath take two, drawn unlike:
    // font_collections from 768 px and document-revert-rtl from 4,096 (sent from 3,292); strokes
    // read so give computer-laptop back: 381.
    EXPECT_GE(native * 1000, files.size() * 952) << native << " of " << files.size() << " on librsvg;" << routed;
}

namespace {

// Expects `route` to keep `name` with librsvg at each square size of `native` and to send it to
// the web engine at each of `web`.
void expectSizes(const RasterRoute& route, const std::string& name, const std::vector<int>& native,
                 const std::vector<int>& web)
{
    for (const int side : native)
        EXPECT_TRUE(route.nativeAt(side, side)) << name << " at " << side << " px: " << route.reason;
    for (const int side : web)
        EXPECT_FALSE(route.nativeAt(side, side)) << name << " at " << side << " px";
}

} // namespace

// Two editor-made files of shapes clipped by their own outline, as PDF imports write them.
// Clipped, both engines draw them alike from 64 px (audio-headphones) and 80 px (audio-headset),
// but their rim highlights (0.65 and 0.85 unit) span less than 4 px up to 369 and 376 px,
// where a thin band clipped so parts. Handed to librsvg as masks of the outlines there, they
// are drawn alike from 23 px (audio-headphones: unlike by alpha at 16-22 px, 2.8 to 4 %) and
// 26 px (audio-headset: at 16-22 and 25 px, 2.6 to 5.1 %), and drawn clipped from 370 and
// 377 px.
TEST(RasterRoute, EditorFilesClippedByTheirOwnOutlineAreLibrsvgsWhereDrawnAlike)
{
    const fs::path folder = sharedDir() / "data" / "editor-icons" / "elementary";
    const struct {
        const char* file;
        std::vector<int> native, web;
        std::vector<int> masked, clipped; // of the sizes librsvg draws
    } cases[] = {
        {"devices__48__audio-headphones.svg", {27, 32, 64, 128, 256, 369, 384, 1024}, {16, 18, 22}, {27, 256, 369}, {370, 1024}},
        {"devices__64__audio-headset.svg", {27, 32, 64, 80, 256, 376, 384, 1024}, {16, 22, 25}, {27, 256, 376}, {377, 1024}},
    };
    for (const auto& c : cases) {
        if (!fs::exists(folder / c.file))
            GTEST_SKIP() << "no editor-made icons";
        const RasterRoute route = chooseRasterEngine(readFile(folder / c.file));
        expectSizes(route, c.file, c.native, c.web);
        for (const int side : c.masked)
            EXPECT_TRUE(route.masksOwnClipsAt(side, side)) << c.file << " at " << side << " px";
        for (const int side : c.clipped)
            EXPECT_FALSE(route.masksOwnClipsAt(side, side)) << c.file << " at " << side << " px";
    }
}

// Editor-made files closing a stroked subpath by a segment far shorter than a pixel at a corner,
// drawn unlike at the sizes sent away and alike at those kept: node-align-horizontal's squares run
// 4.8e-7 unit past their start in single precision, object-to-path's square stops as far past it on
// its first side's line (the page notches the mitred corner once it keeps the hair: 8,066 and 4,095
// pixels at 2,064 px, alike at 2,032 and 1,536), color-picker's band stops 5e-6 unit from its start
// under round joins (librsvg adds a wedge: 139, 85, 809, 645 and 13,799 pixels at 640, 1,280,
// 1,536, 3,072 and 6,144 px, though alike at 768 and 1,024, as the hair falls on cairo's grid;
// its highlight's round closing join, white on grey, sends it from 507 px, alike at 512).
TEST(RasterRoute, EditorFilesClosedByAHairAtACornerAreTheWebEnginesWhereDrawnUnlike)
{
    const fs::path folder = sharedDir() / "data" / "editor-icons" / "elementary";
    const struct {
        const char* file;
        std::vector<int> native, web;
    } cases[] = {
        {"actions__16__node-align-horizontal.svg", {16, 256, 768, 1536}, {2064, 3072, 6144}},
        {"actions__16__object-to-path.svg", {16, 256, 1536, 2032}, {2064, 2304, 4096}},
        {"actions__24__color-picker.svg", {16, 256, 500}, {640, 1280, 1536, 3072, 6144}},
    };
    for (const auto& c : cases) {
        if (!fs::exists(folder / c.file))
            GTEST_SKIP() << "no editor-made icons";
        expectSizes(chooseRasterEngine(readFile(folder / c.file)), c.file, c.native, c.web);
    }
}

// librsvg draws nothing of a pattern whose tile is under a pixel, where the canvas draws its
// average, and covers small repeated tiles more than the canvas, which snaps them to whole
// pixels: a patterned document is librsvg's only from the size at which its smallest tile,
// shrunk by what is above it, spans two pixels, and ten where it repeats across what it
// paints (one tile filling the box does not).
TEST(RasterRoute, APatternIsLibrsvgsOnlyFromTheSizeItsTilesSpanTwoPixelsOrTenWhereTheyRepeat)
{
    const auto doc = [](const std::string& body) {
        return R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)~" + body + "</svg>";
    };
    const std::string dot = R"~(<rect width=".6" height=".6" fill="#c33"/>)~";
    struct Case {
        const char* name;
        std::string svg;
        double tile;       // the smallest tile side in the root's user units
        int smallestNative; // the smallest square size librsvg draws, of those tried
    };
    const std::vector<Case> cases{
        {"no pattern", doc(R"~(<rect width="100" height="100" fill="#c33"/>)~"), 0, 16},
        {"a tile of 1.3 units", doc(R"~(<pattern id="p" width="1.3" height="2" patternUnits="userSpaceOnUse">)~" + dot + R"~(</pattern><rect width="100" height="100" fill="url(#p)"/>)~"), 1.3, 1024},
        {"round tiles of 11 units, 7 px apart at 64 px", doc(R"~(<pattern id="p" width="11" height="11" patternUnits="userSpaceOnUse" viewBox="0 0 10 10"><circle cx="5" cy="5" r="5" fill="#c33"/></pattern><rect width="100" height="100" fill="url(#p)"/>)~"), 11, 256},
        {"one tile filling the box", doc(R"~(<pattern id="p" width="1" height="1"><circle cx=".5" cy=".5" r=".5" fill="#c33"/></pattern><rect width="8" height="8" fill="url(#p)"/>)~"), 8, 64},
        {"a tile shrunk by its transform and a group's", doc(R"~(<pattern id="p" width="8" height="8" patternUnits="userSpaceOnUse" patternTransform="scale(.5)">)~" + dot + R"~(</pattern><g transform="scale(.25 1)"><rect width="100" height="100" fill="url(#p)"/></g>)~"), 1, 1024},
        {"a tile measured by the box", doc(R"~(<pattern id="p" width=".1" height=".5">)~" + dot + R"~(</pattern><rect x="0" y="0" width="40" height="100" fill="url(#p)"/>)~"), 4, 256},
        {"a tile drawn through a shrinking use", doc(R"~(<pattern id="p" width="10" height="10" patternUnits="userSpaceOnUse">)~" + dot + R"~(</pattern><defs><rect id="r" width="100" height="100" fill="url(#p)"/></defs><use href="#r" transform="scale(.1)"/>)~"), 1, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RasterRoute route = chooseRasterEngine(c.svg);
        ASSERT_EQ(route.engine, RasterEngine::native) << route.reason;
        EXPECT_NEAR(route.smallestTile, c.tile, 1e-9);
        int smallest = 0;
        for (const int side : {1024, 256, 64, 16})
            if (route.nativeAt(side, side))
                smallest = side;
        EXPECT_EQ(smallest, c.smallestNative);
    }
}

// An embedded image is judged by its bytes, whatever they are: short, cut, of another kind,
// or not base64 at all, it is refused with a reason, never read past its end.
TEST(RasterRoute, EmbeddedImagesAreJudgedByTheirBytesAlone)
{
    struct Case {
        const char* href;
        const char* refusal; // a piece of the reason; empty when admitted
    };
    const Case cases[] = {
        {"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGO4IwcEdxiAGMgCAB6uBGEcrQRXAAAAAElFTkSuQmCC", ""},
        {"  data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGO4\n IwcEdxiAGMgCAB6uBGEcrQRXAAAAAElFTkSuQmCC  ", ""},
        {"data:image/png;base64,", "neither PNG nor JPEG"},
        {"data:image/png;base64,AAA=", "neither PNG nor JPEG"},
        {"data:image/png;base64,R0lG", "GIF"},
        {"data:image/png;base64,iVBORw0KGgo=", "cut short"},
        {"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGO4IwcEdxiAGMgCAB6uBGEcrQRXAAAAAElFTkSuQmCD", "checksum"},
        {"data:image/png;base64,not base64!", "broken"},
        {"data:image/png,%89PNG", "not in base64"},
        {"data:image/png;base64", "without data"},
        {"data:;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGO4IwcEdxiAGMgCAB6uBGEcrQRXAAAAAElFTkSuQmCC", "MIME type"},
        {"icon.png", ""},
    };
    for (const Case& c : cases) {
        const ImageVerdict verdict = judgeImageReference(c.href);
        if (*c.refusal == 0) {
            EXPECT_TRUE(verdict.problem.empty()) << c.href << ": " << verdict.problem;
            EXPECT_FALSE(verdict.entries.empty()) << c.href;
        } else {
            EXPECT_NE(verdict.problem.find(c.refusal), std::string::npos) << c.href << ": " << verdict.problem;
        }
    }
}

// What editors leave where it draws nothing does not decide the route; the same declarations
// where they draw, or where the engines part, still do.
TEST(RasterRoute, EditorLeftoversDoNotDecideTheRoute)
{
    for (const LeftoverCase& c : leftoverCases()) {
        for (const std::string* svg : {&c.with, &c.without}) {
            const RasterRoute route = chooseRasterEngine(*svg);
            EXPECT_EQ(route.engine, RasterEngine::native) << c.name << ": " << route.reason;
        }
        const std::set<std::string> used = rasterRouteEntries(c.with);
        for (const std::string& entry : c.entries)
            EXPECT_TRUE(used.count(entry)) << c.name << " does not rest on \"" << entry << "\"";
    }
    for (const RouteCase& c : leftoverNearMisses()) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        EXPECT_EQ(route.engine, c.engine) << c.name;
        EXPECT_NE(route.reason.find(c.reason), std::string::npos) << c.name << ": " << route.reason;
    }
}

// Path data with an error goes to the web engine whole, as the data up to the error would go
// to librsvg; judging it ends (the fuzzer found a number after a close read as a close
// again, for ever, before any rule had looked at the data).
TEST(RasterRoute, PathDataWithAnErrorIsJudgedAndGoesToTheWebEngine)
{
    struct Case {
        const char* written;
        const char* upToTheError;
    };
    const Case cases[] = {
        {"M10 10H60V40L90 90H10Z.", "M10 10H60V40L90 90H10Z"},
        {"M10 10H60V40L90 90H10Z 5 5", "M10 10H60V40L90 90H10Z"},
        {"M10 10H60V40L90 90H10z,.", "M10 10H60V40L90 90H10z"},
        {"M10 10H6~0V40L90 90H10Z.", "M10 10H6"},
        {"M10 10L90 90Z.L20 80", "M10 10L90 90Z"},
    };
    const auto document = [](const char* d) {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d=")") + d +
               R"(" fill="#c33" stroke="#36c" stroke-width="3"/></svg>)";
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseRasterEngine(document(c.written)).engine, RasterEngine::webEngine) << c.written;
        EXPECT_EQ(chooseRasterEngine(document(c.upToTheError)).engine, RasterEngine::native) << c.upToTheError;
    }
}

// A stroked curve's end set by a hair goes to the web engine only where the engines were
// measured to part (tools/hair_band.cpp): a cubic end turned sharply under a stroke wide for
// its curve at every size, a quadratic's turned end while its hair spans under a pixel or so.
TEST(RasterRoute, ACurveEndSetByAHairGoesToTheWebEngineOnlyWhereTheEnginesPart)
{
    const auto doc = [](const std::string& body) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)" + body + "</svg>";
    };
    struct Case {
        const char* name;
        std::string svg;
        std::vector<int> nativeSizes, webSizes;
    };
    const std::vector<Case> cases{
        // Kept: what real icons write.
        {"a cubic end whose hair goes on the way the curve arrives",
         doc(R"(<path d="M4 18C8 4 15.93 11.93 16 12" fill="none" stroke="#555" stroke-width="2"/>)"), {16, 64, 256, 1024}, {}},
        {"a cubic turned back within a hair under round caps (a flag's ornament)",
         doc(R"(<path d="M4 18C8 4 16.3 12 16 12" fill="none" stroke="#555" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)"), {16, 64, 256, 1024}, {}},
        {"a bit of a curve shorter than its hair, joined (as editors leave them)",
         doc(R"(<path d="M4 4H12C12.007 4.002 12.01 4.01 12.012 4.018L12 20" fill="none" stroke="#555" stroke-width="1"/>)"), {16, 64, 256, 1024}, {}},
        {"a control point on its end but for rounding",
         doc(R"(<path d="m11.801807 9.0617988c0 0 .775538.7582407 2.428567.1049485C14.230374 9.1667473 14.527496 7.90937 13.8 7" fill="none" stroke="#555"/>)"), {16, 64, 256, 1024}, {}},
        // (Drawn unlike at 1,024 px, 93 pixels; at 512 px alike, 16.)
        {"a cubic turned sharply under a stroke thin for its curve",
         doc(R"(<path d="M4 18C8 4 15.9 12.1 16 12" fill="none" stroke="#555" stroke-width="1"/>)"), {16, 64, 256}, {1024}},
        {"a quadratic whose hair goes on the way it arrives",
         doc(R"(<path d="M4 18Q15.9 12.05 16 12" fill="none" stroke="#555" stroke-width="2"/>)"), {64, 256, 1024}, {}},
        {"a cubic turned back within a hair under a thin stroke, while the stroke spans few pixels",
         doc(R"(<path d="M16 12C16.0707 12.0707 8 4 4 18" fill="none" stroke="#555" stroke-width="1"/>)"), {16, 64}, {}},
        {"a cubic turned sharply from a line within a hair, while the stroke spans few pixels",
         doc(R"(<path d="M21 7L16 12C16.0518 11.8068 8 4 4 18" fill="none" stroke="#555" stroke-width="2"/>)"), {16, 64}, {}},
        // Sent away.
        {"a cubic turned back within a hair under butt caps (the hunt's find)",
         doc(R"(<path d="M1.376 6.844C3.239 3.549 3.21 10.091 3.21 9.991" stroke="#cc3333" stroke-width="4"/>)"), {}, {16, 64, 256, 1024}},
        {"a cubic turned sharply within a hair at a mitred join of a wide stroke",
         doc(R"(<path d="M4 18C8 4 16.0001 11.9997 16 12L21 7" fill="none" stroke="#555" stroke-width="3"/>)"), {}, {16, 64, 256, 1024}},
        {"a quadratic turned within a hair, at every size",
         doc(R"(<path d="M4 18Q16 11.95 16 12" fill="none" stroke="#555" stroke-width="1"/>)"), {}, {64, 256, 1024}},
        {"a cubic turned back within a hair under a thin stroke, once the stroke spans some pixels",
         doc(R"(<path d="M16 12C16.0707 12.0707 8 4 4 18" fill="none" stroke="#555" stroke-width="1"/>)"), {}, {256, 1024}},
        {"a cubic turned a right angle within a hair at a round join of a wide stroke",
         doc(R"(<path d="M4 18C8 4 16.0007 11.9993 16 12L21 7" fill="none" stroke="#555" stroke-width="6" stroke-linejoin="round"/>)"), {16}, {256, 1024}},
        {"a cubic turned sharply from a line within a hair, once the stroke spans some pixels",
         doc(R"(<path d="M21 7L16 12C16.0518 11.8068 8 4 4 18" fill="none" stroke="#555" stroke-width="2"/>)"), {}, {256, 1024}},
        {"a quadratic turned within a hair under a wide stroke",
         doc(R"(<path d="M4 18Q16.2 12.1 16 12" fill="none" stroke="#555" stroke-width="4"/>)"), {}, {16, 64, 256, 1024}},
        {"a curve turned back under a group's stroke",
         doc(R"(<g stroke="#555" stroke-width="4" fill="none"><path d="M1.376 6.844C3.239 3.549 3.21 10.091 3.21 9.991"/></g>)"), {}, {64}},
    };
    for (const Case& c : cases) {
        const RasterRoute route = chooseRasterEngine(c.svg);
        for (const int side : c.nativeSizes)
            EXPECT_TRUE(route.nativeAt(side, side)) << c.name << " at " << side << " px: " << route.reason;
        for (const int side : c.webSizes)
            EXPECT_FALSE(route.nativeAt(side, side)) << c.name << " at " << side << " px";
    }
}

// What design tools write (their editors' namespaces, metadata, style sheets, filters,
// masks and embedded PNGs) is librsvg's at every size; Sketch's below 64 px only: its
// mask's default region cuts the round caps' tips of its check mark (0.45 unit deep), which
// librsvg draws visibly unlike the canvas from 256 px (40 pixels there, 819 at 1,024 px).
TEST(RasterRoute, DesignToolExportsAreDrawnByLibrsvg)
{
    for (const DesignToolDocument& d : designToolDocuments()) {
        const RasterRoute route = chooseRasterEngine(d.svg);
        EXPECT_EQ(route.engine, RasterEngine::native) << d.tool << ": " << route.reason;
        const int webFrom = std::string(d.tool) == "Sketch" ? 64 : 0;
        for (const int side : {16, 64, 256, 1024, 4096})
            EXPECT_EQ(route.nativeAt(side, side), webFrom == 0 || side < webFrom) << d.tool << " at " << side << " px";
    }
}

TEST(RasterRoute, AFeatureInsideTheDarkOnlyRulesDoesNotCount)
{
    // Neither engine applies these rules to an export, so what they hold draws in neither.
    const std::string svg = routeDocument(
        R"(<style>@media (prefers-color-scheme: dark){rect{fill:var(--x);transform:rotate(3deg)}}</style>)"
        R"(<rect width="10" height="10"/>)");
    EXPECT_EQ(chooseRasterEngine(svg).engine, RasterEngine::native);
    // The same rules anywhere else route it.
    EXPECT_EQ(chooseRasterEngine(routeDocument(R"(<style>rect{fill:var(--x)}</style><rect width="10" height="10"/>)")).engine,
              RasterEngine::webEngine);
}

// librsvg clamps a blur wider than about 250 pixels (standard deviation) where the canvas
// blurs on: a blurred document is librsvg's only up to the size at which its widest blur,
// stretched by every transform and viewport above it, stays narrower.
TEST(RasterRoute, ABlurredDocumentIsLibrsvgsUpToTheSizeItsWidestBlurAllows)
{
    // Regions with room for the blur: where a region cuts into it the document is the
    // page's whatever the size.
    const std::string blur4 =
        R"~(<filter id="f" filterUnits="userSpaceOnUse" x="-100" y="-100" width="300" height="300"><feGaussianBlur stdDeviation="4"/></filter>)~";
    const auto icon = [](const std::string& body) {
        return R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)~" + body + "</svg>";
    };
    struct Case {
        const char* name;
        std::string svg;
        double deviation; // the widest blur in the root's user units
        int largestNative; // the largest square size librsvg draws, of those tried
    };
    const std::vector<Case> cases{
        {"nothing blurred", icon(R"~(<rect width="24" height="24"/>)~"), 0, 16384},
        {"a blur", icon(blur4 + R"~(<rect x="4" y="4" width="8" height="8" filter="url(#f)"/>)~"), 4, 1024},
        {"a blur in a stretched group", icon(blur4 + R"~(<g transform="translate(3) scale(2 3)"><rect y="1" width="8" height="6" filter="url(#f)"/></g>)~"), 12, 256},
        {"a blur under a matrix", icon(blur4 + R"~(<rect width="8" height="8" transform="matrix(0 2 -2 0 18 2)" style="filter:url(#f)"/>)~"), 8, 512},
        {"a CSS blur()", icon(R"~(<rect x="8" y="8" width="8" height="8" style="filter:blur(2px)"/>)~"), 2, 2048},
        {"a blur given by a style sheet", icon(blur4 + R"~(<style>.s{filter:url(#f)}</style><g transform="scale(2)"><rect class="s" x="2" y="2" width="8" height="8"/></g>)~"), 8, 512},
        {"a blur in a symbol a use stretches", icon(blur4 + R"~(<symbol id="s" viewBox="0 0 1 1"><rect width="1" height="1" filter="url(#f)"/></symbol><use href="#s" width="12" height="12"/>)~"), 48, 64},
        {"a blur in a nested viewport", icon(blur4 + R"~(<svg width="24" height="24" viewBox="0 0 2 2"><rect width="1" height="1" filter="url(#f)"/></svg>)~"), 48, 64},
        {"a filter that does not blur", icon(R"~(<filter id="f"><feOffset dx="0.5"/></filter><rect x="4" y="4" width="8" height="8" filter="url(#f)"/>)~"), 0, 16384},
        {"a blur in a region measured by the box", icon(R"~(<filter id="f" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="2"/></filter><rect x="8" y="8" width="8" height="8" filter="url(#f)"/>)~"), 2, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RasterRoute route = chooseRasterEngine(c.svg);
        ASSERT_EQ(route.engine, RasterEngine::native) << route.reason;
        EXPECT_DOUBLE_EQ(route.blurDeviation, c.deviation);
        int largest = 0;
        for (const int side : {16, 64, 256, 512, 1024, 2048, 4096, 16384})
            if (route.nativeAt(side, side))
                largest = side;
        EXPECT_EQ(largest, c.largestNative);
    }

    // Without a user size to measure the pixels by, a blurred document is the page's.
    const RasterRoute unsized = chooseRasterEngine(
        R"~(<svg xmlns="http://www.w3.org/2000/svg">)~" + blur4 + R"~(<rect width="8" height="8" filter="url(#f)"/></svg>)~");
    EXPECT_FALSE(unsized.nativeAt(16, 16));
    EXPECT_TRUE(chooseRasterEngine(R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect width="8" height="8"/></svg>)~").nativeAt(16, 16));
    // A blur by a share of the bounding box has no size to judge by.
    EXPECT_EQ(chooseRasterEngine(icon(R"~(<filter id="f" primitiveUnits="objectBoundingBox"><feGaussianBlur stdDeviation=".1"/></filter><rect width="8" height="8" filter="url(#f)"/>)~")).engine,
              RasterEngine::webEngine);
}

// librsvg strokes a line reaching about 96,000 pixels from the origin as a wrong sliver: a
// document reaching far is librsvg's only at the sizes that keep its farthest number (a
// bound of at most twice it) within 90,000 pixels (0: at none of the sizes tried).
TEST(RasterRoute, FarCoordinatesAreLibrsvgsOnlyWhereTheyStayInItsRange)
{
    const auto doc = [](const std::string& body) {
        return R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)~" + body + "</svg>";
    };
    struct Case {
        const char* name;
        std::string svg;
        int largestNative; // the largest square size librsvg draws, of those tried
    };
    const std::vector<Case> cases{
        {"an icon's numbers", doc(R"~(<path d="M10.5 10L90 10 90 90.25Z"/><rect x="5" y="5" width="90" height="90" transform="rotate(45 50 50)"/>)~"), 16384},
        {"a path to a million", doc(R"~(<path d="M10 10L1000000 10L10 90Z"/>)~"), 0},
        {"a million as an exponent", doc(R"~(<path d="M10 10L1e6 10L10 90Z"/>)~"), 0},
        {"small exponents", doc(R"~(<path d="M10 10L9.5e-3 10L1E1 90Z"/>)~"), 16384},
        {"a wide rectangle", doc(R"~(<rect x="-2000000" width="4000000" height="50"/>)~"), 0},
        {"a far translation", doc(R"~(<g transform="translate(100000)"><rect width="10" height="10"/></g>)~"), 64},
        {"numbers stretched by a group", doc(R"~(<g transform="scale(100)"><path d="M0 0L9000 0"/></g>)~"), 0},
        // Neither engine draws what display: none hides (an editor's hidden layer of templates).
        {"a far translation in a hidden group",
         doc(R"~(<g style="display:none"><g transform="translate(100000)"><rect width="10" height="10"/></g></g>)~"), 16384},
        {"a far translation in a group a sheet shows again",
         doc(R"~(<style>g{display:inline!important}</style><g style="display:none"><g transform="translate(100000)"><rect width="10" height="10"/></g></g>)~"), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RasterRoute route = chooseRasterEngine(c.svg);
        ASSERT_EQ(route.engine, RasterEngine::native) << route.reason;
        int largest = 0;
        for (const int side : {16, 64, 256, 512, 1024, 2048, 4096, 16384})
            if (route.nativeAt(side, side))
                largest = side;
        EXPECT_EQ(largest, c.largestNative);
    }
}

// Both engines apply the attribute defaults a doctype declares, which the router's reading
// (only what start tags write) does not see: such a document is not judged, it is drawn by
// the web engine. A doctype that declares entities only is read as any other document.
TEST(RasterRoute, AttributeDefaultsADoctypeDeclaresGoToTheWebEngine)
{
    const std::string body = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                             R"~(<path d="M1 1h8v8z" stroke="#000" transform="scale(.5)"/></svg>)~";
    const RasterRoute declared = chooseRasterEngine(
        R"(<!DOCTYPE svg [<!ATTLIST path vector-effect CDATA "non-scaling-stroke">]>)" + body);
    EXPECT_EQ(declared.engine, RasterEngine::webEngine);
    EXPECT_NE(declared.reason.find("attribute defaults"), std::string::npos) << declared.reason;
    const RasterRoute entities = chooseRasterEngine(R"(<!DOCTYPE svg [<!ENTITY k "#000">]>)" + body);
    EXPECT_EQ(entities.engine, RasterEngine::native) << entities.reason;
}

namespace {

// Documents that read awkwardly: entities, instructions, foreign markup, hostile content,
// numbers past any range, bombs and cycles, whitespace that matters.
std::vector<std::string> awkwardDocuments()
{
    const auto doc = routeDocument;
    return {
        R"~(<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE svg [<!ENTITY c "#cc3333"><!ENTITY d "M10 10H90V90Z">]>)~" +
            doc(R"~(<path d="&d;" fill="&c;"/><text x="10" y="50" font-family="&c;">&c;</text>)~"),
        R"~(<!DOCTYPE svg [<!ATTLIST rect fill CDATA "#cc3333">]>)~" + doc(R"~(<rect width="50" height="50"/>)~"),
        R"~(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">)~" +
            doc(R"~(<rect width="50" height="50"/>)~"),
        R"~(<?xml-stylesheet href="style.css" type="text/css"?>)~" + doc(R"~(<rect width="50" height="50"/>)~"),
        doc(R"~(<?render fast?><rect width="50" height="50"/><!-- <text>not drawn</text> -->)~"),
        doc(R"~(<style><![CDATA[ rect > circle, .a:hover { fill: red } @import url(x.css); .b { stroke-width: 2 !important } ]]></style>)~"
            R"~(<rect class="a b" width="50" height="50"/>)~"),
        doc(R"~(<style>rect { filter: blur(3px) } #x { fill: url(#g) }</style><linearGradient id="g"><stop offset="0"/></linearGradient><rect id="x" width="9" height="9"/>)~"),
        doc(R"~(<metadata><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description about="x"/></rdf:RDF></metadata>)~"
            R"~(<foo:shape xmlns:foo="urn:example:foo" foo:d="M0 0"><foo:inner/></foo:shape><rect width="50" height="50" foo:x="1" xmlns:foo="urn:example:foo"/>)~"),
        doc(R"~(<switch><foreignObject requiredExtensions="http://www.w3.org/1999/xhtml"><p xmlns="http://www.w3.org/1999/xhtml">x</p></foreignObject><rect width="9" height="9"/></switch>)~"),
        doc(R"~(<path d="M0 0L1e300 1e300M3 3L9e999 -9e999"/><rect width="99999999999999999999" height="1e-400"/>)~"),
        doc(R"~(<g transform="translate(1e308) scale(1e-308) rotate(45 1e20 1e20) matrix(1e200 0 0 1e200 1e9 1e9)"><rect width="5" height="5"/></g>)~"),
        doc(R"~(<polygon points="0,0 4e7,0 4e7,4e7"/><circle r="3e6" cx="-3e6"/>)~"),
        doc(R"~(<filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="3"/></filter><g transform="scale(8)"><rect width="5" height="5" filter="url(#f)"/></g>)~"),
        doc(R"~(<filter id="f"><feGaussianBlur stdDeviation="40 2"/><feOffset dx="3"/><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter><rect width="50" height="50" filter="url(#f)"/>)~"),
        doc(R"~(<pattern id="p" width="0.001" height="0.001" patternUnits="userSpaceOnUse"><rect width="0.0005" height="0.0005"/></pattern><rect width="50" height="50" fill="url(#p)"/>)~"),
        doc(R"~(<script>alert(1)</script><rect width="50" height="50" onload="alert(2)"/><a href="javascript:alert(3)"><rect width="9" height="9"/></a>)~"),
        doc(R"~(<image href="http://example.com/x.png" width="10" height="10"/><use href="other.svg#x"/><rect width="5" height="5" fill="url(http://example.com/#g)"/>)~"),
        doc(R"~(<image xlink:href=")~" + std::string(checkerPNG()) + R"~(" width="10" height="10"/>)~"),
        doc(R"~(<g id="a"><use href="#b"/></g><g id="b"><use xlink:href="#a"/></g><rect id="r" width="5" height="5"/><use href="#r"/><use href="#r" xlink:href="#a"/>)~"),
        doc([] {
            std::string bomb = R"~(<defs><path id="l0" d="M0 0h1v1z"/>)~";
            for (int level = 1; level <= 9; ++level) {
                bomb += "<g id=\"l" + std::to_string(level) + "\">";
                for (int i = 0; i < 10; ++i)
                    bomb += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
                bomb += "</g>";
            }
            return bomb + "</defs><use href=\"#l9\"/>";
        }()),
        doc(R"~(<text x="10" y="50" xml:space="preserve">  two   spaces  </text><text x="10" y="80">  A <tspan dx="3"> B </tspan>  </text>)~"),
        doc(R"~(<text x="10" y="50" font-family="Nowhere Sans, serif" font-size="20">&amp;&lt;&#x1F600;</text>)~"),
        doc(R"~(<rect width="50" height="50" style="fill:#cc3333 !important; stroke : rgb( 10 , 20 , 30 ) ;;" fill="blue"/>)~"),
        doc(R"~(<rect width="50" height="50" fill="#cc3333" title="a&#10;b&#9;c &quot;q&quot; &apos;"/>)~"),
        doc(R"~(<svg x="10" y="10" width="30" height="30" viewBox="0 0 3 3"><svg viewBox="0 0 0.01 0.01"><circle r="0.004" cx="0.005" cy="0.005"/></svg></svg>)~"),
        doc(R"~(<marker id="m" orient="auto"><path d="M0 0L5 5"/></marker><path d="M10 10L50 50Z" marker-start="url(#m)" marker-end="url(#m)"/>)~"),
        R"~(<s:svg xmlns:s="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><s:rect width="5" height="5"/></s:svg>)~",
        R"~(<svg xmlns="http://www.w3.org/2000/svg"/>)~",
        R"~(<html xmlns="http://www.w3.org/1999/xhtml"><svg xmlns="http://www.w3.org/2000/svg"/></html>)~",
        R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="2em" viewBox="0 0 -5 10"><rect width="1" height="1"/></svg>)~",
        R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"/><!-- after --><?after the root?>)~",
    };
}

void expectSameRoute(const RasterRoute& read, const RasterRoute& text)
{
    EXPECT_EQ(read.engine, text.engine);
    EXPECT_EQ(read.reason, text.reason);
    EXPECT_EQ(read.blurDeviation, text.blurDeviation);
    EXPECT_EQ(read.userWidth, text.userWidth);
    EXPECT_EQ(read.userHeight, text.userHeight);
    EXPECT_EQ(read.coordinateReach, text.coordinateReach);
    EXPECT_EQ(read.directReach, text.directReach);
    EXPECT_EQ(read.smallestTile, text.smallestTile);
    EXPECT_EQ(read.smallestRepeatedTile, text.smallestRepeatedTile);
}

} // namespace

// A batch judges each processed document from the tree its text is written from, instead of
// reading that text again: the answer (engine, reason and every limit by size) must be the
// text's, for the documents of the routing table, the allow-list probes, design tools'
// exports, awkward documents and the shared icons, read as they are and processed (with
// and without colour mappings and at two precisions).
TEST(RasterRoute, ADocumentAlreadyReadIsJudgedAsTheTextItIsWrittenAs)
{
    std::vector<std::string> documents = awkwardDocuments();
    for (const RouteCase& c : routeCases())
        documents.push_back(c.svg);
    for (const RasterProbe& probe : rasterProbes())
        documents.push_back(probe.svg);
    for (const DesignToolDocument& d : designToolDocuments())
        documents.push_back(d.svg);
    for (const std::string& icon : sharedIconTexts())
        documents.push_back(icon);
    const SVGProcessing settings[] = {
        {{}, true, 3},
        {{{"#cc3333", "#123456"}, {"#000000", "currentColor"}, {"#ffffff", "url(#nowhere)"}}, true, 1},
    };
    std::size_t processed = 0, webRoutes = 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE("document " + std::to_string(i) + ": " + documents[i].substr(0, 300));
        SVGDocument read;
        try {
            read = SVGParser().parse(documents[i]);
        } catch (const SVGParseError&) {
            continue; // nothing read, nothing to judge but the text
        }
        const RasterRoute asText = chooseRasterEngine(documents[i]);
        expectSameRoute(chooseRasterEngine(read), asText);
        webRoutes += asText.engine == RasterEngine::webEngine;
        for (const SVGProcessing& setting : settings) {
            SVGDocument tree;
            const std::string text = processSVG(documents[i], setting, tree);
            ASSERT_TRUE(tree.root) << "the optimizer builds the tree it writes";
            SCOPED_TRACE("processed: " + text.substr(0, 300));
            expectSameRoute(chooseRasterEngine(tree), chooseRasterEngine(text));
            ++processed;
        }
    }
    // The documents reach both engines (a table that only ever said librsvg would prove little).
    EXPECT_GT(webRoutes, 50u);
    EXPECT_GT(processed, 2 * 100u);
}
