#pragma once
// removeEmptyContainers: "Drop container elements with no rendered children"
#include "document/svg_pass.h"

#include <array>
#include <string_view>

namespace norv {

// Drops container elements without an id, a filter or a condition whose children are none or
// only comments, unless a switch holds them.
// A container is judged before the walk enters it, so nested empty containers go one
// level per run.
class RemoveEmptyContainersPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeEmptyContainers";
    static constexpr std::string_view kDescription = "Drop container elements with no rendered children";
    static constexpr std::array<std::string_view, 11> containers{
        "a",      "defs",   "foreignObject", "g",      "marker",  "mask",
        "missing-glyph", "pattern", "switch", "symbol", "clipPath"};

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
