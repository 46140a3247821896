#pragma once
// Target reactTSX: each icon as a typed React component whose markup is the icon's own
// element tree in JSX, with an index module re-exporting them.
#include "codegen/codegen_model.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norv {

class ReactTSXTarget final : public CodegenTarget {
public:
    CodegenTargetKind kind() const override { return CodegenTargetKind::reactTSX; }
    // "react/<Name>.tsx" per job in job order, then "react/index.ts" when the barrel is on.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same files, and what each component leaves out of its icon: what the sanitiser
    // removes and what JSX cannot say.
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The text of one component file; `tokenIds` maps token names to prop identifiers.
    static std::string emitFile(const CodegenJob& job, const std::string& identifier, const CodegenOptions& options,
                                const std::map<std::string, std::string>& tokenIds);
    // The React prop name of an SVG attribute name ("stroke-width" → "strokeWidth"); empty
    // when the attribute cannot be written in JSX (editor namespaces, event handlers).
    static std::string jsxAttributeName(std::string_view name);
    // The JSX value text of an attribute: a string literal, or an expression in braces.
    static std::string jsxValue(std::string_view value);
    // JSX child text: "&", "<", ">", "{" and "}" written as character references.
    static std::string jsxText(std::string_view text);
    // The prop identifiers a run gives the token names of the map.
    static std::map<std::string, std::string> tokenIdentifiers(const CodegenOptions& options);
};

} // namespace norv
