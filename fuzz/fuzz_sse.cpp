// Any bytes as a streamed reply, cut into lines: the assembler never fails, stops at the
// end marker, and its whole reply agrees with the text it emitted on the way.
#include "fuzz_support.h"
#include "assistant/engine/sse_reply.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    AISSEReplyAssembler assembler;
    std::string streamed;
    const AISSEReplyAssembler::Emit emit = [&](AIStreamEvent event) {
        if (auto* delta = std::get_if<AIStreamEvents::ContentDelta>(&event))
            streamed += delta->text;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!assembler.consume(text.substr(start, end - start), emit))
            break;
        start = end + 1;
    }
    const AIResponse reply = assembler.finish();
    NORV_REQUIRE(assembler.finish() == reply);
    NORV_REQUIRE(reply.message.content.value_or("") == streamed);
    assembler.reset();
    NORV_REQUIRE(assembler.finish() == AISSEReplyAssembler().finish());
    return 0;
}
