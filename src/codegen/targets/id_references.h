#pragma once
// Where an icon's attribute values and style sheets name the ids the icon defines. Ids are
// global to a page, so the web targets give each one a prefix of the instance or the icon,
// and every place that names it the same prefix.
#include "document/svg_document.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace norv::IdReferences {

// The non-empty ids the element and its descendants define.
std::set<std::string> definedIds(const SVGElement& root);

// Whether the attribute holds ids separated by white space (aria-labelledby and the like).
bool isIdList(std::string_view name);

// Finds where the ids of one set begin in values, by the way each value names them.
class References {
public:
    explicit References(std::set<std::string> ids) : ids_(std::move(ids)) {}
    bool any() const { return !ids_.empty(); }

    // The places in the value of the attribute (SVG name) where a known id begins, sorted:
    // 0 for "id" itself, "#id" links, id lists, animation timing, url(#id) anywhere else.
    std::vector<std::size_t> inAttribute(std::string_view name, std::string_view value) const;
    // The places in a style sheet: "#id" selectors outside declaration blocks, url(#id)
    // inside them.
    std::vector<std::size_t> inSheet(std::string_view text) const;

private:
    void urls(std::string_view value, std::vector<std::size_t>& cuts) const;
    void url(std::string_view value, std::size_t at, std::vector<std::size_t>& cuts) const;
    void link(std::string_view value, std::vector<std::size_t>& cuts) const;
    void list(std::string_view value, std::vector<std::size_t>& cuts) const;
    void timing(std::string_view value, std::vector<std::size_t>& cuts) const;
    template <typename Part>
    void known(std::string_view value, std::size_t start, std::vector<std::size_t>& cuts, Part part) const;

    std::set<std::string> ids_;
};

// The text with `prefix` put in at each cut (sorted places from References).
std::string prefixedAt(std::string_view text, const std::vector<std::size_t>& cuts, std::string_view prefix);

} // namespace norv::IdReferences
