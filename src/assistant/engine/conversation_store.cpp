#include "assistant/engine/conversation_store.h"
#include "base/atomic_file_writer.h"
#include "base/stale_temporaries.h"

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
        writeFileAtomically(target, bytes, AtomicWriteOptions{.mode = 0600, .temporary = {}});
        return true;
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

std::string encoded(const PersistedMessage& m)
{
    const nlohmann::json object = {
        {"role", PersistedMessage::rawValue(m.role)}, {"text", m.text}, {"timestamp", m.timestamp}};
    // Invalid UTF-8 is written as U+FFFD rather than failing the whole write.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The text cut to at most `limit` bytes, at a character boundary.
std::string cutText(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// The file's bytes: the messages as a JSON array, the oldest left out until it fits the
// size the store reads back (a message too large alone has its text cut).
std::string encodedWithin(const std::vector<PersistedMessage>& messages, std::size_t limit)
{
    // Newest first, and a message whose text alone leaves no room is not encoded at all (its
    // encoding is never shorter than its text): a store near its limit is encoded once.
    std::vector<std::string> parts;
    std::size_t total = 2;
    for (auto m = messages.rbegin(); m != messages.rend(); ++m) {
        const bool newest = parts.empty();
        if (total + m->text.size() + 1 <= limit) {
            std::string part = encoded(*m);
            if (total + part.size() + 1 <= limit) {
                total += part.size() + 1;
                parts.push_back(std::move(part));
                continue;
            }
        }
        if (newest) {
            // Escaping can make a byte six ("\u0001"): a sixth of the room always fits.
            parts.push_back(encoded(PersistedMessage(m->role, cutText(m->text, (limit - 1024) / 6), m->timestamp)));
            total += parts.back().size() + 1;
        }
        break;
    }
    std::string bytes;
    bytes.reserve(total);
    bytes += '[';
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (part != parts.rbegin())
            bytes += ',';
        bytes += *part;
    }
    bytes += ']';
    return bytes;
}

// A store file that is there but cannot be read is renamed to "<file>.unreadable"
// (replacing an older such copy) before anything is written over it; false when that fails.
bool keepUnreadableAside(const fs::path& file)
{
    fs::path aside = file;
    aside += ".unreadable";
    return ::rename(file.c_str(), aside.c_str()) == 0;
}

bool isThere(const fs::path& file)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

// Writes the messages; `unreadable` tells that the file there now could not be read.
void write(const fs::path& folder, const std::vector<PersistedMessage>& messages, bool unreadable)
{
    auto url = ConversationStore::storeURL(folder);
    if (!url)
        return;
    ensureFolder(folder);
    std::string bytes;
    try {
        bytes = encodedWithin(messages, ConversationStore::maxFileBytes);
    } catch (const std::exception&) {
        return;
    }
    if (unreadable && !keepUnreadableAside(*url))
        return;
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

namespace {

// The messages of a store file, or nullopt when the file cannot be read as a store at all
// (missing, too large, not JSON, not an array). Messages that are not as written (a role
// other than the two, a missing or non-text member) are left out; unknown members are
// ignored, and so is anything nested below a message's own members.
std::optional<std::vector<PersistedMessage>> readFile(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec || size > maxFileBytes)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || in.gcount() != static_cast<std::streamsize>(bytes.size()))
        return std::nullopt;
    std::vector<PersistedMessage> messages;
    try {
        // Containers below a message's members are not built at all: nothing deep is kept
        // (or torn down), and a stray nested member spoils nothing.
        auto shallow = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if (event == nlohmann::json::parse_event_t::object_start ||
                event == nlohmann::json::parse_event_t::array_start)
                return depth < 3;
            return true;
        };
        const nlohmann::json json = nlohmann::json::parse(bytes, shallow);
        if (!json.is_array())
            return std::nullopt;
        for (const auto& item : json) {
            if (!item.is_object())
                continue;
            auto role = item.find("role");
            auto text = item.find("text");
            auto stamp = item.find("timestamp");
            if (role == item.end() || text == item.end() || stamp == item.end() || !role->is_string() ||
                !text->is_string() || !stamp->is_string())
                continue;
            auto parsedRole = roleFrom(role->get<std::string>());
            if (!parsedRole)
                continue;
            messages.emplace_back(*parsedRole, text->get<std::string>(), stamp->get<std::string>());
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return messages;
}

} // namespace

bool readable(const fs::path& file)
{
    return readFile(file).has_value();
}

std::vector<PersistedMessage> load(const fs::path& folder)
{
    auto url = storeURL(folder);
    if (!url)
        return {};
    ensureFolder(folder);
    removeStaleTemporaries(folder);
    auto messages = readFile(*url);
    if (!messages)
        return {};
    if (messages->size() > maxMessages)
        messages->erase(messages->begin(), messages->end() - static_cast<std::ptrdiff_t>(maxMessages));
    return std::move(*messages);
}

void append(const fs::path& folder, const std::vector<PersistedMessage>& messages)
{
    if (messages.empty())
        return;
    auto url = storeURL(folder);
    if (!url)
        return;
    ensureFolder(folder);
    auto stored = readFile(*url);
    const bool unreadable = !stored && isThere(*url);
    std::vector<PersistedMessage> all = stored ? std::move(*stored) : std::vector<PersistedMessage>{};
    all.insert(all.end(), messages.begin(), messages.end());
    if (all.size() > maxMessages)
        all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(maxMessages));
    write(folder, all, unreadable);
}

void clear(const fs::path& folder)
{
    auto url = storeURL(folder);
    if (!url)
        return;
    write(folder, {}, isThere(*url) && !readable(*url));
}

} // namespace ConversationStore

} // namespace norv
