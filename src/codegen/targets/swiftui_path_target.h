#pragma once
// Target swiftUIPath: each icon as a SwiftUI view drawing its shapes into a Canvas.
#include "codegen/codegen_model.h"

#include <map>
#include <string>
#include <vector>

namespace norv {

class SwiftUIPathTarget final : public CodegenTarget {
public:
    CodegenTargetKind kind() const override { return CodegenTargetKind::swiftUIPath; }
    // "swiftui-path/<Name>.swift" per job in job order, then "swiftui-path/Icons.swift" with
    // the barrel on.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same, naming what each icon loses: stroke widths under uneven scales, radial
    // gradient focal points, dash patterns it cannot read.
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The view name of each job: a Swift identifier, distinct ignoring case (it names a
    // file), never a keyword or a SwiftUI type the generated code uses.
    static std::vector<std::string> viewNames(const std::vector<CodegenJob>& jobs);
    // The Swift property name of every token name of the map; distinct tokens stay distinct.
    static std::map<std::string, std::string> tokenIdentifiers(const CodegenTokenMap& tokenMap);
};

} // namespace norv
