/*
 * Pins down the catalogue of tools offered to the model: their order, the shape of their argument
 * schemas and the exact wording of some descriptions. A loop checks the rules that hold for all
 * six, then single tools are looked up by position, so reordering the catalogue breaks those
 * checks too.
 */
#include "assistant/engine/tools.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(ToolCatalog, SixToolsInOrderWithExactSchemas)
{
    const auto& tools = AIToolCatalog::all();
    ASSERT_EQ(tools.size(), 6u);
    const AIToolName order[] = {AIToolName::recolorPalette, AIToolName::setAttributes, AIToolName::addNode,
                                AIToolName::removeNode, AIToolName::applyFullSVG, AIToolName::respondText};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(tools[i].name, order[i]);
        const AIJSON& p = tools[i].parameters;
        ASSERT_NE(p.objectPtr(), nullptr);
        // The three keys are type, properties and required. Looking up a key gives a pointer, null
        // when the key is absent, hence the dereferencing here and below.
        EXPECT_EQ(p.objectPtr()->size(), 3u);
        EXPECT_EQ(*p["type"], AIJSON::string("object"));
        ASSERT_NE(p["required"]->arrayPtr(), nullptr);
        // Every required name is a property, and every property has only type and description
        // (plus items for the one array).
        for (const AIJSON& name : *p["required"]->arrayPtr())
            EXPECT_NE((*p["properties"])[*name.stringValue()], nullptr);
        for (const auto& [name, schema] : *p["properties"]->objectPtr())
            EXPECT_EQ(schema.objectPtr()->size(), name == "mappings" ? 3u : 2u) << name;
    }
    // The mapping schema sits inside "items" of the mappings argument.
    const AIJSON& items = *(*(*tools[0].parameters["properties"])["mappings"])["items"];
    EXPECT_EQ(*items["required"], AIJSON::array({AIJSON::string("source_hex"), AIJSON::string("target_hex")}));
    // A list of types means that either is allowed. So target_hex must be present but may be null,
    // token_name may be null or left out, and source_hex must be a string.
    const AIJSON nullable = AIJSON::array({AIJSON::string("string"), AIJSON::string("null")});
    EXPECT_EQ(*(*(*items["properties"])["target_hex"])["type"], nullable);
    EXPECT_EQ(*(*(*items["properties"])["token_name"])["type"], nullable);
    EXPECT_EQ(*(*(*items["properties"])["source_hex"])["type"], AIJSON::string("string"));
    EXPECT_EQ(*(*(*tools[2].parameters["properties"])["attributes"])["description"],
              AIJSON::string("Attribute name \u2192 value, all strings."));
    EXPECT_EQ(*tools[2].parameters["required"],
              AIJSON::array({AIJSON::string("parent_id"), AIJSON::string("kind"), AIJSON::string("attributes")}));
    EXPECT_NE(tools[2].description.find("verbatim \u2014 make sure"), std::string::npos);
    EXPECT_EQ(tools[3].description, "Delete an element by node_id. Cascades to all children. Refuses to remove the root.");
    // Written on the wire, the schemas are plain JSON objects.
    EXPECT_EQ(tools[5].parameters.jsonString(),
              R"({"properties":{"text":{"description":"Markdown allowed. Keep responses short.","type":"string"}},"required":["text"],"type":"object"})");
    // Both calls must return the same object, so a reference taken from the catalogue stays good
    // across calls.
    EXPECT_EQ(&AIToolCatalog::all(), &tools);
    EXPECT_EQ(AIToolCatalog::all(), tools);
}

} // namespace
} // namespace norv
