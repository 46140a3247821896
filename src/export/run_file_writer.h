#pragma once
// Files of an export run written without a sync each: the bytes go to a hidden temporary
// file beside the target, which is renamed over it when complete, so a run that is killed
// leaves every target old or whole. The run makes them durable with one file-system sync
// at its end (syncRunFiles) instead of one per file.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace norv {

// How an export file reaches the disk: synced on its own before the rename, or renamed at
// once and synced with the rest of its run.
enum class FileSync { eachFile, atRunEnd };

class RunFileWriter {
public:
    // Opens a new hidden temporary file beside the target; throws
    // std::filesystem::filesystem_error (missing or unwritable folder, bad name).
    explicit RunFileWriter(std::filesystem::path target);
    // Removes the temporary file unless commit() succeeded.
    ~RunFileWriter();
    RunFileWriter(const RunFileWriter&) = delete;
    RunFileWriter& operator=(const RunFileWriter&) = delete;

    // Appends bytes; throws filesystem_error on a failed write (disk full...).
    void write(const void* data, std::size_t size);
    // Closes the temporary file and renames it over the target; throws filesystem_error.
    void commit();

    const std::filesystem::path& temporaryPath() const { return temp_; }

private:
    [[noreturn]] void fail(const char* what, int error);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes a whole file through RunFileWriter; throws filesystem_error.
void writeRunFile(const std::filesystem::path& target, std::string_view bytes);

// Writes the file the way `sync` says: AtomicFileWriter (synced) or RunFileWriter.
void writeExportFile(const std::filesystem::path& target, std::string_view bytes, FileSync sync);

// One sync of the file system holding the folder, so every file a run renamed into it is
// on disk; the error of the sync, or none.
std::error_code syncRunFiles(const std::filesystem::path& folder);

// A folder that a run writes many whole files into, opened once, so that each file costs
// no lookup of the folder. A file is written unnamed and linked under its name when
// complete (a new name), or linked under a hidden temporary name and renamed over the old
// file: a run that is killed leaves every target old or whole. Names are single path
// components, so nothing is written outside the folder. Usable from several threads.
class RunFolder {
public:
    // Opens the folder (not through a link); throws std::filesystem::filesystem_error.
    explicit RunFolder(const std::filesystem::path& folder);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Writes `bytes` as the file `name`, replacing any file of that name; throws
    // filesystem_error (bad name, a folder in the way, disk full...), leaving nothing.
    void write(const std::filesystem::path& name, std::string_view bytes) const;
    // One sync of the file system holding the folder; the error of the sync, or none.
    std::error_code sync() const;

private:
    std::filesystem::path folder_;
    int fd_ = -1;
};

// Why writeInFolder failed: the system's error number (0: it did not) and what it was doing.
struct FolderWriteError {
    int error = 0;
    const char* what = "";
};

// Writes `bytes` as the file `leaf` (one plain name) in the open folder `folder` as RunFolder
// does: whole or not at all, replacing a file (or a link, never what it leads to) of that
// name. For a process that was handed the folder and nothing else.
FolderWriteError writeInFolder(int folder, const std::string& leaf, std::string_view bytes);

} // namespace norv
