#pragma once
// colorRemap: "Rewrite fill/stroke/stop-color via canonical-hex lookup"
#include "document/paint_places.h"
#include "document/svg_pass.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norv {

// Replaces the colour of every place that paints (attributes, style attributes and style
// sheets, by the rules of paint_places.h: the places the palette counts) whose canonical
// colour is a key of the table by the table's text, written exactly as stored when both are
// opaque; every other character of a style attribute or sheet stays as it was. When the
// target or the replaced value has alpha, the replacement is written as "rgba(r,g,b,a)" with
// the product of both alphas, so no transparency is lost. Each value is looked up once,
// against the document as it was.
class ColorRemapPass final : public SVGPass {
public:
    static constexpr std::string_view kId = "colorRemap";
    static constexpr std::string_view kDescription = "Rewrite fill/stroke/stop-color via canonical-hex lookup";
    static constexpr std::array<std::string_view, 3> paintAttrs{"fill", "stroke", "stop-color"};

    // Keys are canonical colours ("#rrggbb", lower case); values are written as stored.
    using Table = std::unordered_map<std::string, std::string>;

    explicit ColorRemapPass(Table table);
    const Table& table() const { return table_; }

    std::string_view id() const override { return kId; }
    std::string_view description() const override { return kDescription; }
    bool isLossy() const override { return false; }
    void run(SVGDocument& document) const override;
    // The same rewrite of one SVG element's attributes, in place, and the edits of one
    // sheet's text, for readers that see one element at a time; `reach` is the whole
    // document's.
    void remapElement(std::string_view localName, std::vector<SVGAttribute>& attributes,
                      const PaintPlaces::Reach& reach) const;
    std::vector<PaintPlaces::Edit> sheetEdits(std::string_view sheet, const PaintPlaces::Reach& reach) const;

private:
    void remapSheetChildren(SVGElement& style, const PaintPlaces::Reach& reach) const;
    // The text that replaces a paint value, when its colour is mapped.
    std::optional<std::string> replacementFor(std::string_view value) const;

    Table table_;
};

} // namespace norv
