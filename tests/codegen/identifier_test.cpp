/*
 * Pins how Identifier splits free text into words, joins words into names, and keeps those names
 * legal and distinct. Each table pairs a raw name with the exact result, so a changed rule shows
 * up in the row that depends on it. Two splitters are covered: tokens, which treats a symbol as a
 * gap, and codeTokens, which takes a charset and can spell a lone symbol out in words. The
 * remaining tests cover reserved words, which gain a trailing underscore, and lists where repeated
 * names gain numbers. The tests share no state, so their order does not matter.
 */
#include "codegen/identifier.h"

#include <gtest/gtest.h>

#include <set>

namespace norv {
namespace {

using Words = std::vector<std::string>;

TEST(Identifier, Tokens)
{
    // The last dot and what follows it are dropped as an extension: a.b.c leaves a and b, and .svg
    // leaves nothing. A capital opens a word after a lower-case letter or a digit, so abcDEF gives
    // two words but ABCdef only one. Some literals are written in two adjacent pieces because a
    // hex escape swallows every hex digit after it: the f of fill would otherwise join the byte
    // before it.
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
    // Camel and Pascal case put an underscore before a leading digit, giving _2Fa, while snake and
    // kebab leave 2_fa and 2-fa as they are, so those two are not identifiers by themselves. Input
    // without any word gives a single underscore in all four casings, never an empty string.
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
    // The sizes are pinned so that no word enters or leaves a reserved list unnoticed; a
    // deliberate change to a list has to update its number here.
    EXPECT_EQ(Identifier::swiftReserved().size(), 71u);
    EXPECT_EQ(Identifier::sanitized("await", Identifier::swiftReserved()), "await_");
    EXPECT_EQ(Identifier::tsReserved().size(), 59u);
    EXPECT_EQ(Identifier::sanitized("class", Identifier::swiftReserved()), "class_");
    // Matching respects case: class is reserved and Class is not, while Self is on the Swift list
    // in its own right. The list passed in decides, as the two rows for type show.
    EXPECT_EQ(Identifier::sanitized("Class", Identifier::swiftReserved()), "Class");
    EXPECT_EQ(Identifier::sanitized("Self", Identifier::swiftReserved()), "Self_");
    EXPECT_EQ(Identifier::sanitized("type", Identifier::tsReserved()), "type_");
    EXPECT_EQ(Identifier::sanitized("type", Identifier::swiftReserved()), "type");
}

TEST(Identifier, UniquedKeepsOrderAndNeverRepeats)
{
    // The first holder of a name keeps it, and a generated number must avoid names that come later
    // too. For icon, icon, icon_2 the second icon skips icon_2, which the third entry already
    // holds, and becomes icon_3.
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

namespace norv {
namespace {

TEST(Identifier, CodeTokens)
{
    using Words = std::vector<std::string>;
    // A character with a numeric value yields its digits: circled ten gives the one word 10, and
    // one half reads as 0.5, whose point splits it into 0 and 5. The charset decides what stays of
    // a letter: é survives under unicode and becomes e under ascii.
    struct Case {
        const char* name;
        Identifier::Charset charset;
        Words words;
    } cases[] = {
        {"x\xC2\xB2", Identifier::Charset::unicode, {"x", "2"}},                 // superscript two
        {"H\xE2\x82\x82O", Identifier::Charset::unicode, {"h", "2", "o"}},       // subscript two
        {"\xE2\x91\xA0-\xE2\x91\xA9", Identifier::Charset::unicode, {"1", "10"}}, // circled one, ten
        {"\xEF\xBC\x91\xEF\xBC\x92px", Identifier::Charset::unicode, {"12", "px"}}, // fullwidth digits
        {"\xC2\xBD cup", Identifier::Charset::unicode, {"0", "5", "cup"}},       // one half
        {"\xF0\x9F\x98\x80.svg", Identifier::Charset::unicode, {"grinning", "face"}},
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", Identifier::Charset::unicode, {"flag", "de"}},
        {"\xE2\x9D\xA4\xEF\xB8\x8F heart", Identifier::Charset::unicode, {"heart"}}, // words win over symbols
        {"___", Identifier::Charset::unicode, {}},
        {"caf\xC3\xA9", Identifier::Charset::unicode, {"caf\xC3\xA9"}},
        {"cafe\xCC\x81", Identifier::Charset::unicode, {"caf\xC3\xA9"}},        // normalised to NFC
        {"caf\xC3\xA9", Identifier::Charset::ascii, {"cafe"}},
        {"Stra\xC3\x9F" "e", Identifier::Charset::ascii, {"strasse"}},
        {"\xD0\x96\xD1\x83\xD0\xBA", Identifier::Charset::ascii, {"zuk"}},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", Identifier::Charset::unicode, {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}}, // Hebrew stays
        {"a\xE2\x80\x8F" "b", Identifier::Charset::unicode, {"a", "b"}},        // a right-to-left mark separates
        {"\xF0\x9F\x98\x80", Identifier::Charset::ascii, {"grinning", "face"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Identifier::codeTokens(c.name, c.charset), c.words) << c.name;
}

TEST(Identifier, CodeCasingsAreIdentifiers)
{
    const char* names[] = {"x\xC2\xB2", "2fa", "\xF0\x9F\x98\x80", "\xE2\x91\xA0", "\xD9\xA3" "abc", "class", "", "-",
                           "caf\xC3\xA9", "\xE0\xA4\x95\xE0\xA4\xBF", "a\xF0\x9F\x8F\xBB" "b"};
    for (const char* name : names) {
        const std::string camel = Identifier::codeCamelCase(name);
        const std::string pascal = Identifier::codePascalCase(name);
        EXPECT_TRUE(Identifier::isECMAScriptIdentifier(camel)) << name << " → " << camel;
        EXPECT_TRUE(Identifier::isECMAScriptIdentifier(pascal)) << name << " → " << pascal;
        // Under the ascii charset the result is checked byte by byte, so a single byte left over
        // from a multi-byte UTF-8 character fails the test.
        const std::string ascii = Identifier::codePascalCase(name, Identifier::Charset::ascii);
        for (char c : ascii)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
                << name << " → " << ascii;
    }
    EXPECT_EQ(Identifier::codePascalCase("x\xC2\xB2"), "X2");
    EXPECT_EQ(Identifier::codeCamelCase("\xE2\x91\xA0"), "_1");
    EXPECT_EQ(Identifier::codeSnakeCase("ic caf\xC3\xA9", Identifier::Charset::ascii), "ic_cafe");
    EXPECT_EQ(Identifier::codeKebabCase("Arrow Left"), "arrow-left");
}

TEST(Identifier, ECMAScriptIdentifiers)
{
    const std::pair<const char*, bool> cases[] = {
        {"brand", true},  {"_x", true},  {"$x", true},        {"caf\xC3\xA9", true}, {"2nd", false},
        {"a-b", false},   {"", false},   {"x\xC2\xB2", false}, {"a b", false},       {"\xF0\x9F\x98\x80", false},
        {"bad\xFF", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(Identifier::isECMAScriptIdentifier(text), ok) << text;
    // Text that is already an identifier passes through unchanged; anything else is rebuilt from
    // its words, with a capital first when the last argument is true.
    EXPECT_EQ(Identifier::ecmaIdentifier("brand", Identifier::ecmaReserved()), "brand");
    EXPECT_EQ(Identifier::ecmaIdentifier("brand-accent", Identifier::ecmaReserved()), "brandAccent");
    EXPECT_EQ(Identifier::ecmaIdentifier("await", Identifier::ecmaReserved()), "await_");
    EXPECT_EQ(Identifier::ecmaIdentifier("Image", Identifier::ecmaReserved(), true), "Image");
    EXPECT_EQ(Identifier::ecmaIdentifier("color token", Identifier::ecmaReserved(), true), "ColorToken");
    EXPECT_EQ(Identifier::sanitizedAll("Path", {&Identifier::ecmaReserved(), nullptr}), "Path");
    // Underscores are added until no list holds the name: Path is taken, Path_ is taken too, so
    // Path__ results. The line before shows that a null list is skipped.
    const std::set<std::string, std::less<>> frameworks{"Path", "Path_"};
    EXPECT_EQ(Identifier::sanitizedAll("Path", {&frameworks}), "Path__");
}

TEST(Identifier, UniquedIgnoringCase)
{
    using Names = std::vector<std::string>;
    // Names are compared without case, yet the number is added to each name's own spelling. The
    // third row also shows that composed and decomposed accents count as the same name while the
    // output keeps its original bytes.
    EXPECT_EQ(Identifier::uniquedIgnoringCase({"AbCd", "Abcd", "ABCD"}), (Names{"AbCd", "Abcd_2", "ABCD_3"}));
    EXPECT_EQ(Identifier::uniquedIgnoringCase({"icon", "Icon", "icon_2"}), (Names{"icon", "Icon_3", "icon_2"}));
    EXPECT_EQ(Identifier::uniquedIgnoringCase({"caf\xC3\xA9", "CAFE\xCC\x81"}), (Names{"caf\xC3\xA9", "CAFE\xCC\x81_2"}));
    EXPECT_EQ(Identifier::uniquedIgnoringCase({"a", "b"}), (Names{"a", "b"}));
}

} // namespace
} // namespace norv
