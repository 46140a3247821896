#pragma once
// cleanupAttrs: "Trim and collapse whitespace inside attribute values"
#include "document/svg_pass.h"

#include <string_view>

namespace norv {

// Trims every attribute value but the conditions and collapses each inner run of space, tab,
// line feed and carriage return to one space.
class CleanupAttrsPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "cleanupAttrs";
    static constexpr std::string_view kDescription = "Trim and collapse whitespace inside attribute values";

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
