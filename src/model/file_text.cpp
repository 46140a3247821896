#include "model/file_text.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/svg_parser.h"

namespace norv {

namespace {

std::string unreadable(int error)
{
    return "unreadable (" + std::generic_category().message(error) + ")";
}

} // namespace

FileText readFileText(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {std::nullopt, unreadable(errno)};
    std::string bytes;
    struct stat info {};
    // One read of the whole file, asked for a byte more than it holds: a shorter answer is
    // its end. A file that grows meanwhile, or has no size, is read until nothing comes.
    std::size_t ask = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096;
    int failed = 0;
    for (;;) {
        const std::size_t have = bytes.size();
        bytes.resize(have + ask);
        const ssize_t n = ::read(fd, bytes.data() + have, ask);
        if (n < 0 && errno == EINTR) {
            bytes.resize(have);
            continue;
        }
        if (n < 0) {
            failed = errno;
            bytes.resize(have);
            break;
        }
        bytes.resize(have + static_cast<std::size_t>(n));
        if (n == 0 || static_cast<std::size_t>(n) < ask)
            break;
        ask = std::max<std::size_t>(ask, 4096);
    }
    ::close(fd);
    if (failed)
        return {std::nullopt, unreadable(failed)};
    if (!isValidUtf8(bytes))
        return {std::nullopt, "not UTF-8 text"};
    return {std::move(bytes), {}};
}

} // namespace norv
