#include "color_remap.h"

#include "document/canon_hex.h"
#include "document/color_math.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "base/text_trim.h"

namespace norv {

namespace {

// The alpha a colour text carries (1 when none or unreadable): the fourth digit of "#rgba",
// the last pair of "#rrggbbaa", or the fourth component of rgba()/hsla() (number or percent).
double alphaOf(std::string_view value)
{
    std::string text(trimSpacesTabs(value));
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (text.starts_with('#')) {
        const std::string_view digits = std::string_view(text).substr(1);
        if (digits.size() == 4 && hexDigitValue(digits[3]) >= 0)
            return hexDigitValue(digits[3]) * 17 / 255.0;
        if (digits.size() == 8 && hexDigitValue(digits[6]) >= 0 && hexDigitValue(digits[7]) >= 0)
            return (hexDigitValue(digits[6]) * 16 + hexDigitValue(digits[7])) / 255.0;
        return 1;
    }
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open
        || !(text.starts_with("rgb") || text.starts_with("hsl")))
        return 1;
    // Components separated by commas, blanks or the "/" before alpha.
    std::vector<std::string_view> parts;
    const std::string_view inner = std::string_view(text).substr(open + 1, close - open - 1);
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i <= inner.size(); ++i) {
        const bool separator = i == inner.size() || inner[i] == ',' || inner[i] == ' ' || inner[i] == '/' || inner[i] == '\t';
        if (separator && start != std::string_view::npos) {
            parts.push_back(inner.substr(start, i - start));
            start = std::string_view::npos;
        } else if (!separator && start == std::string_view::npos) {
            start = i;
        }
    }
    if (parts.size() != 4)
        return 1;
    std::string_view alpha = parts[3];
    const bool percent = alpha.ends_with('%');
    if (percent)
        alpha.remove_suffix(1);
    double number = 1;
    const auto result = std::from_chars(alpha.data(), alpha.data() + alpha.size(), number);
    if (result.ec != std::errc() || result.ptr != alpha.data() + alpha.size() || !std::isfinite(number))
        return 1;
    return std::clamp(percent ? number / 100 : number, 0.0, 1.0);
}

// "rgba(r,g,b,a)" of a canonical "#rrggbb" and an alpha, the alpha with at most three
// decimals and never the locale's comma.
std::string rgbaText(const std::string& canonical, double alpha)
{
    auto channel = [&](std::size_t at) { return std::to_string(hexDigitValue(canonical[at]) * 16 + hexDigitValue(canonical[at + 1])); };
    char buffer[32];
    const double rounded = std::round(alpha * 1000) / 1000;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::general, 3);
    return "rgba(" + channel(1) + "," + channel(3) + "," + channel(5) + "," + std::string(buffer, result.ptr) + ")";
}

} // namespace

ColorRemapPass::ColorRemapPass(Table table)
    : table_(std::move(table))
{
}

std::optional<std::string> ColorRemapPass::replacementFor(std::string_view value) const
{
    auto c = CanonHex::canonical(value);
    if (!c)
        return std::nullopt;
    auto it = table_.find(*c);
    if (it == table_.end())
        return std::nullopt;
    // A translucent target, or a translucent value being replaced, keeps its alpha: the
    // replacement is written as rgba(), which every SVG renderer reads; opaque mappings
    // are written as stored.
    const double alpha = alphaOf(value) * alphaOf(it->second);
    if (alpha >= 1)
        return it->second;
    auto target = CanonHex::canonical(it->second);
    if (!target) {
        // "#rgba" and "#rrggbbaa" have no canonical colour of their own.
        auto rgb = ColorMath::parseHex(it->second);
        if (!rgb)
            return it->second;
        target = ColorMath::toHex(*rgb);
    }
    return rgbaText(*target, alpha);
}

void ColorRemapPass::remapElement(std::string_view localName, std::vector<SVGAttribute>& attributes,
                                  const PaintPlaces::Reach& reach) const
{
    if (table_.empty())
        return;
    // The new values are written once every place has been read (places point into the
    // attribute values). Each replacement takes the place of the colour part alone: a
    // style attribute's other text and a paint server's reference stay.
    std::vector<std::pair<std::size_t, std::vector<PaintPlaces::Edit>>> edits;
    PaintPlaces::forEachPlace(localName, attributes, [&](const PaintPlaces::Place& place) {
        if (!PaintPlaces::holds(place.condition, reach))
            return;
        auto replacement = replacementFor(place.value);
        if (!replacement)
            return;
        const std::size_t begin = static_cast<std::size_t>(place.value.data() - attributes[place.attribute].value.data());
        if (edits.empty() || edits.back().first != place.attribute)
            edits.emplace_back(place.attribute, std::vector<PaintPlaces::Edit>{});
        edits.back().second.push_back({begin, begin + place.value.size(), std::move(*replacement)});
    });
    for (auto& [index, list] : edits)
        attributes[index].value = PaintPlaces::applyEdits(attributes[index].value, list);
}

std::vector<PaintPlaces::Edit> ColorRemapPass::sheetEdits(std::string_view sheet, const PaintPlaces::Reach& reach) const
{
    std::vector<PaintPlaces::Edit> edits;
    if (table_.empty())
        return edits;
    PaintPlaces::forEachSheetPlace(sheet, [&](const PaintPlaces::SheetPlace& place) {
        if (!PaintPlaces::holds(place.condition, reach))
            return;
        if (auto replacement = replacementFor(place.value)) {
            const std::size_t begin = static_cast<std::size_t>(place.value.data() - sheet.data());
            edits.push_back({begin, begin + place.value.size(), std::move(*replacement)});
        }
    });
    return edits;
}

void ColorRemapPass::run(SVGDocument& document) const
{
    if (table_.empty() || !document.root)
        return;
    const PaintPlaces::Reach reach = PaintPlaces::reachOf(document);
    PaintPlaces::Namespaces namespaces;
    if (document.doctype)
        namespaces.setDoctype(*document.doctype);
    // Pre-order with an explicit stack; a null entry closes the element above it.
    std::vector<SVGElement*> stack{document.root.get()};
    while (!stack.empty()) {
        SVGElement* e = stack.back();
        stack.pop_back();
        if (!e) {
            namespaces.leave();
            continue;
        }
        if (namespaces.enter(e->name, e->attributes))
            remapElement(PaintPlaces::localName(e->name), e->attributes, reach);
        if (namespaces.isSheet(e->name, e->attributes))
            remapSheetChildren(*e, reach);
        stack.push_back(nullptr);
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it)
            if (SVGElement* child = it->asElement())
                stack.push_back(child);
    }
}

void ColorRemapPass::remapSheetChildren(SVGElement& style, const PaintPlaces::Reach& reach) const
{
    std::vector<SVGNode*> nodes;
    std::vector<std::string_view> pieces;
    std::string sheet;
    for (SVGNode& child : style.children) {
        if (child.kind != SVGNode::Kind::text && child.kind != SVGNode::Kind::cdata)
            continue;
        nodes.push_back(&child);
        sheet += child.text;
    }
    const auto edits = sheetEdits(sheet, reach);
    if (edits.empty())
        return;
    for (SVGNode* node : nodes)
        pieces.push_back(node->text);
    std::vector<std::string> rewritten = PaintPlaces::applyEditsAcross(pieces, edits);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->text = std::move(rewritten[i]);
}

} // namespace norv
