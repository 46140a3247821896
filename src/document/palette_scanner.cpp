#include "palette_scanner.h"

#include "canon_hex.h"
#include "svg_parser.h"
#include "xml_text.h"

#include <cstring>
#include <unordered_map>

namespace norv::SVGPaletteScanner {

namespace {

enum class Role { fill, stroke, stop };

} // namespace

std::vector<PaletteRaw> scan(std::string_view svg)
{
    // Records in order of first use, so the result needs no sort.
    std::vector<PaletteRaw> records;
    std::unordered_map<std::string, std::size_t> indexOf;
    std::int64_t position = 0;

    // Every match has exactly one "=" outside its quoted value, so walking the "=" signs
    // in order finds the matches in order; the previous match's end bounds the next name.
    // Entity declarations in a doctype's subset are not uses.
    std::size_t matchEnd = 0;
    if (auto [at, len] = findDoctype(svg); len > 0)
        matchEnd = at + len;
    std::size_t i = matchEnd;
    while (i < svg.size()) {
        const void* hit = std::memchr(svg.data() + i, '=', svg.size() - i);
        if (!hit)
            break;
        const std::size_t eq = static_cast<std::size_t>(static_cast<const char*>(hit) - svg.data());
        i = eq + 1;

        std::size_t nameEnd = eq;
        while (nameEnd > matchEnd && isXmlSpace(svg[nameEnd - 1]))
            --nameEnd;
        std::string_view before = svg.substr(matchEnd, nameEnd - matchEnd);
        Role role;
        if (before.ends_with("fill"))
            role = Role::fill;
        else if (before.ends_with("stroke"))
            role = Role::stroke;
        else if (before.ends_with("stop-color"))
            role = Role::stop;
        else
            continue;

        std::size_t q = eq + 1;
        while (q < svg.size() && isXmlSpace(svg[q]))
            ++q;
        if (q >= svg.size() || (svg[q] != '"' && svg[q] != '\''))
            continue;
        const std::size_t close = svg.find(svg[q], q + 1);
        if (close == std::string_view::npos)
            continue;
        matchEnd = close + 1;
        i = matchEnd;

        auto color = CanonHex::canonical(svg.substr(q + 1, close - q - 1));
        if (!color)
            continue;
        auto [it, inserted] = indexOf.try_emplace(*color, records.size());
        if (inserted) {
            PaletteRaw fresh;
            fresh.color = *color;
            fresh.firstOrder = position;
            records.push_back(std::move(fresh));
        }
        PaletteRaw& record = records[it->second];
        switch (role) {
        case Role::fill: ++record.fill; break;
        case Role::stroke: ++record.stroke; break;
        case Role::stop: ++record.stop; break;
        }
        ++record.count;
        ++position;
    }
    return records;
}

} // namespace norv::SVGPaletteScanner
