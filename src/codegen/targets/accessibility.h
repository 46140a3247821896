#pragma once
// What assistive technology and page scripts read of an icon (role, aria-*, data-*, title,
// desc, tabindex, lang and focusable), for the web targets that draw its flattened shapes:
// they can carry it on their root only, and name what they leave out.
#include "codegen/codegen_model.h"
#include "document/svg_document.h"

#include <string>
#include <vector>

namespace norv::WebSupport {

struct IconAccessibility {
    // A title or desc child of the root, with text.
    struct Text {
        std::string element; // "title" or "desc"
        std::string text;    // trimmed
        std::string id;      // empty when it has none
    };
    std::vector<SVGAttribute> root; // role, aria-*, data-*, tabindex, lang, xml:lang of the root, in source order
    std::vector<Text> texts;        // the root's own title and desc children, in order
    std::vector<CodegenLoss> inner; // the same on or inside other elements, counted by name
    // The same that the allow-list copy left out anywhere (a value holding a script link,
    // focusable, which is no SVG attribute), and text it dropped, as the copy names them.
    std::vector<CodegenLoss> removed;

    // The index in `texts` of the one with this id, or -1.
    int textWithId(std::string_view id) const;
};

// Read from the icon's allow-list copy, so names are lower-cased and values that hold a
// script link are gone (named in `removed`); an empty title or desc holds nothing to keep.
IconAccessibility iconAccessibility(const SVGDocument& document);
// The same of a job's document, read from its allow-list copy (SVGSanitizer::copyOf): the
// one the engine made for every target, when it did. Empty for a job without a root.
IconAccessibility iconAccessibility(const CodegenJob& job);

// The ids of a white-space separated list, in order.
std::vector<std::string> idList(std::string_view value);

// Adds `count` to the loss of that name and reason, or a new loss at the end.
void addLoss(std::vector<CodegenLoss>& losses, std::string what, CodegenLoss::Reason reason, std::size_t count = 1);

} // namespace norv::WebSupport
