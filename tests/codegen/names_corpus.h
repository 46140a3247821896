#pragma once
// Names users give icons and tokens that are awkward in some target language: keywords,
// members every object or widget inherits, framework and global type names, device file
// names, dotted names, symbols and emoji only, joiners and combining marks, case twins.
#include <string>
#include <vector>

namespace norv::test {

// The corpus, each name once.
const std::vector<std::string>& awkwardNames();

} // namespace norv::test
