// The on-device runner over a scripted model: tool adapters, progress, narratives, counters,
// failures and the unavailable system model.
#include "assistant/engine/on_device_session.h"

#include "document/svg_parser.h"

#include <gtest/gtest.h>

#include <functional>

namespace norv {
namespace {

using namespace AISessionProgressEvents;

// The session numbers the elements from the root, so the tests address the svg as n0 and the rect
// as n1.
const char* kDoc = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="#ff0000" stroke="#000000"/></svg>)";

// A model that answers by running a script against the tools it is given.
class ScriptedModel final : public OnDeviceLanguageModel {
public:
    using Script = std::function<std::string(const std::vector<OnDeviceTool>&)>;
    explicit ScriptedModel(Script script, bool available = true) : script_(std::move(script)), available_(available) {}

    OnDeviceAvailability availability() const override
    {
        return available_ ? OnDeviceAvailability{true, {}} : OnDeviceAvailability{false, "model assets are downloading"};
    }
    // Keeps the latest instructions and prompt for the assertions and counts the call before the
    // script runs, so a script that throws is counted as well. The exception passes on to the
    // session as a model failure would.
    std::string respond(const std::string& instructionsText, const std::vector<OnDeviceTool>& tools,
                        const std::string& promptText, std::stop_token) override
    {
        instructions = instructionsText;
        prompt = promptText;
        ++requests;
        return script_(tools);
    }

