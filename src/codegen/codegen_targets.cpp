// The one place that maps each target kind to the type that serves it.
#include "codegen/codegen_engine.h"

namespace norv {

std::unique_ptr<CodegenTarget> makeCodegenTarget(CodegenTargetKind kind)
{
    switch (kind) {
    // Each target type adds its case here, e.g.
    //   case CodegenTargetKind::reactTSX: return std::make_unique<ReactTSXTarget>();
    default:
        return nullptr;
    }
}

} // namespace norv
