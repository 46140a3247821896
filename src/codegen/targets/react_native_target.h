#pragma once
// Target reactNative: each icon as a React Native component drawn with react-native-svg.
#include "codegen/codegen_model.h"
#include "geometry/drawable_shape.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norv {

class ReactNativeTarget final : public CodegenTarget {
public:
    // One gradient definition of an icon.
    struct GradientSlot {
        std::string id;
        std::string xml;
        std::optional<std::string> importExtra; // "LinearGradient" or "RadialGradient"
    };

    CodegenTargetKind kind() const override { return CodegenTargetKind::reactNative; }
    // "react-native/<Name>.tsx" per job in job order, then "react-native/index.ts" when
    // the barrel is on.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same files, and what each component cannot carry of its icon's accessibility
    // (what the shape walk leaves out comes from the engine).
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The text of one component file; `tokenIds` maps token names to prop identifiers.
    // What it leaves out of the icon's accessibility goes to `losses` when given; whether a
    // stroke under a non-uniform scale is drawn with one width to `unevenStroke`.
    static std::string emitIcon(const CodegenJob& job, const std::string& identifier, const CodegenOptions& options,
                                const std::map<std::string, std::string>& tokenIds,
                                std::vector<CodegenLoss>* losses = nullptr, bool* unevenStroke = nullptr);
    // The slot of a gradient paint of a shape under the id, its stops' named colours bound
    // to their tokens' props; nullopt for any other paint.
    static std::optional<GradientSlot> makeGradientSlot(const Paint& paint, const DrawableShape& shape,
                                                        const std::string& id, const CodegenOptions& options,
                                                        const std::map<std::string, std::string>& tokenIds);
    // The attribute value of a solid or current-colour paint; nullopt otherwise.
    static std::optional<std::string> paintExpr(const Paint& paint, const CodegenOptions& options,
                                                const std::map<std::string, std::string>& tokenIds);
    // The prop identifiers a run gives the token names of the map.
    static std::map<std::string, std::string> tokenIdentifiers(const CodegenOptions& options);
};

} // namespace norv
