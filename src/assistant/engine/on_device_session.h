#pragma once
// One request carried out by an on-device language model: the model runtime owns the
// conversation loop and calls six typed tools, each a thin adapter onto the same tool
// dispatcher as the HTTP session, so both runners edit the document the same way.
//
// No on-device model exists on Linux: the system model reports itself unavailable with a
// reason, and a run then ends at once with that reason. The seam (OnDeviceLanguageModel)
// lets a runtime be plugged in later and lets tests drive the session with a scripted model.
#include "assistant/engine/dispatcher.h"
#include "assistant/engine/json_value.h"
#include "assistant/engine/messages.h"
#include "assistant/engine/session.h"
#include "assistant/engine/summaries.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace norv {

// Whether a model can serve requests, and why not.
struct OnDeviceAvailability {
    bool available = false;
    std::string reason; // the model runtime's own words; empty when available
};

// A failed response of the model runtime; its what() is the runtime's description.
class OnDeviceModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One tool as an on-device model sees it. `parameters` is the schema of the typed arguments
// (attributes as two parallel lists); `call` takes the generated arguments as a JSON object
// and returns the text the model reads back as the tool's output. Calls must not overlap.
struct OnDeviceTool {
    AIToolName name{};
    std::string description;
    AIJSON parameters;
    std::function<std::string(const AIJSON& arguments)> call;
};

// The model runtime.
class OnDeviceLanguageModel {
public:
    virtual ~OnDeviceLanguageModel() = default;
    // The default model's availability.
    virtual OnDeviceAvailability availability() const = 0;
    // One response to `prompt` under `instructions`; the model may call the tools, one at a
    // time, before it answers. Returns the final text; throws OnDeviceModelError on failure.
    virtual std::string respond(const std::string& instructions, const std::vector<OnDeviceTool>& tools,
                                const std::string& prompt, std::stop_token stop) = 0;
};

// The system's on-device model: on this platform none, reported unavailable with a reason.
std::shared_ptr<OnDeviceLanguageModel> systemOnDeviceModel();
// True when the system's default on-device model reports itself available.
bool norvFoundationModelsAvailable();

class FoundationModelsSession {
public:
    using ProgressCallback = AISession::ProgressCallback;

    // `model` null means the system's model.
    FoundationModelsSession(std::shared_ptr<OnDeviceLanguageModel> model, std::optional<SVGDocument> document,
                            std::vector<AIPaletteEntry> palette, bool batchMode, AISessionLimits limits);

    // One model request; the earlier conversation and the limits are not used. Never throws.
    AISessionOutcome run(const std::string& userPrompt, const std::vector<AIMessage>& priorContext,
                         const ProgressCallback& onProgress = {}, std::stop_token stop = {});

    // Instructions: persona, mode line, palette table and element outline.
    static std::string makeInstructions(const std::vector<AIPaletteEntry>& palette,
                                        const std::optional<SVGDocument>& document, bool batchMode);
    // The six tools over one dispatcher, in catalogue order.
    static std::vector<OnDeviceTool> makeTools(AIToolDispatcher& dispatcher, const ProgressCallback& onProgress);
    // The HTTP tool's argument object built from an on-device tool's generated arguments.
    static AIJSON httpArguments(AIToolName name, const AIJSON& generated);

    const std::optional<SVGDocument>& document() const { return document_; }
    const AISessionLimits& limits() const { return limits_; }

private:
    std::shared_ptr<OnDeviceLanguageModel> model_;
    std::optional<SVGDocument> document_;
    std::vector<AIPaletteEntry> palette_;
    bool batchMode_ = false;
    AISessionLimits limits_;
};

} // namespace norv
