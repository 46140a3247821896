#pragma once
// Target vueSFC: each icon as a Vue single-file component drawing the flattened shapes.
#include "codegen/codegen_model.h"
#include "geometry/drawable_shape.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norv {

class VueSFCTarget final : public CodegenTarget {
public:
    CodegenTargetKind kind() const override { return CodegenTargetKind::vueSFC; }
    // "vue/<Name>.vue" per job in job order, then "vue/index.ts" when the barrel is on.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same files, and what each component cannot carry of its icon's accessibility
    // (what the shape walk leaves out comes from the engine).
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The text of one component file; `tokenIds` maps token names to prop identifiers.
    // What it leaves out of the icon's accessibility goes to `losses` when given; whether a
    // stroke under a non-uniform scale is drawn with one width to `unevenStroke`.
    static std::string emitIcon(const CodegenJob& job, const CodegenOptions& options,
                                const std::map<std::string, std::string>& tokenIds,
                                std::vector<CodegenLoss>* losses = nullptr, bool* unevenStroke = nullptr);
    // The id (which the template prefixes with the instance's useId()) and definition text
    // of a gradient paint, its stops' named colours bound to their tokens' props; nullopt
    // for any other paint.
    static std::optional<std::pair<std::string, std::string>>
    vueGradient(const Paint& paint, const DrawableShape& shape, const std::string& id, const CodegenOptions& options,
                const std::map<std::string, std::string>& tokenIds);
    // The attribute of a solid or current-colour paint; nullopt for none and gradients.
    static std::optional<std::string> paintAttr(const Paint& paint, const CodegenOptions& options,
                                                const std::string& role,
                                                const std::map<std::string, std::string>& tokenIds);
    // The prop identifiers a run gives the token names of the map.
    static std::map<std::string, std::string> tokenIdentifiers(const CodegenOptions& options);
};

} // namespace norv
