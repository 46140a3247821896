#pragma once
// The split of a transform's arguments and of a point list into numbers.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace norv {

// The numbers of a list whose pieces commas, spaces, tabs and line feeds part, each read by
// `parse` (std::optional<double>(std::string_view)); a piece it does not read is skipped.
template <class Parse>
std::vector<double> splitNumberList(std::string_view text, Parse parse)
{
    const auto isSplit = [](char ch) { return ch == ',' || ch == ' ' || ch == '\t' || ch == '\n'; };
    std::vector<double> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSplit(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSplit(text[i]))
            ++i;
        if (i > start)
            if (const std::optional<double> v = parse(text.substr(start, i - start)))
                out.push_back(*v);
    }
    return out;
}

} // namespace norv
