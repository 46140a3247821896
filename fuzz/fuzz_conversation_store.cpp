// Any bytes as "ai-conversations.json": loading never throws and gives at most the last
// 50 messages; appending then keeps those messages and adds the new ones at the end,
// also when a new message's text is not UTF-8.
#include "fuzz_support.h"
#include "assistant/engine/conversation_store.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

using namespace norv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = fuzz::scratchFolder() / "conversation";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / ConversationStore::fileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto loaded = ConversationStore::load(folder);
    NORV_REQUIRE(loaded.size() <= ConversationStore::maxMessages);

    const PersistedMessage plain(PersistedMessage::Role::assistant, "fuzz", "2026-01-31T09:05:00Z");
    const PersistedMessage raw(PersistedMessage::Role::user,
                               std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 256)),
                               "2026-01-31T09:05:01Z");
    ConversationStore::append(folder, {raw, plain});

    std::vector<PersistedMessage> expected = loaded;
    expected.push_back(raw);
    expected.push_back(plain);
    if (expected.size() > ConversationStore::maxMessages)
        expected.erase(expected.begin(), expected.end() - ConversationStore::maxMessages);
    const auto reloaded = ConversationStore::load(folder);
    NORV_REQUIRE(reloaded.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        NORV_REQUIRE(reloaded[i].role == expected[i].role);
        NORV_REQUIRE(reloaded[i].timestamp == expected[i].timestamp);
        // Only a text that is not UTF-8 may change (to replacement characters).
        if (&expected[i] != &expected[expected.size() - 2] || i + 2 != expected.size())
            NORV_REQUIRE(reloaded[i].text == expected[i].text);
    }
    NORV_REQUIRE(reloaded.back() == plain);
    return 0;
}
