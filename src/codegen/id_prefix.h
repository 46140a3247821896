#pragma once
// The one rule by which every component target turns an instance's idPrefix into the start
// of its element ids. Any string is taken, and the encoding is injective: two different
// prefixes never give the same ids (nor ids equal but for case), and every result is a valid
// id, url(#…) reference and CSS selector without escaping.
#include <string>
#include <string_view>

namespace norv::IdPrefix {

// The prefix as an id part: lower-case ASCII letters kept, ASCII digits kept after the
// first character, every other character (a code point, upper-case letters included) written
// as "_" + its lower-case hex + "_", so "_" itself and "-" are escaped, the part never holds
// the "-" that separates it from an icon's own id, and two parts differ even compared
// without case (as a page without a doctype compares id selectors). Invalid UTF-8 bytes
// count as U+FFFD.
std::string encoded(std::string_view utf8);

// The id part of an instance without a prefix (empty or absent): "_" and its framework id
// encoded; never the part of any given prefix, which never starts with "__".
std::string automatic(std::string_view frameworkId);

// TypeScript statements (each line starting with `indent`) that declare `uid` as the
// instance's id part from the variables `idPrefix` (string | undefined) and `autoId`
// (string), by the rules above; they also declare `idPart`.
std::string tsDeclarations(std::string_view indent);

} // namespace norv::IdPrefix
