#pragma once
// Documents whose links and url() values sit on the URL parser's turning points: characters
// of every class a parser strips, removes or keeps (spaces, tabs and line breaks, DEL, C1
// controls, no-break and other Unicode spaces, invisible format characters, percent escapes,
// path and query delimiters) before "#", between "#" and the id and after it, written as they
// are or as character references, in every place a page reads a link or url() (links of
// elements that name an element and of elements that fetch; properties that reference and
// properties that fetch; presentation attributes, style attributes, sheets, animation values
// and custom properties). C0 controls other than tab and line breaks cannot stand in an XML
// document, written or referenced, so they do not appear.
#include <cstdint>
#include <string>
#include <vector>

namespace norv::test {

struct FragmentCase {
    std::string label;
    std::string place; // where the value stands ("image href", "fill in a sheet"…)
    std::string svg;
    bool link = false;          // the value is an href (a URL as it stands), not CSS
    bool fetchingPlace = false; // a page fetches whatever the place names, a fragment too
    // The value names the icon's element "a" in a place that references, in a form every
    // reader takes for a fragment: an output must keep a reference there.
    bool keepable = false;
    // Whether the value is the plain "#a", with nothing around it.
    bool plain = false;
};

// Case `index` of the series `seed`: the same on every machine.
FragmentCase fragmentCase(std::uint32_t seed, std::uint32_t index);

// Every place once with the plain "#a", then `count` cases of the series `seed`.
std::vector<FragmentCase> fragmentCases(std::uint32_t seed, std::uint32_t count);

} // namespace norv::test
