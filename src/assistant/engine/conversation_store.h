#pragma once
// The assistant's transcript across restarts: "ai-conversations.json" in a folder the
// caller names (the application's support folder), at most the last 50 messages. No
// operation reports a failure: loading yields an empty list, writing keeps the old file.
// Operations take no lock and must not overlap one another.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norv {

struct PersistedMessage {
    enum class Role { user, assistant };

    Role role = Role::user;
    std::string text;      // as shown in the transcript
    std::string timestamp; // ISO 8601 UTC, whole seconds, e.g. "2026-01-31T09:05:00Z"

    PersistedMessage() = default;
    // A message stamped with the current time.
    PersistedMessage(Role role, std::string text);
    PersistedMessage(Role role, std::string text, std::string timestamp);

    // "user" or "assistant".
    static const char* rawValue(Role role);
    // ISO 8601 text of a moment, UTC, "Z" zone.
    static std::string isoTimestamp(std::time_t moment);

    bool operator==(const PersistedMessage&) const = default;
};

namespace ConversationStore {
inline constexpr std::size_t maxMessages = 50;
inline constexpr const char* fileName = "ai-conversations.json";
// The largest file the store reads, and so the largest it writes: the oldest messages are
// left out of a write (a single larger message has its text cut) to stay within it.
inline constexpr std::size_t maxFileBytes = 64u << 20;

// The file inside the folder; nullopt when no folder is given (empty path).
std::optional<std::filesystem::path> storeURL(const std::filesystem::path& folder);
// The stored messages, oldest first, at most the last 50; empty on any failure. Messages
// that are not as written are left out, unknown members ignored. Removes stale temporary
// files a killed write left in the folder.
std::vector<PersistedMessage> load(const std::filesystem::path& folder);
// Whether a file reads as a store (a JSON array within maxFileBytes), whatever its messages.
bool readable(const std::filesystem::path& file);
// Adds messages after the stored ones, keeps the last 50 and writes; nothing for an empty
// list. A store file that cannot be read is first renamed to "<file>.unreadable".
void append(const std::filesystem::path& folder, const std::vector<PersistedMessage>& messages);
// Replaces the content with an empty list (an unreadable file is kept aside as above).
void clear(const std::filesystem::path& folder);
} // namespace ConversationStore

} // namespace norv
