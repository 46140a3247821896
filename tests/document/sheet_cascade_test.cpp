// What a document's sheets give one property of one element: the rules that match it by
// type, classes and id, the winner by importance, specificity and order, and the selectors
// left unmatched rather than guessed at.
#include "document/sheet_cascade.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(SheetCascade, TheDeclarationThatTakesEffect)
{
    // Each row is one call to sheetValue: the texts of the sheets in document order, the element,
    // and the property asked for. A row may pass several sheets or put several rules in one sheet.
    struct Case {
        const char* name;
        std::vector<std::string> sheets;
        SheetCascade::Element element;
        const char* property;
        const char* value; // "-": none
    };
    // The fields are type, id and class attribute. The empty id means no "#" selector can match,
    // so rows that test ids spell out their own element.
    const SheetCascade::Element st0{"path", "", "st0"};
    // Rows that test weight put the expected winner first, so order alone would pick the loser:
    // path.st0 counts one class and one type, .st0 only one class, and red wins although blue
    // comes later.
    const Case cases[] = {
        {"a class rule, as Illustrator writes it", {"\n\t.st0{fill:#E33333;}\n"}, st0, "fill", "#E33333"},
        {"another property", {".st0{fill:#E33333;}"}, st0, "stroke", "-"},
        {"another class", {".st1{fill:red}"}, st0, "fill", "-"},
        {"one class of several", {".st1{fill:red}"}, {"path", "", " st0  st1 "}, "fill", "red"},
        {"a class name inside another is not it", {".st{fill:red}"}, st0, "fill", "-"},
        {"the later rule of equal weight", {".st0{fill:red}", ".st0{fill:blue}"}, st0, "fill", "blue"},
        {"the more specific rule, whatever the order", {"path.st0{fill:red} .st0{fill:blue}"}, st0, "fill", "red"},
        {"an id beats classes", {"#p{fill:red} .st0.st1{fill:blue}"}, {"path", "p", "st0 st1"}, "fill", "red"},
        {"important beats specific", {".st0{fill:red!important} #p.st0{fill:blue}"}, {"path", "p", "st0"}, "fill", "red"},
        {"a selector list matches by its best member", {"rect, .st0 {stroke:#123}"}, st0, "stroke", "#123"},
        {"type and universal", {"* {fill:red} path{fill:blue}"}, st0, "fill", "blue"},
        {"another type", {"circle{fill:red}"}, st0, "fill", "-"},
        {"a descendant selector is not guessed at", {"g .st0{fill:red}"}, st0, "fill", "-"},
        {"nor a pseudo-class", {".st0:hover{fill:red}"}, st0, "fill", "-"},
        {"nor an attribute test", {"[class=st0]{fill:red}"}, st0, "fill", "-"},
        {"a rule inside @media is not counted", {"@media print{.st0{fill:red}}"}, st0, "fill", "-"},
        {"the last declaration of a block", {".st0{fill:red;fill:green}"}, st0, "fill", "green"},
    };
    for (const Case& c : cases) {
        const auto value = SheetCascade::sheetValue(c.sheets, c.element, c.property);
        // A missing value is folded into "-", so one comparison covers both outcomes.
        EXPECT_EQ(value.value_or("-"), c.value) << c.name;
    }
}

TEST(SheetCascade, SheetsOfADocument)
{
    // The two literals join into one document with three style elements: one without a type, one
    // text/css and one of another type, which must be left out.
    const auto sheets = SheetCascade::sheetsOf(
        R"(<svg xmlns="http://www.w3.org/2000/svg"><style><![CDATA[.a{fill:red}]]></style><g/>)"
        R"(<style type="text/css">.b{fill:blue}</style><style type="text/other">.c{}</style></svg>)");
    // The whole vector is compared, so order counts too: between rules of equal weight the later
    // sheet wins.
    EXPECT_EQ(sheets, (std::vector<std::string>{".a{fill:red}", ".b{fill:blue}"}));
}

} // namespace
} // namespace norv
