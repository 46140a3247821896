/*
 * Runs one user request against an on-device language model that works on an SVG document through
 * tool calls. run moves the document into a dispatcher, builds a tool for each table entry, and
 * hands the model the instructions, tools and prompt. When the model calls a tool, its handler
 * reports progress, reshapes the generated arguments with httpArguments and sends them to the
 * dispatcher, whose summary goes back to the model. Afterwards run builds the outcome and takes
 * the document back into the session.
 */
#include "assistant/engine/on_device_session.h"
#include "base/decimal_text.h"

#include "assistant/engine/providers.h"

#include <charconv>

namespace norv {

namespace {

// Linux has no system language model; the reason names what is missing.
class UnavailableOnDeviceModel final : public OnDeviceLanguageModel {
public:
    OnDeviceAvailability availability() const override
    {
        return {false, "no on-device language model is installed on this system"};
    }
    std::string respond(const std::string&, const std::vector<OnDeviceTool>&, const std::string&, std::stop_token) override
    {
        throw OnDeviceModelError("no on-device language model is installed on this system");
    }
};

AIJSON textProperty(const char* description)
{
    return AIJSON::object({{"type", AIJSON::string("string")}, {"description", AIJSON::string(description)}});
}

AIJSON listProperty(const char* description)
{
    return AIJSON::object({{"type", AIJSON::string("array")},
                           {"items", AIJSON::object({{"type", AIJSON::string("string")}})},
                           {"description", AIJSON::string(description)}});
}

// Builds the object schema shared by the tools. The names in required are not checked against
// properties, so the two must be kept in step by hand.
AIJSON objectSchema(AIJSON::Object properties, std::vector<std::string> required)
{
    AIJSON::Array names;
    for (std::string& name : required)
        names.push_back(AIJSON::string(std::move(name)));
    return AIJSON::object({{"type", AIJSON::string("object")},
                           {"properties", AIJSON::object(std::move(properties))},
                           {"required", AIJSON::array(std::move(names))}});
}

struct ToolText {
    AIToolName name;
    const char* description;
};

// Table order is the order in which makeTools offers the tools, and a tool without an entry here
// is not offered.
constexpr ToolText kToolTexts[] = {
    {AIToolName::recolorPalette,
     "Recolor palette entries. Each mapping rewrites every fill/stroke/stop where source_hex appears. Use for any "
     "palette change \xE2\x80\x94 'make it warmer', 'match brand colors', etc."},
    {AIToolName::setAttributes,
     "Set or clear attributes on a single SVG element by node_id (from the tree summary). attribute_names and "
     "attribute_values must be the same length. Empty value clears the attribute."},
    {AIToolName::addNode,
     "Append a new SVG element as a child of parent_id. Kind = element tag name (rect/circle/path/g/...). "
     "attribute_names and attribute_values must align by index."},
    {AIToolName::removeNode, "Remove an element by node_id. Refuses on the document root."},
    {AIToolName::applyFullSVG,
     "Replace the entire active SVG with new text. Use only when granular edits would be impractical."},
    {AIToolName::respondText,
     "Reply to the user without modifying the document. Use for clarifications, confirmations, or refusals."},
};

AIJSON parametersOf(AIToolName name)
{
    switch (name) {
    case AIToolName::recolorPalette: {
        // Only source_hex is required, so the model may leave out target_hex; the key is then
        // absent from the converted mapping as well.
        AIJSON mapping = objectSchema(
            {{"source_hex", textProperty("Canonical lowercase #rrggbb. Must already exist in the palette.")},
             {"target_hex", textProperty("Replacement #rrggbb, or omit to clear an existing mapping.")},
             {"token_name", textProperty("Optional semantic label (a-z0-9_- only) for codegen.")}},
            {"source_hex"});
        return objectSchema({{"mappings", AIJSON::object({{"type", AIJSON::string("array")},
                                                          {"items", mapping},
                                                          {"description", AIJSON::string("Palette recolor entries to apply.")}})}},
                            {"mappings"});
    }
    // Attributes come as two parallel text lists, here and for addNode, and attributesFromLists
    // later joins them into one map. The member names must match those httpArguments reads, since
    // a mismatch would drop the value silently.
    case AIToolName::setAttributes:
        return objectSchema({{"node_id", textProperty("Per-turn node id, e.g. 'n3'.")},
                             {"attribute_names", listProperty("Attribute names to set/update.")},
                             {"attribute_values",
                              listProperty("Matching values for each attribute_names entry. Empty string clears.")}},
                            {"node_id", "attribute_names", "attribute_values"});
    case AIToolName::addNode:
        return objectSchema(
            {{"parent_id", textProperty("Parent node_id. Use the root node (typically 'n0') to append under <svg>.")},
             {"kind", textProperty("SVG tag name (rect/circle/path/line/g/etc).")},
             {"attribute_names", listProperty("Attribute names.")},
             {"attribute_values", listProperty("Attribute values, matched by index to attribute_names.")}},
            {"parent_id", "kind", "attribute_names", "attribute_values"});
    case AIToolName::removeNode:
        return objectSchema({{"node_id", textProperty("node_id of the element to remove.")}}, {"node_id"});
    case AIToolName::applyFullSVG:
        return objectSchema({{"svg_text", textProperty("Complete replacement SVG including the <svg> root.")}}, {"svg_text"});
    case AIToolName::respondText:
        return objectSchema({{"text", textProperty("Short reply text. Markdown allowed.")}}, {"text"});
    }
    return AIJSON::object({});
}

// Copies a text member when the generated arguments have one.
void copyText(const AIJSON& from, AIJSON::Object& to, const char* key)
{
    // Missing members, members of another kind and a source that is not an object are all skipped,
    // so the key stays absent. An empty text is copied.
    if (const AIJSON* value = from[key]; value && value->stringPtr())
        to[key] = *value;
}

// The attribute map from the two parallel lists: positions present in both, the last of a
// repeated name winning; an empty value becomes null (removal) when `emptyRemoves`.
AIJSON attributesFromLists(const AIJSON& generated, bool emptyRemoves)
{
    AIJSON::Object attributes;
    const AIJSON* names = generated["attribute_names"];
    const AIJSON* values = generated["attribute_values"];
    const AIJSON::Array* nameList = names ? names->arrayPtr() : nullptr;
    const AIJSON::Array* valueList = values ? values->arrayPtr() : nullptr;
    if (nameList && valueList) {
        // The shorter list sets the count. Names fill, stroke and r with the values red and an
        // empty text give fill red and stroke null when emptyRemoves is true; r is dropped.
        const std::size_t count = std::min(nameList->size(), valueList->size());
        for (std::size_t i = 0; i < count; ++i) {
            const std::string* name = (*nameList)[i].stringPtr();
            const std::string* value = (*valueList)[i].stringPtr();
            if (!name || !value)
                continue;
            attributes[*name] = (emptyRemoves && value->empty()) ? AIJSON::null() : AIJSON::string(*value);
        }
    }
    return AIJSON::object(std::move(attributes));
}

// Runs one call through the dispatcher and returns the summary the model reads.
std::string dispatchAITool(AIToolDispatcher& dispatcher, AIToolName name, const AIJSON& argsDict)
{
    std::string arguments;
    try {
        // httpArguments builds objects from texts, lists and nulls only, so jsonString's checks on
        // the top level and on finite numbers pass. The fallback keeps an exception here from
        // breaking off the model's call.
        arguments = argsDict.jsonString();
    } catch (const std::exception&) {
        arguments = "{}";
    }
    std::string id = AIProviderID::random().string();
    for (char& c : id)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Each call is dispatched alone, so the first result is the one that belongs to it.
    const std::vector<AIToolResult> results = dispatcher.dispatch({AIToolCall{std::move(id), name, std::move(arguments)}});
    return results.empty() ? "no result" : results.front().summary;
}

} // namespace

std::shared_ptr<OnDeviceLanguageModel> systemOnDeviceModel()
{
    static const auto model = std::make_shared<UnavailableOnDeviceModel>();
    return model;
}

bool norvFoundationModelsAvailable() { return systemOnDeviceModel()->availability().available; }

// A null model selects the system one, so run can use model_ without a null test.
FoundationModelsSession::FoundationModelsSession(std::shared_ptr<OnDeviceLanguageModel> model,
                                                 std::optional<SVGDocument> document, std::vector<AIPaletteEntry> palette,
                                                 bool batchMode, AISessionLimits limits)
    : model_(model ? std::move(model) : systemOnDeviceModel()), document_(std::move(document)),
      palette_(std::move(palette)), batchMode_(batchMode), limits_(limits)
{
}

// Joins the rules, the mode, the palette and the tree outline. The model is told to take its node
// ids from this outline, so it must describe the document the tools will act on.
std::string FoundationModelsSession::makeInstructions(const std::vector<AIPaletteEntry>& palette,
                                                      const std::optional<SVGDocument>& document, bool batchMode)
{
    std::string text = "You are Norv, an assistant inside an SVG-editing app. Carry out the user's intent by calling "
                       "tools. Prefer the most specific tool. Use respond_text to briefly confirm edits or ask "
                       "clarifying questions.\n\n";
    text += batchMode ? "BATCH MODE active \xE2\x80\x94 palette tools apply across files; structural tools are disabled."
                      : "Single-document mode.";
    text += "\n\nPalette (" + decimalText(static_cast<std::int64_t>(palette.size())) + " colors):\n";
    text += AIPaletteFormatter::summarize(palette);
    const AITreeSummary summary = AITreeSummarizer::promptOutline(document);
    const std::int64_t count = summary.nodeCount;
    const std::string& outline = summary.text;
    text += "\n\nTree (" + decimalText(count) + " nodes, node_ids valid this turn):\n";
    text += outline;
    return text;
}

// Turns arguments generated from the parametersOf schemas into the shape passed to the dispatcher.
// Only known members are carried over; missing ones are left out rather than reported here.
AIJSON FoundationModelsSession::httpArguments(AIToolName name, const AIJSON& generated)
{
    AIJSON::Object args;
    switch (name) {
    case AIToolName::recolorPalette: {
        AIJSON::Array mappings;
        // Without a usable list, mappings is still written as an empty array. A mapping that is
        // not an object becomes an empty entry, so the others keep their positions.
        if (const AIJSON* list = generated["mappings"]; list && list->arrayPtr()) {
            for (const AIJSON& mapping : *list->arrayPtr()) {
                AIJSON::Object entry;
                copyText(mapping, entry, "source_hex");
                copyText(mapping, entry, "target_hex");
                copyText(mapping, entry, "token_name");
                mappings.push_back(AIJSON::object(std::move(entry)));
            }
        }
        args["mappings"] = AIJSON::array(std::move(mappings));
        break;
    }
    case AIToolName::setAttributes:
        copyText(generated, args, "node_id");
        // On an existing element an empty value means removal, so it becomes null.
        args["attributes"] = attributesFromLists(generated, true);
        break;
    case AIToolName::addNode:
        copyText(generated, args, "parent_id");
        copyText(generated, args, "kind");
        // A new element has no attribute to clear, so an empty value stays an empty text.
        args["attributes"] = attributesFromLists(generated, false);
        break;
    case AIToolName::removeNode:
        copyText(generated, args, "node_id");
        break;
    case AIToolName::applyFullSVG:
        copyText(generated, args, "svg_text");
        break;
    case AIToolName::respondText:
        copyText(generated, args, "text");
        break;
    }
    return AIJSON::object(std::move(args));
}

std::vector<OnDeviceTool> FoundationModelsSession::makeTools(AIToolDispatcher& dispatcher,
                                                             const ProgressCallback& onProgress)
{
    std::vector<OnDeviceTool> tools;
    for (const ToolText& text : kToolTexts) {
        const AIToolName name = text.name;
        // The handler refers to the dispatcher, which must therefore outlive the tools; the
        // callback and the name are copied into it.
        tools.push_back({name, text.description, parametersOf(name),
                         [&dispatcher, onProgress, name](const AIJSON& generated) {
                             if (onProgress)
                                 onProgress(AISessionProgressEvents::ToolCallStart{name});
                             return dispatchAITool(dispatcher, name, httpArguments(name, generated));
                         }});
    }
    return tools;
}

// Makes a single respond call, during which the model may call tools. Earlier messages are
// ignored, and the stop token is passed on to the model without being tested here.
AISessionOutcome FoundationModelsSession::run(const std::string& userPrompt, const std::vector<AIMessage>&,
                                              const ProgressCallback& onProgress, std::stop_token stop)
{
    // Checked before the document is moved, so an unavailable model leaves the session's document
    // in place.
    const OnDeviceAvailability availability = model_->availability();
    if (!availability.available)
        return AISessionOutcome{std::nullopt, {}, {}, {}, "Apple Foundation Models unavailable: " + availability.reason};

    AIToolDispatcher dispatcher(std::move(document_), palette_, batchMode_);
    // A moved-from optional still counts as holding a value; reset makes it truly empty while the
    // dispatcher has the document.
    document_.reset();
    AISessionStats stats;
    std::optional<std::string> lastError;
    try {
        const std::vector<OnDeviceTool> tools = makeTools(dispatcher, onProgress);
        // document_ is empty by now, so the outline has to come from the dispatcher's document.
        const std::string instructions = makeInstructions(palette_, dispatcher.document(), batchMode_);
        const std::string reply = model_->respond(instructions, tools, userPrompt, stop);
        // The closing text goes to one place only: the callback if there is one, otherwise the
        // dispatcher's narratives. An empty reply goes to neither.
        if (!reply.empty()) {
            if (onProgress)
                onProgress(AISessionProgressEvents::ContentDelta{reply});
            else
                dispatcher.appendNarrative(reply);
        }
        if (onProgress)
            onProgress(AISessionProgressEvents::RoundFinished{0});
        // Set last, so the round counts only when the reply and its callbacks finished without an
        // exception.
        stats.rounds = 1;
    } catch (const std::exception& e) {
        // The error is carried in the outcome instead of leaving run. The dispatcher lives outside
        // the try block, so what it recorded before the failure still counts below.
        lastError = std::string("Apple Foundation Models: ") + e.what();
        stats.rounds = 0;
    }
    // The runtime reports neither tokens nor calls: estimate the calls from their effects.
    stats.toolCalls = static_cast<std::int64_t>(dispatcher.paletteMutations().size()) + (dispatcher.astMutated() ? 1 : 0) +
                      (dispatcher.documentReplaced() ? 1 : 0) +
                      static_cast<std::int64_t>(dispatcher.narratives().size());
    // With two palette mutations, a mutated tree, no replacement and one narrative, toolCalls is 2
    // + 1 + 0 + 1 = 4. The tree flag adds one however many edits set it.
    AISessionOutcome outcome = dispatcher.makeOutcome(stats, std::move(lastError));
    // Comes after makeOutcome, so the dispatcher still has the document while the outcome is
    // built.
    document_ = dispatcher.takeDocument();
    return outcome;
}

} // namespace norv
