#include "export/run_file_writer.h"

#include "base/atomic_file_writer.h"
#include "base/stale_temporaries.h"

#include <cerrno>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace norv {

RunFileWriter::RunFileWriter(fs::path target) : target_(std::move(target))
{
    if (const int bad = checkFileName(target_))
        fail("cannot create file", bad);
    std::error_code ignored;
    if (fs::is_directory(target_, ignored))
        fail("cannot create file", EISDIR);
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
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
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write file", errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void RunFileWriter::commit()
{
    if (fd_ < 0)
        fail("cannot write file", EBADF);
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
    const int error = errno;
    ::close(fd);
    return rc == 0 ? std::error_code() : std::error_code(error, std::generic_category());
}

} // namespace norv
