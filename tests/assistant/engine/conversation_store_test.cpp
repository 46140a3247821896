#include "assistant/engine/conversation_store.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <chrono>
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

// A message that is not as written is left out alone; unknown members, however deeply
// nested, are ignored.
TEST(ConversationStore, ABadMessageIsLeftOutAlone)
{
    const std::string good0 = R"({"role":"user","text":"first","timestamp":"t0"})";
    const std::string good1 = R"({"role":"assistant","text":"last","timestamp":"t1"})";
    struct Case {
        std::string middle;
        bool kept; // the middle message itself loads
    };
    const std::vector<Case> cases = {
        {R"({"role":"system","text":"a","timestamp":"t"})", false},
        {R"({"role":"user","text":"a"})", false},
        {R"({"role":"user","text":1,"timestamp":"t"})", false},
        {R"({"role":"user","text":{"nested":{"deeper":{"deepest":"x"}}},"timestamp":"t"})", false},
        {"3", false},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", false},
        {R"({"role":"user","text":"a","timestamp":"t","extra":{"a":{"b":{"c":[1,[2,[3]]]}}}})", true},
        {R"({"role":"user","text":"a","timestamp":"t","seen":true,"tokens":12})", true},
    };
    for (const auto& c : cases) {
        test::TempDir tmp;
        writeText(tmp.path() / "ai-conversations.json", "[" + good0 + "," + c.middle + "," + good1 + "]");
        const auto loaded = ConversationStore::load(tmp.path());
        ASSERT_EQ(loaded.size(), c.kept ? 3u : 2u) << c.middle;
        EXPECT_EQ(loaded.front().text, "first") << c.middle;
        EXPECT_EQ(loaded.back().text, "last") << c.middle;
        if (c.kept) {
            EXPECT_EQ(loaded[1].text, "a");
        }
        // The next append keeps what loaded.
        ConversationStore::append(tmp.path(), numbered(0, 1));
        EXPECT_EQ(ConversationStore::load(tmp.path()).size(), loaded.size() + 1) << c.middle;
    }
}

// A file that cannot be read as a store is never written over: the next write keeps it
// aside as "<file>.unreadable", byte for byte.
TEST(ConversationStore, AnUnreadableFileIsKeptAside)
{
    const std::vector<std::string> unreadable = {
        R"({"role":"user"})",
        R"([{"role":"user","text":"a","timestamp":"t"})",
        "not json",
        "",
    };
    for (const auto& text : unreadable) {
        test::TempDir tmp;
        const fs::path file = tmp.path() / "ai-conversations.json";
        writeText(file, text);
        EXPECT_TRUE(ConversationStore::load(tmp.path()).empty());
        EXPECT_FALSE(ConversationStore::readable(file));
        // An empty append leaves even a damaged file alone.
        ConversationStore::append(tmp.path(), {});
        EXPECT_EQ(test::readFile(file), text);
        ConversationStore::append(tmp.path(), numbered(0, 1));
        EXPECT_EQ(test::readFile(tmp.path() / "ai-conversations.json.unreadable"), text);
        auto loaded = ConversationStore::load(tmp.path());
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].text, "m0");
    }
    {
        // A deeply nested file is read without exhausting the stack; it holds no message.
        test::TempDir tmp;
        writeText(tmp.path() / "ai-conversations.json", std::string(1000000, '[') + std::string(1000000, ']'));
        EXPECT_TRUE(ConversationStore::load(tmp.path()).empty());
    }
    // Clearing keeps an unreadable file aside too.
    test::TempDir tmp;
    writeText(tmp.path() / "ai-conversations.json", "{broken");
    ConversationStore::clear(tmp.path());
    EXPECT_EQ(test::readFile(tmp.path() / "ai-conversations.json.unreadable"), "{broken");
    EXPECT_EQ(test::readFile(tmp.path() / "ai-conversations.json"), "[]");
}

// The store never writes a file it would refuse to read: the oldest messages give way.
TEST(ConversationStore, WritesStayWithinWhatItReads)
{
    test::TempDir tmp;
    const std::size_t half = ConversationStore::maxFileBytes / 2 + 1000;
    ConversationStore::append(tmp.path(), numbered(0, 3));
    ConversationStore::append(tmp.path(), {PersistedMessage(Role::assistant, std::string(half, 'a'), "t")});
    ConversationStore::append(tmp.path(), {PersistedMessage(Role::assistant, std::string(half, 'b'), "t")});
    const fs::path file = tmp.path() / "ai-conversations.json";
    EXPECT_LE(fs::file_size(file), ConversationStore::maxFileBytes);
    auto loaded = ConversationStore::load(tmp.path());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].text.size(), half);
    EXPECT_EQ(loaded[0].text[0], 'b');
    ConversationStore::append(tmp.path(), numbered(3, 1));
    EXPECT_EQ(ConversationStore::load(tmp.path()).size(), 2u);

    // One message larger than the file may be: kept with its text cut.
    ConversationStore::append(tmp.path(), {PersistedMessage(Role::user, std::string(
                                                                            ConversationStore::maxFileBytes, 'e'),
                                                                        "t")});
    EXPECT_LE(fs::file_size(file), ConversationStore::maxFileBytes);
    loaded = ConversationStore::load(tmp.path());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_FALSE(loaded[0].text.empty());
    EXPECT_EQ(loaded[0].text.find_first_not_of('e'), std::string::npos);

    // A text that fits as it is but not as written (a control character takes six bytes):
    // the older message gives way all the same.
    test::TempDir escaped;
    const std::string controls(ConversationStore::maxFileBytes / 6 + 1000, '\x01');
    ConversationStore::append(escaped.path(), {PersistedMessage(Role::user, controls, "t"),
                                               PersistedMessage(Role::assistant, "last", "t")});
    EXPECT_LE(fs::file_size(escaped.path() / "ai-conversations.json"), ConversationStore::maxFileBytes);
    loaded = ConversationStore::load(escaped.path());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].text, "last");
}

// Temporary files a killed write left beside the store go at the next load; a fresh one
// (a write in progress) stays.
TEST(ConversationStore, StaleTemporariesGoAtTheNextLoad)
{
    test::TempDir tmp;
    const fs::path stale = tmp.path() / ".norv-0123456789ab.tmp";
    const fs::path fresh = tmp.path() / ".norv-ba9876543210.tmp";
    writeText(stale, "half");
    writeText(fresh, "half");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    ConversationStore::load(tmp.path());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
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
