#pragma once
// The style sheets of SVG files as a browser reads them: rules with selector lists (type,
// universal, class, id and attribute selectors, the structural pseudo-classes and :not(),
// joined by descendant, child and sibling combinators), their specificity and order, and
// declarations with their importance. Media rules for all media or screens count; other
// at-rules (media queries with features, imports, font faces) are passed over.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norv {

class SVGElement;

struct CSSStylesheet {
    // (ids, classes attributes and pseudo-classes, types), compared in that order.
    using Specificity = std::array<int, 3>;

    struct Declaration {
        std::string property; // lower case (custom properties as written)
        std::string value;    // trimmed, without its importance
        bool important = false;
        bool operator==(const Declaration&) const = default;
    };

    // One compound selector: what a single element must be.
    struct Compound {
        struct Attribute {
            std::string name;
            char op = 0; // 0: present; '=', '~', '|', '^', '$', '*': the operator before "="
            std::string value;
            bool ignoreCase = false;
            bool operator==(const Attribute&) const = default;
        };
        enum class Pseudo : unsigned char {
            root, empty, firstChild, lastChild, onlyChild, firstOfType, lastOfType, onlyOfType,
            nthChild, nthLastChild, nthOfType, nthLastOfType,
            never, // a state no drawing is in (:hover, :focus…) or a pseudo-element
        };
        struct PseudoClass {
            Pseudo kind = Pseudo::never;
            int a = 0, b = 0; // an+b of the nth forms
            bool operator==(const PseudoClass&) const = default;
        };
        std::string type; // element name; empty for any
        std::vector<std::string> ids;
        std::vector<std::string> classes;
        std::vector<Attribute> attributes;
        std::vector<PseudoClass> pseudoClasses;
        std::vector<Compound> negations; // :not(...), each must not match
        bool operator==(const Compound&) const = default;
    };

    // Compounds from the leftmost to the subject, and the combinator before each but the
    // first: ' ' (descendant), '>' (child), '+' (next sibling), '~' (later sibling).
    struct Selector {
        std::vector<Compound> compounds;
        std::vector<char> combinators;
        Specificity specificity{};
        bool operator==(const Selector&) const = default;
    };

    struct Rule {
        std::vector<Selector> selectors;
        std::vector<Declaration> declarations; // in order; later ones of a property win at equal importance
        bool operator==(const Rule&) const = default;
    };

    std::vector<Rule> rules;

    static CSSStylesheet empty() { return {}; }
    // The rules of every style element at or below root, texts joined in document order.
    static CSSStylesheet gather(const SVGElement& root);
    // The rules of one style sheet text, as a browser recovers from errors: a rule whose
    // selector list it cannot read is dropped whole, a declaration it cannot read alone, and
    // the end of the text closes what is open.
    static CSSStylesheet parse(std::string_view text);
    // The declarations of a style attribute, in order.
    static std::vector<Declaration> parseDeclarations(std::string_view text);
    // Calls each with every class name of a class attribute, in order (white space separated).
    template <typename Each> static void forEachClass(std::string_view classes, Each&& each);
};

// The elements of one document with their parents and places, for selectors that look at
// an element's surroundings, and the sheet's rules indexed by what their subjects need.
class CSSMatcher {
public:
    CSSMatcher(const CSSStylesheet& sheet, const SVGElement& root);
    ~CSSMatcher();
    CSSMatcher(const CSSMatcher&) = delete;
    CSSMatcher& operator=(const CSSMatcher&) = delete;

    struct Match {
        const CSSStylesheet::Declaration* declaration;
        CSSStylesheet::Specificity specificity;
        std::size_t order; // the rule's place in the sheet
    };
    // Calls each(match) for every declaration of every rule matching the element (an element
    // outside the document matches as a root would), in no particular order.
    void forEachMatch(const SVGElement& element, const std::function<void(const Match&)>& each) const;
    // Whether the sheet has any rule.
    bool empty() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

template <typename Each> void CSSStylesheet::forEachClass(std::string_view s, Each&& each)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i]))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && !isSpace(s[i]))
            ++i;
        if (i > start)
            each(s.substr(start, i - start));
    }
}

} // namespace norv
