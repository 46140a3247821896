#pragma once
// Writing a whole buffer to a file descriptor, through short writes and interrupted calls.
#include <cstddef>
#include <string_view>

namespace norv {

// Writes all `size` bytes at `data` to `fd`; 0 when all went, else the errno of the write
// that failed (retrying EINTR).
int writeFully(int fd, const char* data, std::size_t size);

inline int writeFully(int fd, std::string_view bytes) { return writeFully(fd, bytes.data(), bytes.size()); }

} // namespace norv
