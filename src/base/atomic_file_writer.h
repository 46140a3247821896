#pragma once
// Writes a file so that the target only ever holds its old content or the complete new
// one: the bytes go to a hidden temporary file in the same folder, which is synced and
// renamed over the target on commit and removed when the writer is dropped uncommitted.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace norv {

struct AtomicWriteOptions {
    // Permissions of a new file before the umask; 0600 keeps a file private to the user.
    unsigned mode = 0666;
    // A fixed temporary file, replaced when present, instead of a fresh hidden name beside
    // the target (for files a watcher or a later run looks for by name). Same folder as the
    // target.
    std::filesystem::path temporary;
};

class AtomicFileWriter {
public:
    // Checks the target's name and opens the temporary file beside it; throws
    // std::filesystem::filesystem_error (missing or unwritable folder, name too long,
    // target is a folder).
    explicit AtomicFileWriter(std::filesystem::path target, const AtomicWriteOptions& options = {});
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends bytes (buffered); throws filesystem_error on a failed write (disk full...).
    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    // Bytes written so far: the offset of the next append.
    std::uint64_t size() const { return size_; }
    // Overwrites already written bytes at an offset (for headers patched after the data).
    void patch(std::uint64_t offset, const void* data, std::size_t size);
    // Drops everything from an offset on; later appends continue there.
    void truncate(std::uint64_t offset);
    // Flushes, syncs and renames the temporary file over the target; throws filesystem_error.
    void commit();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return temp_; }

private:
    void flush();
    void writeAll(const char* data, std::size_t size);
    void discard() noexcept;
    [[noreturn]] void fail(const char* what, int error);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
    std::uint64_t size_ = 0;
    std::vector<char> buffer_;
};

// Replaces a file atomically with the given bytes; throws filesystem_error.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options = {});

// Checks that a path can name a file on this system: a non-empty file name within the
// folder's name limit and a whole path within the path limit. Returns 0 or an errno value
// (ENAMETOOLONG, EINVAL).
int checkFileName(const std::filesystem::path& target);

} // namespace norv
