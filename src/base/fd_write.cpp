/*
 * Repeats write() until the whole buffer has gone out or a call fails for a reason other than an
 * interruption.
 */
#include "base/fd_write.h"

#include <cerrno>

#include <unistd.h>

namespace norv {

int writeFully(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace norv
