#pragma once
// CSS read as browsers cut it: declaration lists (a style attribute's text, a rule's block)
// and style sheets (rules, nested in conditional group rules and keyframes too), with where
// each property name and value stands, so that a caller can rewrite one value and keep every
// other character. Comments, strings, brackets and "!important" are respected; nothing is
// validated beyond the shape of a declaration.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace norv::CSSReader {

// One "name: value" of a declaration list. Offsets index the text that was read.
struct Declaration {
    std::size_t nameBegin = 0;
    std::size_t nameEnd = 0;
    // The value without the blanks and comments around it and without its "!important".
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    bool important = false;

    bool operator==(const Declaration&) const = default;
};

// One rule with a declaration block: a style rule, or a keyframe ("from", "50%").
struct Rule {
    std::size_t selectorBegin = 0; // the prelude, without blanks and comments around it
    std::size_t selectorEnd = 0;
    int depth = 0; // 0 at the top of the sheet; 1 inside one @media, @supports, @keyframes...
    std::vector<Declaration> declarations;
};

// The declarations of a declaration list, in order, offsets into `list`. Pieces between
// semicolons that are no declaration (no colon, no name, a name with blanks in it) are
// passed over.
std::vector<Declaration> declarations(std::string_view list);

// Every rule with a declaration block, in order of their blocks, offsets into `sheet`.
// Blocks of other at-rules (@font-face, @page...) and statements (@import) are passed over;
// a block left open at the end closes there, as browsers close it.
std::vector<Rule> rules(std::string_view sheet);

// The declarations of one block that take effect: for each property (ASCII case-insensitive)
// the last important one, else the last one. In their order within the block.
std::vector<Declaration> effective(std::string_view text, const std::vector<Declaration>& declarations);

// The property name of a declaration, lower-cased (ASCII).
std::string propertyName(std::string_view text, const Declaration& declaration);

} // namespace norv::CSSReader
