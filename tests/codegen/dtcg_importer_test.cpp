/*
 * Pins how design-token JSON becomes a map from normalised colour to token name, and how bad input
 * fails. Tables of small documents go through the importer's parse and the whole resulting map is
 * compared, so an extra entry fails as surely as a missing one. Further tests cover the error kind
 * and its message, nesting far deeper than any real file, and the name cleaning on its own.
 */
#include "codegen/dtcg_importer.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

using Map = CodegenTokenMap;

TEST(DTCGImporter, ParseTable)
{
    struct Case {
        const char* name;
        // Two rows use ordinary literals because they need raw UTF-8 bytes; the control character
        // instead stays a JSON escape for the parser to decode. One literal is split before
        // "evil", since a hex escape would otherwise swallow its first letter.
        const char* json;
        // Keys are lower-case six-digit hex, so "#fff", "red" and "rgb(10,132,255)" arrive as
        // "#ffffff", "#ff0000" and "#0a84ff". Names gain groups only on a clash: with red.500,
        // red.600 and blue.500, the two 500s become red-500 and blue-500 while 600 stays bare.
        Map expected;
    } cases[] = {
        {"current form", R"j({"color":{"brand":{"primary":{"$value":"#0A84FF","$type":"color"}}}})j",
         {{"#0a84ff", "primary"}}},
        {"older form", R"j({"color":{"brand":{"primary":{"value":"#0A84FF","type":"color"}}}})j",
         {{"#0a84ff", "primary"}}},
        {"other type skipped, untyped name taken",
         R"j({"color":{"gap":{"$value":"#fff","$type":"dimension"},"danger":{"$value":"red"}}})j",
         {{"#ff0000", "danger"}}},
        {"group type ignored, non-string type taken",
         R"j({"color":{"$type":"color","a":{"$value":"#000","$type":7},"$b":{"$value":"#111"}}})j",
         {{"#000000", "a"}}},
        {"no color group: walked from the top",
         R"j({"palette":{"ink":{"$value":"#1d1d1f"}},"size":{"s":{"$value":"4px"}}})j", {{"#1d1d1f", "ink"}}},
        {"color that is not an object: walked from the top",
         R"j({"color":"#123456","deep":{"x":{"$value":"#123456"}}})j", {{"#123456", "x"}}},
        {"same key in two groups: the groups tell them apart",
         R"j({"color":{"a":{"base":{"$value":"#000"}},"b":{"base":{"$value":"#fff"}}}})j",
         {{"#000000", "a-base"}, {"#ffffff", "b-base"}}},
        {"ramps of two hues", R"j({"color":{"red":{"500":{"$value":"#f00"},"600":{"$value":"#c00"}},
                                   "blue":{"500":{"$value":"#00f"}}}})j",
         {{"#ff0000", "red-500"}, {"#cc0000", "600"}, {"#0000ff", "blue-500"}}},
        {"equal up to a deeper group", R"j({"color":{"x":{"brand":{"ink":{"$value":"#111"}}},
                                             "y":{"brand":{"ink":{"$value":"#222"}}}}})j",
         {{"#111111", "x-brand-ink"}, {"#222222", "y-brand-ink"}}},
        {"control and text-direction characters refused",
         "{\"color\":{\"ok\":{\"$value\":\"#010101\"},\"a\\u0007b\":{\"$value\":\"#020202\"},"
         "\"\xE2\x80\xAE" "evil\":{\"$value\":\"#030303\"},\"g\xE2\x81\xA6\":{\"in\":{\"$value\":\"#040404\"}}}}",
         {{"#010101", "ok"}}},
        {"name cleaned, groups dropped", R"j({"color":{"brand":{"Primary Blue!":{"$value":"rgb(10,132,255)"}}}})j",
         {{"#0a84ff", "primaryblue"}}},
        {"only dropped characters: named by the symbol", R"j({"color":{"+++":{"$value":"#abc"}}})j",
         {{"#aabbcc", "plus-sign"}}},
        {"object value is a group",
         R"j({"color":{"g":{"$value":{"r":1},"inner":{"$value":"#010203"}},"n":{"$value":5}}})j",
         {{"#010203", "inner"}}},
        {"token members not walked", R"j({"color":{"t":{"$value":"#000","nested":{"$value":"#fff"}}}})j",
         {{"#000000", "t"}}},
        {"not a colour", R"j({"color":{"a":{"$value":"none"},"b":{"$value":"url(#x)"},"c":{"$value":"teal-ish"}}})j",
         {}},
        {"empty object", "{}", {}},
        {"dots inside a key: its last part", R"j({"color":{"brand.blue":{"$value":"#00f"}}})j", {{"#0000ff", "blue"}}},
        {"empty key: the group's name", R"j({"color":{"a":{"":{"$value":"#111"}}}})j", {{"#111111", "a"}}},
        {"trailing dot", R"j({"color":{"a":{"b.":{"$value":"#222"}}}})j", {{"#222222", "b"}}},
        {"dots only, deep", R"j({"color":{"x":{"..":{".":{"$value":"#333"}}}}})j", {{"#333333", "x"}}},
        {"dots only at the top: a name of its own", R"j({"...":{"$value":"#444"}})j", {{"#444444", "token"}}},
        {"unicode name", "{\"color\":{\"Gr\xC3\xBCn \xC3\x84pfel\":{\"$value\":\"#00ff00\"}}}",
         {{"#00ff00", "gr\xC3\xBCn\xC3\xA4pfel"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DTCGImporter::parse(c.json), c.expected) << c.name;
}

TEST(DTCGImporter, InvalidInput)
{
    // "[1,2]", a bare string and 42 are well-formed JSON, yet they are refused with the same kind
    // as broken text because the top level must be an object. The last entry holds a byte that is
    // not valid UTF-8.
    for (const char* text : {"", "not json", "[1,2]", "\"string\"", "42", "{\"a\":", "{\"a\":\"\xFF\"}"}) {
        try {
            DTCGImporter::parse(text);
            // Reached only when parse returns instead of throwing; the failure is non-fatal, so
            // the remaining inputs still run.
            ADD_FAILURE() << text;
        } catch (const DTCGImporter::ImportError& e) {
            EXPECT_EQ(e.kind, DTCGImporter::ImportError::Kind::invalidJSON);
            EXPECT_EQ(e.description(), "tokens.json: not valid JSON");
        }
    }
    // Built by hand, because a document without a color group is walked from the top and does not
    // raise this kind in the table above.
    EXPECT_EQ(DTCGImporter::ImportError(DTCGImporter::ImportError::Kind::wrongShape).description(),
              "tokens.json: missing top-level color group");
}

TEST(DTCGImporter, DeepNestingDoesNotExhaustTheStack)
{
    constexpr int depth = 200000;
    std::string text;
    // Each pass opens one object, which the appended braces close after the leaf. A walk that
    // recursed once per level would need 200000 frames here.
    for (int i = 0; i < depth; ++i)
        text += "{\"g\":";
    text += "{\"leaf\":{\"$value\":\"#abcdef\"}}";
    text.append(depth, '}');
    EXPECT_EQ(DTCGImporter::parse(text), (Map{{"#abcdef", "leaf"}}));
}

TEST(DTCGImporter, SanitizeIdentifier)
{
    // Only the last non-empty dotted part counts, so "a..b." gives "b" and "..." gives an empty
    // name, for which parse has its own fallbacks. The final row keeps a combining accent as it
    // stands, not merged with its letter.
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"brand.Primary Blue", "primaryblue"}, {"a..b.", "b"}, {"...", ""},   {"", ""},
        {"x.snake_case-2", "snake_case-2"},    {"Caf\xC3\xA9", "caf\xC3\xA9"}, {"e\xCC\x81", "e\xCC\x81"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DTCGImporter::sanitizeIdentifier(c.path), c.name) << c.path;
}

} // namespace
} // namespace norv
