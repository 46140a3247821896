#pragma once
// The browser as the judge of the drawing targets: each document's source and what each
// target makes of it (see target_drawings.h) drawn by the off-screen web page at the same
// sizes and compared with the fidelity tests' edge tolerance. Needs a QApplication with the
// page scheme registered.
#include "raster_engines.h"
#include "target_drawings.h"

#include <span>
#include <string>
#include <vector>

namespace norv::test {

struct JudgedDocument {
    std::string name;
    std::string svg;
};

struct TargetVerdict {
    std::vector<Verdict> bySize; // one per size asked for
    std::string lossNamed;       // the loss of drawing the run names for the icon, if any
    std::string drawing;         // the target's drawing as SVG

    bool visiblyUnlike() const;
};

struct Judgement {
    // verdicts[document][target]; a document that does not parse, or that the page does
    // not draw, has none (its `skipped` says why).
    std::vector<std::vector<TargetVerdict>> verdicts;
    std::vector<std::string> skipped;
    std::string problems; // tools that failed on the way
};

class CodeTargetJudge {
public:
    // Starts the page; throws when it does not start.
    CodeTargetJudge() = default;

    Judgement judge(const std::vector<JudgedDocument>& documents, const std::vector<DrawnBy>& targets,
                    std::span<const int> sizes);

private:
    EngineComparison page_;
};

// The picture with every covered pixel black at its coverage: what a single-colour symbol
// of the drawing shows.
std::vector<std::uint8_t> silhouette(const std::vector<std::uint8_t>& rgba);

} // namespace norv::test
