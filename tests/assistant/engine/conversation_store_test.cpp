#include "assistant/engine/conversation_store.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <nlohmann/json.hpp>

namespace norv {
namespace {

namespace fs = std::filesystem;
using Role = PersistedMessage::Role;

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<PersistedMessage> numbered(int from, int count)
{
    std::vector<PersistedMessage> out;
    for (int i = from; i < from + count; ++i)
        out.emplace_back(i % 2 ? Role::assistant : Role::user, "m" + std::to_string(i), "2026-01-31T09:05:00Z");
    return out;
}

TEST(ConversationStore, FirstAppendCreatesFolderAndFile)
{
    test::TempDir tmp;
    const fs::path folder = tmp.path() / "Norv" / "deeper";
    EXPECT_TRUE(ConversationStore::load(folder).empty());
    ConversationStore::append(folder, {PersistedMessage(Role::user, "hi \"there\" / é"), PersistedMessage(Role::assistant, "ok")});
    const fs::path file = folder / "ai-conversations.json";
    ASSERT_TRUE(fs::exists(file));
    auto loaded = ConversationStore::load(folder);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].role, Role::user);
    EXPECT_EQ(loaded[0].text, "hi \"there\" / é");
    EXPECT_EQ(loaded[1].role, Role::assistant);
    // Exactly the three members, stamped in UTC with whole seconds.
    auto json = nlohmann::json::parse(test::readFile(file));
    ASSERT_TRUE(json.is_array());
    EXPECT_EQ(json[0].size(), 3u);
    const std::string stamp = json[0]["timestamp"];
    ASSERT_EQ(stamp.size(), 20u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp.back(), 'Z');
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(ConversationStore, KeepsTheLastFifty)
{
    test::TempDir tmp;
    ConversationStore::append(tmp.path(), numbered(0, 49));
    ConversationStore::append(tmp.path(), numbered(49, 2));
    auto loaded = ConversationStore::load(tmp.path());
    ASSERT_EQ(loaded.size(), 50u);
    EXPECT_EQ(loaded.front().text, "m1");
    EXPECT_EQ(loaded.back().text, "m50");

    // A file written elsewhere with 60 messages loads as its last 50.
    nlohmann::json sixty = nlohmann::json::array();
    for (int i = 0; i < 60; ++i)
        sixty.push_back({{"text", "x" + std::to_string(i)}, {"role", "user"}, {"timestamp", "t"}, {"extra", 1}});
    writeText(tmp.path() / "ai-conversations.json", sixty.dump(2));
    loaded = ConversationStore::load(tmp.path());
    ASSERT_EQ(loaded.size(), 50u);
    EXPECT_EQ(loaded.front().text, "x10");
}

TEST(ConversationStore, OneBadMessageSpoilsTheFile)
{
    const char* bad[] = {
        R"([{"role":"system","text":"a","timestamp":"t"}])",
        R"([{"role":"user","text":"a"}])",
        R"([{"role":"user","text":1,"timestamp":"t"}])",
        R"([{"role":"user","text":"a","timestamp":"t"}, 3])",
        R"({"role":"user"})",
        R"([{"role":"user","text":"a","timestamp":"t"})",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
        "",
    };
    for (const char* text : bad) {
        test::TempDir tmp;
        const fs::path file = tmp.path() / "ai-conversations.json";
        writeText(file, text);
        EXPECT_TRUE(ConversationStore::load(tmp.path()).empty()) << text;
        // An empty append leaves even a damaged file alone.
        ConversationStore::append(tmp.path(), {});
        EXPECT_EQ(test::readFile(file), text);
        // The next real append replaces it with the new messages alone.
        ConversationStore::append(tmp.path(), numbered(0, 1));
        auto loaded = ConversationStore::load(tmp.path());
        ASSERT_EQ(loaded.size(), 1u) << text;
        EXPECT_EQ(loaded[0].text, "m0");
    }
    // A deeply nested file does not exhaust the stack.
    test::TempDir tmp;
    writeText(tmp.path() / "ai-conversations.json", std::string(1000000, '[') + std::string(1000000, ']'));
    EXPECT_TRUE(ConversationStore::load(tmp.path()).empty());
}

TEST(ConversationStore, ClearWritesAnEmptyArray)
{
    test::TempDir tmp;
    ConversationStore::append(tmp.path(), numbered(0, 3));
    ConversationStore::clear(tmp.path());
    EXPECT_EQ(test::readFile(tmp.path() / "ai-conversations.json"), "[]");
    EXPECT_TRUE(ConversationStore::load(tmp.path()).empty());
}

TEST(ConversationStore, FailedWriteKeepsThePreviousFile)
{
    test::TempDir tmp;
    ConversationStore::append(tmp.path(), numbered(0, 2));
    const std::string before = test::readFile(tmp.path() / "ai-conversations.json");
    fs::permissions(tmp.path(), fs::perms::owner_read | fs::perms::owner_exec);
    ConversationStore::append(tmp.path(), numbered(2, 1));
    fs::permissions(tmp.path(), fs::perms::owner_all);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_EQ(test::readFile(tmp.path() / "ai-conversations.json"), before);
    }
    // No folder named: nothing happens.
    ConversationStore::append({}, numbered(0, 1));
    EXPECT_TRUE(ConversationStore::load({}).empty());
}

TEST(ConversationStore, TimestampFormat)
{
    EXPECT_EQ(PersistedMessage::isoTimestamp(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(PersistedMessage::isoTimestamp(1769850300), "2026-01-31T09:05:00Z");
}

} // namespace
} // namespace norv
