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

// The class names the class selectors of the element's style sheets (at or below it) select,
// in ASCII lower case: a page without a doctype matches class selectors without case.
std::set<std::string> sheetClasses(const SVGElement& root);

// Finds where the ids of one set, and the class names a sheet styles, begin in values, by
// the way each value names them. Class names are global to a page as ids are: the class
// selectors of an icon's own sheet would style another icon's elements.
class References {
public:
    explicit References(std::set<std::string> ids, std::set<std::string> classes = {})
        : ids_(std::move(ids)), classes_(std::move(classes)) {}
    // The ids the element and its descendants define and the classes their sheets select.
    static References of(const SVGElement& root) { return References(definedIds(root), sheetClasses(root)); }
    bool any() const { return !ids_.empty() || !classes_.empty(); }

    // The places in the value of the attribute (SVG name) where a known id begins, sorted:
    // 0 for "id" itself, "#id" links, id lists, animation timing, url(#id) anywhere else; in
    // "class", each class name a sheet selects (compared without ASCII case).
    std::vector<std::size_t> inAttribute(std::string_view name, std::string_view value) const;
    // The places in a style sheet: "#id" selectors and every class selector's name outside
    // declaration blocks (strings, comments and at-rule preludes excepted), url(#id) inside
    // them.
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
    std::set<std::string> classes_;
};

// The text with `prefix` put in at each cut (sorted places from References).
std::string prefixedAt(std::string_view text, const std::vector<std::size_t>& cuts, std::string_view prefix);

} // namespace norv::IdReferences
