#pragma once
// What each target keeps of the attributes that say what an icon is rather than how it is
// drawn (role, aria-*, title, desc, data-*, tabindex, lang, focusable, custom properties,
// ids): kept in the target's own form, resolved into the drawing, or named as lost in a
// warning. Nothing of them is left out in silence.
#include "codegen/codegen_model.h"
#include "document/svg_document.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace norv::AttributeFamilies {

enum class Family : std::uint8_t { role, aria, title, desc, data, tabindex, lang, focusable, customProperty, id };

enum class Keeping : std::uint8_t {
    kept,     // in the target's own form (an attribute, a prop, a label)
    resolved, // drawn: what it names (ids) or stands for (custom properties) is in the drawing
    named,    // left out, and a warning of the run names it
    noIcon,   // the target writes no icon (design tokens)
};

// What a target does with a family on the root element and on the elements below it.
struct Entry {
    Keeping root;
    Keeping inner;
};

// Every family in declaration order.
const std::array<Family, 10>& all();
// "role", "aria-*", "title", "desc", "data-*", "tabindex", "lang", "focusable",
// "custom property", "id".
std::string_view name(Family family);

// The family of an attribute (its name as written, aria-* and data-* in any case): role,
// aria-*, data-*, tabindex, lang and xml:lang, focusable, id; nullopt for any other. title
// and desc are elements, custom properties declarations.
std::optional<Family> ofAttribute(std::string_view attribute);

// The table: what the target does with the family.
Entry keeping(CodegenTargetKind target, Family family);

// Whether the run names the target's losses of the families from the table (the targets
// that draw in a language of their own and keep none of them); the other targets name their
// own losses as they write.
bool runNamesLosses(CodegenTargetKind target);

// What a target that keeps none of the families loses of them in the document: each
// attribute by name (aria-* and data-* in lower case) and each title and desc with text,
// counted, as unsupported.
std::vector<CodegenLoss> unkeptLosses(const SVGDocument& document);

} // namespace norv::AttributeFamilies
