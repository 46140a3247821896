#pragma once
// Names of generated code: an icon's base name split into words and re-cased for each
// language, language keywords escaped, repeated names made distinct. Words are found by
// Unicode rules (grapheme clusters, letter, number and case properties), not ASCII.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace norv::Identifier {

// Swift keywords that cannot be bare identifiers (54 words, case-sensitive).
const std::set<std::string, std::less<>>& swiftReserved();
// TypeScript keywords and reserved type names (59 words, case-sensitive).
const std::set<std::string, std::less<>>& tsReserved();

// The lower-case words of a name: a file extension dropped, split at characters that are
// neither letters nor numbers, at lower-to-upper case changes and between numbers and
// other characters ("icon24px" gives icon, 24, px).
std::vector<std::string> tokens(std::string_view name);

// Words joined in each casing; "_" for a name without words, and camel and Pascal case
// put "_" in front of a leading number.
std::string camelCase(std::string_view name);
std::string pascalCase(std::string_view name);
std::string snakeCase(std::string_view name);
std::string kebabCase(std::string_view name);

// The identifier with "_" appended when it is one of the reserved words.
std::string sanitized(std::string_view identifier, const std::set<std::string, std::less<>>& reserved);

// The names in order, later repeats given "_2", "_3"…; a suffixed name never equals any
// other name of the result, so the result holds no duplicates.
std::vector<std::string> uniqued(const std::vector<std::string>& names);

} // namespace norv::Identifier
