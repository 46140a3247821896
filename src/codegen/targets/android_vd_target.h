#pragma once
// Target androidVD: each icon as an Android vector drawable resource.
#include "codegen/codegen_model.h"

namespace norv {

class AndroidVDTarget final : public CodegenTarget {
public:
    CodegenTargetKind kind() const override { return CodegenTargetKind::androidVD; }
    // "android/res/drawable/<name>.xml" per job in job order, outside the overwrite guard;
    // every name a distinct valid resource name ([a-z0-9_], a letter first).
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same, naming what each icon loses: elliptical and skewed gradients, radial
    // gradient focal points, stroke widths under uneven scales, dash patterns it cannot place.
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The resource name of each job, in job order, shortened to fit (Identifier::fitted).
    static std::vector<std::string> resourceNames(const std::vector<CodegenJob>& jobs);
};

} // namespace norv
