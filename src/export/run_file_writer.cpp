/*
 * Puts complete export files on disk by filling a temporary and then renaming or linking it into
 * place. RunFileWriter works by path: the constructor opens the temporary, write() appends to it
 * and commit() renames it, after which both calls fail with EBADF. writeInFolder() works inside
 * one open folder, which RunFolder holds and hands to it. Both pass on the system's error number,
 * the first by throwing, the second in its result, which RunFolder::write() turns into an
 * exception. Files written without a sync of their own count as durable only once syncRunFiles()
 * or RunFolder::sync() has succeeded.
 */
#include "export/run_file_writer.h"

#include "base/atomic_file_writer.h"
#include "base/fd_write.h"
#include "base/stale_temporaries.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv {

namespace {

[[noreturn]] void failOn(const fs::path& path, const char* what, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Closes fd on every path out.
struct FileCloser {
    // Negative when the unnamed file could not be opened; there is nothing to close then.
    int fd;
    ~FileCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Each failure in here comes with no temporary of its own open. A throwing constructor also skips
// the destructor, so a name in temp_ that turned out to belong to another file is not unlinked.
RunFileWriter::RunFileWriter(fs::path target) : target_(std::move(target))
{
    if (const int bad = checkFileName(target_))
        fail("cannot create file", bad);
    std::error_code ignored;
    if (fs::is_directory(target_, ignored))
        fail("cannot create file", EISDIR);
    // The temporary must share the target's file system, since rename() cannot cross from one to
    // another; a bare "out.svg" has no parent path and gets ".".
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    // O_EXCL refuses a name already in use, so only EEXIST earns another of the eight tries.
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        temp_ = folder / newTemporaryName();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            fail("cannot create file", errno);
    }
    if (fd_ < 0)
        fail("cannot create file", EEXIST);
}

RunFileWriter::~RunFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

void RunFileWriter::fail(const char* what, int error)
{
    throw fs::filesystem_error(what, target_, std::error_code(error, std::generic_category()));
}

void RunFileWriter::write(const void* data, std::size_t size)
{
    if (fd_ < 0)
        fail("cannot write file", EBADF);
    if (const int error = writeFully(fd_, std::string_view(static_cast<const char*>(data), size)))
        fail("cannot write file", error);
}

void RunFileWriter::commit()
{
    if (fd_ < 0)
        fail("cannot write file", EBADF);
    // The descriptor is given up before close() so that the destructor does not close it again,
    // when its number might already belong to another file. If close() or rename() fails,
    // committed_ stays false and the destructor removes the temporary.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail("cannot write file", errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        fail("cannot replace file", errno);
    committed_ = true;
}

void writeRunFile(const fs::path& target, std::string_view bytes)
{
    RunFileWriter out(target);
    out.write(bytes.data(), bytes.size());
    out.commit();
}

void writeExportFile(const fs::path& target, std::string_view bytes, FileSync sync)
{
    if (sync == FileSync::eachFile)
        writeFileAtomically(target, bytes);
    else
        writeRunFile(target, bytes);
}

std::error_code syncRunFiles(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::error_code(errno, std::generic_category());
    const int rc = ::syncfs(fd);
    // Saved first, because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    return rc == 0 ? std::error_code() : std::error_code(error, std::generic_category());
}

RunFolder::RunFolder(const fs::path& folder) : folder_(folder)
{
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        failOn(folder, "cannot open folder", errno);
}

RunFolder::~RunFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FolderWriteError writeInFolder(int folder, const std::string& leaf, std::string_view bytes)
{
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos)
        return {EINVAL, "cannot create file"};

    // An unnamed file in the folder, linked under its name once whole: a new file costs one
    // entry in the folder, and a killed run leaves nothing of it.
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    bool linkable = fd >= 0;
    // These three errors are taken to mean that unnamed files are not to be had here, and lead to
    // the named temporaries at the end; others are final.
    if (!linkable && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return {errno, "cannot create file"};
    const FileCloser closer{fd};
    char self[32];
    if (linkable) {
        if (const int error = writeFully(fd, bytes))
            return {error, "cannot write file"};
        // Both linkat() calls reach the unnamed file through this path, so fd has to stay open
        // until the function returns.
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (::linkat(AT_FDCWD, self, folder, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        // No /proc to link through: named temporaries below.
        linkable = errno == EEXIST;
        if (!linkable && errno != ENOENT && errno != EPERM && errno != EACCES)
            return {errno, "cannot create file"}; // a bad name, a full disk...
    }
    if (linkable) {
        // The name is taken: the whole file goes under a temporary name, then over the old.
        for (int attempt = 0; attempt < 8; ++attempt) {
            // linkat() does not replace an existing name but renameat() does, hence the two steps.
            const std::string temp = newTemporaryName();
            if (::linkat(AT_FDCWD, self, folder, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno == EEXIST)
                    continue;
                return {errno, "cannot create file"};
            }
            if (::renameat(folder, temp.c_str(), folder, leaf.c_str()) != 0) {
                const int renameError = errno;
                ::unlinkat(folder, temp.c_str(), 0);
                return {renameError, "cannot replace file"};
            }
            return {};
        }
        return {EEXIST, "cannot create file"};
    }

    // No unnamed files here: a named temporary, renamed over the target when whole.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string temp = newTemporaryName();
        const int named = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (named < 0) {
            if (errno == EEXIST)
                continue;
            return {errno, "cannot create file"};
        }
        // The first error is the one reported: a failed write skips the rename, and a failing
        // close() does not hide it.
        int error = writeFully(named, bytes);
        if (::close(named) != 0 && !error)
            error = errno;
        if (!error && ::renameat(folder, temp.c_str(), folder, leaf.c_str()) != 0)
            error = errno;
        if (error) {
            ::unlinkat(folder, temp.c_str(), 0);
            return {error, "cannot write file"};
        }
        return {};
    }
    return {EEXIST, "cannot create file"};
}

// Calls from several threads do not meet: fd_ is only read, and each call opens a file of its own.
void RunFolder::write(const fs::path& name, std::string_view bytes) const
{
    const FolderWriteError failed = writeInFolder(fd_, name.native(), bytes);
    if (failed.error)
        failOn(folder_ / name, failed.what, failed.error);
}

std::error_code RunFolder::sync() const
{
    return ::syncfs(fd_) == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

} // namespace norv
