/*
 * Turns a conversation and its tools into a Chat Completions request, hands it to the transport
 * and turns the answer back into an AIResponse or a stream of events. Both paths get their request
 * from makeRequest. After that, send() decodes one whole body, while stream() feeds lines to a
 * reply assembler inside a retry loop for status 429. Provider, key, transport and sleeper sit in
 * one const Config behind a shared_ptr; the stream closures hold that pointer and not the client,
 * so a stream can outlive the client.
 */
#include "assistant/engine/chat_client.h"
#include "base/text_trim.h"
#include "assistant/engine/sse_reply.h"

#include "assistant/engine/curl_library.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace norv {

namespace {

// Decodes sequence by sequence: the lead byte gives the number n of continuation bytes and the
// first bits of cp. sendWith uses the result to decide whether an error body can be quoted as
// text. Empty input is valid.
bool isValidUTF8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            // A continuation byte in lead position (0x80 to 0xBF) or a byte from 0xF8 up starts no
            // sequence.
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to
            // 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Well-formed bits are not enough: this refuses overlong forms (C0 AF would decode to
        // 0x2F, below the two-byte minimum of 0x80), values above U+10FFFF, and surrogates.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

bool isPlainHTTP(std::string_view url) { return asciiLowered(url.substr(0, 7)) == "http://"; }

// The key would travel readable by anyone on the way.
void refuseCleartextKey(const std::string& url, const std::string& apiKey)
{
    // An empty key leaves nothing to protect, and a loopback host never puts the key on a network,
    // so local servers may use plain http.
    if (!apiKey.empty() && isPlainHTTP(url) && !isLoopbackURL(url))
        throw AIClientError::transport("refusing to send the API key unencrypted; use an https endpoint");
}

constexpr const char* kAnthropicHost = "api.anthropic.com";

} // namespace

// Cuts the host out of the text without any name lookup: scheme first, then the authority up to
// "/", "?" or "#", then user info and port. Text without "://" counts as not loopback.
bool isLoopbackURL(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return false;
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    std::string host;
    // An IPv6 host contains colons, so it must be taken by its brackets before the port split
    // below. "[::1]:8080" has its "]" at 4, which gives the three characters "::1"; longer
    // spellings of the same address are not recognised.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        host = asciiLowered(rest.substr(1, close == std::string_view::npos ? rest.npos : close - 1));
        return host == "::1";
    }
    host = asciiLowered(rest.substr(0, rest.find(':')));
    // ".localhost" is itself 10 characters, so the size test demands a label in front of it.
    if (host == "localhost" || (host.size() > 10 && host.ends_with(".localhost")))
        return true;
    // Dotted IPv4 in 127.0.0.0/8.
    if (!host.starts_with("127."))
        return false;
    int parts = 0;
    for (std::size_t i = 0; i < host.size();) {
        std::size_t j = i;
        while (j < host.size() && std::isdigit(static_cast<unsigned char>(host[j])))
            ++j;
        // The length is tested before std::stoi, which therefore sees one to three digits and can
        // neither throw nor overflow.
        if (j == i || j - i > 3 || std::stoi(host.substr(i, j - i)) > 255)
            return false;
        ++parts;
        if (j == host.size())
            break;
        if (host[j] != '.')
            return false;
        i = j + 1;
        // Without this test a trailing dot would end the loop with four parts and be accepted.
        if (i == host.size())
            return false;
    }
    return parts == 4;
}

OpenAICompatClient::OpenAICompatClient(AIProvider provider, std::string apiKey, std::shared_ptr<AIHTTPTransport> transport,
                                       Sleeper sleeper)
{
    // An empty std::function would throw at the first retry pause, so a missing sleeper is
    // replaced here by a stoppable sleep.
    if (!sleeper)
        sleeper = [](std::chrono::nanoseconds d, std::stop_token stop) { return sleepUnlessStopped(d, stop); };
    config_ = std::make_shared<const Config>(Config{std::move(provider), std::move(apiKey), std::move(transport), std::move(sleeper)});
}

std::string OpenAICompatClient::endpointURL() const { return endpointFor(config_->provider); }

