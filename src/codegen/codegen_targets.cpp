// The one place that maps each target kind to the type that serves it.
#include "codegen/codegen_engine.h"
#include "codegen/targets/android_vd_target.h"
#include "codegen/targets/compose_target.h"
#include "codegen/targets/css_var_svg_target.h"
#include "codegen/targets/flutter_target.h"
#include "codegen/targets/dtcg_tokens_target.h"
#include "codegen/targets/react_native_target.h"
#include "codegen/targets/swiftui_asset_target.h"
#include "codegen/targets/swiftui_path_target.h"
#include "codegen/targets/react_tsx_target.h"
#include "codegen/targets/sf_symbol_target.h"
#include "codegen/targets/vue_sfc_target.h"

namespace norv {

// Builds a new target object on each call and hands its ownership to the caller, so two calls with
// the same kind share no instance. The concrete type is lost on return: the object is used and
// destroyed through CodegenTarget, which therefore needs a virtual destructor.
std::unique_ptr<CodegenTarget> makeCodegenTarget(CodegenTargetKind kind)
{
    switch (kind) {
    case CodegenTargetKind::cssVarSVG: return std::make_unique<CSSVarSVGTarget>();
    case CodegenTargetKind::reactTSX: return std::make_unique<ReactTSXTarget>();
    case CodegenTargetKind::reactNative: return std::make_unique<ReactNativeTarget>();
    case CodegenTargetKind::vueSFC: return std::make_unique<VueSFCTarget>();
    case CodegenTargetKind::dtcgTokens: return std::make_unique<DTCGTokensTarget>();
    case CodegenTargetKind::androidVD: return std::make_unique<AndroidVDTarget>();
    case CodegenTargetKind::compose: return std::make_unique<ComposeTarget>();
    case CodegenTargetKind::swiftUIPath: return std::make_unique<SwiftUIPathTarget>();
    case CodegenTargetKind::flutter: return std::make_unique<FlutterTarget>();
    // Kept apart from swiftUIPath: drawsWalkedShapes returns true for that kind and false for this
    // one.
    case CodegenTargetKind::swiftUIAsset: return std::make_unique<SwiftUIAssetTarget>();
    case CodegenTargetKind::sfSymbol: return std::make_unique<SFSymbolTarget>();
    // A kind with no case above yields null, so callers must test the result before using it.
    // Because of this default, compilers' usual unhandled-enumerator warning stays silent when a
    // new kind is added.
    default:
        return nullptr;
    }
}

} // namespace norv
