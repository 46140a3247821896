/*
 * Loads a JSON list of user presets into memory, combines it with the built-ins, and rewrites the
 * whole list after each change. Loading, saving and removing share the in-memory list and a flag
 * telling whether the file on disk is fully represented there. While that flag is false, a write
 * first keeps the existing file under another name. Loading should come first: a save on a fresh
 * store sets any existing file aside and replaces it with just the presets in memory.
 */
#include "export/preset_store.h"
#include "base/stale_temporaries.h"

#include "base/atomic_file_writer.h"
#include "export/export_json.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace norv {

PresetStoreError::PresetStoreError(Kind k, fs::path p, std::string m, std::optional<std::size_t> i)
    : kind(k), path(std::move(p)), index(i), message(std::move(m))
{
    // Reads the member path, because the parameter p has already been moved from.
    const std::string file = path.filename().string();
    switch (kind) {
    case Kind::readFailed:
    case Kind::unreadableFile:
        what_ = file + " cannot be read: " + message;
        break;
    case Kind::unreadableEntry:
        // The stored index counts from 0 and the text from 1, so index 2 reads "Preset 3".
        what_ = "Preset " + std::to_string(index.value_or(0) + 1) + " in " + file + " was skipped: " + message;
        break;
    case Kind::invalidPreset:
        what_ = message;
        break;
    case Kind::backupFailed:
        what_ = "The unreadable " + file + " could not be kept aside, so it was not replaced: " + message;
        break;
    case Kind::writeFailed:
        what_ = file + " could not be written: " + message;
        break;
    }
}

namespace {

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// The message of a nlohmann exception without its "[json.exception.…] " prefix.
std::string jsonMessage(const std::exception& e)
{
    // The view points into the exception's own text, so the result is copied to a string before
    // returning. Text without the expected prefix or its closing "] " comes back whole.
    std::string_view m = e.what();
    if (m.rfind("[json.exception.", 0) == 0)
        if (auto close = m.find("] "); close != std::string_view::npos)
            m.remove_prefix(close + 2);
    return std::string(m);
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += (out.empty() ? "" : " ") + l;
    return out;
}

// Closes the descriptor on every early return of load. It must not be copied, since each copy
// would close the same number.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Writes bytes to a new file beside path and renames it over path, so readers see the old
// file or the new one, never a part. Throws PresetStoreError writeFailed.
void writeAtomically(const fs::path& path, const std::string& bytes)
{
    try {
        writeFileAtomically(path, bytes);
    } catch (const fs::filesystem_error& e) {
        throw PresetStoreError(PresetStoreError::Kind::writeFailed, path, e.code().message());
    }
}

} // namespace

ExportPresetStore::ExportPresetStore(const fs::path& supportFolder)
    : fileURL_(supportFolder / "presets.json")
{
    fs::create_directories(supportFolder);
    // Temporaries a killed save left in the support folder go at start.
    removeStaleTemporaries(supportFolder);
}

