#include "export/name_template.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace norv {

namespace {

// Replaces every non-overlapping occurrence of token, scanning left to right.
void replaceAll(std::string& text, std::string_view token, std::string_view value)
{
    std::size_t pos = text.find(token);
    if (pos == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t from = 0;
    while (pos != std::string::npos) {
        out.append(text, from, pos - from);
        out.append(value);
        from = pos + token.size();
        pos = text.find(token, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

} // namespace

const NameTemplate& NameTemplate::defaultTemplate()
{
    static const NameTemplate t{"{basename}@{scaleLabel}.{ext}"};
    return t;
}

std::string scaleFactorText(double factor)
{
    char buf[400]; // room for any double in fixed notation
    std::to_chars_result r;
    if (std::isfinite(factor) && factor == std::trunc(factor)) {
        if (std::fabs(factor) < 9.2e18) {
            r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(factor));
        } else {
            // Beyond 64-bit integers: still written as plain digits without a point.
            r = std::to_chars(buf, buf + sizeof buf, factor, std::chars_format::fixed);
        }
    } else {
        r = std::to_chars(buf, buf + sizeof buf, factor); // shortest round-trip form
    }
    return std::string(buf, r.ptr);
}

std::string NameTemplate::render(std::string_view basename, RasterFormat format, const ExportScale& scale,
                                 std::int64_t pixelSize) const
{
    char sizeBuf[24];
    const auto sizeEnd = std::to_chars(sizeBuf, sizeBuf + sizeof sizeBuf, pixelSize).ptr;
    const std::string scaleText = scaleFactorText(scale.factor);

    // In the order of the token table; a value that itself holds a later token text is
    // replaced again by that later pass.
    const std::array<std::pair<std::string_view, std::string_view>, 6> pairs = {{
        {"{basename}", basename},
        {"{ext}", fileExtension(format)},
        {"{format}", rawValue(format)},
        {"{scale}", scaleText},
        {"{scaleLabel}", scale.label},
        {"{size}", std::string_view(sizeBuf, static_cast<std::size_t>(sizeEnd - sizeBuf))},
    }};
    std::string result = pattern;
    for (const auto& [token, value] : pairs)
        replaceAll(result, token, value);
    return result;
}

} // namespace norv
