#include "color_remap.h"

#include "document/canon_hex.h"
#include "document/style_rewriter.h"

#include <vector>

namespace norv {

ColorRemapPass::ColorRemapPass(Table table)
    : table_(std::move(table))
{
}

void ColorRemapPass::run(SVGDocument& document) const
{
    if (table_.empty() || !document.root)
        return;
    static const std::vector<std::string_view> names(paintAttrs.begin(), paintAttrs.end());
    auto lookup = [this](std::string_view value) -> std::optional<std::string> {
        auto c = CanonHex::canonical(value);
        if (!c)
            return std::nullopt;
        auto it = table_.find(*c);
        if (it == table_.end())
            return std::nullopt;
        return it->second;
    };
    document.root->walkElements([&](SVGElement& e) {
        for (std::string_view name : paintAttrs) {
            const std::string* value = e.findAttr(name);
            if (!value)
                continue;
            if (auto replacement = lookup(*value))
                e.setAttr(name, std::move(*replacement));
        }
        const std::string* style = e.findAttr("style");
        if (style && !style->empty()) {
            std::string rewritten = StyleRewriter::rewriteDeclarations(*style, names, lookup);
            if (rewritten != *style)
                e.setAttr("style", std::move(rewritten));
        }
    });
}

} // namespace norv
