/*
 * Pins how AIJSON reads, compares, looks up and writes JSON values, and how roles and tool names
 * map to their text forms. Values are built with the factory functions or by decode, compared with
 * ==, and written by jsonString. Reading and writing differ on purpose in the tests: decode takes
 * a bare scalar at the top level, while jsonString accepts arrays and objects there and throws for
 * scalars. Subscripts give a pointer, null when nothing is there, and typed accessors give an
 * empty optional on a type mismatch.
 */
#include "assistant/engine/json_value.h"
#include "assistant/engine/messages.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace norv {
namespace {

TEST(AIJSONTest, ReadingKeepsZeroAndOneAsNumbers)
{
    const AIJSON v = AIJSON::decode("[1, true, 0, false, 2.5, null]");
    const AIJSON expected = AIJSON::array({AIJSON::number(1), AIJSON::boolean(true), AIJSON::number(0),
                                           AIJSON::boolean(false), AIJSON::number(2.5), AIJSON::null()});
    EXPECT_EQ(v, expected);
    // Tests that the optional is empty, not that it holds false: the number 1 is not readable as a
    // boolean.
    EXPECT_FALSE(v[0]->boolValue());
    EXPECT_EQ(v[1]->boolValue(), true);
}

TEST(AIJSONTest, TopLevelFragmentsAndMalformedText)
{
    EXPECT_EQ(AIJSON::decode("\"hi\\u00e9\""), AIJSON::string("hi\xC3\xA9"));
    EXPECT_EQ(AIJSON::decode("-12.5e1"), AIJSON::number(-125));
    EXPECT_EQ(AIJSON::decode("null"), AIJSON::null());
    // The last entry is a complete array followed by more text, so decode must consume the whole
    // input.
    for (const char* bad : {"{]", "", "[1,", "{\"a\" 1}", "tru", "[1] x"})
        EXPECT_THROW(AIJSON::decode(bad), AIJSONError) << bad;
}

TEST(AIJSONTest, DeepNestingIsRefusedNotOverflowed)
{
    // Must end in an exception and not in a stack overflow. The two depths, 200000 and 100, only
    // bracket the limit; its exact value is not fixed here.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_THROW(AIJSON::decode(deep), AIJSONError);
    const std::string ok = std::string(100, '[') + std::string(100, ']');
    EXPECT_NO_THROW(AIJSON::decode(ok));
}

TEST(AIJSONTest, WritesSortedCompactJSON)
{
    // The keys are given as b, a and must be written as a, b, so the output does not depend on
    // insertion order.
    const AIJSON v = AIJSON::object({{"b", AIJSON::number(1)},
                                     {"a", AIJSON::array({AIJSON::boolean(true), AIJSON::null()})}});
    EXPECT_EQ(v.jsonString(), "{\"a\":[true,null],\"b\":1}");
    const std::string pretty = v.jsonString(true);
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    EXPECT_EQ(AIJSON::decode(pretty), v);
}

TEST(AIJSONTest, WholeNumbersBelowOneE15AreIntegers)
{
    struct Case {
        double value;
        bool integer;
    };
    // The bound is exclusive on both sides: 999999999999999 is written as an integer, 1e15 is
    // whole but stays floating point. Below it a double holds whole numbers exactly, and a value
    // like 1e300 would not fit a 64-bit integer at all.
    const Case cases[] = {{3.0, true}, {-3.0, true}, {0.0, true}, {999999999999999.0, true}, {-999999999999999.0, true},
                          {1e15, false}, {-1e15, false}, {2.5, false}, {1e300, false}};
    for (const auto& c : cases) {
        const nlohmann::json e = AIJSON::number(c.value).encoded();
        EXPECT_EQ(e.is_number_integer(), c.integer) << c.value;
        EXPECT_EQ(e.get<double>(), c.value);
    }
    // The integer form matters in the text: -3.0 has to come out as -3.
    EXPECT_EQ(AIJSON::array({AIJSON::number(-3.0), AIJSON::number(2.5)}).jsonString(), "[-3,2.5]");
    EXPECT_EQ(AIJSON::array({AIJSON::number(999999999999999.0)}).jsonString(), "[999999999999999]");
}

TEST(AIJSONTest, NumbersIgnoreACommaLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not available";
    // German uses a comma as the decimal separator, so a locale-aware reader would stop at the
    // point in 0.25. Reading and writing both happen before the locale is restored, and the
    // comparisons after it.
    const AIJSON v = AIJSON::decode("[0.25, 1e-3]");
    const std::string text = AIJSON::array({AIJSON::number(0.2), AIJSON::number(1.5)}).jsonString();
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(v, AIJSON::array({AIJSON::number(0.25), AIJSON::number(0.001)}));
    EXPECT_EQ(text, "[0.2,1.5]");
}

TEST(AIJSONTest, WritingRefusesScalarsAndNonFiniteNumbers)
{
    for (const AIJSON& v : {AIJSON::string("x"), AIJSON::number(1), AIJSON::null(), AIJSON::boolean(true)})
        EXPECT_THROW(v.jsonString(), AIJSONError);
    const double inf = std::numeric_limits<double>::infinity();
    // JSON has no spelling for infinity or NaN, and nlohmann::json would write null for them. The
    // check must reach nested values, as in the array inside an object below.
    EXPECT_THROW(AIJSON::array({AIJSON::number(inf)}).jsonString(), AIJSONError);
    EXPECT_THROW(AIJSON::object({{"k", AIJSON::array({AIJSON::number(std::nan(""))})}}).jsonString(), AIJSONError);
}

TEST(AIJSONTest, EqualityByCaseAndPayload)
{
    // NaN differs from itself, as in IEEE 754, so a value holding one is not equal to its own
    // copy.
    EXPECT_NE(AIJSON::number(std::nan("")), AIJSON::number(std::nan("")));
    EXPECT_NE(AIJSON::number(1), AIJSON::boolean(true));
    EXPECT_NE(AIJSON::string("1"), AIJSON::number(1));
    // Neither key order nor the spelling 2 or 2.0 matters for objects and numbers, while the order
    // of array elements does.
    EXPECT_EQ(AIJSON::decode("{\"x\":1,\"y\":[2]}"), AIJSON::decode("{\"y\":[2.0],\"x\":1}"));
    EXPECT_NE(AIJSON::decode("[1,2]"), AIJSON::decode("[2,1]"));
}

TEST(AIJSONTest, SubscriptsAndTypedAccessors)
{
    const AIJSON arr = AIJSON::decode("[\"3\", 2.9, -2.9]");
    // A negative index, one past the end and a string key on an array all give null without
    // throwing.
    EXPECT_EQ(arr[-1], nullptr);
    EXPECT_EQ(arr[3], nullptr);
    EXPECT_EQ(arr["0"], nullptr);
    EXPECT_FALSE(arr[0]->intValue());
    EXPECT_EQ(arr[0]->stringValue(), "3");
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(arr[1]->intValue(), 2);
    EXPECT_EQ(arr[2]->intValue(), -2);
    EXPECT_FALSE(arr[1]->stringValue());
    const AIJSON obj = AIJSON::decode("{\"a\":{\"b\":null}}");
    ASSERT_NE(obj["a"], nullptr);
    // A key that holds null gives a pointer to a null value, which differs from the null pointer
    // for a missing key.
    EXPECT_TRUE((*obj["a"])["b"]->isNull());
    EXPECT_EQ(obj["b"], nullptr);
    EXPECT_EQ(obj[0], nullptr);
    EXPECT_FALSE(obj.arrayValue());
    EXPECT_EQ(obj.objectValue()->size(), 1u);
}

TEST(AIJSONTest, FromAnyTellsBooleansFromNumbers)
{
    nlohmann::json any = {{"t", true}, {"i", 7}, {"u", 18446744073709551615ULL}, {"f", 0.5}, {"n", nullptr}};
    const AIJSON v = AIJSON::fromAny(any);
    EXPECT_EQ(*v["t"], AIJSON::boolean(true));
    EXPECT_EQ(*v["i"], AIJSON::number(7));
    // The largest unsigned 64-bit value must not pass through a signed integer, where it would
    // turn into -1. As a double it rounds to 2 to the power of 64.
    EXPECT_EQ(*v["u"], AIJSON::number(18446744073709551615.0));
    EXPECT_EQ(*v["f"], AIJSON::number(0.5));
    EXPECT_TRUE(v["n"]->isNull());
    // Binary data has no JSON counterpart and becomes null.
    EXPECT_TRUE(AIJSON::fromAny(nlohmann::json::binary({1, 2})).isNull());
}

TEST(AIMessagesTest, RolesFromRawText)
{
    EXPECT_EQ(roleFromRaw("assistant"), AIRole::assistant);
    EXPECT_EQ(roleFromRaw("tool"), AIRole::tool);
    // Matching is exact: case and a trailing space both count.
    for (const char* bad : {"developer", "System", "", "user "})
        EXPECT_FALSE(roleFromRaw(bad)) << bad;
    for (AIRole r : {AIRole::system, AIRole::user, AIRole::assistant, AIRole::tool})
        EXPECT_EQ(roleFromRaw(roleRawValue(r)), r);
}

TEST(AIMessagesTest, ToolWireNames)
{
    EXPECT_EQ(toolNameFromWire("apply_svg_patch_full"), AIToolName::applyFullSVG);
    for (const char* bad : {"APPLY_SVG_PATCH_FULL", "apply-svg-patch-full", "", "respond_text "})
        EXPECT_FALSE(toolNameFromWire(bad)) << bad;
    // Goes through the full list of tool names, so a name whose two conversions disagree fails
    // here.
    for (AIToolName n : kAllAIToolNames)
        EXPECT_EQ(toolNameFromWire(toolWireName(n)), n);
}

TEST(AIMessagesTest, TotalsAndDefaults)
{
    AISessionStats stats;
    EXPECT_EQ(stats.totalTokens(), 0);
    stats.promptTokens = 120;
    stats.completionTokens = 30;
    EXPECT_EQ(stats.totalTokens(), 150);
    EXPECT_EQ((AIUsage{5, 7}).totalTokens(), 12);
    // With just the role given, the other fields stay empty, which keeps absent content distinct
    // from an empty string.
    const AIMessage m{AIRole::tool};
    EXPECT_FALSE(m.content);
    EXPECT_FALSE(m.toolCalls);
    EXPECT_FALSE(m.toolCallID);
}

} // namespace
} // namespace norv
