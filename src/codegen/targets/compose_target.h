#pragma once
// Target compose: each icon as a Jetpack Compose ImageVector builder in Kotlin.
#include "codegen/codegen_model.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace norv {

class ComposeTarget final : public CodegenTarget {
public:
    explicit ComposeTarget(std::string packageName = "icons") : packageName_(std::move(packageName)) {}

    CodegenTargetKind kind() const override { return CodegenTargetKind::compose; }
    // "compose/<Name>.kt" per job in job order, then "compose/Icons.kt" with the barrel on,
    // then "compose/Tokens.kt" in the token-bound mode when an icon uses a token.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same, naming what each icon loses: stroke widths under uneven scales, radial
    // gradient focal points, dash patterns it cannot place.
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The icon name of each job: a Kotlin identifier, distinct ignoring case (it names a
    // file), never a keyword, an imported type or a name of the shared files.
    static std::vector<std::string> iconNames(const std::vector<CodegenJob>& jobs);
    // The Kotlin property name of every token name of the map; distinct tokens stay distinct.
    static std::map<std::string, std::string> tokenIdentifiers(const CodegenTokenMap& tokenMap);
    // Kotlin's hard keywords, which cannot name a declaration.
    static const std::set<std::string, std::less<>>& kotlinReserved();

private:
    std::string packageName_;
};

} // namespace norv
