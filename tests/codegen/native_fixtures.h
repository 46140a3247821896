#pragma once
// Small icons that hold what the shared icons lack, for the native targets' checks: each
// fault of code generation a fixture of its own (skewed and elliptical gradients, dashes,
// strokes under uneven scales, translucent layers, a path of 3,000 curves, names too long
// for a file system), and paints of every kind under opacities.
#include "codegen/codegen_model.h"

#include <vector>

namespace norv::test {

// The fixtures as jobs, each base name saying what it holds.
const std::vector<CodegenJob>& nativeFixtureJobs();

// Every shared icon, then the fixtures.
std::vector<CodegenJob> nativeRenderJobs();

} // namespace norv::test
