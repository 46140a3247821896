/*
 * Works out which value the style sheets give one property of one element. sheetValue walks the
 * sheets in order; for each top-level rule, bestMatch splits the selector list at its commas and
 * matches tests each piece against the element, giving a specificity or nothing. That specificity,
 * paired with the important flag, ranks a declaration against the winner so far, so the order of
 * the sheets passed in settles ties. sheetsOf collects a document's sheet texts in the form
 * sheetValue takes.
 */
#include "document/sheet_cascade.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "document/css_reader.h"
#include "document/paint_places.h"
#include "document/xml_text.h"

namespace norv::SheetCascade {

namespace {

using Specificity = std::array<int, 3>; // ids, classes, types

// The specificity of a compound selector when it matches the element.
std::optional<Specificity> matches(std::string_view selector, const Element& element)
{
    selector = trimXmlSpace(selector);
    if (selector.empty())
        return std::nullopt;
    Specificity specificity{0, 0, 0};
    std::size_t at = 0;
    const auto nameEnd = [&](std::size_t from) {
        while (from < selector.size() && selector[from] != '.' && selector[from] != '#')
            ++from;
        return from;
    };
    // Anything beyond types, classes and ids (combinators, pseudo-classes, attribute tests,
    // namespaces, escapes) is left unmatched rather than guessed at.
    if (selector.find_first_of(" \t\n\r\f>+~:[]()|\\") != std::string_view::npos ||
        selector.find('*', 1) != std::string_view::npos)
        return std::nullopt;
    // "*" is stepped over without adding weight, so "*.a" and ".a" both come to {0, 1, 0}.
    if (selector.front() == '*') {
        at = 1;
    } else if (selector.front() != '.' && selector.front() != '#') {
        at = nameEnd(0);
        if (selector.substr(0, at) != element.localName)
            return std::nullopt;
        specificity[2] = 1;
    }
    // Each turn takes one class or id, up to the next "." or "#". For rect.a.b#c the type ends at
    // 4, then .a, .b and #c bring the result to {1, 2, 1}; a single miss rejects the whole
    // compound.
    while (at < selector.size()) {
        const char kind = selector[at];
        const std::size_t end = nameEnd(at + 1);
        const std::string_view name = selector.substr(at + 1, end - at - 1);
        if (name.empty())
            return std::nullopt;
        if (kind == '.') {
            const auto classes = xmlSpaceWords(element.classes);
            if (std::find(classes.begin(), classes.end(), name) == classes.end())
                return std::nullopt;
            ++specificity[1];
        } else {
            if (name != element.id)
                return std::nullopt;
            ++specificity[0];
        }
        at = end;
    }
    return specificity;
}

// The highest specificity among the rule's selectors that match the element.
std::optional<Specificity> bestMatch(std::string_view selectorList, const Element& element)
{
    std::optional<Specificity> best;
    std::size_t at = 0;
    // With "<=" an empty piece after a trailing comma is still tried, and matches turns it down.
    // Once no comma is left, at becomes size + 1 and the loop ends.
    while (at <= selectorList.size()) {
        std::size_t comma = selectorList.find(',', at);
        if (comma == std::string_view::npos)
            comma = selectorList.size();
        // Arrays compare from the left, so one id {1, 0, 0} outranks twelve classes {0, 12, 0}. A
        // piece that fails leaves the rest of the list in play.
        if (const auto found = matches(selectorList.substr(at, comma - at), element); found && (!best || *found > *best))
            best = found;
        at = comma + 1;
    }
    return best;
}

} // namespace

std::optional<std::string> sheetValue(const std::vector<std::string>& sheets, const Element& element,
                                      std::string_view property)
{
    std::optional<std::string> value;
    std::tuple<bool, Specificity> winner{};
    for (const std::string& sheet : sheets) {
        for (const CSSReader::Rule& rule : CSSReader::rules(sheet)) {
            if (rule.depth != 0)
                continue;
            const std::string_view selectors(sheet.data() + rule.selectorBegin, rule.selectorEnd - rule.selectorBegin);
            // Parentheses may hold commas of their own: such a list is not taken apart.
            if (selectors.find('(') != std::string_view::npos)
                continue;
            const auto specificity = bestMatch(selectors, element);
            if (!specificity)
                continue;
            for (const CSSReader::Declaration& d : CSSReader::effective(sheet, rule.declarations)) {
                if (CSSReader::propertyName(sheet, d) != property)
                    continue;
                // Later rules come later: of equal weight the later one wins.
                const std::tuple<bool, Specificity> weight{d.important, *specificity};
                // The flag is compared before the specificity, so an important {0, 0, 1} beats a
                // plain {1, 0, 0}. With ">" instead of ">=", the earlier of two equals would win.
                if (!value || weight >= winner) {
                    winner = weight;
                    value = sheet.substr(d.valueBegin, d.valueEnd - d.valueBegin);
                }
            }
        }
    }
    return value;
}

std::vector<std::string> sheetsOf(std::string_view svg)
{
    std::vector<std::string> sheets;
    // Elements are passed over; each sheet is copied into its own string, so the result does not
    // depend on svg staying alive.
    PaintPlaces::readDocument(
        svg, [](std::string_view, const std::vector<SVGAttribute>&) {},
        [&](std::string_view sheet) { sheets.emplace_back(sheet); });
    return sheets;
}

} // namespace norv::SheetCascade
