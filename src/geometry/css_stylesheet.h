#pragma once
// The simple style sheets of icon files: tag, id and class selectors, last rule wins.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

class SVGElement;

struct CSSStylesheet {
    struct Rule {
        struct Selector {
            enum class Kind : unsigned char { tag, id, klass };
            Kind kind = Kind::tag;
            std::string text;
            bool operator==(const Selector&) const = default;
            static Selector tag(std::string t) { return {Kind::tag, std::move(t)}; }
            static Selector id(std::string t) { return {Kind::id, std::move(t)}; }
            static Selector klass(std::string t) { return {Kind::klass, std::move(t)}; }
        };
        std::vector<Selector> selectors;
        std::map<std::string, std::string> declarations;
        bool operator==(const Rule&) const = default;
    };

    std::vector<Rule> rules;

    static CSSStylesheet empty() { return {}; }
    // The rules of every style element at or below root, texts joined in document order.
    static CSSStylesheet gather(const SVGElement& root);
    // The rules of one style sheet text; unreadable text ends the sheet.
    static CSSStylesheet parse(std::string_view text);
    // The declarations that apply to element; for each property the last applying rule wins.
    std::map<std::string, std::string> declarations(const SVGElement& element) const;
    // Calls each with every class name of a class attribute, in order (space or tab separated).
    template <typename Each> static void forEachClass(std::string_view classes, Each&& each);
};

template <typename Each> void CSSStylesheet::forEachClass(std::string_view s, Each&& each)
{
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start)
            each(s.substr(start, i - start));
    }
}

} // namespace norv

// Selectors hash by case and text, like their equality.
template <>
struct std::hash<norv::CSSStylesheet::Rule::Selector> {
    std::size_t operator()(const norv::CSSStylesheet::Rule::Selector& s) const noexcept
    {
        return std::hash<std::string>{}(s.text) * 31 + static_cast<std::size_t>(s.kind);
    }
};
