/*
 * Replaces a file in one step, so readers of the target see the old content or the complete new
 * one. Bytes go through a memory buffer into a temporary file, and commit() syncs, closes and
 * renames it over the target. Until then patch() and truncate() may rework what was written. An
 * error during writing or before the rename takes effect goes through fail(), which drops the
 * temporary file and throws, after which the writer accepts no more data. Destroying an
 * uncommitted writer leaves the target as it was.
 */
#include "base/atomic_file_writer.h"
#include "base/fd_write.h"
#include "base/stale_temporaries.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// A bare name such as "a.txt" has an empty parent path, which system calls reject, so the current
// folder is named explicitly.
fs::path folderOf(const fs::path& target)
{
    fs::path dir = target.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

} // namespace

// Returns 0 or an errno value. A path ending in a slash has an empty file name and gives EINVAL.
int checkFileName(const fs::path& target)
{
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..")
        return EINVAL;
    const std::string& full = target.native();
    // PATH_MAX includes the terminating null byte, hence >= rather than >.
    if (full.size() >= PATH_MAX)
        return ENAMETOOLONG;
    // pathconf gives -1 when it fails, for instance on a missing folder, or when there is no fixed
    // limit; NAME_MAX is used then.
    long nameMax = ::pathconf(folderOf(target).c_str(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    if (name.native().size() > static_cast<std::size_t>(nameMax))
        return ENAMETOOLONG;
    return 0;
}

AtomicFileWriter::AtomicFileWriter(fs::path target, const AtomicWriteOptions& options)
    : target_(std::move(target))
{
    if (int error = checkFileName(target_))
        throw fs::filesystem_error("cannot write file", target_, std::error_code(error, std::generic_category()));
    struct stat st {};
    // A rename onto a directory would fail only after all data was written, so this is refused up
    // front. A failing stat is no error here, as the target need not exist yet.
    if (::stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw fs::filesystem_error("cannot write file", target_, std::error_code(EISDIR, std::generic_category()));

    const auto mode = static_cast<mode_t>(options.mode);
    // A path chosen by the caller is reused and emptied if it exists. It must be on the same file
    // system as the target, because rename cannot cross to another.
    if (!options.temporary.empty()) {
        int fd = ::open(options.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        if (fd < 0)
            throw fs::filesystem_error("cannot create temporary file", target_,
                                       std::error_code(errno, std::generic_category()));
        fd_ = fd;
        temp_ = options.temporary;
        buffer_.reserve(kBufferSize);
        return;
    }
    const fs::path dir = folderOf(target_);
    // O_EXCL claims a name only if no file has it, so just EEXIST is worth another attempt with a
    // new name; other errors end the loop at once.
    for (int attempt = 0; attempt < 64; ++attempt) {
        fs::path candidate = dir / newTemporaryName();
        // The umask decides the final permissions from the mode, as for any new file.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = std::move(candidate);
            buffer_.reserve(kBufferSize);
            return;
        }
        if (errno != EEXIST)
            throw fs::filesystem_error("cannot create temporary file", target_,
                                       std::error_code(errno, std::generic_category()));
    }
    throw fs::filesystem_error("cannot create temporary file", target_,
                               std::error_code(EEXIST, std::generic_category()));
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!committed_)
        discard();
}

// Resets both members, so a repeated call does nothing.
void AtomicFileWriter::discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

// Does not return. The error is passed in as a value because the calls in discard() may overwrite
// errno.
void AtomicFileWriter::fail(const char* what, int error)
{
    discard();
    throw fs::filesystem_error(what, target_, std::error_code(error, std::generic_category()));
}

void AtomicFileWriter::writeAll(const char* p, std::size_t left)
{
    if (const int error = writeFully(fd_, p, left))
        fail("cannot write file", error);
}

void AtomicFileWriter::flush()
{
    writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void AtomicFileWriter::write(const void* data, std::size_t size)
{
    if (fd_ < 0)
        fail("cannot write file", EBADF);
    const char* p = static_cast<const char*>(data);
    // Flushing first keeps the bytes in order. With 900,000 bytes buffered, a block of 200,000
    // would exceed 1,048,576, so the buffer is written out and the block then buffered; a block of
    // 2,000,000 goes straight to the file.
    if (buffer_.size() + size > kBufferSize) {
        flush();
        if (size >= kBufferSize) {
            // Large blocks skip the buffer.
            writeAll(p, size);
            size_ += size;
            return;
        }
    }
    buffer_.insert(buffer_.end(), p, p + size);
    // size_ is the logical length, buffered bytes included; patch() and truncate() check their
    // offsets against it.
    size_ += size;
}

void AtomicFileWriter::patch(std::uint64_t offset, const void* data, std::size_t size)
{
    if (fd_ < 0)
        fail("cannot write file", EBADF);
    if (offset + size > size_)
        fail("cannot write file", EINVAL);
    // The range may still be in the buffer, so it must reach the file first. pwrite leaves the
    // file position alone, so later writes still append at the end.
    flush();
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write file", errno);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void AtomicFileWriter::truncate(std::uint64_t offset)
{
    if (fd_ < 0)
        fail("cannot write file", EBADF);
    if (offset > size_)
        fail("cannot write file", EINVAL);
    // ftruncate does not move the file position. Without the seek, cutting 100 bytes to 40 would
    // put the next write at 100, with zeros in between.
    flush();
    if (::ftruncate(fd_, static_cast<off_t>(offset)) != 0 ||
        ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
        fail("cannot write file", errno);
    size_ = offset;
}

void AtomicFileWriter::commit()
{
    if (fd_ < 0)
        fail("cannot write file", EBADF);
    flush();
    // The data must be on disk before the rename makes it the target, or a crash could
    // leave an empty file where the old one stood.
    if (::fsync(fd_) != 0)
        fail("cannot write file", errno);
    int fd = fd_;
    // Cleared before the close so that a failure does not make discard() close the same number
    // again, which may by then belong to another file.
    fd_ = -1;
    if (::close(fd) != 0)
        fail("cannot write file", errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        fail("cannot replace file", errno);
    committed_ = true;
    temp_.clear();
    // Makes the rename itself durable; a failure here loses nothing already written.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// If write() or commit() throws, the target keeps its old content, unless the rename had already
// succeeded.
void writeFileAtomically(const fs::path& target, std::string_view bytes, const AtomicWriteOptions& options)
{
    AtomicFileWriter out(target, options);
    out.write(bytes);
    out.commit();
}

} // namespace norv
