#include "codegen/identifier.h"

#include <gtest/gtest.h>

#include <set>

namespace norv {
namespace {

using Words = std::vector<std::string>;

TEST(Identifier, Tokens)
{
    struct Case {
        const char* name;
        Words words;
    } cases[] = {
        {"arrow-left.svg", {"arrow", "left"}},
        {"chevronLeft", {"chevron", "left"}},
        {"abcDEF", {"abc", "def"}},
        {"ABCdef", {"abcdef"}},
        {"beta2Icon", {"beta", "2", "icon"}},
        {"icon24px", {"icon", "24", "px"}},
        {"2fa", {"2", "fa"}},
        {"logo.dark", {"logo"}},
        {"a.b.c", {"a", "b"}},
        {"", {}},
        {"___", {}},
        {".svg", {}},
        {"  Hello  World!!", {"hello", "world"}},
        {"Ärger-Öl", {"ärger", "öl"}},
        {"straßeNeu", {"straße", "neu"}},
        {"e\xCC\x81tude", {"e\xCC\x81tude"}},           // combining accent stays in its word
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}},
        {"icon\xD9\xA3", {"icon", "\xD9\xA3"}},          // Arabic-Indic digit three is a number
        {"star\xE2\x98\x85" "fill", {"star", "fill"}},   // a symbol separates
        {"bad\xFF" "byte", {"bad", "byte"}},             // invalid UTF-8 acts as a separator
    };
    for (const auto& c : cases)
        EXPECT_EQ(Identifier::tokens(c.name), c.words) << c.name;
}

TEST(Identifier, Casings)
{
    struct Case {
        const char* name;
        const char* camel;
        const char* pascal;
        const char* snake;
        const char* kebab;
    } cases[] = {
        {"arrow-left.svg", "arrowLeft", "ArrowLeft", "arrow_left", "arrow-left"},
        {"beta2Icon", "beta2Icon", "Beta2Icon", "beta_2_icon", "beta-2-icon"},
        {"2fa", "_2Fa", "_2Fa", "2_fa", "2-fa"},
        {"", "_", "_", "_", "_"},
        {"___", "_", "_", "_", "_"},
        {".svg", "_", "_", "_", "_"},
        {"HOME", "home", "Home", "home", "home"},
        {"\xC3\xA4pfel birne", "\xC3\xA4pfelBirne", "\xC3\x84pfelBirne", "\xC3\xA4pfel_birne",
         "\xC3\xA4pfel-birne"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Identifier::camelCase(c.name), c.camel) << c.name;
        EXPECT_EQ(Identifier::pascalCase(c.name), c.pascal) << c.name;
        EXPECT_EQ(Identifier::snakeCase(c.name), c.snake) << c.name;
        EXPECT_EQ(Identifier::kebabCase(c.name), c.kebab) << c.name;
    }
}

TEST(Identifier, ReservedWords)
{
    EXPECT_EQ(Identifier::swiftReserved().size(), 54u);
    EXPECT_EQ(Identifier::tsReserved().size(), 59u);
    EXPECT_EQ(Identifier::sanitized("class", Identifier::swiftReserved()), "class_");
    EXPECT_EQ(Identifier::sanitized("Class", Identifier::swiftReserved()), "Class");
    EXPECT_EQ(Identifier::sanitized("Self", Identifier::swiftReserved()), "Self_");
    EXPECT_EQ(Identifier::sanitized("type", Identifier::tsReserved()), "type_");
    EXPECT_EQ(Identifier::sanitized("type", Identifier::swiftReserved()), "type");
}

TEST(Identifier, UniquedKeepsOrderAndNeverRepeats)
{
    struct Case {
        Words in;
        Words out;
    } cases[] = {
        {{"home", "home", "home"}, {"home", "home_2", "home_3"}},
        {{"a", "b", "a"}, {"a", "b", "a_2"}},
        {{"icon", "icon", "icon_2"}, {"icon", "icon_3", "icon_2"}},
        {{"icon_2", "icon", "icon"}, {"icon_2", "icon", "icon_3"}},
        {{"x", "x_2", "x", "x"}, {"x", "x_2", "x_3", "x_4"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const auto result = Identifier::uniqued(c.in);
        EXPECT_EQ(result, c.out);
        EXPECT_EQ(std::set<std::string>(result.begin(), result.end()).size(), result.size());
    }
}

} // namespace
} // namespace norv
