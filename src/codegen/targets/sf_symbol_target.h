#pragma once
// Target sfSymbol: each icon as an SF Symbols custom-symbol template in a symbol set.
#include "codegen/codegen_model.h"

#include <string>
#include <vector>

namespace norv {

class SFSymbolTarget final : public CodegenTarget {
public:
    CodegenTargetKind kind() const override { return CodegenTargetKind::sfSymbol; }
    // Per job in job order "sfsymbols/<name>.symbolset/<name>.svg" and its Contents.json,
    // both outside the overwrite guard.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same, naming what each icon loses: translucent layers drawn solid, stroke widths
    // under uneven scales, strokes or dashes it cannot outline.
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The symbol name of each job: kebab case, shortened to fit, distinct ignoring case (it
    // names folders).
    static std::vector<std::string> symbolNames(const std::vector<CodegenJob>& jobs);
};

} // namespace norv