// Never reports a bad endpoint itself: the caller gets the placeholder, and the failure surfaces
// when the request is sent.
std::string OpenAICompatClient::endpointFor(const AIProvider& provider)
{
    std::string base = provider.endpoint;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    std::string url = base + "/chat/completions";
    // Without libcurl the placeholder stands; the request then fails saying why.
    const CurlFunctions* curl = nullptr;
    try {
        curl = &curlLibrary();
    } catch (const AINetworkError&) {
        return kPlaceholderURL;
    }
    CURLU* handle = curl->url();
    // The handle serves only as a parser, and the joined text is what gets returned. With flags 0
    // libcurl insists on a scheme, so "example.com/v1" becomes the placeholder, as does a failed
    // handle allocation.
    const bool ok = handle && curl->urlSet(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    if (handle)
        curl->urlCleanup(handle);
    return ok ? url : kPlaceholderURL;
}

AIJSON OpenAICompatClient::encodeMessage(const AIMessage& m)
{
    AIJSON::Object o;
    o["role"] = AIJSON::string(std::string(roleRawValue(m.role)));
    // An assistant message that only calls tools has no text, so its "content" is left out; every
    // other role gets at least an empty string.
    if (m.content)
        o["content"] = AIJSON::string(*m.content);
    else if (m.role != AIRole::assistant)
        o["content"] = AIJSON::string("");
    if (m.toolCalls && !m.toolCalls->empty()) {
        AIJSON::Array calls;
        // The arguments travel as a string holding JSON text, not as a nested object, and are
        // passed on unparsed.
        for (const AIToolCall& c : *m.toolCalls)
            calls.push_back(AIJSON::object({{"id", AIJSON::string(c.id)},
                                            {"type", AIJSON::string("function")},
                                            {"function", AIJSON::object({{"name", AIJSON::string(std::string(toolWireName(c.name)))},
                                                                         {"arguments", AIJSON::string(c.arguments)}})}}));
        o["tool_calls"] = AIJSON::array(std::move(calls));
    }
    if (m.toolCallID)
        o["tool_call_id"] = AIJSON::string(*m.toolCallID);
    return AIJSON::object(std::move(o));
}

std::string OpenAICompatClient::buildBody(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools,
                                          bool stream) const
{
    return bodyFor(config_->provider, messages, tools, stream);
}

// Static, with the provider passed in, so that sendWith can build a body from a Config alone.
std::string OpenAICompatClient::bodyFor(const AIProvider& provider, const std::vector<AIMessage>& messages,
                                        const std::vector<AITool>& tools, bool stream)
{
    AIJSON::Array encodedMessages;
    for (const AIMessage& m : messages)
        encodedMessages.push_back(encodeMessage(m));
    AIJSON::Array encodedTools;
    for (const AITool& t : tools)
        encodedTools.push_back(AIJSON::object(
            {{"type", AIJSON::string("function")},
             {"function", AIJSON::object({{"name", AIJSON::string(std::string(toolWireName(t.name)))},
                                          {"description", AIJSON::string(t.description)},
                                          {"parameters", t.parameters}})}}));
    AIJSON::Object body{{"model", AIJSON::string(provider.model)},
                        {"messages", AIJSON::array(std::move(encodedMessages))},
                        {"tools", AIJSON::array(std::move(encodedTools))},
                        {"tool_choice", AIJSON::string("auto")},
                        {"temperature", AIJSON::number(0.2)}};
    // Streams carry token counts only on request, hence include_usage.
    if (stream) {
        body["stream"] = AIJSON::boolean(true);
        body["stream_options"] = AIJSON::object({{"include_usage", AIJSON::boolean(true)}});
    }
    return AIJSON::object(std::move(body)).jsonString();
}

AIHTTPRequest OpenAICompatClient::makeRequest(const Config& config, std::string body, bool stream)
{
    AIHTTPRequest r;
    r.url = endpointFor(config.provider);
    r.method = "POST";
    r.timeout = kRequestTimeout;
    r.headers.emplace_back("Content-Type", "application/json");
    r.headers.emplace_back("Authorization", "Bearer " + config.apiKey);
    if (stream)
        r.headers.emplace_back("Accept", "text/event-stream");
    // This host gets the key a second time as x-api-key, next to the bearer header.
    if (config.provider.endpoint.find(kAnthropicHost) != std::string::npos) {
        r.headers.emplace_back("x-api-key", config.apiKey);
        r.headers.emplace_back("anthropic-version", "2023-06-01");
    }
    r.body = std::move(body);
    // Checks the final URL, after any placeholder was put in. Both send paths build their request
    // here, so neither reaches the transport without this check.
    refuseCleartextKey(r.url, config.apiKey);
    return r;
}

// Strict about the reply's frame and tool call ids, lenient about the rest: an unknown role,
// missing text or an unknown tool does not fail the reply.
AIResponse OpenAICompatClient::decodeResponse(std::string_view body)
{
    AIJSON root;
    try {
        root = AIJSON::decode(body);
    } catch (const AIJSONError& e) {
        throw AIClientError::decode(std::string("response not JSON: ") + e.what());
    }
    const AIJSON* choices = root["choices"];
    if (!choices || !choices->arrayPtr() || choices->arrayPtr()->empty())
        throw AIClientError::decode("response missing `choices[0]`");
    // Element 0 may be dereferenced only because an empty array was refused above.
    const AIJSON* message = (*choices)[0]->operator[]("message");
    if (!message || message->kind() != AIJSON::Kind::object)
        throw AIClientError::decode("response missing `choices[0].message`");

    AIMessage out{AIRole::assistant};
    if (const AIJSON* role = (*message)["role"]; role && role->stringPtr())
        out.role = roleFromRaw(*role->stringPtr()).value_or(AIRole::assistant);
    if (const AIJSON* content = (*message)["content"]; content && content->stringPtr())
        out.content = *content->stringPtr();
    if (const AIJSON* calls = (*message)["tool_calls"]; calls && calls->arrayPtr()) {
        std::vector<AIToolCall> kept;
        for (const AIJSON& call : *calls->arrayPtr()) {
            // The id is checked before the tool name, so a call without one fails the whole reply
            // even if its tool would have been skipped. The tool's result has to quote this id as
            // tool_call_id.
            const AIJSON* id = call["id"];
            if (!id || !id->stringPtr() || id->stringPtr()->empty())
                throw AIClientError::decode("tool_call missing required `id`");
            const AIJSON* function = call["function"];
            if (!function || function->kind() != AIJSON::Kind::object)
                continue;
            const AIJSON* name = (*function)["name"];
            const auto tool = name && name->stringPtr() ? toolNameFromWire(*name->stringPtr()) : std::nullopt;
            if (!tool)
                continue;
            const AIJSON* arguments = (*function)["arguments"];
            kept.push_back(AIToolCall{*id->stringPtr(), *tool,
                                      arguments && arguments->stringPtr() ? *arguments->stringPtr() : std::string("{}")});
        }
        // When every call was skipped, toolCalls stays unset instead of becoming an empty list.
        if (!kept.empty())
            out.toolCalls = std::move(kept);
    }
    // Stays empty when the reply has no usage object, which keeps "not reported" apart from zero
    // tokens.
    std::optional<AIUsage> usage;
    if (const AIJSON* u = root["usage"]; u && u->kind() == AIJSON::Kind::object)
        usage = AIUsage{integerOr((*u)["prompt_tokens"], 0), integerOr((*u)["completion_tokens"], 0)};
    return AIResponse{std::move(out), usage};
}

AIResponse OpenAICompatClient::sendWith(const Config& config, const std::vector<AIMessage>& messages,
                                        const std::vector<AITool>& tools, std::stop_token stop)
{
    if (config.apiKey.empty())
        throw AIClientError::missingKey();
    const AIHTTPRequest request = makeRequest(config, bodyFor(config.provider, messages, tools, false), false);
    const AIHTTPResponse response = config.transport->send(request, stop);
    // Anything outside 200 to 299 is an error that carries the body, which is where stream() looks
    // for a retry hint after a 429.
    if (response.statusCode < 200 || response.statusCode > 299)
        throw AIClientError::httpStatus(response.statusCode, isValidUTF8(response.body) ? response.body : "<binary>");
    return decodeResponse(response.body);
}

AIResponse OpenAICompatClient::send(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools,
                                    std::stop_token stop)
{
    return sendWith(*config_, messages, tools, std::move(stop));
}

namespace {

// The wait hint of a rate-limited body: "retry_after", else "retryAfter", in seconds.
std::optional<double> retryHint(const std::string& body)
{
    // A body that is not JSON gives no hint, and the caller keeps its own delay.
    try {
        const AIJSON j = AIJSON::decode(body);
        for (const char* key : {"retry_after", "retryAfter"})
            if (const AIJSON* v = j[key]; v && v->doubleValue())
                return *v->doubleValue();
    } catch (const AIJSONError&) {
    }
    return std::nullopt;
}

} // namespace

AIEventStream OpenAICompatClient::stream(const std::vector<AIMessage>& messages, const std::vector<AITool>& tools)
{
    std::shared_ptr<const Config> config = config_;
    // Comes before the key test because sendWith makes that test itself.
    if (!config->transport->supportsStreaming())
        return AISynthesizedStream::make(messages, tools, [config](const auto& m, const auto& t, std::stop_token stop) {
            return sendWith(*config, m, t, stop);
        });
    if (config->apiKey.empty())
        return AIEventStream::failed(std::make_exception_ptr(AIClientError::missingKey()));
    AIHTTPRequest request;
    // Failures while building the request are delivered through the stream, so callers handle
    // errors in one place.
    try {
        request = makeRequest(*config, buildBody(messages, tools, true), true);
    } catch (...) {
        return AIEventStream::failed(std::current_exception());
    }
    return AIEventStream::start([config, request = std::move(request)](AIEventStream::Sink& sink) {
        const auto emit = [&](AIStreamEvent e) { sink.yield(std::move(e)); };
        AISSEReplyAssembler reply;
        // At most three requests: pauses of 1 and 4 seconds follow the first two 429 replies
        // unless a hint replaces them, and the third 429 ends the stream with an error.
        for (int attempt = 0;; ++attempt) {
            // Drops whatever an earlier attempt had gathered, so it cannot mix into this reply.
            reply.reset();
            AILineStream lines = config->transport->streamLines(request);
            try {
                while (auto line = lines.next(sink.stopToken()))
                    if (!reply.consume(*line, emit))
                        break;
                sink.yield(AIStreamEvents::Finished{reply.finish()});
                return;
            } catch (const AIClientError& e) {
                if (e.kind() != AIClientError::Kind::httpStatus || e.statusCode() != 429)
                    throw;
                if (attempt >= 2)
                    throw AIClientError::httpStatus(429, "rate limited after " + std::to_string(attempt + 1) + " attempts");
                double seconds = attempt == 0 ? 1.0 : 4.0;
                // NaN is handled first because std::clamp would pass it through, and converting it
                // to an integer is undefined. The upper bound keeps the nanosecond count at
                // 8.64e13, well inside 64 bits. A hint of 2.5 waits 2.5 seconds but is shown as
                // "2s".
                if (const auto hint = retryHint(e.text()))
                    seconds = std::isnan(*hint) ? 0.0 : std::clamp(*hint, 0.0, 86400.0); // a day at most
                const auto wait = std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
                // The notice goes out as ordinary content but bypasses the assembler, so
                // reply.finish() knows nothing of it.
                sink.yield(AIStreamEvents::ContentDelta{"[rate limited \xE2\x80\x94 retrying in " +
                                                        std::to_string(static_cast<std::int64_t>(seconds)) + "s\xE2\x80\xA6]"});
                // False means the stream was stopped during the pause; throwing here prevents
                // another request.
                if (!config->sleeper(wait, sink.stopToken()))
                    throw AINetworkError(AINetworkError::Code::cancelled, "cancelled");
            }
        }
    });
}

} // namespace norv
