#pragma once
// Which engine draws a document's rasters, decided from our own reading of its text
// before anything is drawn: librsvg, unless the document uses something librsvg draws
// differently from the web engine's canvas (measured feature by feature), in which case
// the web engine draws it as the canvas shows it. A text our parser refuses, or one the
// canvas refuses as too large to display, also goes to the web engine, which gives the
// outcome such a document has always had.
#include "export/route/raster_own_cover.h"
#include "export/route/raster_pattern_tiles.h"
#include "export/route/raster_blurred_thin.h"
#include "export/route/raster_turned_blurs.h"

#include <string>
#include <string_view>
#include <vector>

#include "raster_hairline_rows.h"
#include "raster_letterbox_edges.h"
#include "raster_sampled_rows.h"
#include "raster_thin_strokes.h"

namespace norv {

struct SVGDocument;

enum class RasterEngine : unsigned char { native, webEngine };

struct RasterRoute {
    RasterEngine engine = RasterEngine::native;
    // Why the web engine draws it ("vector-effect", "a font that is not installed: X"…);
    // empty for the native engine.
    std::string reason;
    // librsvg clamps a wide blur where the canvas blurs on: the largest blur's standard
    // deviation in the root's user units (each scaled by the transforms and viewports above
    // it; 0 when nothing is blurred), and the root's user size (0 when it has none).
    double blurDeviation = 0;
    double userWidth = 0, userHeight = 0;
    // librsvg's coordinates overflow past about 8 million pixels where the canvas's do not:
    // the largest number of the document's geometry (path data, points, positions, sizes
    // and transforms), stretched as blurs are, in the root's user units.
    double coordinateReach = 0;
    // librsvg draws geometry reaching about 96,000 pixels from the origin as a wrong sliver:
    // how far the shapes drawn in place (placed by transforms alone) reach, in the root's user
    // units.
    double directReach = 0;
    // librsvg sizes a mitred stroke's drawing by its miter limit times half its width, and
    // draws nothing once that passes some million pixels: the largest such reach of the
    // strokes mitred, in the root's user units (raster_paint_servers.h).
    double miterReach = 0;
    // librsvg draws nothing of a pattern whose tile shrinks below a pixel, where the canvas
    // draws its average: the smallest tile side of the patterns painted, shrunk by the
    // transforms and viewports above them, in the root's user units (0 when none is).
    double smallestTile = 0;
    // The canvas snaps small repeated tiles to whole pixels, which librsvg does not: the
    // smallest side of the tiles that repeat across what they paint, likewise (0 when none).
    double smallestRepeatedTile = 0;
    // librsvg strokes the end of a quadratic otherwise while its control point lies within
    // a fraction of a pixel of it: the shortest such distance of the curves stroked,
    // shrunk likewise, in the root's user units (0 when none is).
    double quadraticHair = 0;
    // librsvg strokes some curve ends set by a hair, cusps, the tip of a stroke a mask's
    // region cuts, and miter tips a marker's or mask's stretch moves across the limit
    // otherwise once they span some pixels: the least scale, in pixels per root
    // user unit, at which one of them parts (0 when none does).
    double curveEndScale = 0;
    // The canvas multiplies the coverage of a shape clipped by its own outline by the clip's
    // where librsvg intersects the two: an edge pixel half covered comes out a quarter. That
    // parts along a shape a few pixels thin, and in sum while the edges are long for the
    // picture: each such shape's mean width at the least and the most its transforms make
    // it, its area and the length of its edges inside the picture at the most, in the root's
    // user units.
    // The pieces of those edges lying in opaque paint (painted below or above the shape), each
    // with its depth there, in the root's user units; and those near the border of other
    // opaque paint, each with its distance from it.
    // The canvas snaps a straight side along an axis to whole pixels, dropping or filling its
    // row: the length of such sides, likewise.
    struct OwnOutlineClip {
        double thinnest = 0, widest = 0, area = 0, edge = 0;
        std::vector<CoveredEdge> covered;
        std::vector<BorderEdge> along;
        double axisSides = 0;
        // librsvg is handed the clip as a mask of the outline (raster_editor_files.h).
        bool masked = false;
    };
    std::vector<OwnOutlineClip> ownOutlineClips;
    // The canvas draws a repeated pattern tile resampled to whole pixels: content thinner
    // than a few pixels in it parts where a tile's side in pixels is not whole; and content
    // reaching far past a tile parts from some size. Each tile painted, as the root sees it.
    std::vector<PatternTile> patternTiles;
    // The page draws a stroke no wider than a pixel as a line a pixel wide, which parts where
    // a path runs back along itself: the scales (pixels per root unit) at which one does.
    std::vector<ScaleBand> thinStrokes;
    // ...and each one's runs while its doubled line is so faint that it spans one row of
    // pixels.
    std::vector<ThinFoldRow> thinFoldRows;
    // The even blurs used under turns, which librsvg is handed written for their turns
    // (librsvgText); content thinner than a couple of pixels under them still parts.
    std::vector<TurnedBlur> turnedBlurs;
    // Blurs of about a pixel over content a few pixels thin (raster_blurred_thin.h).
    std::vector<BlurredThin> blurredThin;
    // Where nothing but strokes is painted, each stroke's alpha on each engine while it is no
    // wider than a pixel (empty when anything else is painted, or one is not told).
    std::vector<ThinAlpha> thinAlpha;
    // librsvg strokes a curve's end along the last straight piece it cuts the curve into, which
    // parts where a hair turns the end and the piece is long: the scales (pixels per root
    // unit) at which one does.
    std::vector<ScaleBand> hairEndPieces;
    // The strokes the page may draw as hairlines, laid in pixels at each size (raster_hairline_rows.h).
    std::vector<HairlineStroke> hairlineStrokes;
    // Dark strokes a little over a pixel wide along the axes, laid at each size (raster_sampled_rows.h).
    std::vector<SampledRun> sampledRuns;
    // Opaque layers along the view box's edges, which part where a picture of another aspect
    // leaves the edge an eighth of a row (raster_letterbox_edges.h).
    std::vector<EdgeLayer> edgeLayers;
    // The scales at which a hairline outline leaves a light rim thinner than a pixel or so
    // between it and darker paint beyond (raster_light_rims.h).
    std::vector<ScaleBand> lightRims;
    // The scales from which a concave fill laid on a lighter fill's curved edge leaves a fringe
    // the engines draw otherwise (raster_shared_curves.h).
    std::vector<ScaleBand> sharedCurves;

    // Whether librsvg draws the document as the canvas does at width × height pixels.
    bool nativeAt(int width, int height) const;
    // Whether librsvg is handed the shapes clipped by their own outline as masks at width ×
    // height pixels: while one it may be handed so spans less than a few pixels across
    // (raster_editor_files.h).
    bool masksOwnClipsAt(int width, int height) const;
    // Whether librsvg may be handed some shape clipped by its own outline as a mask, at any size.
    bool masksOwnClips() const;

    static RasterRoute native() { return {}; }
    static RasterRoute web(std::string why)
    {
        RasterRoute route;
        route.engine = RasterEngine::webEngine;
        route.reason = std::move(why);
        return route;
    }
};

// The engine that draws `svg`, and why when it is the web engine. Any thread; never throws.
RasterRoute chooseRasterEngine(std::string_view svg);
// The same judgement of a document already read: the route of the text it is written as,
// without reading that text again. Any thread; never throws.
RasterRoute chooseRasterEngine(const SVGDocument& document);

} // namespace norv
