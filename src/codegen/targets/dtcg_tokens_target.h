#pragma once
// Target dtcgTokens: the colours of a run as a design-token file and Android colour resources.
#include "codegen/codegen_model.h"

#include <string>
#include <utility>
#include <vector>

namespace norv {

class DTCGTokensTarget final : public CodegenTarget {
public:
    CodegenTargetKind kind() const override { return CodegenTargetKind::dtcgTokens; }
    // Nothing without tokens; else "tokens.json" and "android/res/values/colors.xml", both
    // outside the overwrite guard.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;

    // (name, canonical colour) of every token, sorted by name: the token map's names, then
    // "color1", "color2"… for the other colours the icons paint (those of fill, stroke and
    // stop-color attributes first, then of style attributes, sheets and fallbacks).
    static std::vector<std::pair<std::string, std::string>> collect(const std::vector<CodegenJob>& jobs,
                                                                    const CodegenOptions& options);
};

} // namespace norv
