#pragma once
// removeDoctype: "Strip <!DOCTYPE> declaration"
#include "document/svg_pass.h"

#include <string_view>

namespace norv {

// Drops the document type declaration; the namespace declarations it gives elements by
// default are written on them, nothing else changes.
class RemoveDoctypePass final : public SVGPass {
public:
    static constexpr std::string_view kId = "removeDoctype";
    static constexpr std::string_view kDescription = "Strip <!DOCTYPE> declaration";

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    void run(SVGDocument& document) const override;
};

} // namespace norv
