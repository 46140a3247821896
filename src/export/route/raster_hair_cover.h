#pragma once
// Closing hairs under opaque paint (raster_cusps.h). Where a shape filled opaquely is
// painted over a closing hair's joins, deeper than they reach, neither engine's joins show:
// elementary's user-trash closes its can's outline by a hair at a corner the lid covers, and
// is drawn alike up to 8,192 px, where the same outline alone parts from 4,096 px or sooner.
#include "export/route/raster_cusps.h"
#include "export/route/raster_own_cover.h"

#include <array>
#include <vector>

namespace norv {

class SVGElement;

class HairCover {
public:
    // Notes a stroked path's closing hairs that part, its units mapped to the root's by `ctm`,
    // which stretches its lengths at most `stretch` times (as the route's scales count them);
    // painted below what is added after.
    void note(const std::vector<ClosingHair>& hairs, const std::array<double, 6>& ctm, double stretch);
    // A shape filled opaquely (as OpaqueCover takes it), painted above the hairs noted so far.
    void paintAbove(const SVGElement& shape, const std::array<double, 6>& ctm);
    // The least scale (pixels per root unit) from which a hair noted parts, but for those whose
    // joins' outer sides lie 1.5 pixels deep (at that scale) in opaque paint above (0: none).
    double partingScale();
    // How many hairs are noted; and leaves out the one noted `index`th (hidden, as judged elsewhere).
    std::size_t noted() const { return hairs_.size(); }
    void hide(std::size_t index) { hairs_.at(index).hidden = true; }

private:
    struct Hair {
        std::vector<std::array<double, 2>> joins; // in the root's units
        double scale = 0;                          // pixels per root unit
        OpaqueCover above;
        bool hidden = false;
    };
    std::vector<Hair> hairs_;
};

} // namespace norv
