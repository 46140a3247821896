// Where librsvg and the canvas part on a stroked curve whose end's direction is set by a
// control point a hair from it: every curve of the band (tests/support/hair_band.h) drawn by
// both engines at 64, 256 and 1024 px, and the share visibly unlike printed by distance and
// angle, by end and by width, with each unlike curve and how the router sends it.
//
//   norv_hair_band [--side 24] [--sizes 64,256,1024] [--list] [--cubic-turns | --quadratic]
//
// --cubic-turns draws cubic ends turned back instead (wider strokes, longer distances);
// --quadratic the quadratics of the band alone.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "export/route/raster_route.h"
#include "hair_band.h"
#include "linked_canvas_module.h"
#include "raster_engines.h"
#include "web_engine_env.h"

int main(int argc, char** argv)
{
    double side = 24;
    bool list = false, cubic = false, quadratic = false;
    std::vector<int> sizes{64, 256, 1024};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--side") && i + 1 < argc) {
            side = std::strtod(argv[++i], nullptr);
        } else if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
            sizes.clear();
            for (char* p = argv[++i]; *p;) {
                sizes.push_back(static_cast<int>(std::strtol(p, &p, 10)));
                if (*p == ',')
                    ++p;
            }
        } else if (!std::strcmp(argv[i], "--list")) {
            list = true;
        } else if (!std::strcmp(argv[i], "--cubic-turns")) {
            cubic = true;
        } else if (!std::strcmp(argv[i], "--quadratic")) {
            quadratic = true;
        } else {
            std::fprintf(stderr, "usage: norv_hair_band [--side 24] [--sizes 64,256,1024] [--list] [--cubic-turns | --quadratic]\n");
            return 2;
        }
    }
    norv::test::prepareHeadlessWebEngine();
    norv::test::useLinkedCanvasModule();
    QApplication app(argc, argv);

    std::vector<norv::test::HairCurve> band = cubic       ? norv::test::cubicTurnBand()
                                                   : norv::test::hairBand(quadratic ? 2 : 3);
    std::vector<norv::test::Drawn> documents;
    for (norv::test::HairCurve& c : band) {
        c.side = side;
        documents.push_back({c.svg(), "hair"});
    }
    norv::test::EngineComparison comparison;
    const auto verdicts = comparison.compare(documents, sizes);

    // Unlike counts keyed by a row and a column label.
    struct Grid {
        std::map<std::string, std::map<std::string, std::pair<int, int>>> cells;
        void add(const std::string& row, const std::string& column, bool unlike)
        {
            auto& cell = cells[row][column];
            cell.first += unlike ? 1 : 0;
            ++cell.second;
        }
        void print(const char* title) const
        {
            std::printf("%s (unlike / drawn)\n", title);
            for (const auto& [row, columns] : cells) {
                std::printf("  %-14s", row.c_str());
                for (const auto& [column, cell] : columns)
                    std::printf(" %s:%d/%d", column.c_str(), cell.first, cell.second);
                std::printf("\n");
            }
        }
    };
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        Grid byDistance, byEnd, byWidth;
        int unlike = 0, routedUnlike = 0, keptUnlike = 0, routedAlike = 0;
        for (std::size_t i = 0; i < band.size(); ++i) {
            const norv::test::HairCurve& c = band[i];
            const bool u = verdicts[i][s].visiblyUnlike();
            char distance[32], angle[32], width[32];
            std::snprintf(distance, sizeof distance, "%g", c.distance);
            std::snprintf(angle, sizeof angle, "%03g", c.angle);
            std::snprintf(width, sizeof width, "w%g", c.width);
            byDistance.add(distance, angle, u);
            byEnd.add(c.end->name, distance, u);
            byWidth.add(width, distance, u);
            const norv::RasterRoute route = norv::chooseRasterEngine(documents[i].svg);
            const bool native = route.engine == norv::RasterEngine::native && route.nativeAt(sizes[s], sizes[s]);
            if (!u) {
                routedAlike += native ? 0 : 1;
                continue;
            }
            ++unlike;
            (native ? keptUnlike : routedUnlike) += 1;
            if (list)
                std::printf("%d px %s: d %g, angle %g, width %g, %s%s%s: %s\n  %s\n", sizes[s], native ? "KEPT" : "routed",
                            c.distance, c.angle, c.width, c.end->name, c.quadratic ? ", quadratic" : "",
                            c.backwards ? ", backwards" : "", verdicts[i][s].text().c_str(), documents[i].svg.c_str());
        }
        std::printf("== %d px, view box %g: %d of %zu visibly unlike (%d routed to the web engine, %d kept on librsvg); "
                    "%d drawn alike routed to the web engine\n",
                    sizes[s], side, unlike, band.size(), routedUnlike, keptUnlike, routedAlike);
        byDistance.print("by distance (rows) and angle");
        byEnd.print("by end (rows) and distance");
        byWidth.print("by width (rows) and distance");
    }
    return 0;
}
