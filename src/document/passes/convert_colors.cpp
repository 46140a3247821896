#include "convert_colors.h"
#include "element_walk.h"

#include "document/canon_hex.h"
#include "document/style_rewriter.h"

#include <algorithm>
#include <vector>

namespace norv {

namespace {

std::string lowerTrimmed(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    std::string s(value);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A number, or a number with "%", as CSS writes colour components.
std::optional<double> component(std::string_view piece, bool& percent)
{
    percent = !piece.empty() && piece.back() == '%';
    if (percent)
        piece.remove_suffix(1);
    return parseCNumber(piece);
}

// Whether the value, which has a canonical colour, can be written as an opaque hex
// colour without changing what a renderer draws: it must be fully opaque, and a
// functional rgb()/rgba() must be one a renderer accepts (the canonical form reads
// "rgb(a,b,c)" as black and ignores text after the ")", a renderer rejects both).
bool isOpaqueAndWellFormed(std::string_view value)
{
    std::string s = lowerTrimmed(value);
    if (s.starts_with('#'))
        return s.size() != 9 || s.ends_with("ff");
    if (!s.starts_with("rgb"))
        return true; // a colour name
    std::size_t open = s.starts_with("rgba(") ? 5 : s.starts_with("rgb(") ? 4 : 0;
    if (open == 0 || !s.ends_with(')'))
        return false;
    std::string_view inner = std::string_view(s).substr(open, s.size() - open - 1);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= inner.size(); ++i) {
        if (i == inner.size() || inner[i] == ',' || inner[i] == '/' || inner[i] == ' ' || inner[i] == '\t') {
            if (i > start)
                pieces.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
    }
    if (pieces.size() != 3 && pieces.size() != 4)
        return false;
    bool percent = false;
    for (int k = 0; k < 3; ++k)
        if (!component(pieces[k], percent))
            return false;
    if (pieces.size() == 4) {
        auto alpha = component(pieces[3], percent);
        if (!alpha || *alpha < (percent ? 100 : 1))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> ConvertColorsPass::shorten(std::string_view value)
{
    std::optional<std::string> c = CanonHex::canonical(value);
    if (!c || !isOpaqueAndWellFormed(value))
        return std::nullopt;
    const std::string& h = *c;
    if (h[1] == h[2] && h[3] == h[4] && h[5] == h[6])
        return std::string{'#', h[1], h[3], h[5]};
    return c;
}

namespace {

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether the value is already its own short form: "#" and three lower-case hex digits,
// or six that do not pair up. Most paint values are, from the second round on.
bool isShortestHex(std::string_view v)
{
    if ((v.size() != 4 && v.size() != 7) || v[0] != '#' || !std::all_of(v.begin() + 1, v.end(), isLowerHex))
        return false;
    return v.size() == 4 || v[1] != v[2] || v[3] != v[4] || v[5] != v[6];
}

// The short form when it is no longer than the value as written ("red" stays "red").
std::optional<std::string> shorter(std::string_view value)
{
    if (isShortestHex(value))
        return std::string(value);
    std::optional<std::string> s = ConvertColorsPass::shorten(value);
    if (s && s->size() > value.size())
        return std::nullopt;
    return s;
}

} // namespace

void ConvertColorsPass::run(SVGDocument& document) const
{
    if (!document.root)
        return;
    static const std::vector<std::string_view> names(paintAttrs.begin(), paintAttrs.end());
    forEachElement(*document.root, [](SVGElement& e) {
        for (SVGAttribute& a : e.attributes) {
            // The first attribute of each colour name, as setAttr would find it.
            bool isPaint = false;
            for (std::string_view n : paintAttrs)
                isPaint = isPaint || a.name == n;
            if (!isPaint || isShortestHex(a.value) || e.findAttr(a.name) != &a.value)
                continue;
            if (auto shortened = shorter(a.value))
                a.value = std::move(*shortened);
        }
        for (SVGAttribute& a : e.attributes) {
            if (a.name != "style")
                continue;
            if (!a.value.empty()) {
                std::string rewritten = StyleRewriter::rewriteDeclarations(a.value, names, shorter);
                if (rewritten != a.value)
                    a.value = std::move(rewritten);
            }
            break; // only the first style attribute, as attr("style") reads it
        }
    });
}

} // namespace norv
