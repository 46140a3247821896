#pragma once
// What each drawing target makes of a set of icons, as SVG a browser can draw beside the
// source: the walk's shapes written back out, and each target's own output converted back
// (React, React Native and Vue rendered by their frameworks' server renderers, the native
// targets by the converters in tools/, the SVG targets as they are). In the frozen colour
// mode, with the host's colour black (the colour an image of the source gets), or in the
// token-bound mode with each token given a colour of its own.
#include "codegen/codegen_model.h"
#include "document/svg_document.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace norv::test {

enum class DrawnBy : unsigned char {
    walk, // the walk's shapes, which every native target and Vue and React Native draw
    vueSFC,
    reactNative,
    compose,
    flutter,
    swiftUIPath,
    androidVD,
    sfSymbol, // a single-colour outline: judged by silhouette
    reactTSX,
    cssVarSVG,
    swiftUIAsset,
};

// Every one of them, the walk first.
const std::vector<DrawnBy>& allDrawnBy();
std::string_view drawnByName(DrawnBy by);
// Whether only the covered area counts (every pixel drawn in one colour).
bool judgedBySilhouette(DrawnBy by);

// The walk's shapes of a document as an SVG of the same view box and size: each shape a
// path with its paints, gradients in user space under their matrix.
std::string walkedShapesSVG(const SVGDocument& document);

struct TargetDrawing {
    std::string svg;        // the output as SVG; empty when it could not be made
    std::string lossNamed;  // the warnings that name a loss of drawing for the icon, if any
};

// Each target's drawing of each job: drawings[k][job] for targets[k]. `problems` collects
// what failed on the way (a converter, a renderer), so a judge can tell a tool's failure
// from a drawing's. Web renders need the npm toolchain; without it those targets' drawings
// are empty and `problems` says why.
struct TargetDrawings {
    std::vector<std::vector<TargetDrawing>> drawings;
    std::string problems;
};
// The token-bound colour mode: the run's tokens, and the colour each token is given where
// the output is used (a component's prop, a CSS variable on the file's root, a view's or
// widget's colour parameter, the Tokens object, a colour resource).
struct TokenColours {
    CodegenTokenMap tokenMap;
    std::map<std::string, std::string> colourOf; // token name to "#rrggbb"
};

TargetDrawings drawTargets(const std::vector<CodegenJob>& jobs, const std::vector<DrawnBy>& targets,
                           const std::filesystem::path& scratch, const TokenColours* tokens = nullptr);

} // namespace norv::test