    std::string instructions;
    std::string prompt;
    int requests = 0;

private:
    Script script_;
    bool available_;
};

// Returns a reference into the caller's vector, valid only as long as that vector. A missing tool
// throws, so a script cannot go on with a tool it was not offered.
const OnDeviceTool& tool(const std::vector<OnDeviceTool>& tools, AIToolName name)
{
    for (const OnDeviceTool& t : tools)
        if (t.name == name)
            return t;
    throw std::logic_error("no such tool");
}

// Builds arguments in the form the on-device model generates: attribute names and values as two
// parallel lists in place of a map. The lists may differ in length, which the argument test uses
// on purpose.
AIJSON lists(std::vector<std::string> names, std::vector<std::string> values, AIJSON::Object extra)
{
    AIJSON::Array n, v;
    for (auto& s : names)
        n.push_back(AIJSON::string(s));
    for (auto& s : values)
        v.push_back(AIJSON::string(s));
    extra["attribute_names"] = AIJSON::array(std::move(n));
    extra["attribute_values"] = AIJSON::array(std::move(v));
    return AIJSON::object(std::move(extra));
}

// The two colors of kDoc, which the instructions are expected to list as "Palette (2 colors):".
std::vector<AIPaletteEntry> palette() { return {{"#ff0000", std::nullopt, std::nullopt, 1}, {"#000000", std::nullopt, std::nullopt, 1}}; }

TEST(OnDeviceSessionTest, TheSystemModelIsUnavailableAndTheRunEndsAtOnceWithTheReason)
{
    EXPECT_FALSE(norvFoundationModelsAvailable());
    // A null model stands for the system model, which these tests expect to be unavailable. The
    // run then reports the reason and leaves stats, document and progress untouched.
    FoundationModelsSession session(nullptr, SVGParser().parse(kDoc), palette(), false, {});
    int events = 0;
    const AISessionOutcome outcome = session.run("hi", {}, [&](const AISessionProgress&) { ++events; });
    EXPECT_EQ(outcome.lastError,
              "Apple Foundation Models unavailable: no on-device language model is installed on this system");
    EXPECT_EQ(outcome.stats, AISessionStats{});
    EXPECT_FALSE(outcome.finalSVG);
    EXPECT_EQ(events, 0);

    // The script would return "x", but the request count of zero below shows that availability is
    // checked before the model is asked.
    auto downloading = std::make_shared<ScriptedModel>([](const auto&) { return std::string("x"); }, false);
    FoundationModelsSession other(downloading, std::nullopt, {}, false, {});
    EXPECT_EQ(other.run("hi", {}).lastError, "Apple Foundation Models unavailable: model assets are downloading");
    EXPECT_EQ(downloading->requests, 0);
}

TEST(OnDeviceSessionTest, AReplyAfterRespondTextIsReportedOnceWithProgressAndAsANarrativeWithout)
{
    auto script = [](const std::vector<OnDeviceTool>& tools) {
        const std::string out = tool(tools, AIToolName::respondText).call(AIJSON::object({{"text", AIJSON::string("Sure.")}}));
        // Tools report failure as text that starts with "error", so only the beginning of the
        // result is tested.
        EXPECT_EQ(out.rfind("error", 0), std::string::npos);
        return std::string("Final words");
    };
    auto model = std::make_shared<ScriptedModel>(script);
    std::vector<AISessionProgress> events;
    FoundationModelsSession withProgress(model, SVGParser().parse(kDoc), palette(), false, {});
    const AISessionOutcome a = withProgress.run("say", {{AIRole::user, std::string("earlier")}},
                                                [&](const AISessionProgress& e) { events.push_back(e); });
    // Comparing the whole list fixes order and number: one tool start, the final words as a single
    // delta, then the end of round 0.
    const std::vector<AISessionProgress> expected{ToolCallStart{AIToolName::respondText}, ContentDelta{"Final words"},
                                                  RoundFinished{0}};
    EXPECT_EQ(events, expected);
    // Only the respond_text message is a narrative here, because the final words already went to
    // the callback.
    EXPECT_EQ(a.narratives, std::vector<std::string>{"Sure."});
    EXPECT_EQ(a.stats.rounds, 1);
    EXPECT_EQ(a.stats.toolCalls, 1);
    EXPECT_EQ(a.stats.totalTokens(), 0);
    // Earlier conversation never reaches the model.
    EXPECT_EQ(model->prompt, "say");
    EXPECT_EQ(model->instructions.find("earlier"), std::string::npos);
    EXPECT_NE(model->instructions.find("Single-document mode."), std::string::npos);
    EXPECT_NE(model->instructions.find("Palette (2 colors):"), std::string::npos);

    FoundationModelsSession without(model, SVGParser().parse(kDoc), palette(), false, {});
    const AISessionOutcome b = without.run("say", {});
    EXPECT_EQ(b.narratives, (std::vector<std::string>{"Sure.", "Final words"}));
    // The script still calls one tool. The count follows the two narratives, since without a
    // callback the final words become the second one.
    EXPECT_EQ(b.stats.toolCalls, 2);
}

TEST(OnDeviceSessionTest, AttributeListsBecomeTheHTTPToolsArgumentMaps)
{
    struct Case {
        const char* name;
        AIToolName tool;
        AIJSON generated;
        const char* expected;
    };
    // The expected strings are compared as exact text, so they have sorted keys and no spaces. An
    // empty value means different things per tool: set_attributes turns it into null, which
    // removes the attribute, while add_node keeps "". In the second case "r" is the third name but
    // there are only two values, so it is dropped.
    const std::vector<Case> cases = {
        {"empty value removes", AIToolName::setAttributes,
         lists({"fill", "stroke"}, {"#ff0000", ""}, {{"node_id", AIJSON::string("n1")}}),
         R"({"attributes":{"fill":"#ff0000","stroke":null},"node_id":"n1"})"},
        {"extra names dropped, empty kept", AIToolName::addNode,
         lists({"x", "y", "r"}, {"1", ""}, {{"parent_id", AIJSON::string("n0")}, {"kind", AIJSON::string("circle")}}),
         R"({"attributes":{"x":"1","y":""},"kind":"circle","parent_id":"n0"})"},
        {"repeated name takes the last", AIToolName::setAttributes,
         lists({"fill", "fill"}, {"#111111", "#222222"}, {{"node_id", AIJSON::string("n1")}}),
         R"({"attributes":{"fill":"#222222"},"node_id":"n1"})"},
        {"absent target stays absent", AIToolName::recolorPalette,
         AIJSON::object({{"mappings", AIJSON::array({AIJSON::object({{"source_hex", AIJSON::string("#ff0000")}})})}}),
         R"({"mappings":[{"source_hex":"#ff0000"}]})"},
    };
    for (const Case& c : cases) {
        // Names the failing row, since all rows share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FoundationModelsSession::httpArguments(c.tool, c.generated).jsonString(), c.expected);
    }
}

TEST(OnDeviceSessionTest, ToolCallsEditTheDocumentThroughTheDispatcherAndRefusalsReachTheModel)
{
    // Filled by the scripts through a reference capture and used for both sessions, so each check
    // must follow its own run.
    std::string refusal;
    auto model = std::make_shared<ScriptedModel>([&](const std::vector<OnDeviceTool>& tools) {
        tool(tools, AIToolName::setAttributes)
            .call(lists({"fill", "stroke"}, {"#00ff00", ""}, {{"node_id", AIJSON::string("n1")}}));
        // n0 is the root, which may not be removed. The refusal comes back as the tool's result
        // and not as an exception, so the script can carry on.
        refusal = tool(tools, AIToolName::removeNode).call(AIJSON::object({{"node_id", AIJSON::string("n0")}}));
        return std::string();
    });
    FoundationModelsSession session(model, SVGParser().parse(kDoc), palette(), false, {});
    const AISessionOutcome outcome = session.run("green", {});
    ASSERT_TRUE(outcome.finalSVG);
    EXPECT_NE(outcome.finalSVG->find("fill=\"#00ff00\""), std::string::npos);
    // The empty value given for stroke has removed the attribute altogether, not left it empty.
    EXPECT_EQ(outcome.finalSVG->find("stroke"), std::string::npos);
    EXPECT_EQ(refusal.rfind("error: ", 0), 0u);
    EXPECT_EQ(outcome.stats.toolCalls, 1); // estimated from effects: one structural change
    EXPECT_FALSE(outcome.lastError);

    // In a batch the structural tools are refused and the run goes on.
    auto batchModel = std::make_shared<ScriptedModel>([&](const std::vector<OnDeviceTool>& tools) {
        // n1 is an ordinary element and not the root, so this refusal comes from batch mode alone.
        refusal = tool(tools, AIToolName::removeNode).call(AIJSON::object({{"node_id", AIJSON::string("n1")}}));
        return std::string("done");
    });
    FoundationModelsSession batch(batchModel, SVGParser().parse(kDoc), palette(), true, {});
    const AISessionOutcome batchOutcome = batch.run("remove", {});
    EXPECT_EQ(refusal.rfind("error: ", 0), 0u);
    // The only edit was refused, so there is no changed document to return.
    EXPECT_FALSE(batchOutcome.finalSVG);
    EXPECT_NE(batchModel->instructions.find("BATCH MODE active"), std::string::npos);
}

TEST(OnDeviceSessionTest, AFailedResponseKeepsTheEditsAlreadyMade)
{
    // The return type is spelled out because the body has no return statement; it would be deduced
    // as void and would not fit Script.
    auto model = std::make_shared<ScriptedModel>([](const std::vector<OnDeviceTool>& tools) -> std::string {
        tool(tools, AIToolName::recolorPalette)
            .call(AIJSON::object({{"mappings", AIJSON::array({AIJSON::object(
                                                   {{"source_hex", AIJSON::string("#ff0000")},
                                                    {"target_hex", AIJSON::string("#0000ff")}})})}}));
        // Thrown after the recolor has been applied, so the run ends with both an effect and an
        // error.
        throw OnDeviceModelError("context window exceeded");
    });
    FoundationModelsSession session(model, SVGParser().parse(kDoc), palette(), false, {});
    const AISessionOutcome outcome = session.run("blue", {});
    EXPECT_EQ(outcome.lastError, "Apple Foundation Models: context window exceeded");
    // An assertion that ends the test on failure, because the next line indexes the first
    // mutation.
    ASSERT_EQ(outcome.paletteMutations.size(), 1u);
    EXPECT_EQ(outcome.paletteMutations[0].targetHex, "#0000ff");
    // The round never completed and is not counted, while the tool call made before the failure
    // is.
    EXPECT_EQ(outcome.stats.rounds, 0);
    EXPECT_EQ(outcome.stats.toolCalls, 1);
}

} // namespace
} // namespace norv
