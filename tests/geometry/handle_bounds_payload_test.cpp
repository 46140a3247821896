// Reading and writing the element geometry JSON.
#include "geometry/handle_bounds_payload.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

using norv::HandleBoundsPayload;

namespace {

// A payload's five fields as JSON texts, in order.
const std::vector<std::pair<std::string, std::string>> kFields = {
    {"kind", R"("path")"},
    {"rect", R"({"x":10,"y":20.5,"width":30,"height":40})"},
    {"ctm", R"({"a":2,"b":0,"c":0,"d":2,"e":-1.5,"f":3})"},
    {"attrs", R"({"d":"M0 0h1","fill":"#fff"})"},
    {"hasTransform", "true"},
};

// The good payload with one field replaced (or left out when value is empty).
std::string payload(const std::string& key = {}, const std::string& value = "-")
{
    // With the default arguments no field matches the empty key, so all five are written and the
    // "-" is never used.
    std::string out = "{";
    for (const auto& [k, v] : kFields) {
        if (k == key && value.empty())
            continue;
        // The test looks at what has been written, not at the field's index, so leaving out the
        // first field does not produce a leading comma.
        if (out.size() > 1)
            out += ',';
        out += "\"" + k + "\":" + (k == key ? value : v);
    }
    return out + "}";
}

// The value is raw JSON text and must not be empty, because payload takes an empty value as an
// order to leave the field out.
std::string with(const std::string& key, const std::string& value)
{
    return payload(key, value);
}

std::string without(const std::string& key)
{
    return payload(key, "");
}

// This has to stay below kFields: both are built at start-up in the order they appear here, and
// payload reads kFields.
const std::string kGood = payload();

} // namespace

TEST(HandleBoundsPayload, ReadsAllFiveFieldsAndIgnoresExtraKeys)
{
    auto p = HandleBoundsPayload::fromJSON(kGood);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->kind, "path");
    EXPECT_EQ(p->rect, (HandleBoundsPayload::ViewportRect{10, 20.5, 30, 40}));
    EXPECT_EQ(p->ctm, (HandleBoundsPayload::Matrix{2, 0, 0, 2, -1.5, 3}));
    EXPECT_EQ(p->attrs.at("d"), "M0 0h1");
    EXPECT_TRUE(p->hasTransform);

    // The closing brace is cut off and an unknown key with nested values is added, so the reader
    // must step over a whole structure and not just a plain value.
    auto extra = HandleBoundsPayload::fromJSON(kGood.substr(0, kGood.size() - 1) + R"(,"later":[1,{"x":null}]})");
    ASSERT_TRUE(extra.has_value());
    EXPECT_EQ(*extra, *p);

    // A zero-sized element is still a valid payload.
    auto zero = HandleBoundsPayload::fromJSON(with("rect", R"({"x":0,"y":0,"width":0,"height":0})"));
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->rect.width, 0);
}

TEST(HandleBoundsPayload, AnyMissingNullOrMistypedFieldMeansNoGeometry)
{
    // The list covers missing fields, nulls, wrong types and broken JSON. Nothing is converted: 1
    // and "true" are not booleans, "3" is not a number, and null is not zero. A single attribute
    // that is not a string spoils the whole payload, as does text after the closing brace.
    const std::string bad[] = {
        without("hasTransform"),
        without("kind"),
        without("rect"),
        without("ctm"),
        without("attrs"),
        with("hasTransform", "null"),
        with("hasTransform", "1"),
        with("hasTransform", "\"true\""),
        with("kind", "null"),
        with("kind", "3"),
        with("attrs", R"({"d":"M0 0","x":1})"),
        with("attrs", R"({"d":null})"),
        with("attrs", "[]"),
        with("rect", R"({"x":1,"y":2,"width":3})"),
        with("rect", R"({"x":1,"y":2,"width":"3","height":4})"),
        with("rect", R"({"x":1,"y":2,"width":null,"height":4})"),
        with("rect", "null"),
        with("ctm", R"({"a":1,"b":0,"c":0,"d":1,"e":0})"),
        with("ctm", R"({"a":1,"b":0,"c":0,"d":1,"e":0,"f":true})"),
        "null",
        "",
        "[]",
        "{}",
        "{\"kind\":",
        kGood + "x",
    };
    for (const std::string& text : bad)
        EXPECT_FALSE(HandleBoundsPayload::fromJSON(text).has_value()) << text;
}

TEST(HandleBoundsPayload, WritesTheSameShapeLocaleFree)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the string behind the
    // returned pointer.
    const std::string saved = old ? old : "C";
    // Where this locale is not installed the call fails and changes nothing, and the round trip
    // below is still checked.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    HandleBoundsPayload p;
    p.kind = "ellipse";
    p.rect = {0.5, 1.25, 100, 2e-3};
    p.ctm = {1.5, 0, 0, -1.5, 12.75, 0};
    // The quote and the backslash come back unchanged only if the writer escapes them.
    p.attrs = {{"rx", "2.5"}, {"data-x", "quote \" and \\"}};
    p.hasTransform = false;
    const std::string json = p.toJSON();
    // A decimal comma would turn 0.5 into 0,5 and break the JSON apart at that point.
    EXPECT_EQ(json.find("0,5"), std::string::npos) << json;
    EXPECT_NE(json.find("\"x\":0.5"), std::string::npos) << json;
    auto back = HandleBoundsPayload::fromJSON(json);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, p);
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(HandleBoundsPayload, SiblingListIsAllOrNothing)
{
    // An empty array is a valid answer, no siblings, and must differ from nullopt, which means
    // unreadable.
    auto empty = norv::parseSiblingRects("[]");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    auto two = norv::parseSiblingRects(R"([{"x":1,"y":2,"width":3,"height":4},{"x":0,"y":0,"width":1.5,"height":1}])");
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[1], (HandleBoundsPayload::ViewportRect{0, 0, 1.5, 1}));

    // The second text starts with a good rectangle and still yields nothing: one bad entry
    // discards the list instead of shortening it.
    for (const char* bad : {R"([{"x":1,"y":2,"width":null,"height":4}])",
                            R"([{"x":1,"y":2,"width":3,"height":4},{"x":1,"y":2,"width":3}])", R"([1])", "null",
                            R"({"x":1,"y":2,"width":3,"height":4})", "[", ""})
        EXPECT_FALSE(norv::parseSiblingRects(bad).has_value()) << bad;
}
