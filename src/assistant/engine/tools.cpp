/*
 * Builds the fixed list of tools offered to a chat model, each with a name, a description and a
 * JSON Schema for its arguments. Small helpers compose the schema values, build() assembles the
 * tools from them once, and all() hands out the same list on each call. The strings are read by
 * the model and act as instructions, so changing their wording can change how it uses a tool.
 */
#include "assistant/engine/tools.h"

namespace norv::AIToolCatalog {

namespace {

AIJSON text(const char* s)
{
    return AIJSON::string(s);
}

// `type` is a JSON value rather than a string because JSON Schema allows either one type name or
// an array of them, as nullableString() supplies.
AIJSON argument(AIJSON type, const char* description)
{
    return AIJSON::object({{"type", std::move(type)}, {"description", text(description)}});
}

AIJSON nullableString()
{
    return AIJSON::array({text("string"), text("null")});
}

// Nothing here ties the names in `required` to the keys of `properties`, so a renamed argument
// must be changed in both places.
AIJSON schema(AIJSON::Object properties, std::vector<const char*> required)
{
    AIJSON::Array names;
    for (const char* name : required)
        names.push_back(text(name));
    return AIJSON::object({{"type", text("object")},
                           {"properties", AIJSON::object(std::move(properties))},
                           {"required", AIJSON::array(std::move(names))}});
}

std::vector<AITool> build()
{
    std::vector<AITool> tools;

    // target_hex is both required and nullable: the model has to write null explicitly to clear a
    // mapping and cannot do so by leaving the key out. token_name may be omitted. The hex format
    // and the allowed label characters are stated only in the descriptions, as the schema itself
    // asks for no more than a string.
    AIJSON mappingItem = schema(
        {{"source_hex", argument(text("string"), "Canonical lowercase \"#rrggbb\". Must exist in the current palette.")},
         {"target_hex", argument(nullableString(), "Replacement \"#rrggbb\" or null to clear the mapping.")},
         {"token_name", argument(nullableString(), "Optional semantic label (\"primary\", \"accent\"). a-z0-9_- only.")}},
        {"source_hex", "target_hex"});
    // Written out instead of using argument(), since an array type also needs "items" to describe
    // its elements.
    AIJSON mappings = AIJSON::object({{"type", text("array")},
                                      {"description", text("Palette recolor entries.")},
                                      {"items", std::move(mappingItem)}});
    tools.push_back({AIToolName::recolorPalette,
                     "Recolor one or more palette colors. Use this whenever the user asks for a palette change "
                     "(\"warmer\", \"match brand colors\", \"match this theme\"). Each mapping rewrites every fill / "
                     "stroke / stop where the source hex appears. Works in batch mode globally across every loaded "
                     "SVG. Source hex must match a current palette entry. Setting `target_hex` to null clears an "
                     "existing mapping. Optional `token_name` attaches a semantic label used by codegen.",
                     schema({{"mappings", std::move(mappings)}}, {"mappings"})});

    // The node ids are those printed by AITreeSummarizer, "n" plus the pre-order position, so a
    // new id format there needs new wording here and in the tools below. "attributes" is a plain
    // object without listed properties because the attribute names are open.
    tools.push_back({AIToolName::setAttributes,
                     "Set or clear attributes on a single SVG element identified by its node_id (e.g. \"n0\", \"n7\") "
                     "from the tree summary. Pass null as an attribute value to remove it. Operates on the currently "
                     "focused document.",
                     schema({{"node_id", argument(text("string"), "Stable per-turn node id from the tree summary, e.g. \"n3\".")},
                             {"attributes", argument(text("object"), "Attribute name \u2192 value. null clears the attribute. Values are strings.")}},
                            {"node_id", "attributes"})});

    // All three arguments are required, so an element without attributes still needs an empty
    // object. Unlike in the tool above, the description offers no null values, as a new element
    // has nothing to clear.
    tools.push_back({AIToolName::addNode,
                     "Append a new SVG element as a child of the node identified by parent_id. Kind is the SVG element "
                     "name (rect/circle/path/g/...). Attributes are applied verbatim \u2014 make sure to provide valid "
                     "SVG attributes for that element kind.",
                     schema({{"parent_id", argument(text("string"), "node_id of the parent element. Use the root id (typically \"n0\") to append under <svg>.")},
                             {"kind", argument(text("string"), "Tag name, e.g. \"rect\", \"path\", \"circle\", \"g\".")},
                             {"attributes", argument(text("object"), "Attribute name \u2192 value, all strings.")}},
                            {"parent_id", "kind", "attributes"})});

    tools.push_back({AIToolName::removeNode,
                     "Delete an element by node_id. Cascades to all children. Refuses to remove the root.",
                     schema({{"node_id", argument(text("string"), "node_id of the element to remove.")}}, {"node_id"})});

    // The argument carries a whole document as one string, so the description steers the model to
    // the granular tools first.
    tools.push_back({AIToolName::applyFullSVG,
                     "Replace the entire active document with new SVG text. Use as an escape hatch when granular edits "
                     "would be unwieldy (e.g. user asks to draw a brand new icon). The text must be a complete, valid "
                     "SVG document. Refused in batch mode.",
                     schema({{"svg_text", argument(text("string"), "Full replacement SVG including the <svg> root.")}}, {"svg_text"})});

    tools.push_back({AIToolName::respondText,
                     "Reply to the user without modifying the document. Use for clarifications, explanations of what you "
                     "changed, or refusals.",
                     schema({{"text", argument(text("string"), "Markdown allowed. Keep responses short.")}}, {"text"})});
    return tools;
}

} // namespace

const std::vector<AITool>& all()
{
    // Initialised by the first caller while concurrent callers wait. The reference stays valid
    // until the program's static objects are destroyed.
    static const std::vector<AITool> tools = build();
    return tools;
}

} // namespace norv::AIToolCatalog
