#pragma once
// The style of a document's elements as a browser cascades it: presentation attributes
// first, then the rules of its style sheets by specificity and order, then the style
// attribute, then !important rules and !important style declarations; a declaration whose
// value is no value of its property is passed over, as a browser drops it. Also what the
// cascade needs to know of the tree: each element's parent, and which elements are SVG
// (their namespace resolved through xmlns declarations and a doctype's defaults).
#include "geometry/css_stylesheet.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

class StyleCascade {
public:
    // Whether a value is one of a property's values (its keywords, lengths, colours...).
    using Validator = bool (*)(std::string_view value);

    // Over the document whose root is `root`, with the doctype's attribute defaults (xmlns
    // among them) when one is given.
    explicit StyleCascade(const SVGElement& root, std::optional<std::string> doctype = std::nullopt);
    ~StyleCascade();
    StyleCascade(const StyleCascade&) = delete;
    StyleCascade& operator=(const StyleCascade&) = delete;

    // The element's local name when it is an SVG element; empty for an element of another
    // namespace or one inside such an element, which a browser draws neither of. An element
    // outside the document counts as SVG.
    std::string_view svgName(const SVGElement& element) const;
    // The element's parent in the document, or nullptr.
    const SVGElement* parent(const SVGElement& element) const;
    // The value of `property` that wins on the element, trimmed; nullopt when nothing
    // declares it (it is inherited or takes its initial value). `valid` refuses a value.
    std::optional<std::string> declared(const SVGElement& element, std::string_view property,
                                        Validator valid = nullptr) const;
    // The same for several properties in one pass over the rules: values[k] for names[k].
    void declared(const SVGElement& element, std::span<const std::string_view> names,
                  std::span<const Validator> valid, std::span<std::optional<std::string>> values) const;
    // Whether the document has style sheet rules at all.
    bool hasRules() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace norv
