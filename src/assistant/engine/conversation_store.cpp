#include "assistant/engine/conversation_store.h"
#include "base/atomic_file_writer.h"

#include <charconv>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace norv {

namespace {

// The file is small by design; anything far larger is not ours and is not read.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

void appendPadded(std::string& out, long value, int width)
{
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    for (int n = static_cast<int>(end - buffer); n < width; ++n)
        out += '0';
    out.append(buffer, end);
}

std::optional<PersistedMessage::Role> roleFrom(const std::string& text)
{
    if (text == "user")
        return PersistedMessage::Role::user;
    if (text == "assistant")
        return PersistedMessage::Role::assistant;
    return std::nullopt;
}

void ensureFolder(const fs::path& folder)
{
    std::error_code ignored;
    fs::create_directories(folder, ignored);
}

// Replaces the target atomically; false on any failure, which leaves the target as it was.
// The conversation is the user's own text: the file is readable by the user alone.
bool replaceAtomically(const fs::path& target, const std::string& bytes)
{
    try {
        writeFileAtomically(target, bytes, AtomicWriteOptions{.mode = 0600});
        return true;
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

void write(const fs::path& folder, const std::vector<PersistedMessage>& messages)
{
    auto url = ConversationStore::storeURL(folder);
    if (!url)
        return;
    ensureFolder(folder);
    std::string bytes;
    try {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& m : messages)
            array.push_back({{"role", PersistedMessage::rawValue(m.role)}, {"text", m.text}, {"timestamp", m.timestamp}});
        // Invalid UTF-8 is written as U+FFFD rather than failing the whole write.
        bytes = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return;
    }
    replaceAtomically(*url, bytes);
}

} // namespace

PersistedMessage::PersistedMessage(Role r, std::string t)
    : role(r), text(std::move(t)), timestamp(isoTimestamp(std::time(nullptr)))
{
}

PersistedMessage::PersistedMessage(Role r, std::string t, std::string stamp)
    : role(r), text(std::move(t)), timestamp(std::move(stamp))
{
}

const char* PersistedMessage::rawValue(Role role)
{
    return role == Role::assistant ? "assistant" : "user";
}

std::string PersistedMessage::isoTimestamp(std::time_t moment)
{
    std::tm utc{};
    if (!gmtime_r(&moment, &utc))
        return "1970-01-01T00:00:00Z";
    std::string out;
    appendPadded(out, utc.tm_year + 1900L, 4);
    out += '-';
    appendPadded(out, utc.tm_mon + 1L, 2);
    out += '-';
    appendPadded(out, utc.tm_mday, 2);
    out += 'T';
    appendPadded(out, utc.tm_hour, 2);
    out += ':';
    appendPadded(out, utc.tm_min, 2);
    out += ':';
    appendPadded(out, utc.tm_sec, 2);
    out += 'Z';
    return out;
}

namespace ConversationStore {

std::optional<fs::path> storeURL(const fs::path& folder)
{
    if (folder.empty())
        return std::nullopt;
    return folder / fileName;
}

std::vector<PersistedMessage> load(const fs::path& folder)
{
    auto url = storeURL(folder);
    if (!url)
        return {};
    ensureFolder(folder);
    std::error_code ec;
    if (!fs::is_regular_file(*url, ec))
        return {};
    const auto size = fs::file_size(*url, ec);
    if (ec || size > kMaxFileBytes)
        return {};
    std::ifstream in(*url, std::ios::binary);
    if (!in)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return {};
    std::vector<PersistedMessage> messages;
    try {
        // The reader is iterative up to a fixed depth only through this callback: a
        // deeply nested file is refused instead of exhausting the stack.
        constexpr int kMaxDepth = 4;
        int depth = 0;
        auto guard = [&depth](int, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) {
                if (++depth > kMaxDepth)
                    throw std::runtime_error("too deep");
            } else if (event == nlohmann::json::parse_event_t::object_end || event == nlohmann::json::parse_event_t::array_end) {
                --depth;
            }
            return true;
        };
        const nlohmann::json json = nlohmann::json::parse(bytes, guard);
        if (!json.is_array())
            return {};
        for (const auto& item : json) {
            if (!item.is_object())
                return {};
            auto role = item.find("role");
            auto text = item.find("text");
            auto stamp = item.find("timestamp");
            if (role == item.end() || text == item.end() || stamp == item.end() || !role->is_string() ||
                !text->is_string() || !stamp->is_string())
                return {};
            auto parsedRole = roleFrom(role->get<std::string>());
            if (!parsedRole)
                return {};
            messages.emplace_back(*parsedRole, text->get<std::string>(), stamp->get<std::string>());
        }
    } catch (const std::exception&) {
        return {};
    }
    if (messages.size() > maxMessages)
        messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(maxMessages));
    return messages;
}

void append(const fs::path& folder, const std::vector<PersistedMessage>& messages)
{
    if (messages.empty())
        return;
    auto all = load(folder);
    all.insert(all.end(), messages.begin(), messages.end());
    if (all.size() > maxMessages)
        all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(maxMessages));
    write(folder, all);
}

void clear(const fs::path& folder)
{
    write(folder, {});
}

} // namespace ConversationStore

} // namespace norv
