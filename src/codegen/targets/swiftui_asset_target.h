#pragma once
// Target swiftUIAsset: the icons as an Xcode asset catalog and Image accessors.
#include "codegen/codegen_model.h"

#include <string>
#include <vector>

namespace norv {

class SwiftUIAssetTarget final : public CodegenTarget {
public:
    CodegenTargetKind kind() const override { return CodegenTargetKind::swiftUIAsset; }
    // The catalog's Contents.json, each job's image set (Contents.json and SVG), then
    // "swiftui/Image+Icons.swift" with the barrel on. Catalog files are outside the guard.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same files, and what each image set's sanitised SVG leaves out of its icon.
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The catalog folder: the name as given when it is one safe path component, else with
    // separators and control characters replaced, a long one shortened to fit with its
    // extension kept; "Icons.xcassets" when nothing usable is left.
    static std::string catalogFolder(const std::string& name);
    // The asset name of each job: kebab case, shortened to fit, distinct ignoring case (it
    // names files).
    static std::vector<std::string> assetNames(const std::vector<CodegenJob>& jobs);
    // The Swift accessor name of each job: camel case, keywords escaped, shortened to fit,
    // distinct.
    static std::vector<std::string> swiftNames(const std::vector<CodegenJob>& jobs);
    // The Contents.json of one image set.
    static std::string imagesetContents(const std::string& svgName, bool singleTint);
};

} // namespace norv
