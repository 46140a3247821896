#pragma once
// The user's own export presets in "presets.json" inside the support folder, handed out
// after the eight built-ins. A file or entry that cannot be read is reported, never lost:
// bad entries are skipped, and before the store next writes over such a file it keeps a
// copy of it beside the original.
#include "export/export_preset.h"
#include "base/uuid.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "base/error_text.h"

namespace norv {

struct PresetStoreError : std::exception, DescribedError {
    enum class Kind : std::uint8_t {
        readFailed,      // the file exists but cannot be read
        unreadableFile,  // not JSON, truncated, too large or not an array
        unreadableEntry, // one preset of the file cannot be decoded or is unsafe; skipped
        invalidPreset,   // save was given a preset that cannot be used safely
        backupFailed,    // the unreadable file could not be kept aside, so nothing was written
        writeFailed,     // the new file could not be written; the old one is unchanged
    };

    Kind kind = Kind::writeFailed;
    std::filesystem::path path;       // the file concerned
    std::optional<std::size_t> index; // position of the entry in the file (unreadableEntry)
    std::string message;

    PresetStoreError(Kind k, std::filesystem::path p, std::string m, std::optional<std::size_t> i = std::nullopt);

    // One line, e.g. "Preset 3 in presets.json was skipped: … (at [2].name)".
    std::string description() const { return what_; }
    std::string userText() const override { return description(); }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

struct PresetLoadResult {
    std::vector<ExportPreset> presets;   // built-ins followed by the readable user presets
    std::vector<PresetStoreError> errors; // everything that could not be read
};

// Not safe for concurrent use; the application keeps one store on the GUI thread.
class ExportPresetStore {
public:
    // The largest "presets.json" the store reads; a larger file counts as unreadable.
    static constexpr std::uintmax_t kMaxFileBytes = 32u * 1024 * 1024;

    // A store for "presets.json" in supportFolder, which is created with any missing
    // parents. Does not read the file. Throws std::filesystem::filesystem_error when the
    // folder cannot be created.
    explicit ExportPresetStore(const std::filesystem::path& supportFolder);

    const std::filesystem::path& fileURL() const { return fileURL_; }

    // Reads the file: no file gives no user presets; every readable preset not marked
    // built-in is kept in file order, every other problem is listed in errors. When the
    // whole file cannot be read the user presets in memory stay as they were. Never throws.
    PresetLoadResult load();

    // The built-ins followed by the user presets in memory; no file access.
    std::vector<ExportPreset> all() const;

    // Replaces the first user preset with this id in place, or appends it, then writes the
    // file. A built-in is ignored. Throws PresetStoreError: invalidPreset (nothing changed),
    // or backupFailed / writeFailed (the change stays in memory, the file is unchanged).
    void save(const ExportPreset& preset);

    // Removes every user preset with this id and writes the file (also when none matched).
    // Throws PresetStoreError backupFailed / writeFailed as save does.
    void remove(const Uuid& id);

    // Where the last unreadable file was kept aside, when that has happened.
    const std::optional<std::filesystem::path>& lastBackup() const { return lastBackup_; }

private:
    void persist();
    void keepUnreadableFileAside();

    std::filesystem::path fileURL_;
    std::vector<ExportPreset> custom_;
    // True while the file on disk holds nothing that custom_ lacks: after a complete load
    // (or none to load) and after every write. Until then a write first keeps a copy.
    bool fileAccountedFor_ = false;
    std::optional<std::filesystem::path> lastBackup_;
};

} // namespace norv
