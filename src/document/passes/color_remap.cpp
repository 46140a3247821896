#include "color_remap.h"
#include "element_walk.h"

#include "document/canon_hex.h"
#include "document/color_math.h"
#include "document/style_rewriter.h"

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

void ColorRemapPass::remapAttributes(std::vector<SVGAttribute>& attributes) const
{
    if (table_.empty())
        return;
    static const std::vector<std::string_view> names(paintAttrs.begin(), paintAttrs.end());
    auto lookup = [this](std::string_view value) { return replacementFor(value); };
    // Only the first attribute of each name is read and rewritten (a parsed element has one).
    bool seen[paintAttrs.size() + 1] = {};
    for (SVGAttribute& attribute : attributes) {
        const auto paint = std::find(paintAttrs.begin(), paintAttrs.end(), attribute.name);
        const std::size_t slot = static_cast<std::size_t>(paint - paintAttrs.begin());
        if (paint == paintAttrs.end() && attribute.name != "style")
            continue;
        if (std::exchange(seen[slot], true))
            continue;
        if (paint != paintAttrs.end()) {
            if (auto replacement = lookup(attribute.value))
                attribute.value = std::move(*replacement);
        } else if (!attribute.value.empty()) {
            std::string rewritten = StyleRewriter::rewriteDeclarations(attribute.value, names, lookup);
            if (rewritten != attribute.value)
                attribute.value = std::move(rewritten);
        }
    }
}

void ColorRemapPass::run(SVGDocument& document) const
{
    if (table_.empty() || !document.root)
        return;
    forEachElement(*document.root, [&](SVGElement& e) { remapAttributes(e.attributes); });
}

} // namespace norv