PresetLoadResult ExportPresetStore::load()
{
    using Kind = PresetStoreError::Kind;
    PresetLoadResult result;
    // Takes the presets at the moment of return, so custom_ must already have its final value. The
    // move is needed because result is captured by reference and would otherwise be copied.
    const auto finish = [&] {
        result.presets = all();
        return std::move(result);
    };
    const auto wholeFile = [&](Kind kind, std::string message) {
        // The user presets in memory stay; the file is kept aside before it is next replaced.
        result.errors.emplace_back(kind, fileURL_, std::move(message));
        fileAccountedFor_ = false;
        return finish();
    };

    FileDescriptor file{::open(fileURL_.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        // A missing file is a valid empty list, not an error: presets in memory are dropped and
        // the next write needs no backup.
        if (errno == ENOENT) {
            custom_.clear();
            fileAccountedFor_ = true;
            return finish();
        }
        return wholeFile(Kind::readFailed, errnoText(errno));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return wholeFile(Kind::readFailed, errnoText(errno));
    // A directory can be opened read-only without an error, so it has to be turned away here.
    if (!S_ISREG(st.st_mode))
        return wholeFile(Kind::readFailed, "it is not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes)
        return wholeFile(Kind::unreadableFile, "it is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                                                   " MB");

    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return wholeFile(Kind::readFailed, errnoText(errno));
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked again while reading because the file may grow after fstat. The text can pass the
        // limit by at most one 65536-byte buffer before this stops it.
        if (text.size() > kMaxFileBytes)
            return wholeFile(Kind::unreadableFile, "it is larger than " +
                                                       std::to_string(kMaxFileBytes / (1024 * 1024)) + " MB");
    }

    json document;
    try {
        // An empty file fails to parse too, so it is reported as unreadable, unlike a missing one.
        document = json::parse(text);
    } catch (const json::exception& e) {
        return wholeFile(Kind::unreadableFile, jsonMessage(e));
    }
    if (!document.is_array())
        return wholeFile(Kind::unreadableFile, "it does not hold a list of presets");

    // Entries gather here so that custom_ is replaced only once the whole list has been gone
    // through.
    std::vector<ExportPreset> kept;
    for (std::size_t i = 0; i < document.size(); ++i) {
        ExportPreset preset;
        try {
            preset = exportPresetFromJSON(document[i], "[" + std::to_string(i) + "]");
        } catch (const ExportDecodeError& e) {
            result.errors.emplace_back(Kind::unreadableEntry, fileURL_, e.description(), i);
            continue;
        }
        // No error is recorded, so a built-in entry alone does not cause a backup.
        if (preset.isBuiltin)
            continue; // built-ins always come from the code; this one goes at the next write
        if (auto problems = preset.problems(); !problems.empty()) {
            result.errors.emplace_back(Kind::unreadableEntry, fileURL_,
                                       "\"" + preset.name + "\" is unsafe. " + joined(problems), i);
            continue;
        }
        kept.push_back(std::move(preset));
    }
    custom_ = std::move(kept);
    // A single skipped entry is enough to make the next write keep the old file, since that write
    // will leave the entry out.
    fileAccountedFor_ = result.errors.empty();
    return finish();
}

std::vector<ExportPreset> ExportPresetStore::all() const
{
    std::vector<ExportPreset> out = ExportPreset::builtins();
    out.insert(out.end(), custom_.begin(), custom_.end());
    return out;
}

void ExportPresetStore::save(const ExportPreset& preset)
{
    if (preset.isBuiltin)
        return;
    // Checked before custom_ is touched, so a rejected preset changes neither memory nor disk.
    if (auto problems = preset.problems(); !problems.empty())
        throw PresetStoreError(PresetStoreError::Kind::invalidPreset, fileURL_,
                               "The preset \"" + preset.name + "\" cannot be saved. " + joined(problems));
    auto it = std::find_if(custom_.begin(), custom_.end(), [&](const ExportPreset& p) { return p.id == preset.id; });
    if (it != custom_.end())
        *it = preset;
    else
        custom_.push_back(preset);
    // Memory is changed first; if this throws, the next successful write still carries the change.
    persist();
}

void ExportPresetStore::remove(const Uuid& id)
{
    std::erase_if(custom_, [&](const ExportPreset& p) { return p.id == id; });
    persist();
}

void ExportPresetStore::keepUnreadableFileAside()
{
    struct stat st {};
    if (::lstat(fileURL_.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return; // nothing on disk to lose
        throw PresetStoreError(PresetStoreError::Kind::backupFailed, fileURL_, errnoText(errno));
    }
    const fs::path folder = fileURL_.parent_path();
    // Tries presets.unreadable.json, then presets.unreadable-2.json and so on up to 1000. A link
    // shares its data with the original, so the backup relies on the later write replacing the
    // file by rename rather than changing it in place.
    for (int k = 1; k <= 1000; ++k) {
        const fs::path backup =
            folder / (k == 1 ? std::string("presets.unreadable.json") : "presets.unreadable-" + std::to_string(k) + ".json");
        // A hard link keeps the exact bytes and never replaces an earlier backup.
        if (::link(fileURL_.c_str(), backup.c_str()) == 0) {
            lastBackup_ = backup;
            return;
        }
        if (errno == EEXIST)
            continue;
        // Any other link failure, such as a file system without hard links, falls back to a real
        // copy, which also refuses to overwrite.
        std::error_code ec;
        if (fs::copy_file(fileURL_, backup, fs::copy_options::none, ec)) {
            lastBackup_ = backup;
            return;
        }
        if (ec == std::errc::file_exists)
            continue;
        std::error_code ignored;
        // Reached only after the file_exists case is ruled out, so an earlier backup is not
        // deleted. The separate error code preserves the copy's own error for the message.
        fs::remove(backup, ignored); // no half copy left behind
        throw PresetStoreError(PresetStoreError::Kind::backupFailed, fileURL_, ec.message());
    }
    throw PresetStoreError(PresetStoreError::Kind::backupFailed, fileURL_, "no free backup file name");
}

void ExportPresetStore::persist()
{
    // Runs before anything is written; if it throws, the file on disk is left as it was.
    if (!fileAccountedFor_)
        keepUnreadableFileAside();

    json list = json::array();
    for (const ExportPreset& p : custom_)
        list.push_back(toJSON(p));
    std::string text;
    try {
        // dump throws on strings that are not valid UTF-8. Building the full text first means such
        // a failure happens before the file is touched.
        text = list.dump(2) + "\n"; // objects keep their keys sorted
    } catch (const json::exception& e) {
        throw PresetStoreError(PresetStoreError::Kind::writeFailed, fileURL_, jsonMessage(e));
    }
    writeAtomically(fileURL_, text);
    // Set only after the write succeeds. If the write fails after a backup was made, the next
    // attempt makes another under the next free name.
    fileAccountedFor_ = true;
}

} // namespace norv
