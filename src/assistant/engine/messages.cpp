/*
 * Maps tool names and roles to their fixed texts and back. The reverse lookups run the forward
 * switch over a list of enumerators, so each text is spelled in one place only.
 */
#include "assistant/engine/messages.h"

namespace norv {

std::string_view toolWireName(AIToolName name)
{
    switch (name) {
    case AIToolName::recolorPalette: return "recolor_palette";
    case AIToolName::setAttributes: return "set_attributes";
    case AIToolName::addNode: return "add_node";
    case AIToolName::removeNode: return "remove_node";
    case AIToolName::applyFullSVG: return "apply_svg_patch_full";
    case AIToolName::respondText: return "respond_text";
    }
    return {};
}

std::optional<AIToolName> toolNameFromWire(std::string_view wire)
{
    // A new tool must also be added to kAllAIToolNames, or its wire name will not be recognised
    // here.
    for (AIToolName n : kAllAIToolNames)
        if (toolWireName(n) == wire)
            return n;
    return std::nullopt;
}

std::string_view roleRawValue(AIRole role)
{
    switch (role) {
    case AIRole::system: return "system";
    case AIRole::user: return "user";
    case AIRole::assistant: return "assistant";
    case AIRole::tool: return "tool";
    }
    return {};
}

std::optional<AIRole> roleFromRaw(std::string_view raw)
{
    // This list is written out by hand and must name each role.
    for (AIRole r : {AIRole::system, AIRole::user, AIRole::assistant, AIRole::tool})
        if (roleRawValue(r) == raw)
            return r;
    return std::nullopt;
}

} // namespace norv
