#pragma once
// Target cssVarSVG: each icon as an SVG file whose colours are CSS custom properties.
#include "codegen/codegen_model.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class CSSVarSVGTarget final : public CodegenTarget {
public:
    // The paint names rewritten, as attributes and as style properties.
    static constexpr std::array<std::string_view, 3> paintAttrs{"fill", "stroke", "stop-color"};

    CodegenTargetKind kind() const override { return CodegenTargetKind::cssVarSVG; }
    // One "svg/<name>.svg" per job, in job order.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;

    // The same files, and what the sanitised copy leaves out of each icon.
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // A rewritten private copy of the job's document: sanitised (what goes is added to
    // `removed` when given), SVG's implicit black written out where the mode binds it,
    // colours outside masks bound.
    static SVGDocument rewrite(const CodegenJob& job, const CodegenOptions& options,
                               std::vector<CodegenLoss>* removed = nullptr);
    // The style attribute text with its paint declarations rewritten (the colour of each,
    // a url()'s fallback too); every other character kept.
    static std::string rewriteStyle(std::string_view style, const CodegenOptions& options);
    // A style sheet's text with the paint declarations of its rules rewritten, as above.
    static std::string rewriteSheet(std::string_view sheet, const CodegenOptions& options);
    // The replacement of one trimmed paint value, or nullopt when it stays.
    static std::optional<std::string> rewriteValue(std::string_view value, const CodegenOptions& options);
};

} // namespace norv
