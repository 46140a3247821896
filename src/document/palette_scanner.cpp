#include "palette_scanner.h"

#include "canon_hex.h"
#include "paint_places.h"

#include <unordered_map>

namespace norv::SVGPaletteScanner {

std::vector<PaletteRaw> scan(std::string_view svg)
{
    using namespace PaintPlaces;
    // Every use in document order with what it needs to paint; whether color, flood-color
    // and lighting-color paint is known only once the whole document is read.
    struct Use {
        std::string color;
        Role role;
        Condition condition;
    };
    std::vector<Use> uses;
    Reach reach;
    auto take = [&](std::string_view property, std::string_view value, Condition condition) {
        notePlace(reach, property, value);
        if (condition == Condition::never)
            return;
        if (auto color = CanonHex::canonical(value))
            uses.push_back({std::move(*color), *roleOf(property), condition});
    };
    readDocument(
        svg,
        [&](std::string_view local, const std::vector<SVGAttribute>& attributes) {
            noteKind(reach, local);
            forEachPlace(local, attributes, [&](const Place& p) {
                // Editors leave stop-color in the style of shapes, where it paints nothing.
                if (p.declaration && p.property == "stop-color" && local != "stop")
                    return;
                take(p.property, p.value, p.condition);
            });
        },
        [&](std::string_view sheet) {
            forEachSheetPlace(sheet, [&](const SheetPlace& p) { take(p.property, p.value, p.condition); });
        });

    // Records in order of first use, so the result needs no sort.
    std::vector<PaletteRaw> records;
    std::unordered_map<std::string, std::size_t> indexOf;
    std::int64_t position = 0;
    for (Use& use : uses) {
        if (!holds(use.condition, reach))
            continue;
        auto [it, inserted] = indexOf.try_emplace(use.color, records.size());
        if (inserted) {
            PaletteRaw fresh;
            fresh.color = std::move(use.color);
            fresh.firstOrder = position;
            records.push_back(std::move(fresh));
        }
        PaletteRaw& record = records[it->second];
        switch (use.role) {
        case Role::fill: ++record.fill; break;
        case Role::stroke: ++record.stroke; break;
        case Role::stop: ++record.stop; break;
        case Role::other: ++record.other; break;
        }
        ++record.count;
        ++position;
    }
    return records;
}

} // namespace norv::SVGPaletteScanner
